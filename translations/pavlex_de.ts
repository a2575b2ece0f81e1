<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AboutBox</name>
    <message>
        <source>FFmpeg: looking for it…</source>
        <translation>FFmpeg: wird gesucht …</translation>
    </message>
    <message>
        <source>FFmpeg: not found</source>
        <translation>FFmpeg: nicht gefunden</translation>
    </message>
    <message>
        <source>FFmpeg %1</source>
        <translation>FFmpeg %1</translation>
    </message>
    <message>
        <source>Pavlex looks for new versions on the Pavlex website.</source>
        <translation>Pavlex sucht auf der Pavlex-Website nach neuen Versionen.</translation>
    </message>
    <message>
        <source>Updates come from your package manager.</source>
        <translation>Aktualisierungen kommen über Ihre Paketverwaltung.</translation>
    </message>
    <message>
        <source>Version %1 (build %2)</source>
        <translation>Version %1 (Build %2)</translation>
    </message>
    <message>
        <source>Uploads and encodes media for the Pavlex media asset server.</source>
        <translation>Lädt Medien auf den Pavlex-Medienserver hoch und encodiert sie.</translation>
    </message>
    <message>
        <source>© %1 Orrindale. All rights reserved.</source>
        <translation>© %1 Orrindale. Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Licensed to the users of Pavlex media asset servers.</source>
        <translation>Lizenziert für die Nutzer von Pavlex-Medienservern.</translation>
    </message>
    <message>
        <source>Qt %1</source>
        <translation>Qt %1</translation>
    </message>
    <message>
        <source>libcurl %1</source>
        <translation>libcurl %1</translation>
    </message>
    <message>
        <source>About Pavlex</source>
        <translation>Über Pavlex</translation>
    </message>
</context>
<context>
    <name>AppDelegate</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Preferences…</source>
        <translation>&amp;Einstellungen…</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Pavlex &amp;Help</source>
        <translation>Pavlex-&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About Pavlex</source>
        <translation>&amp;Über Pavlex</translation>
    </message>
    <message>
        <source>You have encodes / uploads in progress.  Do you really want to exit?</source>
        <translation>Es laufen noch Encodierungen oder Uploads.  Möchten Sie Pavlex wirklich beenden?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Nicht angemeldet</translation>
    </message>
    <message>
        <source>Server: %1</source>
        <translation>Server: %1</translation>
    </message>
    <message>
        <source>Describe Activity Type</source>
        <translation>Aktivitätsart beschreiben</translation>
    </message>
    <message>
        <source>Sign &amp;Out</source>
        <translation>&amp;Abmelden</translation>
    </message>
    <message>
        <source>Pause and Quit</source>
        <translation>Anhalten und beenden</translation>
    </message>
    <message>
        <source>Your account could not be remembered. Pavlex will ask you to sign in again at the next start.</source>
        <translation>Ihr Konto konnte nicht gespeichert werden. Pavlex wird Sie beim nächsten Start erneut nach der Anmeldung fragen.</translation>
    </message>
    <message>
        <source>Your account could not be remembered: %1. Pavlex will ask you to sign in again at the next start.</source>
        <translation>Ihr Konto konnte nicht gespeichert werden: %1. Pavlex wird Sie beim nächsten Start erneut nach der Anmeldung fragen.</translation>
    </message>
</context>
<context>
    <name>BaseViewController</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>ByteCountFormatter</name>
    <message numerus="yes">
        <source>%n byte(s)</source>
        <translation>
            <numerusform>%n Byte</numerusform>
            <numerusform>%n Bytes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CaCertificateChooser</name>
    <message>
        <source>No certificate found in %1. Choose a PEM file (&quot;-----BEGIN CERTIFICATE-----&quot;).</source>
        <translation>In %1 wurde kein Zertifikat gefunden. Wählen Sie eine PEM-Datei („-----BEGIN CERTIFICATE-----“).</translation>
    </message>
    <message>
        <source>Trust the certificate authority in %1 for the servers you sign in to?</source>
        <translation>Der Zertifizierungsstelle in %1 für die Server vertrauen, bei denen Sie sich anmelden?</translation>
    </message>
    <message>
        <source>Compare the fingerprint with the one your administrator gave you before you trust it.</source>
        <translation>Vergleichen Sie den Fingerabdruck mit dem, den Ihr Administrator Ihnen gegeben hat, bevor Sie ihr vertrauen.</translation>
    </message>
    <message>
        <source>Trust</source>
        <translation>Vertrauen</translation>
    </message>
    <message>
        <source>Choose CA Certificate</source>
        <translation>CA-Zertifikat wählen</translation>
    </message>
    <message>
        <source>PEM certificates (*.pem *.crt *.cer)</source>
        <translation>PEM-Zertifikate (*.pem *.crt *.cer)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Subject: %1
SHA-256: %2</source>
        <translation>Inhaber: %1
SHA-256: %2</translation>
    </message>
</context>
<context>
    <name>CliApp</name>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>Cannot connect to the Pavlex server. (Message: %1)</source>
        <translation>Keine Verbindung zum Pavlex-Server. (Meldung: %1)</translation>
    </message>
    <message numerus="yes">
        <source>, %n audio stream(s) %1</source>
        <translation>
            <numerusform>, %n Audiospur %1</numerusform>
            <numerusform>, %n Audiospuren %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Password: </source>
        <translation>Passwort: </translation>
    </message>
    <message>
        <source>No certificate found in %1</source>
        <translation>Kein Zertifikat in %1 gefunden</translation>
    </message>
    <message>
        <source>Sign-in failed: %1</source>
        <translation>Anmeldung fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unbekannter Fehler</translation>
    </message>
    <message>
        <source>Not signed in. Sign in with: pavlex-cli --server HOST --user NAME --password-stdin login --remember (or give those options to this command).</source>
        <translation>Nicht angemeldet. Anmelden mit: pavlex-cli --server HOST --user NAME --password-stdin login --remember (oder diese Optionen diesem Befehl mitgeben).</translation>
    </message>
    <message>
        <source>Signed in to %1 as %2</source>
        <translation>Bei %1 als %2 angemeldet</translation>
    </message>
    <message>
        <source>The account was not remembered: the secret service could not store it.</source>
        <translation>Das Konto wurde nicht gespeichert: Der Geheimnisdienst konnte es nicht ablegen.</translation>
    </message>
    <message>
        <source> (not remembered)</source>
        <translation> (nicht gespeichert)</translation>
    </message>
    <message>
        <source>Either sign in for each command with --server %1 --user %2 --password-stdin, or start a keyring (for example gnome-keyring-daemon --unlock --components=secrets in your D-Bus session) and run login --remember again.</source>
        <translation>Melden Sie sich entweder bei jedem Befehl mit --server %1 --user %2 --password-stdin an, oder starten Sie einen Schlüsselbund (zum Beispiel gnome-keyring-daemon --unlock --components=secrets in Ihrer D-Bus-Sitzung) und führen Sie login --remember erneut aus.</translation>
    </message>
    <message>
        <source> (remembered)</source>
        <translation> (gespeichert)</translation>
    </message>
    <message>
        <source>Signed out</source>
        <translation>Abgemeldet</translation>
    </message>
    <message>
        <source>Nobody was signed in</source>
        <translation>Niemand war angemeldet</translation>
    </message>
    <message>
        <source>Media Library: %1
