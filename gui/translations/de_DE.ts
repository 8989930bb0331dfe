<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CAIFaceTipWidget</name>
    <message>
        <source>FaceTip</source>
        <translation>FaceTip</translation>
    </message>
    <message>
        <source>Face Tip</source>
        <translation>Gesichtshinweis</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Age</source>
        <translation>Alter</translation>
    </message>
</context>
<context>
    <name>CAboutDialog</name>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Release Date:</source>
        <translation>Veröffentlichungsdatum:</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>HomePage:</source>
        <translation>Webseite:</translation>
    </message>
</context>
<context>
    <name>CAiFaceRightInfoWidget</name>
    <message>
        <source>Female</source>
        <translation>Weiblich</translation>
    </message>
    <message>
        <source>Male</source>
        <translation>Männlich</translation>
    </message>
</context>
<context>
    <name>CAlarmChnlDefinedUint</name>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>IO Alarm</source>
        <translation>E/A-Alarm</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
</context>
<context>
    <name>CAlarmConfigNewPlanWidget</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Describe</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Linkage</source>
        <translation>Verknüpfung</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
</context>
<context>
    <name>CAlarmConfigPanel</name>
    <message>
        <source>Arm or Disarm</source>
        <translation>Scharf- oder Unscharfschalten</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>cAlarmConfigPanel</source>
        <translation>cAlarmConfigPanel</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Erfolgreich!</translation>
    </message>
    <message>
        <source>The arm settings were not kept!</source>
        <translation>Die Scharfschalt-Einstellungen wurden nicht übernommen!</translation>
    </message>
</context>
<context>
    <name>CAlarmConfigWidget</name>
    <message>
        <source>Global Config</source>
        <translation>Globale Einstellungen</translation>
    </message>
</context>
<context>
    <name>CAlarmDefinedPanel</name>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Arm Settings</source>
        <translation>Scharfschaltung</translation>
    </message>
</context>
<context>
    <name>CAlarmDefinedUnit</name>
    <message>
        <source>Disarm</source>
        <translation>Unscharf</translation>
    </message>
    <message>
        <source>Arm</source>
        <translation>Scharf</translation>
    </message>
    <message>
        <source>Motion Detect</source>
        <translation>Bewegungserkennung</translation>
    </message>
    <message>
        <source>Camera Masking</source>
        <translation>Kameraabdeckung</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>Videoverlust</translation>
    </message>
    <message>
        <source>IO Alarm</source>
        <translation>E/A-Alarm</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
</context>
<context>
    <name>CAlarmGlobalConfigWidget</name>
    <message>
        <source>Sound</source>
        <translation>Ton</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Motion Detect</source>
        <translation>Bewegungserkennung</translation>
    </message>
    <message>
        <source>Camera Masking</source>
        <translation>Kameraabdeckung</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>Videoverlust</translation>
    </message>
    <message>
        <source>IO Alarm</source>
        <translation>E/A-Alarm</translation>
    </message>
    <message>
        <source>Alarm occurs, start the video record</source>
        <translation>Bei Alarm die Videoaufnahme starten</translation>
    </message>
    <message>
        <source>PreRecord:</source>
        <translation>Voraufnahme:</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>The settings could not be saved!</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden!</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Erfolgreich!</translation>
    </message>
    <message>
        <source>Select Sound File</source>
        <translation>Tondatei auswählen</translation>
    </message>
    <message>
        <source>Sound File</source>
        <translation>Tondatei</translation>
    </message>
</context>
<context>
    <name>CAlarmPromptConfig</name>
    <message>
        <source>Link video type:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main Stream</source>
        <translation type="unfinished">Hauptstream</translation>
    </message>
    <message>
        <source>Sub Stream</source>
        <translation type="unfinished">Substream</translation>
    </message>
    <message>
        <source>Open Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera Masking:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion Detect:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Loss:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk Full:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk Error:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>External:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Listen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished">Übernehmen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Camera Masking File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion Detect File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Video Loss File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk Full File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk Error File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>External File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save the settings!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAlarmLinkDelegate</name>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
