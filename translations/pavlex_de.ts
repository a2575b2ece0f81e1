<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CommandLine</name>
    <message>
        <source>--limit-rate takes a speed such as 10M or 500K (bytes per second), not &quot;%1&quot;</source>
        <translation>--limit-rate erwartet eine Geschwindigkeit wie 10M oder 500K (Bytes pro Sekunde), nicht „%1“</translation>
    </message>
</context>
<context>
    <name>FilesLocalEncodedViewController</name>
    <message>
        <source>file(s) encoded</source>
        <translation>Datei(en) encodiert</translation>
    </message>
    <message>
        <source>These files could not be encoded:</source>
        <translation>Diese Dateien konnten nicht encodiert werden:</translation>
    </message>
</context>
<context>
    <name>FilesUploadedViewController</name>
    <message>
        <source>file(s) uploaded</source>
        <translation>Datei(en) hochgeladen</translation>
    </message>
    <message>
        <source>These files could not be uploaded:</source>
        <translation>Diese Dateien konnten nicht hochgeladen werden:</translation>
    </message>
</context>
<context>
    <name>LocalEncodeViewController</name>
    <message>
        <source>Output folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>Choose the output folder</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>Encoded files are written here. The folder is made when the run starts.</source>
        <translation>Encodierte Dateien werden hier abgelegt. Der Ordner wird beim Start des Durchlaufs angelegt.</translation>
    </message>
</context>
<context>
    <name>LoginViewController</name>
    <message>
        <source>Sign in to Pavlex</source>
        <translation>Bei Pavlex anmelden</translation>
    </message>
    <message>
        <source>Enter your server and your account.</source>
        <translation>Geben Sie Ihren Server und Ihr Konto ein.</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>media.example.com</source>
        <translation>media.example.com</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Your user name</source>
        <translation>Ihr Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Your password</source>
        <translation>Ihr Passwort</translation>
    </message>
</context>
<context>
    <name>PreferencesWindowController</name>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Encoding profile</source>
        <translation>Encodierprofil</translation>
    </message>
    <message>
        <source>The sizes and bit rates offered for every video you add from now on.</source>
        <translation>Die Größen und Bitraten, die für jedes ab jetzt hinzugefügte Video angeboten werden.</translation>
    </message>
    <message>
        <source>Sends each original file as well as its encoded copy.</source>
        <translation>Sendet jede Originaldatei zusätzlich zu ihrer encodierten Kopie.</translation>
    </message>
    <message>
        <source>Encode audio files as</source>
        <translation>Audiodateien encodieren als</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
</context>
<context>
    <name>SelectionViewController</name>
    <message>
        <source>Where do your files go?</source>
        <translation>Wohin sollen Ihre Dateien?</translation>
    </message>
    <message>
        <source>Pick a destination. The title bar switches between them later.</source>
        <translation>Wählen Sie ein Ziel. Über die Titelleiste können Sie später wechseln.</translation>
    </message>
    <message>
        <source>Media Library</source>
        <translation>Mediathek</translation>
    </message>
    <message>
        <source>Upload to a category of the Media Library, with credits and tags.</source>
        <translation>In eine Kategorie der Mediathek hochladen, mit Mitwirkenden und Schlagwörtern.</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>Upload to a folder of one of your projects, with a description.</source>
        <translation>In einen Ordner eines Ihrer Projekte hochladen, mit einer Beschreibung.</translation>
    </message>
    <message>
        <source>Local Folder</source>
        <translation>Lokaler Ordner</translation>
    </message>
    <message>
        <source>Encode into a folder on this computer, without uploading.</source>
        <translation>In einen Ordner auf diesem Computer encodieren, ohne hochzuladen.</translation>
    </message>
    <message>
        <source>A new version of Pavlex is available.</source>
        <translation>Eine neue Version von Pavlex ist verfügbar.</translation>
    </message>
</context>
<context>
    <name>UploadBaseViewController</name>
    <message>
        <source>Destination</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Tags</source>
        <translation>Schlagwörter</translation>
    </message>
    <message>
        <source>Add tag</source>
        <translation>Schlagwort hinzufügen</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>No files yet. Drop files or folders here, or use Select files.</source>
        <translation>Noch keine Dateien. Legen Sie Dateien oder Ordner hier ab oder nutzen Sie „Dateien auswählen“.</translation>
    </message>
    <message>
        <source>Choose files to add (Ctrl+O)</source>
        <translation>Dateien zum Hinzufügen wählen (Strg+O)</translation>
    </message>
</context>
<context>
    <name>UploadProgressViewController</name>
    <message>
        <source>Uploading your files</source>
        <translation>Ihre Dateien werden hochgeladen</translation>
    </message>
    <message>
        <source>Encoded</source>
        <translation>Encodiert</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Hochgeladen</translation>
    </message>
</context>
<context>
    <name>UploadToMediaLibraryViewController</name>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
</context>
<context>
    <name>UploadToProjectsViewController</name>
    <message>
        <source>Project</source>
        <translation>Projekt</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>What these files are about (optional)</source>
        <translation>Worum es in diesen Dateien geht (optional)</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Usage: pavlex [OPTION]... [FILE]...
Desktop client for the Pavlex media asset server: sign in, then encode video and
audio files and upload them to the server&apos;s Media Library or a project folder, or
encode them into a local folder.

Files and folders named on the command line (paths or file:// URLs) are meant for
the upload form that shows once you are signed in.

  -h, --help     display this help and exit
  -v, --version  output version information and exit

Settings, the log and crash logs live in the XDG folders of the user
(~/.config/Orrindale, ~/.local/state/Orrindale/Pavlex).
</source>
        <translation>Aufruf: pavlex [OPTION]... [DATEI]...
Desktop-Client für den Pavlex-Medienserver: Melden Sie sich an, encodieren Sie dann
Video- und Audiodateien und laden Sie sie in die Mediathek des Servers oder in einen
Projektordner hoch, oder encodieren Sie sie in einen lokalen Ordner.

Auf der Befehlszeile genannte Dateien und Ordner (Pfade oder file://-URLs) sind für
das Hochladeformular bestimmt, das nach der Anmeldung erscheint.

  -h, --help     diese Hilfe anzeigen und beenden
  -v, --version  Versionsinformation ausgeben und beenden

Einstellungen, das Protokoll und Absturzprotokolle liegen in den XDG-Ordnern des
Benutzers (~/.config/Orrindale, ~/.local/state/Orrindale/Pavlex).
</translation>
    </message>
</context>
</TS>