Projects: %2</source>
        <translation>Mediathek: %1
Projekte: %2</translation>
    </message>
    <message>
        <source>No Media Library category named &quot;%1&quot;. Categories: %2</source>
        <translation>Keine Mediathek-Kategorie namens „%1“. Kategorien: %2</translation>
    </message>
    <message>
        <source>No project named &quot;%1&quot;. Projects: %2</source>
        <translation>Kein Projekt namens „%1“. Projekte: %2</translation>
    </message>
    <message>
        <source>The storage quota could not be loaded from the server.</source>
        <translation>Das Speicherkontingent konnte nicht vom Server geladen werden.</translation>
    </message>
    <message>
        <source>%1 used of %2 (%3 free)</source>
        <translation>%1 von %2 belegt (%3 frei)</translation>
    </message>
    <message>
        <source>No such file or folder: %1</source>
        <translation>Datei oder Ordner nicht vorhanden: %1</translation>
    </message>
    <message>
        <source>Nothing to probe.</source>
        <translation>Nichts zu untersuchen.</translation>
    </message>
    <message>
        <source>%1 is not a video: no sizes to choose.</source>
        <translation>%1 ist kein Video: keine Größen zur Wahl.</translation>
    </message>
    <message>
        <source>No profile named &quot;%1&quot;. Profiles: %2</source>
        <translation>Kein Profil namens „%1“. Profile: %2</translation>
    </message>
    <message numerus="yes">
        <source>Trusting %n certificate(s) from %1</source>
        <translation>
            <numerusform>%n Zertifikat aus %1 wird vertraut</numerusform>
            <numerusform>%n Zertifikaten aus %1 wird vertraut</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: no %2 wide option, encoding at %3</source>
        <translation>%1: keine Option mit %2 Breite, encodiert wird mit %3</translation>
    </message>
    <message>
        <source>The server manages tags: give a --category to choose from its tags.</source>
        <translation>Der Server verwaltet die Schlagwörter: Geben Sie eine --category an, um aus ihren Schlagwörtern zu wählen.</translation>
    </message>
    <message>
        <source>The server manages tags and the category has no tag &quot;%1&quot;. Tags: %2</source>
        <translation>Der Server verwaltet die Schlagwörter, und die Kategorie hat kein Schlagwort „%1“. Schlagwörter: %2</translation>
    </message>
    <message>
        <source>Please Select a File</source>
        <translation>Bitte wählen Sie eine Datei</translation>
    </message>
    <message>
        <source>This account has no access to the Media Library.</source>
        <translation>Dieses Konto hat keinen Zugriff auf die Mediathek.</translation>
    </message>
    <message>
        <source>The category has no credit &quot;%1&quot;. Credits: %2</source>
        <translation>Die Kategorie hat keine Mitwirkenden-Angabe „%1“. Mitwirkende: %2</translation>
    </message>
    <message>
        <source>This account has no access to Projects.</source>
        <translation>Dieses Konto hat keinen Zugriff auf Projekte.</translation>
    </message>
    <message>
        <source>The project has no folder &quot;%1&quot;. Folders: %2</source>
        <translation>Das Projekt hat keinen Ordner „%1“. Ordner: %2</translation>
    </message>
    <message>
        <source>Something went wrong while encoding</source>
        <translation>Beim Encodieren ist etwas schiefgegangen</translation>
    </message>
    <message>
        <source>Ooops! Something went wrong while encoding video: %1. Video will be skipped.</source>
        <translation>Hoppla! Beim Encodieren des Videos ist etwas schiefgegangen: %1. Das Video wird übersprungen.</translation>
    </message>
    <message>
        <source>No space left on device. Upload will be aborted.</source>
        <translation>Kein Platz mehr auf dem Gerät. Das Hochladen wird abgebrochen.</translation>
    </message>
    <message>
        <source>The upload failed.</source>
        <translation>Das Hochladen ist fehlgeschlagen.</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) failed; trying again in %1 s (%2 of %3)</source>
        <translation>
            <numerusform>%n Datei fehlgeschlagen; neuer Versuch in %1 s (%2 von %3)</numerusform>
            <numerusform>%n Dateien fehlgeschlagen; neuer Versuch in %1 s (%2 von %3)</numerusform>
        </translation>
    </message>
    <message>
        <source>not uploaded</source>
        <translation>nicht hochgeladen</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) encoded into %1</source>
        <translation>
            <numerusform>%n Datei nach %1 encodiert</numerusform>
            <numerusform>%n Dateien nach %1 encodiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) uploaded</source>
        <translation>
            <numerusform>%n Datei hochgeladen</numerusform>
            <numerusform>%n Dateien hochgeladen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n failed</source>
        <translation>
            <numerusform>, %n fehlgeschlagen</numerusform>
            <numerusform>, %n fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n refused</source>
        <translation>
            <numerusform>, %n abgelehnt</numerusform>
            <numerusform>, %n abgelehnt</numerusform>
        </translation>
    </message>
    <message>
        <source>The output folder %1 cannot be created or written to.</source>
        <translation>Der Ausgabeordner %1 kann nicht angelegt oder beschrieben werden.</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>Abgebrochen.</translation>
    </message>
    <message>
        <source>Waiting for the network…</source>
        <translation>Warten auf das Netzwerk …</translation>
    </message>
    <message>
        <source>The network is back.</source>
        <translation>Das Netzwerk ist wieder da.</translation>
    </message>
    <message>
        <source>A run journal could not be read and was set aside: %1</source>
        <translation>Ein Durchlaufprotokoll war nicht lesbar und wurde beiseitegelegt: %1</translation>
    </message>
    <message>
        <source>No unfinished run to resume.</source>
        <translation>Kein nicht fertiger Durchlauf zum Fortsetzen.</translation>
    </message>
    <message>
        <source>No unfinished run %1 (pavlex-cli status lists them).</source>
        <translation>Kein nicht fertiger Durchlauf %1 (pavlex-cli status listet sie auf).</translation>
    </message>
    <message>
        <source>The run %1 is still going on (process %2).</source>
        <translation>Der Durchlauf %1 läuft noch (Prozess %2).</translation>
    </message>
    <message>
        <source>Resuming %1: %2</source>
        <translation>%1 wird fortgesetzt: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n encoded file(s) used again</source>
        <translation>
            <numerusform>%n encodierte Datei wieder verwendet</numerusform>
            <numerusform>%n encodierte Dateien wieder verwendet</numerusform>
        </translation>
    </message>
    <message>
        <source>Discarded %1</source>
        <translation>%1 verworfen</translation>
    </message>
    <message>
        <source>Stopped. The run is kept: &apos;pavlex-cli resume --run %1&apos; continues it.</source>
        <translation>Beendet. Der Durchlauf bleibt erhalten: &apos;pavlex-cli resume --run %1&apos; setzt ihn fort.</translation>
    </message>
    <message numerus="yes">
        <source>, %n cancelled</source>
        <translation>
            <numerusform>, %n abgebrochen</numerusform>
            <numerusform>, %n abgebrochen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n stopped</source>
        <translation>
            <numerusform>, %n angehalten</numerusform>
            <numerusform>, %n angehalten</numerusform>
        </translation>
    </message>
    <message>
        <source>The server&apos;s certificate could not be verified (%1). If the server uses a private certificate authority, name its certificate file with --ca-file PEM, or trust it for good with &apos;pavlex-cli trust PEM&apos;.</source>
        <translation>Das Zertifikat des Servers konnte nicht geprüft werden (%1). Verwendet der Server eine private Zertifizierungsstelle, geben Sie deren Zertifikatsdatei mit --ca-file PEM an oder vertrauen Sie ihr dauerhaft mit &apos;pavlex-cli trust PEM&apos;.</translation>
    </message>
    <message>
        <source>cannot read the CA file %1</source>
        <translation>die CA-Datei %1 kann nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>--limit-rate takes a speed such as 10M or 500K (bytes per second), not &quot;%1&quot;</source>
        <translation>--limit-rate erwartet eine Geschwindigkeit wie 10M oder 500K (Bytes pro Sekunde), nicht „%1“</translation>
    </message>
    <message>
        <source>--server, --user and --password-stdin go together</source>
        <translation>--server, --user und --password-stdin gehören zusammen</translation>
    </message>
    <message>
        <source>login needs --server HOST --user NAME --password-stdin</source>
        <translation>login braucht --server HOST --user NAME --password-stdin</translation>
    </message>
    <message>
        <source>%1 needs --category NAME</source>
        <translation>%1 braucht --category NAME</translation>
    </message>
    <message>
        <source>folders needs --project NAME</source>
        <translation>folders braucht --project NAME</translation>
    </message>
    <message>
        <source>probe needs at least one PATH</source>
        <translation>probe braucht mindestens einen PFAD</translation>
    </message>
    <message>
        <source>options takes exactly one PATH</source>
        <translation>options nimmt genau einen PFAD</translation>
    </message>
    <message>
        <source>trust takes exactly one PEM file</source>
        <translation>trust nimmt genau eine PEM-Datei</translation>
    </message>
    <message>
        <source>audio-format takes at most one of mp3, m4a</source>
        <translation>audio-format nimmt höchstens eines von mp3, m4a</translation>
    </message>
    <message>
        <source>audio-format is mp3 or m4a, not &quot;%1&quot;</source>
        <translation>audio-format ist mp3 oder m4a, nicht „%1“</translation>
    </message>
    <message>
        <source>%1 takes no arguments (unexpected &quot;%2&quot;)</source>
        <translation>%1 nimmt keine Argumente (unerwartet: „%2“)</translation>
    </message>
    <message>
        <source>upload needs either --media-library or --project NAME</source>
        <translation>upload braucht entweder --media-library oder --project NAME</translation>
    </message>
    <message>
        <source>--folder and --description belong to --project uploads</source>
        <translation>--folder und --description gehören zu Uploads mit --project</translation>
    </message>
    <message>
        <source>--do-not-encode is offered for project uploads only</source>
        <translation>--do-not-encode gibt es nur für Projekt-Uploads</translation>
    </message>
    <message>
        <source>--credit needs --category: credits belong to a category</source>
        <translation>--credit braucht --category: Mitwirkende gehören zu einer Kategorie</translation>
    </message>
    <message>
        <source>upload --project needs --folder NAME</source>
        <translation>upload --project braucht --folder NAME</translation>
    </message>
    <message>
        <source>--category and --credit belong to --media-library uploads</source>
        <translation>--category und --credit gehören zu Uploads mit --media-library</translation>
    </message>
    <message>
        <source>upload needs at least one PATH</source>
        <translation>upload braucht mindestens einen PFAD</translation>
    </message>
    <message>
        <source>encode needs --output DIR</source>
        <translation>encode braucht --output ORDNER</translation>
    </message>
    <message>
        <source>encode needs at least one PATH</source>
        <translation>encode braucht mindestens einen PFAD</translation>
    </message>
    <message>
        <source>--server takes a host name, not &quot;%1&quot;</source>
        <translation>--server nimmt einen Hostnamen, nicht „%1“</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>unbekannter Befehl „%1“</translation>
    </message>
    <message>
        <source>unknown option &quot;%1&quot;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>unknown option &quot;--%1&quot; (command options follow the command)</source>
        <translation>unbekannte Option „--%1“ (Befehlsoptionen folgen dem Befehl)</translation>
    </message>
    <message>
        <source>%1 has no option &quot;--%2&quot;</source>
        <translation>%1 hat keine Option „--%2“</translation>
    </message>
    <message>
        <source>--%1 takes no value</source>
        <translation>--%1 nimmt keinen Wert</translation>
    </message>
    <message>
        <source>--%1 needs a value</source>
        <translation>--%1 braucht einen Wert</translation>
    </message>
    <message>
        <source>--size takes a width in pixels, not &quot;%1&quot;</source>
        <translation>--size nimmt eine Breite in Pixeln, nicht „%1“</translation>
    </message>
    <message>
        <source>--retry takes a count, not &quot;%1&quot;</source>
        <translation>--retry nimmt eine Anzahl, nicht „%1“</translation>
    </message>
    <message>
        <source>--credit takes NAME=VALUE, not &quot;%1&quot;</source>
        <translation>--credit nimmt NAME=WERT, nicht „%1“</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message>
        <source>--attempts takes a count from 0 to 100, not &quot;%1&quot;</source>
        <translation>--attempts erwartet eine Anzahl von 0 bis 100, nicht „%1“</translation>
    </message>
    <message>
        <source>--server %1: %2</source>
        <translation>--server %1: %2</translation>
    </message>
    <message>
        <source>--jobs takes a count from 1 to %1, not &quot;%2&quot;</source>
        <translation>--jobs erwartet eine Anzahl von 1 bis %1, nicht „%2“</translation>
    </message>
    <message>
        <source>watch takes exactly one DIR</source>
        <translation>watch erwartet genau einen ORDNER</translation>
    </message>
    <message>
        <source>watch needs one of --media-library, --project NAME or --output DIR</source>
        <translation>watch braucht eines von --media-library, --project NAME oder --output ORDNER</translation>
    </message>
    <message>
        <source>--output encodes here: it takes no upload options</source>
        <translation>--output encodiert hier: es nimmt keine Upload-Optionen</translation>
    </message>
    <message>
        <source>--folder, --description and --do-not-encode belong to --project uploads</source>
        <translation>--folder, --description und --do-not-encode gehören zu --project-Uploads</translation>
    </message>
    <message>
        <source>watch --project needs --folder NAME</source>
        <translation>watch --project braucht --folder NAME</translation>
    </message>
    <message>
        <source>--options-file %1: %2</source>
        <translation>--options-file %1: %2</translation>
    </message>
    <message>
        <source>--settle takes seconds, not &quot;%1&quot;</source>
        <translation>--settle erwartet Sekunden, nicht „%1“</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot; (did you mean &apos;%2&apos;?)</source>
        <translation>unbekannter Befehl „%1“ (meinten Sie „%2“?)</translation>
    </message>
    <message>
        <source>help takes at most one COMMAND</source>
        <translation>help nimmt höchstens einen BEFEHL</translation>
    </message>
    <message>
        <source>Usage: pavlex-cli [GLOBAL OPTIONS] %1 [OPTIONS] [ARGUMENTS]