</context>
<context>
    <name>CAlarmLinkPanel</name>
    <message>
        <source>CAlarmLinkPanel</source>
        <translation>CAlarmLinkPanel</translation>
    </message>
    <message>
        <source>Link Config</source>
        <translation>Verknüpfung</translation>
    </message>
    <message>
        <source>Link List</source>
        <translation>Verknüpfungsliste</translation>
    </message>
    <message>
        <source>Link Device</source>
        <translation>Verknüpftes Gerät</translation>
    </message>
    <message>
        <source>Alarm Type</source>
        <translation>Alarmtyp</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Preset Point</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Stay Time</source>
        <translation>Verweildauer</translation>
    </message>
    <message>
        <source>IO Alarm</source>
        <translation>E/A-Alarm</translation>
    </message>
    <message>
        <source>Motion Detect</source>
        <translation>Bewegungserkennung</translation>
    </message>
    <message>
        <source>Camera Masking</source>
        <translation>Kameraabdeckung</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>Videoverlust</translation>
    </message>
</context>
<context>
    <name>CAppSettings</name>
    <message>
        <source>CloudID</source>
        <translation>Cloud-ID</translation>
    </message>
</context>
<context>
    <name>CBottomWidget</name>
    <message>
        <source>User:</source>
        <translation>Benutzer:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
</context>
<context>
    <name>CDesktopInfoTipWidget</name>
    <message>
        <source>Double click to see the messages</source>
        <translation>Doppelklick zeigt die Meldungen</translation>
    </message>
    <message>
        <source>Show alarm tip</source>
        <translation>Alarmhinweis zeigen</translation>
    </message>
    <message>
        <source>Hide alarm tip</source>
        <translation>Alarmhinweis ausblenden</translation>
    </message>
    <message>
        <source>Hide</source>
        <translation>Ausblenden</translation>
    </message>
</context>
<context>
    <name>CDialogTitle</name>
    <message>
        <source>Max</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
</context>
<context>
    <name>CFuncWidgetManager</name>
    <message>
        <source>Hide alarm tip</source>
        <translation>Alarmhinweis ausblenden</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>load picture failed</source>
        <translation>Bild konnte nicht geladen werden</translation>
    </message>
