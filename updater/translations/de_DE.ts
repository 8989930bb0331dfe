<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CBackupThread</name>
    <message>
        <source>The backup folder &quot;%1&quot; cannot be created.</source>
        <translation>Der Sicherungsordner „%1“ kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The backup was cancelled.</source>
        <translation>Die Sicherung wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The link &quot;%1&quot; cannot be read: %2</source>
        <translation>Die Verknüpfung „%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The link &quot;%1&quot; cannot be copied: %2</source>
        <translation>Die Verknüpfung „%1“ kann nicht kopiert werden: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be copied: %2</source>
        <translation>Die Datei „%1“ kann nicht kopiert werden: %2</translation>
    </message>
</context>
<context>
    <name>CDownloadThread</name>
    <message>
        <source>The server sent a partial answer without a usable range.</source>
        <translation>Der Server schickte eine Teilantwort ohne verwendbaren Bereich.</translation>
    </message>
    <message>
        <source>The server sent only a part of the installer (%1).</source>
        <translation>Der Server schickte nur einen Teil des Installationsprogramms (%1).</translation>
    </message>
    <message>
        <source>The server sent the installer encoded (%1); only the plain file is accepted.</source>
        <translation>Der Server schickte das Installationsprogramm kodiert (%1); nur die unveränderte Datei wird angenommen.</translation>
    </message>
    <message>
        <source>The server sent a text (%1), not an installer.</source>
        <translation>Der Server schickte einen Text (%1), kein Installationsprogramm.</translation>
    </message>
    <message>
        <source>The server announced the size of the installer more than once.</source>
        <translation>Der Server nannte die Größe des Installationsprogramms mehr als einmal.</translation>
    </message>
    <message>
        <source>The server announced an unreadable size (%1).</source>
        <translation>Der Server nannte eine unlesbare Größe (%1).</translation>
    </message>
    <message>
        <source>The answer is not an HTTP answer.</source>
        <translation>Die Antwort ist keine HTTP-Antwort.</translation>
    </message>
    <message>
        <source>The server answered %1 %2.</source>
        <translation>Der Server antwortete %1 %2.</translation>
    </message>
    <message>
        <source>The server announced two different sizes.</source>
        <translation>Der Server nannte zwei verschiedene Größen.</translation>
    </message>
    <message>
        <source>The server did not announce the size of the installer.</source>
        <translation>Der Server nannte die Größe des Installationsprogramms nicht.</translation>
    </message>
    <message>
        <source>Secure connections are not available on this machine, so the installer cannot be downloaded.</source>
        <translation>Sichere Verbindungen sind auf diesem Rechner nicht verfügbar, daher kann das Installationsprogramm nicht heruntergeladen werden.</translation>
    </message>
    <message>
        <source>The trusted certificate file &quot;%1&quot; cannot be read.</source>
        <translation>Die Datei der vertrauenswürdigen Zertifikate „%1“ kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The trusted certificate file &quot;%1&quot; is not a regular file.</source>
        <translation>Die Datei der vertrauenswürdigen Zertifikate „%1“ ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>The trusted certificate file &quot;%1&quot; is larger than %2 MB.</source>
        <translation>Die Datei der vertrauenswürdigen Zertifikate „%1“ ist größer als %2 MB.</translation>
    </message>
    <message>
        <source>The download address &quot;%1&quot; is not valid.</source>
        <translation>Die Download-Adresse „%1“ ist ungültig.</translation>
    </message>
    <message>
        <source>The installer is only downloaded over a secure connection (https://); the address &quot;%1&quot; is refused.</source>
        <translation>Das Installationsprogramm wird nur über eine sichere Verbindung (https://) heruntergeladen; die Adresse „%1“ wird abgelehnt.</translation>
    </message>
    <message>
        <source>The update names no valid SHA-256 of the installer (&quot;#sha256=&quot; after the address); the address &quot;%1&quot; is refused.</source>
        <translation>Die Aktualisierung nennt keine gültige SHA-256-Prüfsumme des Installationsprogramms („#sha256=“ nach der Adresse); die Adresse „%1“ wird abgelehnt.</translation>
    </message>
    <message>
        <source>The download folder &quot;%1&quot; cannot be created.</source>
        <translation>Der Download-Ordner „%1“ kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The installer&apos;s file name is not usable.</source>
        <translation>Der Dateiname des Installationsprogramms ist nicht verwendbar.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The download was cancelled.</source>
        <translation>Der Download wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The download did not end within %1 seconds and was given up.</source>
        <translation>Der Download endete nicht innerhalb von %1 Sekunden und wurde aufgegeben.</translation>
    </message>
    <message>
        <source>The disk of &quot;%1&quot; has %2 MB free and keeps %3 MB free for the recordings: too little room for the installer.</source>
        <translation>Der Datenträger von „%1“ hat %2 MB frei und hält %3 MB für die Aufzeichnungen frei: zu wenig Platz für das Installationsprogramm.</translation>
    </message>
    <message>
        <source>The installer is larger than %1 MB, more than any installer of this product.</source>
        <translation>Das Installationsprogramm ist größer als %1 MB, mehr als jedes Installationsprogramm dieses Produkts.</translation>
    </message>
    <message>
        <source>The download stalled: no data arrived for %1 seconds.</source>
        <translation>Der Download stockt: %1 Sekunden lang kamen keine Daten an.</translation>
    </message>
    <message>
        <source>The server&apos;s certificate is not trusted: %1</source>
        <translation>Dem Zertifikat des Servers wird nicht vertraut: %1</translation>
    </message>
    <message>
        <source>The download failed: %1</source>
        <translation>Der Download ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The download is incomplete: %1 of %2 bytes arrived.</source>
        <translation>Der Download ist unvollständig: %1 von %2 Bytes kamen an.</translation>
    </message>
    <message>
        <source>The server sent an empty file.</source>
        <translation>Der Server schickte eine leere Datei.</translation>
    </message>
</context>
<context>
    <name>CInstallerDigest</name>
    <message>
        <source>The update names no valid SHA-256 of the installer; it is not installed.</source>
        <translation>Die Aktualisierung nennt keine gültige SHA-256-Prüfsumme des Installationsprogramms; es wird nicht installiert.</translation>
    </message>
    <message>
        <source>The installer &quot;%1&quot; cannot be read.</source>
        <translation>Das Installationsprogramm „%1“ kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The installer &quot;%1&quot; does not match the SHA-256 the update service named (expected %2, received %3); it is not installed.</source>
        <translation>Das Installationsprogramm „%1“ passt nicht zu der SHA-256-Prüfsumme, die der Aktualisierungsdienst nannte (erwartet %2, erhalten %3); es wird nicht installiert.</translation>
    </message>
</context>
<context>
    <name>CKestrup</name>
    <message>
        <source>Close %1</source>
        <translation>%1 schließen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Tip</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>The new application has been downloaded,Whether or not install it immediately?</source>
        <translation>Die neue Version wurde heruntergeladen. Soll sie jetzt installiert werden?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>quit it please.</source>
        <translation>Bitte beenden Sie es.</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>The old version could not be backed up completely:
%1
Install the new version anyway?</source>
        <translation>Die alte Version konnte nicht vollständig gesichert werden:
%1
Die neue Version trotzdem installieren?</translation>
    </message>
    <message>
        <source>Backup old version</source>
        <translation>Alte Version wird gesichert</translation>
    </message>
    <message>
        <source>Installing the new version</source>
        <translation>Neue Version wird installiert</translation>
    </message>
    <message>
        <source>The installation folder &quot;%1&quot; is not an absolute path.</source>
        <translation>Der Installationsordner „%1“ ist kein absoluter Pfad.</translation>
    </message>
    <message>
        <source>The installation folder &quot;%1&quot; does not exist.</source>
        <translation>Der Installationsordner „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>The installation folder &quot;%1&quot; is the root folder.</source>
        <translation>Der Installationsordner „%1“ ist der Wurzelordner.</translation>
    </message>
</context>
<context>
    <name>CPackageInstaller</name>
    <message>
        <source>&quot;%1&quot; is not a package this system can install. The installed version is unchanged.</source>
        <translation>„%1“ ist kein Paket, das dieses System installieren kann. Die installierte Version bleibt unverändert.</translation>
    </message>
    <message>
        <source>Installing needs an administrator. Install the new version with:
%1</source>
        <translation>Zum Installieren wird ein Administrator gebraucht. Installieren Sie die neue Version mit:
%1</translation>
    </message>
    <message>
        <source>The package installer cannot be started (%1). Install the new version with:
%2</source>
        <translation>Die Paketinstallation kann nicht gestartet werden (%1). Installieren Sie die neue Version mit:
%2</translation>
    </message>
    <message>
        <source>The package installer stopped unexpectedly.</source>
        <translation>Die Paketinstallation brach unerwartet ab.</translation>
    </message>
    <message>
        <source>Installing was not authorised; the installed version is unchanged.</source>
        <translation>Das Installieren wurde nicht erlaubt; die installierte Version bleibt unverändert.</translation>
    </message>
    <message>
        <source>No administrator could be asked for consent; the installed version is unchanged.</source>
        <translation>Kein Administrator konnte um Zustimmung gebeten werden; die installierte Version bleibt unverändert.</translation>
    </message>
    <message>
        <source>The downloaded package was changed or cannot be read and no longer matches the SHA-256 the update service named; it is not installed.</source>
        <translation>Das heruntergeladene Paket wurde verändert oder ist nicht lesbar und passt nicht mehr zur SHA-256, die der Update-Dienst genannt hat; es wird nicht installiert.</translation>
    </message>
    <message>
        <source>The package installer installed nothing: this version is installed already, or a newer one.</source>
        <translation>Die Paketinstallation hat nichts installiert: Diese Version oder eine neuere ist bereits installiert.</translation>
    </message>
    <message>
        <source>The package installer did not finish in time and was stopped; the installation may need &quot;sudo dpkg --configure -a&quot;.</source>
        <translation>Die Paketinstallation wurde nicht rechtzeitig fertig und wurde beendet; die Installation braucht eventuell „sudo dpkg --configure -a“.</translation>
    </message>
    <message>
        <source>The package installer failed (exit code %1):
%2</source>
        <translation>Die Paketinstallation ist fehlgeschlagen (Exit-Code %1):
%2</translation>
    </message>
    <message>
        <source>%1
Install the new version with:
%2</source>
        <translation>%1
Installieren Sie die neue Version mit:
%2</translation>
    </message>
</context>
<context>
    <name>CUpdateFlow</name>
    <message>
        <source>The download folder &quot;%1&quot; does not exist.</source>
        <translation>Der Download-Ordner „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>No new download folder can be created in &quot;%1&quot;: %2</source>
        <translation>In „%1“ kann kein neuer Download-Ordner angelegt werden: %2</translation>
    </message>
    <message>
        <source>The installer &quot;%1&quot; cannot be started.</source>
        <translation>Das Installationsprogramm „%1“ kann nicht gestartet werden.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Update</source>
        <translation>Aktualisierung</translation>
    </message>
    <message>
        <source>Tip</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>is runnig</source>
        <translation>läuft noch.</translation>
    </message>
</context>
<context>
    <name>kestrupClass</name>
    <message>
        <source>Orvane Update</source>
        <translation>Orvane-Aktualisierung</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Wird heruntergeladen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
</TS>