%2

Global options and exit status: pavlex-cli --help
</source>
        <translation>Aufruf: pavlex-cli [GLOBALE OPTIONEN] %1 [OPTIONEN] [ARGUMENTE]

%2

Globale Optionen und Exit-Status: pavlex-cli --help
</translation>
    </message>
    <message>
        <source>discard needs --run ID</source>
        <translation>discard braucht --run ID</translation>
    </message>
    <message>
        <source>Usage: pavlex-cli [GLOBAL OPTIONS] COMMAND [OPTIONS] [ARGUMENTS]

Command-line ingest for the Pavlex media asset server, over the same session as the
desktop application: the same acceptance rules, quota check, messages, remembered
account and preferences.

Global options:
  --server HOST --user NAME --password-stdin
                       sign in for this command only (password: first line of
                       standard input); the remembered account is left alone
  --ca-file PEM        also trust the CA certificates in PEM for this command
  --json               print the result as one JSON document on standard output
  --verbose            also show the session&apos;s log lines on standard error
  --help, --version
  help [COMMAND]       the help of one command (also: COMMAND --help)

Account and catalogue:
  login [--remember]             sign in; --remember keeps the account for later
                                 commands and for the application
  logout                         forget the remembered account
  permissions                    what the account may upload to
  categories                     the Media Library categories
  credits --category NAME        the credit fields of a category
  tags --category NAME           the tags of a category
  projects                       the projects
  folders --project NAME         the folders of a project
  quota                          the storage used and available