</context>
<context>
    <name>CGlobalLogic</name>
    <message>
        <source>View Name</source>
        <translation>Ansichtsname</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolgreich</translation>
    </message>
    <message>
        <source>Invalid Param</source>
        <translation>Ungültiger Parameter</translation>
    </message>
    <message>
        <source>Device Not Exist</source>
        <translation>Gerät existiert nicht</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Connect Server Error!</source>
        <translation>Verbindung zum Server fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Group Not Exist</source>
        <translation>Gruppe existiert nicht</translation>
    </message>
    <message>
        <source>Invalid Password</source>
        <translation>Ungültiges Passwort</translation>
    </message>
    <message>
        <source>User Not Exist</source>
        <translation>Benutzer existiert nicht</translation>
    </message>
    <message>
        <source>Device Name Is Exist</source>
        <translation>Gerätename existiert bereits</translation>
    </message>
    <message>
        <source>Device IP Is Exist</source>
        <translation>Geräte-IP existiert bereits</translation>
    </message>
    <message>
        <source>Group Is Exist</source>
        <translation>Gruppe existiert bereits</translation>
    </message>
    <message>
        <source>No power</source>
        <translation>Keine Berechtigung</translation>
    </message>
    <message>
        <source>Function is not supported</source>
        <translation>Funktion wird nicht unterstützt</translation>
    </message>
    <message>
        <source>User is Locked</source>
        <translation>Benutzer ist gesperrt</translation>
    </message>
    <message>
        <source>In BlackList</source>
        <translation>Auf der Sperrliste</translation>
    </message>
    <message>
        <source>Take effect affter reboot device</source>
        <translation>Wirksam nach Neustart des Geräts</translation>
    </message>
    <message>
        <source>Unknow Error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Device is not connected</source>
        <translation>Gerät ist nicht verbunden</translation>
    </message>
    <message>
        <source>Device is not existing</source>
        <translation>Gerät existiert nicht</translation>
    </message>
    <message>
        <source>Open file error</source>
        <translation>Fehler beim Öffnen der Datei</translation>
    </message>
    <message>
        <source>No enough Memory</source>
        <translation>Nicht genügend Speicher</translation>
    </message>
    <message>
        <source>Invalid Format</source>
        <translation>Ungültiges Format</translation>
    </message>
    <message>
        <source>Update part fail</source>
        <translation>Aktualisierung eines Teils fehlgeschlagen</translation>
    </message>
    <message>
        <source>Invalid hardware</source>
        <translation>Ungültige Hardware</translation>
    </message>
    <message>
        <source>Invalid vendor</source>
        <translation>Ungültiger Hersteller</translation>
    </message>
    <message>
        <source>Invalid compalible</source>
        <translation>Nicht kompatibel</translation>
    </message>
    <message>
        <source>Invalid version</source>
        <translation>Ungültige Version</translation>
    </message>
    <message>
        <source>Invalid wifi drive</source>
        <translation>Ungültiger WLAN-Treiber</translation>
    </message>
    <message>
        <source>Unkown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Capture Failed!</source>
        <translation>Schnappschuss fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Main Stream</source>
        <translation>Hauptstream</translation>
    </message>
    <message>
        <source>Sub Stream</source>
        <translation>Substream</translation>
    </message>
    <message>
        <source>Stream Type:</source>
        <translation>Streamtyp:</translation>
    </message>
    <message>
        <source>Reboot device success</source>
        <translation>Gerät erfolgreich neu gestartet</translation>
    </message>
    <message>
        <source>Reboot error</source>
        <translation>Neustart fehlgeschlagen</translation>
    </message>
    <message>
        <source>Local Playback</source>
        <translation>Lokale Wiedergabe</translation>
    </message>
    <message>
        <source>Device Playback</source>
        <translation>Gerätewiedergabe</translation>
    </message>
    <message>
        <source>Unknow</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>CHomeWidget</name>
    <message>
        <source>General Functions</source>
        <translation>Allgemeine Funktionen</translation>
    </message>
    <message>
        <source>Config Manager</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Extensions</source>
        <translation>Erweiterungen</translation>
    </message>
</context>
<context>
    <name>CLoadingWidget</name>
    <message>
        <source>Upgrade</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Gerät:</translation>
    </message>
    <message>
        <source>Upgrade Success</source>
        <translation>Aktualisierung erfolgreich</translation>
    </message>
    <message>
        <source>Upgrade Failed</source>
        <translation>Aktualisierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>Wird heruntergeladen</translation>
    </message>
    <message>
        <source>SendData</source>
        <translation>Daten werden gesendet</translation>
    </message>
    <message>
        <source>Upgrading</source>
        <translation>Wird aktualisiert</translation>
    </message>
</context>
<context>
    <name>CLoginDlg</name>
    <message>
        <source>Local</source>
        <translation>Lokal</translation>
    </message>
    <message>
        <source>Cloud</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>Platform</source>
        <translation>Plattform</translation>
    </message>
    <message>
        <source>ARSP</source>
        <translation>ARSP</translation>
    </message>
    <message>
        <source>UserName:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Account Type:</source>
        <translation>Kontotyp:</translation>
    </message>
    <message>
        <source>Remember Password</source>
        <translation>Passwort merken</translation>
    </message>
    <message>
        <source>Don&apos;t have an account?</source>
        <translation>Noch kein Konto?</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registrieren</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Identification failed: user is empty!</source>
        <translation>Anmeldung fehlgeschlagen: kein Benutzername!</translation>
    </message>
