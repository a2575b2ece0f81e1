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
    <name>FileAcceptance</name>
    <message>
        <source>File(s) not supported:%1 and more</source>
        <translation>Nicht unterstützte Datei(en):%1 und weitere</translation>
    </message>
    <message>
        <source>File(s) not supported:%1</source>
        <translation>Nicht unterstützte Datei(en):%1</translation>
    </message>
</context>
<context>
    <name>FileIntake</name>
    <message>
        <source>file type not supported by the Media Library</source>
        <translation>Dateityp wird von der Mediathek nicht unterstützt</translation>
    </message>
    <message>
        <source>file type not supported</source>
        <translation>Dateityp nicht unterstützt</translation>
    </message>
    <message>
        <source>not a video or audio file</source>
        <translation>keine Video- oder Audiodatei</translation>
    </message>
    <message>
        <source>Some items could not be read and were left out:%1</source>
        <translation>Einige Elemente konnten nicht gelesen werden und wurden ausgelassen:%1</translation>
    </message>
    <message>
        <source>Some items could not be read and were left out:%1 and more</source>
        <translation>Einige Elemente konnten nicht gelesen werden und wurden ausgelassen:%1 und weitere</translation>
    </message>
    <message>
        <source>not a file on this computer</source>
        <translation>keine Datei auf diesem Computer</translation>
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
    <name>FolderWalk</name>
    <message>
        <source>No such file or folder</source>
        <translation>Datei oder Ordner nicht vorhanden</translation>
    </message>
    <message>
        <source>the name is not valid UTF-8</source>
        <translation>der Name ist kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>symbolic link to a folder, not followed</source>
        <translation>symbolische Verknüpfung auf einen Ordner, nicht verfolgt</translation>
    </message>
    <message>
        <source>symbolic link to a file outside the dropped folder, not followed</source>
        <translation>symbolische Verknüpfung auf eine Datei außerhalb des abgelegten Ordners, nicht verfolgt</translation>
    </message>
    <message>
        <source>symbolic link that leads nowhere</source>
        <translation>symbolische Verknüpfung ins Leere</translation>
    </message>
    <message>
        <source>not a regular file (%1)</source>
        <translation>keine reguläre Datei (%1)</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>nicht lesbar: %1</translation>
    </message>
    <message>
        <source>folder cannot be read: %1</source>
        <translation>Ordner nicht lesbar: %1</translation>
    </message>
</context>
<context>
    <name>LocalEncodeRun</name>
    <message>
        <source>No space left on device.</source>
        <translation>Kein Platz mehr auf dem Gerät.</translation>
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
    <name>LocalMove</name>
    <message>
        <source>No space left on device</source>
        <translation>Kein Platz mehr auf dem Gerät</translation>
    </message>
    <message>
        <source>A file of that name exists already</source>
        <translation>Eine Datei dieses Namens existiert bereits</translation>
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
    <name>ODCrashReportSender</name>
    <message>
        <source>The crash log %1 could not be read: %2</source>
        <translation>Das Absturzprotokoll %1 konnte nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>PipelineRun</name>
    <message>
        <source>Replaced by a new run</source>
        <translation>Durch einen neuen Durchlauf ersetzt</translation>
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
    <name>ServerAnswers</name>
    <message>
        <source>The server could not be reached.</source>
        <translation>Der Server ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The server answered with HTTP status %1.</source>
        <translation>Der Server antwortete mit HTTP-Status %1.</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keiner</translation>
    </message>
    <message>
        <source>The server&apos;s answer is not JSON (content type: %1).</source>
        <translation>Die Antwort des Servers ist kein JSON (Inhaltstyp: %1).</translation>
    </message>
    <message>
        <source>The server&apos;s answer could not be read as JSON (%1).</source>
        <translation>Die Antwort des Servers konnte nicht als JSON gelesen werden (%1).</translation>
    </message>
    <message>
        <source>Project Root</source>
        <translation>Projektstamm</translation>
    </message>
    <message>
        <source>The server refused the file.</source>
        <translation>Der Server hat die Datei abgelehnt.</translation>
    </message>
</context>
<context>
    <name>ServerManagerHTTP</name>
    <message numerus="yes">
        <source>The server did not respond for %n second(s).</source>
        <translation>
            <numerusform>Der Server hat %n Sekunde lang nicht geantwortet.</numerusform>
            <numerusform>Der Server hat %n Sekunden lang nicht geantwortet.</numerusform>
        </translation>
    </message>
    <message>
        <source>The server&apos;s certificate could not be verified (%1). If the server uses a private certificate authority, name its certificate file in the trusted CA setting.</source>
        <translation>Das Zertifikat des Servers konnte nicht geprüft werden (%1). Verwendet der Server eine private Zertifizierungsstelle, geben Sie deren Zertifikatsdatei in der Einstellung der vertrauenswürdigen Zertifizierungsstelle an.</translation>
    </message>
    <message>
        <source>The server&apos;s answer is larger than %1 MiB.</source>
        <translation>Die Antwort des Servers ist größer als %1 MiB.</translation>
    </message>
    <message>
        <source>Error transferring %1 - server replied: %2</source>
        <translation>Fehler beim Übertragen von %1 – der Server antwortete: %2</translation>
    </message>
    <message>
        <source>Storage limit exceeded. Please contact System Administrator.</source>
        <translation>Speicherlimit überschritten. Bitte wenden Sie sich an den Systemadministrator.</translation>
    </message>
    <message>
        <source>Cannot connect to the Pavlex server. (Message: %1)</source>
        <translation>Keine Verbindung zum Pavlex-Server. (Meldung: %1)</translation>
    </message>
    <message>
        <source>Operation canceled</source>
        <translation>Vorgang abgebrochen</translation>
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
    <name>UploadBody</name>
    <message>
        <source>changed while uploading</source>
        <translation>während des Hochladens geändert</translation>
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
    <name>UploadRun</name>
    <message>
        <source>No space left on device.</source>
        <translation>Kein Platz mehr auf dem Gerät.</translation>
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
    <name>UploadTransport</name>
    <message>
        <source>Operation timed out</source>
        <translation>Zeitüberschreitung des Vorgangs</translation>
    </message>
    <message>
        <source>The server&apos;s answer is larger than %1 MiB.</source>
        <translation>Die Antwort des Servers ist größer als %1 MiB.</translation>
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