Files (no sign-in needed):
  probe PATH...                  what ffprobe finds in each file
  options PATH [--with-do-not-encode]
                                 the target sizes offered for a video
  profile [--select NAME]        show or choose the encoding profile
  audio-format [mp3|m4a]         show or choose the audio format
  trust PEM                      trust a private CA (also for the application)

Runs:
  upload --media-library [--category NAME] [--credit NAME=VALUE]...
                       [--tag TAG]... PATH...
  upload --project NAME --folder NAME [--description TEXT]
                       [--tag TAG]... [--do-not-encode] PATH...
  encode --output DIR PATH...
                       (no sign-in needed)
  upload and encode also take --size WIDTH, --preserve-original and --retry N
  (when the run ends with failed files, run them again up to N times, waiting
  2, 4, 8 ... seconds).
  upload also takes --attempts N: a file whose upload fails on the way (lost
  connection, time-out, server busy) is sent again up to N times within the run,
  waiting 2, 4, 8 ... seconds (at most 5 minutes); 0 turns it off. The default is
  the application&apos;s setting (3).
  upload and encode also take --jobs N: encode up to N files at once (1 to 16),
  in place of the &quot;Encode up to N files at once&quot; preference; uploads keep the
  order of the files.
  upload also takes --limit-rate RATE: at most RATE bytes a second for the whole
  run (10M, 500K; M = 1000000, K = 1000; 0 for no limit), in place of the
  &quot;Limit upload speed&quot; preference.
  A folder is taken as dropped: walked recursively, hidden entries skipped, each
  file keeping its path relative to the folder&apos;s parent.

Watch folders:
  watch DIR [--settle SECONDS] [--once]
                       with upload&apos;s destination options, or --output DIR: take
                       each file in DIR once it is complete (closed after
                       writing and unchanged for SECONDS, 10 by default), as
                       upload or encode would; a ledger keeps what was taken
                       across restarts; --once takes what is there and ends with
                       the run&apos;s status
  status           the runs that did not finish, and the files the watch folders
                   refused or could not send
  --options-file FILE  more options, one a line (for service units)

Unfinished runs:
  resume [--run ID]  go on with a run that did not finish (killed, crashed, the
                     computer went down): the files the server did not confirm
                     are sent, finished encodes of unchanged files are used
                     again; the last run when no ID is given; takes the global
                     sign-in options and --attempts N, --jobs N, --limit-rate
                     RATE as upload does
  discard --run ID   forget an unfinished run and the encoded copies kept for it

Exit status: 0 every file done; 1 some files failed or were refused; 2 usage;
3 not signed in or sign-in failed; 4 the run failed (network, quota, disk full);
130 Ctrl+C cancelled the run; 143 or 129 SIGTERM or SIGHUP stopped it and kept
it for resume.
</source>
        <translation>Aufruf: pavlex-cli [GLOBALE OPTIONEN] BEFEHL [OPTIONEN] [ARGUMENTE]

Befehlszeilen-Ingest für den Pavlex-Medienserver, über dieselbe Sitzung wie die
Desktop-Anwendung: dieselben Annahmeregeln, dieselbe Kontingentprüfung, dieselben
Meldungen, dasselbe gespeicherte Konto und dieselben Einstellungen.

Globale Optionen:
  --server HOST --user NAME --password-stdin
                       nur für diesen Befehl anmelden (Passwort: erste Zeile der
                       Standardeingabe); das gespeicherte Konto bleibt unberührt
  --ca-file PEM        für diesen Befehl auch den CA-Zertifikaten in PEM vertrauen
  --json               das Ergebnis als ein JSON-Dokument auf der Standardausgabe
  --verbose            auch die Protokollzeilen der Sitzung auf der Standardfehlerausgabe
  --help, --version
  help [BEFEHL]        die Hilfe eines Befehls (auch: BEFEHL --help)

Konto und Katalog:
  login [--remember]             anmelden; --remember behält das Konto für spätere
                                 Befehle und für die Anwendung
  logout                         das gespeicherte Konto vergessen
  permissions                    wohin das Konto hochladen darf
  categories                     die Kategorien der Mediathek
  credits --category NAME        die Mitwirkenden-Felder einer Kategorie
  tags --category NAME           die Schlagwörter einer Kategorie
  projects                       die Projekte
  folders --project NAME         die Ordner eines Projekts
  quota                          belegter und verfügbarer Speicher

Dateien (ohne Anmeldung):
  probe PFAD...                  was ffprobe in jeder Datei findet
  options PFAD [--with-do-not-encode]
                                 die für ein Video angebotenen Zielgrößen
  profile [--select NAME]        das Encodierprofil anzeigen oder wählen
  audio-format [mp3|m4a]         das Audioformat anzeigen oder wählen
  trust PEM                      einer privaten CA vertrauen (auch für die Anwendung)

Durchläufe:
  upload --media-library [--category NAME] [--credit NAME=WERT]...
                       [--tag TAG]... PFAD...
  upload --project NAME --folder NAME [--description TEXT]
                       [--tag TAG]... [--do-not-encode] PFAD...
  encode --output ORDNER PFAD...
                       (ohne Anmeldung)
  upload und encode nehmen auch --size BREITE, --preserve-original und --retry N
  (endet der Durchlauf mit fehlgeschlagenen Dateien, werden sie bis zu N-mal erneut
  gesendet, nach 2, 4, 8 ... Sekunden).
  upload nimmt auch --attempts N: eine Datei, deren Upload unterwegs scheitert
  (Verbindung verloren, Zeitüberschreitung, Server ausgelastet), wird im Durchlauf bis
  zu N-mal erneut gesendet, nach 2, 4, 8 ... Sekunden (höchstens 5 Minuten); 0 schaltet
  das ab. Ohne die Option gilt die Einstellung der Anwendung (3).
  upload und encode nehmen auch --jobs N: bis zu N Dateien gleichzeitig encodieren
  (1 bis 16), anstelle der Einstellung „Bis zu N Dateien gleichzeitig encodieren“;
  die Uploads behalten die Reihenfolge der Dateien.
  upload nimmt auch --limit-rate RATE: höchstens RATE Bytes pro Sekunde für den ganzen
  Durchlauf (10M, 500K; M = 1000000, K = 1000; 0 für keine Grenze), anstelle der
  Einstellung „Upload-Geschwindigkeit begrenzen“.
  Ein Ordner wird wie abgelegt behandelt: rekursiv durchlaufen, versteckte Einträge
  übersprungen, jede Datei behält ihren Pfad relativ zum übergeordneten Ordner.