</context>
<context>
    <name>CMainTabBar</name>
    <message>
        <source>Application of a new version is released, click to download</source>
        <translation>Eine neue Version ist erschienen, zum Herunterladen klicken</translation>
    </message>
    <message>
        <source>Change skin</source>
        <translation>Oberfläche wechseln</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Drag Out of the window</source>
        <translation>Aus dem Fenster ziehen</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Do you want to restart this application immediately?</source>
        <translation>Soll das Programm jetzt neu gestartet werden?</translation>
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
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
</context>
<context>
    <name>CModelManager</name>
    <message>
        <source>CloudID</source>
        <translation>Cloud-ID</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IP/Port</source>
        <translation>IP/Port</translation>
    </message>
    <message>
        <source>Vendor</source>
        <translation>Hersteller</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Processing Status</source>
        <translation>Bearbeitungsstand</translation>
    </message>
    <message>
        <source>Alarm Type</source>
        <translation>Alarmart</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Plan Name</source>
        <translation>Planname</translation>
    </message>
    <message>
        <source>Plan Description</source>
        <translation>Planbeschreibung</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>Device Status</source>
        <translation>Gerätestatus</translation>
    </message>
    <message>
        <source>Device Type</source>
        <translation>Gerätetyp</translation>
    </message>
    <message>
        <source>Upgrade Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Default Group</source>
        <translation>Standardgruppe</translation>
    </message>
    <message>
        <source>Not Available</source>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Not Connnected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Onvif</source>
        <translation>Onvif</translation>
    </message>
    <message>
        <source>DH</source>
        <translation>DH</translation>
    </message>
    <message>
        <source>JC</source>
        <translation>JC</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>Videoverlust</translation>
    </message>
    <message>
        <source>Exteranl</source>
        <translation>Extern</translation>
    </message>
    <message>
        <source>Motion Detect</source>
        <translation>Bewegungserkennung</translation>
    </message>
    <message>
        <source>VideoAnalyse</source>
        <translation>Videoanalyse</translation>
    </message>
    <message>
        <source>Video Blind</source>
        <translation>Sichtschutz</translation>
    </message>
    <message>
        <source>Disk  Full</source>
        <translation>Festplatte voll</translation>
    </message>
    <message>
        <source>Disk Error</source>
        <translation>Festplattenfehler</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Happen</source>
        <translation>Tritt auf</translation>
    </message>
    <message>
        <source>Happen </source>
        <translation>Tritt auf </translation>
    </message>
    <message>
        <source>Unprocess</source>
        <translation>Unbearbeitet</translation>
    </message>
    <message>
        <source>Processed</source>
        <translation>Bearbeitet</translation>
    </message>
</context>
<context>
    <name>CMyCloudWidget</name>
    <message>
        <source>CMyCloudWidget</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Server Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UserName</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
</context>
<context>
    <name>CNewPlanLinkage</name>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Alarm Output</source>
        <translation>Alarmausgang</translation>
    </message>
</context>
<context>
    <name>CNewPlanLinkageTable</name>
    <message>
        <source>Linkage Channel</source>
        <translation>Verknüpfter Kanal</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Remaining time(s)</source>
        <translation>Restzeit (s)</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Aktion</translation>
    </message>
</context>
<context>
    <name>CNewPlanSource</name>
    <message>
        <source>Alarm Type</source>
        <translation>Alarmtyp</translation>
    </message>
    <message>
        <source>Null</source>
        <translation>Keiner</translation>
    </message>
    <message>
        <source>Cameca Masking</source>
        <translation>Kameraabdeckung</translation>
    </message>
    <message>
        <source>Motion Detect</source>
        <translation>Bewegungserkennung</translation>
    </message>
    <message>
        <source>Vdieo Loss</source>
        <translation>Videoverlust</translation>
    </message>
    <message>
        <source>Disk Full</source>
        <translation>Festplatte voll</translation>
    </message>
    <message>
        <source>Disk Error</source>
        <translation>Festplattenfehler</translation>
    </message>
    <message>
        <source>External</source>
        <translation>Extern</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation>Kanalname</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Camera Masking</source>
        <translation>Kameraabdeckung</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>Videoverlust</translation>
    </message>
    <message>
        <source>/</source>
        <translation>/</translation>
    </message>