Überwachte Ordner:
  watch ORDNER [--settle SEKUNDEN] [--once]
                       mit den Zieloptionen von upload oder mit --output
                       ORDNER: jede Datei in ORDNER übernehmen, sobald sie
                       vollständig ist (nach dem Schreiben geschlossen und
                       SEKUNDEN lang unverändert, 10 ohne Angabe), wie upload
                       oder encode es täten; ein Verzeichnis hält über
                       Neustarts fest, was übernommen wurde; --once übernimmt,
                       was da ist, und endet mit dem Status des Durchlaufs
  status           die Durchläufe, die nicht fertig wurden, und die Dateien, die
                   überwachte Ordner abgelehnt oder nicht gesendet haben
  --options-file DATEI  weitere Optionen, eine je Zeile (für Dienst-Units)

Nicht fertige Durchläufe:
  resume [--run ID]  einen Durchlauf fortsetzen, der nicht fertig wurde
                     (beendet, abgestürzt, der Rechner fiel aus): die Dateien,
                     die der Server nicht bestätigt hat, werden gesendet, fertige
                     Encodierungen unveränderter Dateien wieder verwendet; ohne
                     ID der letzte Durchlauf; nimmt die globalen Anmeldeoptionen
                     und --attempts N, --jobs N, --limit-rate RATE wie upload
  discard --run ID   einen nicht fertigen Durchlauf und die für ihn behaltenen
                     encodierten Kopien vergessen

Exit-Status: 0 alle Dateien erledigt; 1 einige Dateien fehlgeschlagen oder abgelehnt;
2 Aufruf; 3 nicht angemeldet oder Anmeldung fehlgeschlagen; 4 der Durchlauf ist
fehlgeschlagen (Netzwerk, Kontingent, Datenträger voll); 130 Strg+C hat den
Durchlauf abgebrochen; 143 oder 129 SIGTERM oder SIGHUP hat ihn beendet und für
resume behalten.
</translation>
    </message>
</context>
<context>
    <name>CreditsView</name>
    <message>
        <source>Credits</source>
        <translation>Mitwirkende</translation>
    </message>
    <message>
        <source>Choose a category to fill in its credits.</source>
        <translation>Kategorie wählen, um Mitwirkende einzutragen.</translation>
    </message>
</context>
<context>
    <name>DataManager</name>
    <message>
        <source>Media Library</source>
        <translation>Mediathek</translation>
    </message>
</context>
<context>
    <name>DroppedFolder</name>
    <message>
        <source>Some items could not be read and were left out: %1</source>
        <translation>Einige Elemente konnten nicht gelesen werden und wurden ausgelassen: %1</translation>
    </message>
    <message>
        <source>, and more</source>
        <translation> und weitere</translation>
    </message>
</context>
<context>
    <name>Encoder</name>
    <message>
        <source>the encoder stopped responding</source>
        <translation>der Encoder reagiert nicht mehr</translation>
    </message>
    <message>
        <source>the file was replaced since it was added</source>
        <translation>die Datei wurde ersetzt, seit sie hinzugefügt wurde</translation>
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
    <name>FileCell</name>
    <message>
        <source>Preserve original</source>
        <translation>Original behalten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove from the list</source>
        <translation>Aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Size of %1</source>
        <translation>Größe von %1</translation>
    </message>
    <message>
        <source>Preserve original of %1</source>
        <translation>Original von %1 behalten</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
    <message>
        <source>Remove the folder and its files from the list</source>
        <translation>Den Ordner und seine Dateien aus der Liste entfernen</translation>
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
    <name>FileListModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Preserve original</source>
        <translation>Original behalten</translation>
    </message>
</context>
<context>
    <name>FileRowRules</name>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>Ordner: %1</translation>
    </message>
    <message>
        <source>Do Not Encode</source>
        <translation>Nicht encodieren</translation>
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
    <message>
        <source>Back to encode</source>
        <translation>Zum Encodieren</translation>
    </message>
    <message>
        <source>Show in File Manager</source>
        <translation>Im Dateimanager</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) encoded</source>
        <translation>
            <numerusform>%n Datei encodiert</numerusform>
            <numerusform>%n Dateien encodiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be encoded:</source>
        <translation>
            <numerusform>%n Datei konnte nicht encodiert werden:</numerusform>
            <numerusform>%n Dateien konnten nicht encodiert werden:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FilesTableView</name>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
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
    <message>
        <source>Back to upload</source>
        <translation>Zum Hochladen</translation>
    </message>
    <message>
        <source>Pavlex account</source>
        <translation>Pavlex-Konto</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) uploaded</source>
        <translation>
            <numerusform>%n Datei hochgeladen</numerusform>
            <numerusform>%n Dateien hochgeladen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be uploaded:</source>
        <translation>
            <numerusform>%n Datei konnte nicht hochgeladen werden:</numerusform>
            <numerusform>%n Dateien konnten nicht hochgeladen werden:</numerusform>
        </translation>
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
    <name>LoadFailure</name>
    <message>
        <source>Cannot connect to the Pavlex server. (Message: %1)</source>
        <translation>Keine Verbindung zum Pavlex-Server. (Meldung: %1)</translation>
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
    <message>
        <source>Select Output Folder</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Encode files</source>
        <translation>Dateien encodieren</translation>
    </message>
    <message>
        <source>Save to...</source>
        <translation>Speichern in...</translation>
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
    <message>
        <source>Log In</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Log Out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Change Account</source>
        <translation>Konto wechseln</translation>
    </message>
    <message>
        <source>Remember me</source>
        <translation>Angemeldet bleiben</translation>
    </message>
    <message>
        <source>Your account</source>
        <translation>Ihr Konto</translation>
    </message>
    <message>
        <source>Sign in with another account, or log out.</source>
        <translation>Melden Sie sich mit einem anderen Konto an oder melden Sie sich ab.</translation>
    </message>
    <message>
        <source>Signing in</source>
        <translation>Anmeldung läuft</translation>
    </message>
    <message>
        <source>Please fill out all the fields</source>
        <translation>Bitte füllen Sie alle Felder aus</translation>
    </message>
    <message>
        <source>Cannot connect to the Pavlex server. (Message: %1)</source>
        <translation>Keine Verbindung zum Pavlex-Server. (Meldung: %1)</translation>
    </message>
    <message>
        <source>Choose CA Certificate…</source>
        <translation>CA-Zertifikat wählen…</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;Add Files…</source>
        <translation>Dateien &amp;hinzufügen…</translation>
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
    <name>PathDisplay</name>
    <message>
        <source>Output folder</source>
        <translation>Ausgabeordner</translation>
    </message>