</context>
<context>
    <name>COrvaneMainWidget</name>
    <message>
        <source>Home</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Monitor(1)</source>
        <translation>Live (1)</translation>
    </message>
    <message>
        <source>Monitor(2)</source>
        <translation>Live (2)</translation>
    </message>
    <message>
        <source>Monitor(3)</source>
        <translation>Live (3)</translation>
    </message>
    <message>
        <source>Monitor(4)</source>
        <translation>Live (4)</translation>
    </message>
    <message>
        <source>Device Manager</source>
        <translation>Geräteverwaltung</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Record Settings</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Alarm Info</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Device Config</source>
        <translation>Gerätekonfiguration</translation>
    </message>
    <message>
        <source>Alarm Config</source>
        <translation>Alarmkonfiguration</translation>
    </message>
    <message>
        <source>Tour Config</source>
        <translation>Rundgänge</translation>
    </message>
    <message>
        <source>User Manager</source>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>System Config</source>
        <translation>Systemkonfiguration</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Decoder</source>
        <translation>Decoder</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <source>Batch Upgrade</source>
        <translation>Sammelaktualisierung</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>No Power!</source>
        <translation>Keine Berechtigung!</translation>
    </message>
</context>
<context>
    <name>CRecordPlanDeviceSetWidget</name>
    <message>
        <source>Plan Channel No.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation type="unfinished">Gerätename</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation type="unfinished">Kanal</translation>
    </message>
    <message>
        <source>Mac</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CloudID</source>
        <translation type="unfinished">Cloud-ID</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Plan Channel </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UnConfig</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device is  not login,.And can not add.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please Select a Record Plan Channel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This device&apos;s id has added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you override </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation type="unfinished">Hinweis</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished">Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished">Nein</translation>
    </message>
    <message>
        <source>Please select device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Success!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove this Config</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CRecordPlanDiskSetWidget</name>
    <message>
        <source>Disk Reserve Space:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Packet Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min</source>
        <translation type="unfinished">Minimieren</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm Record Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk No.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total Capacity(GB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Used Capacity(GB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remaining Capacity(GB)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remaining Percentage(%)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
    <message>
        <source>%1 must be a whole number of 0 or more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk Reserve Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Packet Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation type="unfinished">Hinweis</translation>
    </message>
    <message>
        <source>The space is more than every disk space!Sure to Save?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished">Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished">Nein</translation>
    </message>
</context>
<context>
    <name>CRecordPlanPeriodWidget</name>
    <message>
        <source>Record Plan Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished">Normal</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Period%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Week Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Friday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished">OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished">Abbrechen</translation>
    </message>
</context>
<context>
    <name>CRecordPlanTimeSetWidget</name>
    <message>
        <source>Record Channel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Week Plan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Friday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel</source>
        <translation type="unfinished">Kanal</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation type="unfinished">Hinweis</translation>
    </message>
    <message>
        <source>Time config has changed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Whether to save?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished">Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished">Nein</translation>
    </message>
    <message>
        <source>Save Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default Success</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CRecordPlanWidget</name>
    <message>
        <source>Device Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Set</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CRecordSettings</name>
    <message>
        <source>minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Storage Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk Reserve Space:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Packet Time:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When the storage space is full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record Planing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RePlanEveryday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RePlanMonday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RePlanTuesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RePlanWednesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RePlanThursday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RePlanFriday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RePlanSaturday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RePlanSunday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Record Setting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Windows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Record</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time Span:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Plan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste Plan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy To Others</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished">Übernehmen</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>disk %1 was not enough free space, the free space must be more than 5GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the start time is larger than or equal to the end time,please select the right time!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success!</source>
        <translation type="unfinished">Erfolgreich!</translation>
    </message>
    <message>
        <source>Save failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation type="unfinished">Hinweis</translation>
    </message>
    <message>
        <source>Do you want to delete the record plan?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished">Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished">Nein</translation>
    </message>
    <message>
        <source>Please select a plan to copy first!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSysBaseConfig</name>
    <message>
        <source>SimpChinese</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Russian</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TradChinese</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Portugues(Br)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>60days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>90days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>30000</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>60000</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>90000</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Saved Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Alarm infomation number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto capture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remember login password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto start application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Switching between Sub Stream and Main Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resume the last preview status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Start Up Wizard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply</source>
        <translation type="unfinished">Übernehmen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Directory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture path is too long, please reset the picture path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download path is too long, please reset the download path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto capture time interval must be at most 6000 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto capture time interval must be more than 30 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save the picture or download path!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save the settings!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The autostart entry %1 could not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success!</source>
        <translation type="unfinished">Erfolgreich!</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation type="unfinished">Hinweis</translation>
    </message>
    <message>
        <source>Do you want to restart this application immediately?</source>
        <translation type="unfinished">Soll das Programm jetzt neu gestartet werden?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished">Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished">Nein</translation>
    </message>
</context>
<context>
    <name>CSystemConfigWidget</name>
    <message>
        <source>Basic Config</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSystemState</name>
    <message>
        <source>CPU State: </source>
        <translation>CPU-Last: </translation>
    </message>
    <message>
        <source>ALL CPU State: </source>
        <translation>Gesamte CPU-Last: </translation>
    </message>
    <message>
        <source>Memory State: </source>
        <translation>Speicherbelegung: </translation>
    </message>
</context>
<context>
    <name>CTitleBar</name>
    <message>
        <source>Min</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>CUserAuthorityWidget</name>
    <message>
        <source>MonitorProj</source>
        <translation>Liveansicht</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>DeviceConfig</source>
        <translation>Gerätekonfiguration</translation>
    </message>
    <message>
        <source>DeviceManger</source>
        <translation>Geräteverwaltung</translation>
    </message>
    <message>
        <source>ClientLog</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>AlarmConfig</source>
        <translation>Alarmkonfiguration</translation>
    </message>
    <message>
        <source>Emap</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>ClientConfig</source>
        <translation>Systemkonfiguration</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>User Rights</source>
        <translation>Benutzerrechte</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Authority</source>
        <translation>Recht</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CUserInfoWidget</name>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Confirm:</source>
        <translation>Bestätigen:</translation>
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
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>user name an not begin with &amp;</source>
        <translation>Der Benutzername darf nicht mit &amp; beginnen</translation>
    </message>
    <message>
        <source>user name can not contain &lt;&gt;.[ ] %&quot;\ /|:*&apos;?</source>
        <translation>Der Benutzername darf &lt;&gt;.[ ] %&quot;\ /|:*&apos;? nicht enthalten</translation>
    </message>
    <message>
        <source>Input username please!</source>
        <translation>Bitte einen Benutzernamen eingeben!</translation>
    </message>
    <message>
        <source>Two input password inconsistency!</source>
        <translation>Die beiden Passwörter stimmen nicht überein!</translation>
    </message>
    <message>
        <source>the user was exist</source>
        <translation>Den Benutzer gibt es schon</translation>
    </message>
    <message>
        <source>User edit error!</source>
        <translation>Fehler beim Ändern des Benutzers! </translation>
    </message>
</context>
<context>
    <name>CUserListWidget</name>
    <message>
        <source>User List</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
</context>
<context>
    <name>CWaitingWidget</name>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CWizardDlg</name>
    <message>
        <source>Wizard</source>
        <translation>Assistent</translation>
    </message>
    <message>
        <source>Select a way to add some devices.</source>
        <translation>Wie sollen Geräte hinzugefügt werden?</translation>
    </message>
    <message>
        <source>Add devices automatically</source>
        <translation>Geräte automatisch hinzufügen</translation>
    </message>
    <message>
        <source>Add devices manually</source>
        <translation>Geräte von Hand hinzufügen</translation>
    </message>
    <message>
        <source>Do not show next time</source>
        <translation>Nicht mehr anzeigen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Please wait for the program to automatically add nearby devices</source>
        <translation>Bitte warten, das Programm fügt Geräte in der Nähe hinzu</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>This operation may modify the device&apos;s IP address,whether to continue?</source>
        <translation>Dabei kann sich die IP-Adresse des Geräts ändern. Fortfahren?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
</context>
<context>
    <name>QDialogButtonBox</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>is running</source>
        <translation>läuft bereits</translation>
    </message>
</context>
</TS>