</context>
<context>
    <name>PipelineRun</name>
    <message>
        <source>Replaced by a new run</source>
        <translation>Durch einen neuen Durchlauf ersetzt</translation>
    </message>
    <message>
        <source>The file could not be encoded.</source>
        <translation>Die Datei konnte nicht encodiert werden.</translation>
    </message>
    <message>
        <source>No space left on device.</source>
        <translation>Kein Platz mehr auf dem Gerät.</translation>
    </message>
    <message>
        <source>The server did not accept the file.</source>
        <translation>Der Server hat die Datei nicht angenommen.</translation>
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
    <message>
        <source>Always preserve original</source>
        <translation>Original immer behalten</translation>
    </message>
    <message>
        <source>Holds for the whole run, across files; megabytes of 1,000,000 bytes a second.</source>
        <translation>Gilt für den ganzen Lauf, über alle Dateien; Megabyte zu 1.000.000 Byte pro Sekunde.</translation>
    </message>
    <message>
        <source>Retry attempts</source>
        <translation>Wiederholungsversuche</translation>
    </message>
    <message>
        <source>Wait for the network</source>
        <translation>Auf das Netzwerk warten</translation>
    </message>
    <message>
        <source>Encode files at once</source>
        <translation>Dateien gleichzeitig encodieren</translation>
    </message>
    <message>
        <source>Trusted CA certificate</source>
        <translation>Vertrauenswürdiges CA-Zertifikat</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Limit upload speed</source>
        <translation>Upload-Geschwindigkeit begrenzen</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Upload speed limit in MB/s</source>
        <translation>Grenze der Upload-Geschwindigkeit in MB/s</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Do not wait</source>
        <translation>Nicht warten</translation>
    </message>
    <message>
        <source>Wait for the network, in seconds</source>
        <translation>Auf das Netzwerk warten, in Sekunden</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>Wählen…</translation>
    </message>
    <message>
        <source>Choose CA Certificate…</source>
        <translation>CA-Zertifikat wählen…</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove the trusted CA certificate</source>
        <translation>Das vertrauenswürdige CA-Zertifikat entfernen</translation>
    </message>
    <message>
        <source>None: servers are trusted through the system&apos;s certificate authorities only.</source>
        <translation>Keines: Servern wird nur über die Zertifizierungsstellen des Systems vertraut.</translation>
    </message>
    <message>
        <source>The file holds no certificate now.</source>
        <translation>Die Datei enthält jetzt kein Zertifikat.</translation>
    </message>
</context>
<context>
    <name>ProfileStore</name>
    <message>
        <source>Min Bitrate</source>
        <translation>Min. Bitrate</translation>
    </message>
    <message>
        <source>Max Bitrate</source>
        <translation>Max. Bitrate</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Profile: %1</source>
        <translation>Profil: %1</translation>
    </message>
    <message>
        <source>Bitrate ranges for 16:9 Videos</source>
        <translation>Bitratenbereiche für 16:9-Videos</translation>
    </message>
    <message>
        <source>Bitrate ranges for 4:3 Videos</source>
        <translation>Bitratenbereiche für 4:3-Videos</translation>
    </message>
    <message>
        <source>Bitrate Thresholds for non-16:9 and non-4:3</source>
        <translation>Bitratenschwellen für andere Formate als 16:9 und 4:3</translation>
    </message>
    <message>
        <source>Min Width/Height</source>
        <translation>Min. Breite/Höhe</translation>
    </message>
</context>
<context>
    <name>ProgressBars</name>
    <message>
        <source>Encoded</source>
        <translation>Encodiert</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Hochgeladen</translation>
    </message>
    <message>
        <source>encoded </source>
        <translation>encodiert </translation>
    </message>
    <message>
        <source>uploaded </source>
        <translation>hochgeladen </translation>
    </message>
</context>
<context>
    <name>ResultsViewController</name>
    <message>
        <source>Try Again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Copy List</source>
        <translation>Liste kopieren</translation>
    </message>
    <message>
        <source>Copy the names and reasons, one file a line</source>
        <translation>Namen und Gründe kopieren, eine Datei je Zeile</translation>
    </message>
</context>
<context>
    <name>RunJournal</name>
    <message numerus="yes">
        <source>A local encode of %n file(s) into %1 did not finish.</source>
        <translation>
            <numerusform>Ein lokales Encodieren von %n Datei nach %1 wurde nicht fertig.</numerusform>
            <numerusform>Ein lokales Encodieren von %n Dateien nach %1 wurde nicht fertig.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>An upload of %n file(s) to %1 did not finish.</source>
        <translation>
            <numerusform>Ein Upload von %n Datei nach %1 wurde nicht fertig.</numerusform>
            <numerusform>Ein Upload von %n Dateien nach %1 wurde nicht fertig.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RunModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Encoding</source>
        <translation>Wird encodiert</translation>
    </message>
    <message>
        <source>Encoded</source>
        <translation>Encodiert</translation>
    </message>
    <message>
        <source>Uploading</source>
        <translation>Wird hochgeladen</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Hochgeladen</translation>
    </message>
    <message>
        <source>Saved</source>
        <translation>Gespeichert</translation>
    </message>
    <message>
        <source>Nothing to encode</source>
        <translation>Nichts zu encodieren</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Not attempted</source>
        <translation>Nicht versucht</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Not attempted: the run stopped</source>
        <translation>Nicht versucht: Der Vorgang wurde beendet</translation>
    </message>
    <message>
        <source>Stopped after the whole file was sent: the server may have stored it</source>
        <translation>Angehalten, nachdem die ganze Datei gesendet war: der Server hat sie vielleicht gespeichert</translation>
    </message>
    <message>
        <source>Encoding %1%</source>
        <translation>Encodieren: %1 %</translation>
    </message>
    <message>
        <source>Uploading %1%</source>
        <translation>Hochladen: %1 %</translation>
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
    <message>
        <source>Upload</source>
        <translation>Hochladen</translation>
    </message>
    <message>
        <source>Encode</source>
        <translation>Encodieren</translation>
    </message>
    <message>
        <source>Upload to the Media Library</source>
        <translation>In die Mediathek hochladen</translation>
    </message>
    <message>
        <source>Upload to Projects</source>
        <translation>In Projekte hochladen</translation>
    </message>
    <message>
        <source>Encode into a local folder</source>
        <translation>In einen lokalen Ordner encodieren</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Download the new version</source>
        <translation>Die neue Version herunterladen</translation>
    </message>
    <message>
        <source>Loading permissions</source>
        <translation>Berechtigungen werden geladen</translation>
    </message>
    <message>
        <source>Sorry, you don&apos;t have permission to access this feature.</source>
        <translation>Leider haben Sie keine Berechtigung für diese Funktion.</translation>
    </message>
    <message>
        <source>Cannot connect to the Pavlex server. (Message: %1)</source>
        <translation>Keine Verbindung zum Pavlex-Server. (Meldung: %1)</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Resume the unfinished run</source>
        <translation>Den nicht fertigen Durchlauf fortsetzen</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Discard the unfinished run</source>
        <translation>Den nicht fertigen Durchlauf verwerfen</translation>
    </message>
    <message>
        <source>The record of an unfinished run could not be read and was set aside.</source>
        <translation>Die Aufzeichnung eines nicht fertigen Durchlaufs war nicht lesbar und wurde beiseitegelegt.</translation>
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
        <source>The server refused the file.</source>
        <translation>Der Server hat die Datei abgelehnt.</translation>
    </message>
    <message numerus="yes">
        <source>The server&apos;s answer holds more than %n row(s).</source>
        <translation>
            <numerusform>Die Antwort des Servers enthält mehr als %n Zeile.</numerusform>
            <numerusform>Die Antwort des Servers enthält mehr als %n Zeilen.</numerusform>
        </translation>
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
    <message numerus="yes">
        <source>The server did not finish its answer within %n second(s).</source>
        <translation>
            <numerusform>Der Server hat seine Antwort nicht innerhalb von %n Sekunde beendet.</numerusform>
            <numerusform>Der Server hat seine Antwort nicht innerhalb von %n Sekunden beendet.</numerusform>
        </translation>
    </message>
    <message>
        <source>The server&apos;s sign-in answer holds no token.</source>
        <translation>Die Anmeldeantwort des Servers enthält kein Token.</translation>
    </message>
    <message>
        <source>The server&apos;s sign-in answer holds a token that is not text.</source>
        <translation>Die Anmeldeantwort des Servers enthält ein Token, das kein Text ist.</translation>
    </message>
    <message>
        <source>The server&apos;s answer to the quota request could not be read.</source>
        <translation>Die Antwort des Servers auf die Kontingentabfrage konnte nicht gelesen werden.</translation>
    </message>
    <message numerus="yes">
        <source>The network did not come back within %n minute(s).</source>
        <translation>
            <numerusform>Das Netzwerk ist nicht innerhalb von %n Minute zurückgekehrt.</numerusform>
            <numerusform>Das Netzwerk ist nicht innerhalb von %n Minuten zurückgekehrt.</numerusform>
        </translation>
    </message>
    <message>
        <source>The server&apos;s certificate could not be verified (%1).</source>
        <translation>Das Zertifikat des Servers konnte nicht geprüft werden (%1).</translation>
    </message>
</context>
<context>
    <name>ServerSettings</name>
    <message>
        <source>the Pavlex client speaks HTTPS only; give the host name (or https://HOST)</source>
        <translation>Der Pavlex-Client spricht nur HTTPS; geben Sie den Hostnamen an (oder https://HOST)</translation>
    </message>
</context>
<context>
    <name>TagButton</name>
    <message>
        <source>Tag; press to remove it</source>
        <translation>Schlagwort; drücken, um es zu entfernen</translation>
    </message>
</context>
<context>
    <name>TagsView</name>
    <message>
        <source>Add a tag</source>
        <translation>Schlagwort hinzufügen</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Schlagwort</translation>
    </message>
</context>
<context>
    <name>ToolRun</name>
    <message>
        <source>%1 failed while reading %2 (exit status %3)</source>
        <translation>%1 ist beim Lesen von %2 fehlgeschlagen (Exit-Status %3)</translation>
    </message>
</context>
<context>
    <name>TransportErrors</name>
    <message>
        <source>The proxy %1 asks for a user name and password.</source>
        <translation>Der Proxy %1 verlangt einen Benutzernamen und ein Passwort.</translation>
    </message>
    <message>
        <source>The proxy %1 refused the connection (HTTP %2).</source>
        <translation>Der Proxy %1 hat die Verbindung abgelehnt (HTTP %2).</translation>
    </message>
    <message>
        <source>The server %1 reset the connection.</source>
        <translation>Der Server %1 hat die Verbindung zurückgesetzt.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection.</source>
        <translation>Der Server %1 hat die Verbindung geschlossen.</translation>
    </message>
    <message>
        <source>the trusted CA file could not be read</source>
        <translation>die Datei des vertrauenswürdigen CA-Zertifikats konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>the certificate does not match the host name %1</source>
        <translation>das Zertifikat passt nicht zum Hostnamen %1</translation>
    </message>
    <message>
        <source>the certificate has expired</source>
        <translation>das Zertifikat ist abgelaufen</translation>
    </message>
    <message>
        <source>the certificate is not valid yet</source>
        <translation>das Zertifikat ist noch nicht gültig</translation>
    </message>
    <message>
        <source>the certificate has been revoked</source>
        <translation>das Zertifikat wurde widerrufen</translation>
    </message>
    <message>
        <source>the certificate is self-signed</source>
        <translation>das Zertifikat ist selbstsigniert</translation>
    </message>
    <message>
        <source>the certificate&apos;s issuer is unknown</source>
        <translation>der Aussteller des Zertifikats ist unbekannt</translation>
    </message>
    <message>
        <source>The server %1 could not be found.</source>
        <translation>Der Server %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The proxy %1 could not be found.</source>
        <translation>Der Proxy %1 wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Could not connect to the proxy %1.</source>
        <translation>Keine Verbindung zum Proxy %1 möglich.</translation>
    </message>
    <message>
        <source>The server %1 refused the connection on port %2.</source>
        <translation>Der Server %1 hat die Verbindung an Port %2 abgelehnt.</translation>
    </message>
    <message>
        <source>The server %1 cannot be reached from this network.</source>
        <translation>Der Server %1 ist von diesem Netzwerk aus nicht erreichbar.</translation>
    </message>
    <message>
        <source>Could not connect to the server %1 on port %2.</source>
        <translation>Keine Verbindung zum Server %1 an Port %2 möglich.</translation>
    </message>
    <message>
        <source>The connection through the proxy %1 failed.</source>
        <translation>Die Verbindung über den Proxy %1 ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>A secure connection to the server %1 could not be established.</source>
        <translation>Es konnte keine sichere Verbindung zum Server %1 hergestellt werden.</translation>
    </message>
    <message>
        <source>Sending to the server %1 failed.</source>
        <translation>Das Senden an den Server %1 ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Receiving from the server %1 failed.</source>
        <translation>Das Empfangen vom Server %1 ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection without answering.</source>
        <translation>Der Server %1 hat die Verbindung ohne Antwort geschlossen.</translation>
    </message>
    <message>
        <source>The server %1 closed the connection before its answer was complete.</source>
        <translation>Der Server %1 hat die Verbindung geschlossen, bevor seine Antwort vollständig war.</translation>
    </message>
    <message>
        <source>The answer of the server %1 could not be understood.</source>
        <translation>Die Antwort des Servers %1 war nicht verständlich.</translation>
    </message>
    <message>
        <source>The server %1 redirected the request too many times.</source>
        <translation>Der Server %1 hat die Anfrage zu oft umgeleitet.</translation>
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
    <message>
        <source>Media Library</source>
        <translation>Mediathek</translation>
    </message>
    <message>
        <source>Projects</source>
        <translation>Projekte</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>Lokal</translation>
    </message>
    <message>
        <source>Select files</source>
        <translation>Dateien auswählen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Upload files</source>
        <translation>Dateien hochladen</translation>
    </message>
    <message>
        <source>Please Select a File</source>
        <translation>Bitte wählen Sie eine Datei</translation>
    </message>
    <message>
        <source>Media files (%1)</source>
        <translation>Mediendateien (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s), %1</source>
        <translation>
            <numerusform>%n Datei, %1</numerusform>
            <numerusform>%n Dateien, %1</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 free</source>
        <translation>%1 frei</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) were saved before you cancelled.</source>
        <translation>
            <numerusform>Vor dem Abbrechen gespeichert: %1 von %n Datei.</numerusform>
            <numerusform>Vor dem Abbrechen gespeichert: %1 von %n Dateien.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) were uploaded before you cancelled.</source>
        <translation>
            <numerusform>Vor dem Abbrechen hochgeladen: %1 von %n Datei.</numerusform>
            <numerusform>Vor dem Abbrechen hochgeladen: %1 von %n Dateien.</numerusform>
        </translation>
    </message>
    <message>
        <source>Drop files or folders here</source>
        <translation>Dateien oder Ordner ablegen</translation>
    </message>
    <message>
        <source>or use “Select files”</source>
        <translation>oder „Dateien auswählen“ verwenden</translation>
    </message>
</context>
<context>
    <name>UploadBody</name>
    <message>
        <source>changed while uploading</source>
        <translation>während des Hochladens geändert</translation>
    </message>
    <message>
        <source>was replaced since it was added</source>
        <translation>wurde ersetzt, seit sie hinzugefügt wurde</translation>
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
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Encoding your files</source>
        <translation>Ihre Dateien werden encodiert</translation>
    </message>
    <message>
        <source>Ooops! Something went wrong while encoding video: %1. Video will be skipped.</source>
        <translation>Hoppla! Beim Encodieren des Videos ist etwas schiefgegangen: %1. Das Video wird übersprungen.</translation>
    </message>
    <message>
        <source>No space left on device. Upload will be aborted.</source>
        <translation>Kein Platz mehr auf dem Gerät. Das Hochladen wird abgebrochen.</translation>
    </message>
    <message>
        <source>Waiting for the network…</source>
        <translation>Warten auf das Netzwerk …</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Files of the run</source>
        <translation>Dateien des Laufs</translation>
    </message>
    <message>
        <source>Shown</source>
        <translation>Eingeblendet</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>Ausgeblendet</translation>
    </message>
    <message>
        <source>Uploading %1 of %2 · %3</source>
        <translation>Lade %1 von %2 hoch · %3</translation>
    </message>
    <message>
        <source>Encoding %1 of %2 · %3</source>
        <translation>Encodiere %1 von %2 · %3</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) encoded</source>
        <translation>
            <numerusform>%n Datei encodiert</numerusform>
            <numerusform>%n Dateien encodiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) uploaded</source>
        <translation>
            <numerusform>%n Datei hochgeladen</numerusform>
            <numerusform>%n Dateien hochgeladen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) encoded to %1</source>
        <translation>
            <numerusform>%n Datei nach %1 encodiert</numerusform>
            <numerusform>%n Dateien nach %1 encodiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) uploaded to %1</source>
        <translation>
            <numerusform>%n Datei nach %1 hochgeladen</numerusform>
            <numerusform>%n Dateien nach %1 hochgeladen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) encoded, %2 failed</source>
        <translation>
            <numerusform>%1 von %n Datei encodiert, %2 fehlgeschlagen</numerusform>
            <numerusform>%1 von %n Dateien encodiert, %2 fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n file(s) uploaded, %2 failed</source>
        <translation>
            <numerusform>%1 von %n Datei hochgeladen, %2 fehlgeschlagen</numerusform>
            <numerusform>%1 von %n Dateien hochgeladen, %2 fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Paused. The file under way is sent again on Resume.</source>
        <translation>Angehalten. Die begonnene Datei wird beim Fortsetzen erneut gesendet.</translation>
    </message>
    <message>
        <source>Upload paused</source>
        <translation>Hochladen angehalten</translation>
    </message>
    <message>
        <source>Waiting for the server&apos;s answer…</source>
        <translation>Warten auf die Antwort des Servers …</translation>
    </message>
    <message>
        <source>Paused.</source>
        <translation>Angehalten.</translation>
    </message>
    <message>
        <source>%1% · Pavlex</source>
        <translation>%1 % · Pavlex</translation>
    </message>
</context>
<context>
    <name>UploadRetry</name>
    <message>
        <source>The server is busy.</source>
        <translation>Der Server ist ausgelastet.</translation>
    </message>
    <message>
        <source>The server is not available.</source>
        <translation>Der Server ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>The server had a problem.</source>
        <translation>Auf dem Server ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>The server did not respond.</source>
        <translation>Der Server hat nicht geantwortet.</translation>
    </message>
    <message>
        <source>Connection lost.</source>
        <translation>Die Verbindung ist abgebrochen.</translation>
    </message>
    <message>
        <source>%1 Trying again in %2 s (attempt %3 of %4)</source>
        <translation>%1 Neuer Versuch in %2 s (Versuch %3 von %4)</translation>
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
    <name>UploadSpeedEstimator</name>
    <message>
        <source>a few seconds left</source>
        <translation>noch wenige Sekunden</translation>
    </message>
    <message>
        <source>about 1 min left</source>
        <translation>noch etwa 1 min</translation>
    </message>
    <message>
        <source>about %1 s left</source>
        <translation>noch etwa %1 s</translation>
    </message>
    <message>
        <source>about %1 min left</source>
        <translation>noch etwa %1 min</translation>
    </message>
    <message>
        <source>about %1 h %2 min left</source>
        <translation>noch etwa %1 h %2 min</translation>
    </message>
</context>
<context>
    <name>UploadToMediaLibraryViewController</name>
    <message>
        <source>Category</source>
        <translation>Kategorie</translation>
    </message>
    <message>
        <source>No category</source>
        <translation>Keine Kategorie</translation>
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
    <message>
        <source>Please Select a Project</source>
        <translation>Bitte wählen Sie ein Projekt</translation>
    </message>
    <message>
        <source>Please Select a Folder</source>
        <translation>Bitte wählen Sie einen Ordner</translation>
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
    <name>WatchFolder</name>
    <message>
        <source>No such folder: %1</source>
        <translation>Kein solcher Ordner: %1</translation>
    </message>
    <message>
        <source>The ledger of %1 could not be read; it was set aside as %2 and the folder is taken as new.</source>
        <translation>Das Verzeichnis von %1 konnte nicht gelesen werden; es wurde als %2 beiseitegelegt, und der Ordner wird als neu übernommen.</translation>
    </message>
    <message numerus="yes">
        <source>Taking %n file(s) from %1</source>
        <translation>
            <numerusform>%n Datei aus %1 wird übernommen</numerusform>
            <numerusform>%n Dateien aus %1 werden übernommen</numerusform>
        </translation>
    </message>
    <message>
        <source>The ledger of %1 could not be written: %2</source>
        <translation>Das Verzeichnis von %1 konnte nicht geschrieben werden: %2</translation>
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
    <message>
        <source>Try &apos;pavlex-cli --help&apos; for more information.</source>
        <translation>Weitere Informationen mit „pavlex-cli --help“.</translation>
    </message>
    <message>
        <source>pavlex-cli: the result could not be written: %1</source>
        <translation>pavlex-cli: Das Ergebnis konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>pavlex: unknown option &apos;%1&apos;
Try &apos;pavlex --help&apos; for more information.</source>
        <translation>pavlex: Unbekannte Option &apos;%1&apos;
Mit &apos;pavlex --help&apos; erhalten Sie weitere Informationen.</translation>
    </message>
    <message>
        <source>pavlex: option &apos;%1&apos; needs a value
Try &apos;pavlex --help&apos; for more information.</source>
        <translation>pavlex: Die Option &apos;%1&apos; braucht einen Wert
Mit &apos;pavlex --help&apos; erhalten Sie weitere Informationen.</translation>
    </message>
    <message>
        <source>pavlex: cannot open a window: no display is set (neither WAYLAND_DISPLAY nor DISPLAY). Start Pavlex from a desktop session.</source>
        <translation>pavlex: Es kann kein Fenster geöffnet werden: Keine Anzeige gesetzt (weder WAYLAND_DISPLAY noch DISPLAY). Starten Sie Pavlex in einer Desktop-Sitzung.</translation>
    </message>
</context>
</TS>
