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
    <name>CAddGroupDlg</name>
    <message>
        <source>Add Group</source>
        <translation>Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Input group name please</source>
        <translation>Bitte einen Gruppennamen eingeben</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save and Continue</source>
        <translation>Speichern und weiter</translation>
    </message>
    <message>
        <source>Input group name!</source>
        <translation>Gruppennamen eingeben!</translation>
    </message>
    <message>
        <source>Group name</source>
        <translation>Gruppenname</translation>
    </message>
    <message>
        <source>Maximum character limit is</source>
        <translation>Die Höchstzahl an Zeichen ist</translation>
    </message>
    <message>
        <source>Group name can&apos;t contains American single quotes!</source>
        <translation>Der Gruppenname darf keine einfachen Anführungszeichen enthalten!</translation>
    </message>
    <message>
        <source>Group name exist!</source>
        <translation>Der Gruppenname existiert bereits!</translation>
    </message>
    <message>
        <source>Added Success!</source>
        <translation>Erfolgreich hinzugefügt!</translation>
    </message>
</context>
<context>
    <name>CAddViewProjectDlg</name>
    <message>
        <source>Add View</source>
        <translation>Ansicht hinzufügen</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Input view name please</source>
        <translation>Bitte einen Ansichtsnamen eingeben</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Input view name!</source>
        <translation>Ansichtsnamen eingeben!</translation>
    </message>
    <message>
        <source>View name</source>
        <translation>Ansichtsname</translation>
    </message>
    <message>
        <source>Maximum character limit is</source>
        <translation>Die Höchstzahl an Zeichen ist</translation>
    </message>
    <message>
        <source>Group name can&apos;t contains American single quotes!</source>
        <translation>Der Gruppenname darf keine einfachen Anführungszeichen enthalten!</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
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
    <name>CAlarmDefinedTable</name>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Motion Detect</source>
        <translation>Bewegungserkennung</translation>
    </message>
    <message>
        <source>Video Cover</source>
        <translation>Videoabdeckung</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>Videoverlust</translation>
    </message>
    <message>
        <source>External Alarm</source>
        <translation>Externer Alarm</translation>
    </message>
    <message>
        <source>Not Defined</source>
        <translation>Nicht festgelegt</translation>
    </message>
    <message>
        <source>Defined</source>
        <translation>Festgelegt</translation>
    </message>
    <message>
        <source>Day Time</source>
        <translation>Tag</translation>
    </message>
    <message>
        <source>Night</source>
        <translation>Nacht</translation>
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
    <name>CAlarmInfoWidget</name>
    <message>
        <source>Untreated</source>
        <translation>Unbearbeitet</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
</context>
<context>
    <name>CAlarmInputConfig</name>
    <message>
        <source>AlarmType</source>
        <translation>Alarmtyp</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Normal Close</source>
        <translation>Öffner</translation>
    </message>
    <message>
        <source>Normal Open</source>
        <translation>Schließer</translation>
    </message>
    <message>
        <source>Local Alarm</source>
        <translation>Lokaler Alarm</translation>
    </message>
    <message>
        <source>IPC Alarm</source>
        <translation>IPC-Alarm</translation>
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
        <translation>Alarmverknüpfung</translation>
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
    <name>CAlarmOutputConfig</name>
    <message>
        <source>AlarmMode</source>
        <translation>Alarmmodus</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Geschlossen</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
</context>
<context>
    <name>CAlarmPeriod</name>
    <message>
        <source>CAlarmPeriod</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>All days</source>
        <translation>Alle Tage</translation>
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
        <source>begin time bigger than the end time</source>
        <translation>Die Anfangszeit liegt nach der Endzeit</translation>
    </message>
</context>
<context>
    <name>CAlarmPromptConfig</name>
    <message>
        <source>Link video type:</source>
        <translation>Verknüpfter Videotyp:</translation>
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
        <source>Open Video</source>
        <translation>Video öffnen</translation>
    </message>
    <message>
        <source>Loop Play</source>
        <translation>Endlos abspielen</translation>
    </message>
    <message>
        <source>Camera Masking:</source>
        <translation>Kameraabdeckung:</translation>
    </message>
    <message>
        <source>Motion Detect:</source>
        <translation>Bewegungserkennung:</translation>
    </message>
    <message>
        <source>Video Loss:</source>
        <translation>Videoverlust:</translation>
    </message>
    <message>
        <source>Disk Full:</source>
        <translation>Festplatte voll:</translation>
    </message>
    <message>
        <source>Disk Error:</source>
        <translation>Festplattenfehler:</translation>
    </message>
    <message>
        <source>External:</source>
        <translation>Extern:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Listen</source>
        <translation>Anhören</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Camera Masking File</source>
        <translation>Tondatei Kameraabdeckung</translation>
    </message>
    <message>
        <source>Motion Detect File</source>
        <translation>Tondatei Bewegungserkennung</translation>
    </message>
    <message>
        <source>Video Loss File</source>
        <translation>Tondatei Videoverlust</translation>
    </message>
    <message>
        <source>Disk Full File</source>
        <translation>Tondatei Festplatte voll</translation>
    </message>
    <message>
        <source>Disk Error File</source>
        <translation>Tondatei Festplattenfehler</translation>
    </message>
    <message>
        <source>External File</source>
        <translation>Tondatei Extern</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Failed to save the settings!</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden!</translation>
    </message>
</context>
<context>
    <name>CAppSettings</name>
    <message>
        <source>CloudID</source>
        <translation>Cloud-ID</translation>
    </message>
    <message>
        <source>The settings are not kept: %1: %2</source>
        <translation>Die Einstellungen werden nicht gespeichert: %1: %2</translation>
    </message>
</context>
<context>
    <name>CAreaSelect</name>
    <message>
        <source>Area Selection Setting</source>
        <translation>Bereichsauswahl</translation>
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
    <message>
        <source>Select</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>CBackupWidget</name>
    <message>
        <source>Database Backup</source>
        <translation>Datenbanksicherung</translation>
    </message>
    <message>
        <source>Backup data path:</source>
        <translation>Sicherungspfad:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <source>Recovery data path:</source>
        <translation>Wiederherstellungspfad:</translation>
    </message>
    <message>
        <source>Recovery</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Record Backup</source>
        <translation>Aufnahmesicherung</translation>
    </message>
    <message>
        <source>H264 Record file:</source>
        <translation>H264-Aufnahmedatei:</translation>
    </message>
    <message>
        <source>Save avi File path:</source>
        <translation>Speicherpfad der AVI-Datei:</translation>
    </message>
    <message>
        <source>H264 to avi Convert</source>
        <translation>H264 in AVI umwandeln</translation>
    </message>
    <message>
        <source>The data of a cloud account cannot be backed up or restored here</source>
        <translation>Die Daten eines Cloud-Kontos können hier nicht gesichert oder wiederhergestellt werden</translation>
    </message>
    <message>
        <source>path name can&apos;t contains American single quotes!</source>
        <translation>Der Pfad darf keine einfachen Anführungszeichen enthalten!</translation>
    </message>
    <message>
        <source>browse folder</source>
        <translation>Ordner wählen</translation>
    </message>
    <message>
        <source>Look up File</source>
        <translation>Datei suchen</translation>
    </message>
    <message>
        <source>H264 Record File</source>
        <translation>H264-Aufnahmedatei</translation>
    </message>
    <message>
        <source>please select file path</source>
        <translation>Bitte einen Dateipfad wählen</translation>
    </message>
    <message>
        <source>Backup data succeed</source>
        <translation>Daten erfolgreich gesichert</translation>
    </message>
    <message>
        <source>Backup data failed: %1 files were not copied to %2: %3</source>
        <translation>Sicherung fehlgeschlagen: %1 Dateien wurden nicht nach %2 kopiert: %3</translation>
    </message>
    <message>
        <source>The restore program Mendrow is missing</source>
        <translation>Das Wiederherstellungsprogramm Mendrow fehlt</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Recovery data need reboot the application, do you reboot application now?</source>
        <translation>Zum Wiederherstellen muss das Programm neu starten. Jetzt neu starten?</translation>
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
        <source>Please select record file format in h264</source>
        <translation>Bitte eine Aufnahmedatei im Format H264 wählen</translation>
    </message>
    <message>
        <source>Directory does not exist</source>
        <translation>Der Ordner existiert nicht</translation>
    </message>
    <message>
        <source>The AVI file already exists</source>
        <translation>Die AVI-Datei existiert bereits</translation>
    </message>
    <message>
        <source>Convert succeed</source>
        <translation>Umwandlung erfolgreich</translation>
    </message>
    <message>
        <source>Convert failed</source>
        <translation>Umwandlung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Convert failed: no room is left in %1.</source>
        <translation>Umwandlung fehlgeschlagen: In %1 ist kein Platz mehr.</translation>
    </message>
    <message>
        <source>Convert failed: %1 is no regular file; a pipe, a device or a folder cannot be converted.</source>
        <translation>Umwandlung fehlgeschlagen: %1 ist keine gewöhnliche Datei; eine Pipe, ein Gerät oder ein Ordner kann nicht umgewandelt werden.</translation>
    </message>
</context>
<context>
    <name>CBatchUpgradeWidget</name>
    <message>
        <source>Batch Upgrade</source>
        <translation>Sammelaktualisierung</translation>
    </message>
    <message>
        <source>Note:During the upgrade, do not modify the device, remove the device, or restart the device!</source>
        <translation>Hinweis: Während der Aktualisierung das Gerät nicht ändern, entfernen oder neu starten!</translation>
    </message>
    <message>
        <source>Upgrade File</source>
        <translation>Aktualisierungsdatei</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Select All IPC</source>
        <translation>Alle IPC auswählen</translation>
    </message>
    <message>
        <source>Select All DVR</source>
        <translation>Alle DVR auswählen</translation>
    </message>
    <message>
        <source>Select All NVR</source>
        <translation>Alle NVR auswählen</translation>
    </message>
    <message>
        <source>(The default selection, online devices)</source>
        <translation>(Standardauswahl: Geräte online)</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>The upgrade file path is too long!</source>
        <translation>Der Pfad der Aktualisierungsdatei ist zu lang!</translation>
    </message>
    <message>
        <source>Bin (*.bin)</source>
        <translation>Bin (*.bin)</translation>
    </message>
    <message>
        <source>Please select one upgrade file</source>
        <translation>Bitte eine Aktualisierungsdatei wählen</translation>
    </message>
    <message>
        <source>Please select one device</source>
        <translation>Bitte ein Gerät wählen</translation>
    </message>
    <message>
        <source>Upgrade Failed</source>
        <translation>Aktualisierung fehlgeschlagen</translation>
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
        <source>Start Upgrade</source>
        <translation>Aktualisierung starten</translation>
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
    <name>CCameraParamConfig</name>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>EIN</translation>
    </message>
    <message>
        <source>Exposure Mode</source>
        <translation>Belichtungsmodus</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Multicolor</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>BlackWhite</source>
        <translation>Schwarzweiß</translation>
    </message>
    <message>
        <source>Day/Night Mode</source>
        <translation>Tag/Nacht-Modus</translation>
    </message>
    <message>
        <source>Indoor</source>
        <translation>Innen</translation>
    </message>
    <message>
        <source>Outdoor</source>
        <translation>Außen</translation>
    </message>
    <message>
        <source>Scene Mode</source>
        <translation>Szenenmodus</translation>
    </message>
    <message>
        <source>Style1</source>
        <translation>Stil 1</translation>
    </message>
    <message>
        <source>Style2</source>
        <translation>Stil 2</translation>
    </message>
    <message>
        <source>Style3</source>
        <translation>Stil 3</translation>
    </message>
    <message>
        <source>Video Profile</source>
        <translation>Videoprofil</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Strong</source>
        <translation>Stark</translation>
    </message>
    <message>
        <source>Slow shutter</source>
        <translation>Langzeitbelichtung</translation>
    </message>
    <message>
        <source>Day NT Level</source>
        <translation>Tag-NT-Stufe</translation>
    </message>
    <message>
        <source>Night NT Level</source>
        <translation>Nacht-NT-Stufe</translation>
    </message>
    <message>
        <source>AGC</source>
        <translation>AGC</translation>
    </message>
    <message>
        <source>Upper</source>
        <translation>Obergrenze</translation>
    </message>
    <message>
        <source>Wide Dynamic</source>
        <translation>Wide Dynamic</translation>
    </message>
    <message>
        <source>AE Reference</source>
        <translation>AE-Referenz</translation>
    </message>
    <message>
        <source>(Default 50)</source>
        <translation>(Standard 50)</translation>
    </message>
    <message>
        <source>DNC Threshold</source>
        <translation>DNC-Schwelle</translation>
    </message>
    <message>
        <source>AE Sensitivity</source>
        <translation>AE-Empfindlichkeit</translation>
    </message>
    <message>
        <source>SyncSwitch</source>
        <translation>Synchron umschalten</translation>
    </message>
    <message>
        <source>AutoSwitch</source>
        <translation>Automatisch umschalten</translation>
    </message>
    <message>
        <source>IR_CUT</source>
        <translation>IR-Sperrfilter</translation>
    </message>
    <message>
        <source>Clear Fog</source>
        <translation>Entnebelung</translation>
    </message>
    <message>
        <source>Level</source>
        <translation>Stufe</translation>
    </message>
    <message>
        <source>Ceil</source>
        <translation>Decke</translation>
    </message>
    <message>
        <source>Tabl</source>
        <translation>Tisch</translation>
    </message>
    <message>
        <source>Wall</source>
        <translation>Wand</translation>
    </message>
    <message>
        <source>Fisheye Scene</source>
        <translation>Fisheye-Szene</translation>
    </message>
    <message>
        <source>Fisheye App</source>
        <translation>Fisheye-Montage</translation>
    </message>
    <message>
        <source>Backlight</source>
        <translation>Gegenlicht</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Spiegeln</translation>
    </message>
    <message>
        <source>Anti flashing</source>
        <translation>Flimmerschutz</translation>
    </message>
    <message>
        <source>Auto Iris</source>
        <translation>Auto-Iris</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>Kippen</translation>
    </message>
    <message>
        <source>IR Swap</source>
        <translation>IR-Tausch</translation>
    </message>
    <message>
        <source>HandOper</source>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>The exposure time must be more than 0.1 ms and less than 80 ms</source>
        <translation>Die Belichtungszeit muss über 0,1 ms und unter 80 ms liegen</translation>
    </message>
</context>
<context>
    <name>CCaptureDialog</name>
    <message>
        <source>Capture Information</source>
        <translation>Schnappschuss-Informationen</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Gerät:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Kanal:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zeit:</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Reason:</source>
        <translation>Grund:</translation>
    </message>
    <message>
        <source>Daily maintenance</source>
        <translation>Tägliche Wartung</translation>
    </message>
    <message>
        <source>Save Path:</source>
        <translation>Speicherpfad:</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Open Directory</source>
        <translation>Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>CChannelManagerConfig</name>
    <message>
        <source>Digital Channel</source>
        <translation>Digitaler Kanal</translation>
    </message>
    <message>
        <source>Channel Status</source>
        <translation>Kanalstatus</translation>
    </message>
    <message>
        <source>Channel Mode</source>
        <translation>Kanalmodus</translation>
    </message>
</context>
<context>
    <name>CChannelModeConfig</name>
    <message>
        <source>VirtualChannel</source>
        <translation>Virtueller Kanal</translation>
    </message>
    <message>
        <source>NetChannel</source>
        <translation>Netzwerkkanal</translation>
    </message>
    <message>
        <source>PlayBackMaxSupport</source>
        <translation>Max. Wiedergabekanäle</translation>
    </message>
    <message>
        <source>PlaybackDefault</source>
        <translation>Wiedergabe-Standard</translation>
    </message>
</context>
<context>
    <name>CChannelNameSet</name>
    <message>
        <source>ChannelName Setting</source>
        <translation>Kanalnamen einstellen</translation>
    </message>
    <message>
        <source>ChannelName</source>
        <translation>Kanalname</translation>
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
        <source>The channel name is too long!</source>
        <translation>Der Kanalname ist zu lang!</translation>
    </message>
</context>
<context>
    <name>CColorControlWidget</name>
    <message>
        <source>VideoColor</source>
        <translation>Videofarbe</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Farbton</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Sättigung</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>SetDefault</source>
        <translation>Standard</translation>
    </message>
</context>
<context>
    <name>CConfigPageBase</name>
    <message>
        <source>Save Config</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message>
        <source>The settings were not read from the device; nothing was sent</source>
        <translation>Die Einstellungen wurden nicht vom Gerät gelesen; es wurde nichts gesendet</translation>
    </message>
    <message>
        <source>Get Config</source>
        <translation>Einstellungen lesen</translation>
    </message>
    <message>
        <source>this time must be greater than 0 seconds</source>
        <translation>Diese Zeit muss größer als 0 Sekunden sein</translation>
    </message>
    <message>
        <source>TCP/IP</source>
        <translation>TCP/IP</translation>
    </message>
    <message>
        <source>DAS</source>
        <translation>DAS</translation>
    </message>
    <message>
        <source>Cloud</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>PPPOE</source>
        <translation>PPPoE</translation>
    </message>
    <message>
        <source>RTSP</source>
        <translation>RTSP</translation>
    </message>
    <message>
        <source>Record Config</source>
        <translation>Aufnahmekonfiguration</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Encode</source>
        <translation>Kodierung</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Exception</source>
        <translation>Ausnahme</translation>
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
        <source>Video Loss Detect</source>
        <translation>Videoverlusterkennung</translation>
    </message>
    <message>
        <source>User Manager</source>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>UART</source>
        <translation>UART</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Auto Maintain</source>
        <translation>Autom. Wartung</translation>
    </message>
    <message>
        <source>Export Config</source>
        <translation>Konfiguration exportieren</translation>
    </message>
    <message>
        <source>Import Config</source>
        <translation>Konfiguration importieren</translation>
    </message>
    <message>
        <source>The device&apos;s answer could not be read</source>
        <translation>Die Antwort des Geräts konnte nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>CDSTSettingDlg</name>
    <message>
        <source>January</source>
        <translation>Januar</translation>
    </message>
    <message>
        <source>February</source>
        <translation>Februar</translation>
    </message>
    <message>
        <source>March</source>
        <translation>März</translation>
    </message>
    <message>
        <source>April</source>
        <translation>April</translation>
    </message>
    <message>
        <source>May</source>
        <translation>Mai</translation>
    </message>
    <message>
        <source>June</source>
        <translation>Juni</translation>
    </message>
    <message>
        <source>July</source>
        <translation>Juli</translation>
    </message>
    <message>
        <source>August</source>
        <translation>August</translation>
    </message>
    <message>
        <source>September</source>
        <translation>September</translation>
    </message>
    <message>
        <source>October</source>
        <translation>Oktober</translation>
    </message>
    <message>
        <source>November</source>
        <translation>November</translation>
    </message>
    <message>
        <source>December</source>
        <translation>Dezember</translation>
    </message>
    <message>
        <source>First</source>
        <translation>Erste</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Zweite</translation>
    </message>
    <message>
        <source>Third</source>
        <translation>Dritte</translation>
    </message>
    <message>
        <source>Fourth</source>
        <translation>Vierte</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>Letzte</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>DST Setting</source>
        <translation>Sommerzeit</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Begin</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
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
    <name>CDecCofingPanel</name>
    <message>
        <source>Decoder</source>
        <translation>Decoder</translation>
    </message>
    <message>
        <source>Cameras</source>
        <translation>Kameras</translation>
    </message>
    <message>
        <source>Scheme</source>
        <translation>Schema</translation>
    </message>
    <message>
        <source>save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>The scheme file cannot be saved!</source>
        <translation>Die Schemadatei kann nicht gespeichert werden!</translation>
    </message>
    <message>
        <source>The scheme file could not be read completely; its old content was kept in %1</source>
        <translation>Die Schemadatei konnte nicht vollständig gelesen werden; ihr alter Inhalt wurde in %1 aufbewahrt</translation>
    </message>
    <message>
        <source>New Scheme</source>
        <translation>Neues Schema</translation>
    </message>
    <message>
        <source>Scheme Name:</source>
        <translation>Schemaname:</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Current Scheme has not been saved, do you want to save it or not?</source>
        <translation>Das aktuelle Schema wurde nicht gespeichert. Jetzt speichern?</translation>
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
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
</context>
<context>
    <name>CDecoderDisplayBox</name>
    <message>
        <source>SyncWndMode</source>
        <translation>Fenstermodus synchronisieren</translation>
    </message>
    <message>
        <source>The device&apos;s id is not existing!Please delete this PreProgram and add the device again!</source>
        <translation>Die Geräte-ID existiert nicht! Bitte dieses Programm löschen und das Gerät neu hinzufügen!</translation>
    </message>
    <message>
        <source>Get digital channel config failed.</source>
        <translation>Die Einstellungen des digitalen Kanals konnten nicht gelesen werden.</translation>
    </message>
    <message>
        <source>set channel failed</source>
        <translation>Kanal konnte nicht eingestellt werden</translation>
    </message>
    <message>
        <source>Analog Channel</source>
        <translation>Analoger Kanal</translation>
    </message>
    <message>
        <source>The configuration failed! May the device not support this split.</source>
        <translation>Die Konfiguration ist fehlgeschlagen! Das Gerät unterstützt diese Aufteilung vielleicht nicht.</translation>
    </message>
    <message>
        <source>Set channel failed, check channel is exist.</source>
        <translation>Kanal konnte nicht eingestellt werden; bitte prüfen, ob der Kanal existiert.</translation>
    </message>
    <message>
        <source>This channel is an analog channel.</source>
        <translation>Dies ist ein analoger Kanal.</translation>
    </message>
    <message>
        <source>The device is not Online.</source>
        <translation>Das Gerät ist nicht online.</translation>
    </message>
    <message>
        <source>Digital channel can not set.</source>
        <translation>Ein digitaler Kanal kann nicht eingestellt werden.</translation>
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
    <name>CDetectionPage</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
</context>
<context>
    <name>CDeviceConfigPanel</name>
    <message>
        <source>General Config</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Alarm Config</source>
        <translation>Alarmkonfiguration</translation>
    </message>
    <message>
        <source>Storage Config</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>This device is connected through %1. Device Config changes the settings of devices on the maker&apos;s own protocol only: use the device&apos;s own tools to configure it.</source>
        <translation>Dieses Gerät ist über %1 verbunden. Die Gerätekonfiguration ändert nur die Einstellungen von Geräten mit dem eigenen Protokoll des Herstellers: Bitte die eigenen Werkzeuge des Geräts zur Konfiguration verwenden.</translation>
    </message>
    <message>
        <source>another vendor&apos;s protocol</source>
        <translation>das Protokoll eines anderen Herstellers</translation>
    </message>
</context>
<context>
    <name>CDeviceConfigWidget</name>
    <message>
        <source>The settings could not be read from the device: there is nothing to apply</source>
        <translation>Die Einstellungen konnten nicht vom Gerät gelesen werden: Es gibt nichts zu übernehmen</translation>
    </message>
    <message>
        <source>Upgrade Failed</source>
        <translation>Aktualisierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>System Config</source>
        <translation>Systemkonfiguration</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Encode Config</source>
        <translation>Kodierung</translation>
    </message>
    <message>
        <source>Camera Param</source>
        <translation>Kameraparameter</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>Einblendung</translation>
    </message>
    <message>
        <source>PTZ Config</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>Channel Manager</source>
        <translation>Kanalverwaltung</translation>
    </message>
    <message>
        <source>Tool Manager</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Version Info</source>
        <translation>Versionsinfo</translation>
    </message>
    <message>
        <source>Abnormality</source>
        <translation>Störung</translation>
    </message>
    <message>
        <source>Exception Handling</source>
        <translation>Ausnahmebehandlung</translation>
    </message>
    <message>
        <source>Video Detect</source>
        <translation>Videoerkennung</translation>
    </message>
    <message>
        <source>Alarm Input</source>
        <translation>Alarmeingang</translation>
    </message>
    <message>
        <source>Alarm Output</source>
        <translation>Alarmausgang</translation>
    </message>
    <message>
        <source>Disk Manager</source>
        <translation>Festplattenverwaltung</translation>
    </message>
    <message>
        <source>Record Config</source>
        <translation>Aufnahmekonfiguration</translation>
    </message>
    <message>
        <source>Snap Config</source>
        <translation>Schnappschuss</translation>
    </message>
    <message>
        <source>channel name is too long</source>
        <translation>Der Kanalname ist zu lang</translation>
    </message>
    <message>
        <source>Save Config</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message>
        <source>Whether to restart immediately?</source>
        <translation>Jetzt neu starten?</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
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
    <name>CDeviceEditDlg</name>
    <message>
        <source>The device %1 is being removed and cannot be edited.</source>
        <translation>Das Gerät %1 wird gerade entfernt und kann nicht bearbeitet werden.</translation>
    </message>
    <message>
        <source>Allow Basic authentication</source>
        <translation>Basic-Authentifizierung erlauben</translation>
    </message>
    <message>
        <source>Stream login:</source>
        <translation>Stream-Anmeldung:</translation>
    </message>
    <message>
        <source>Warning: with Basic authentication the password crosses the network in clear. Allow it only for a camera that offers nothing else.</source>
        <translation>Warnung: Bei Basic-Authentifizierung geht das Passwort im Klartext über das Netz. Nur für eine Kamera erlauben, die nichts anderes anbietet.</translation>
    </message>
    <message>
        <source>The device was added, but Basic authentication could not be allowed: %1</source>
        <translation>Das Gerät wurde hinzugefügt, aber die Basic-Authentifizierung konnte nicht erlaubt werden: %1</translation>
    </message>
    <message>
        <source>IP/Domain</source>
        <translation>IP/Domain</translation>
    </message>
    <message>
        <source>UUID</source>
        <translation>UUID</translation>
    </message>
    <message>
        <source>IPV6 Address</source>
        <translation>IPv6-Adresse</translation>
    </message>
    <message>
        <source>Device Name:</source>
        <translation>Gerätename:</translation>
    </message>
    <message>
        <source>Group:</source>
        <translation>Gruppe:</translation>
    </message>
    <message>
        <source>Login Type:</source>
        <translation>Anmeldeart:</translation>
    </message>
    <message>
        <source>IP/Domain:</source>
        <translation>IP/Domain:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Cloud ID(Serial NO):</source>
        <translation>Cloud-ID (Seriennr.):</translation>
    </message>
    <message>
        <source>UID</source>
        <translation>UID</translation>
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
        <source>Vendor:</source>
        <translation>Hersteller:</translation>
    </message>
    <message>
        <source>Save And Continue</source>
        <translation>Speichern und weiter</translation>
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
        <source>Add Device</source>
        <translation>Gerät hinzufügen</translation>
    </message>
    <message>
        <source>Edit Device</source>
        <translation>Gerät bearbeiten</translation>
    </message>
    <message>
        <source>Read Device Info Error!</source>
        <translation>Fehler beim Lesen der Geräteinformationen!</translation>
    </message>
    <message>
        <source>Wrong serial format!</source>
        <translation>Falsches Format der Seriennummer!</translation>
    </message>
    <message>
        <source>Input UUID!</source>
        <translation>UUID eingeben!</translation>
    </message>
    <message>
        <source>Input ipv6 address!</source>
        <translation>IPv6-Adresse eingeben!</translation>
    </message>
    <message>
        <source>Invalid ipv6 address!</source>
        <translation>Ungültige IPv6-Adresse!</translation>
    </message>
    <message>
        <source>Input IP or Domain!</source>
        <translation>IP oder Domain eingeben!</translation>
    </message>
    <message>
        <source>Invalid IP address!</source>
        <translation>Ungültige IP-Adresse!</translation>
    </message>
    <message>
        <source>User name is Empty!</source>
        <translation>Der Benutzername ist leer!</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>The limit of %1 devices is reached!</source>
        <translation>Die Höchstzahl von %1 Geräten ist erreicht!</translation>
    </message>
</context>
<context>
    <name>CDeviceManagerWidget</name>
    <message>
        <source>Device Manage</source>
        <translation>Geräteverwaltung</translation>
    </message>
    <message>
        <source>The following devices have been found:</source>
        <translation>Folgende Geräte wurden gefunden:</translation>
    </message>
    <message>
        <source>Show the devices had been added</source>
        <translation>Bereits hinzugefügte Geräte zeigen</translation>
    </message>
    <message>
        <source>IPV4 Search</source>
        <translation>IPv4-Suche</translation>
    </message>
    <message>
        <source>IPV6 Search</source>
        <translation>IPv6-Suche</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>The following devices have been added:</source>
        <translation>Folgende Geräte wurden hinzugefügt:</translation>
    </message>
    <message>
        <source>In order to login device,modify ip automatically</source>
        <translation>Zur Anmeldung am Gerät die IP automatisch ändern</translation>
    </message>
    <message>
        <source>Manual Add</source>
        <translation>Manuell hinzufügen</translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation>Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>The limit of %1 devices is reached!</source>
        <translation>Die Höchstzahl von %1 Geräten ist erreicht!</translation>
    </message>
    <message>
        <source>Please select one item in the left!</source>
        <translation>Bitte links einen Eintrag wählen!</translation>
    </message>
    <message>
        <source>Please select one item in the right!</source>
        <translation>Bitte rechts einen Eintrag wählen!</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Remove the device %1?</source>
        <translation>Das Gerät %1 entfernen?</translation>
    </message>
    <message>
        <source>Remove the %1 checked devices: %2?</source>
        <translation>Die %1 markierten Geräte entfernen: %2?</translation>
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
        <source>remove device failed, please try again</source>
        <translation>Gerät konnte nicht entfernt werden, bitte erneut versuchen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Device Has been Added to My Cloud</source>
        <translation>Das Gerät wurde zu Meiner Cloud hinzugefügt</translation>
    </message>
</context>
<context>
    <name>CDeviceTree</name>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Sync all device System Time</source>
        <translation>Systemzeit aller Geräte synchronisieren</translation>
    </message>
    <message>
        <source>OpenAll By Main Stream</source>
        <translation>Alle mit Hauptstream öffnen</translation>
    </message>
    <message>
        <source>OpenAll By Sub Stream</source>
        <translation>Alle mit Substream öffnen</translation>
    </message>
    <message>
        <source>CloseAll Channels</source>
        <translation>Alle Kanäle schließen</translation>
    </message>
    <message>
        <source>Reboot Device</source>
        <translation>Gerät neu starten</translation>
    </message>
    <message>
        <source>Sync The System Time</source>
        <translation>Systemzeit synchronisieren</translation>
    </message>
    <message>
        <source>Talk</source>
        <translation>Sprechen</translation>
    </message>
    <message>
        <source>Config</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Main Stream</source>
        <translation>Hauptstream</translation>
    </message>
    <message>
        <source>Extra Stream</source>
        <translation>Zusatzstream</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>CDeviceTreeWidget</name>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Select Some Channels Please!</source>
        <translation>Bitte Kanäle auswählen!</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Are you sure to remove the view: %1 ?</source>
        <translation>Soll die Ansicht %1 wirklich entfernt werden?</translation>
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
    <name>CDigiChannelCfgPanel</name>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>TimeSyn</source>
        <translation>Zeitabgleich</translation>
    </message>
    <message>
        <source>LinkMode</source>
        <translation>Verbindungsart</translation>
    </message>
    <message>
        <source>StayTime</source>
        <translation>Verweildauer</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>ConfigureList</source>
        <translation>Konfigurationsliste</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>ConfigureName</source>
        <translation>Konfigurationsname</translation>
    </message>
    <message>
        <source>RemoteChannel</source>
        <translation>Entfernter Kanal</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Single</source>
        <translation>Einzeln</translation>
    </message>
    <message>
        <source>Multiple</source>
        <translation>Mehrfach</translation>
    </message>
    <message>
        <source>CDigiChannelCfgPanel</source>
        <translation>Digitale Kanäle</translation>
    </message>
</context>
<context>
    <name>CDigitalChannelConfig</name>
    <message>
        <source>IPC</source>
        <translation>IPC</translation>
    </message>
    <message>
        <source>DVR</source>
        <translation>DVR</translation>
    </message>
    <message>
        <source>HVR</source>
        <translation>HVR</translation>
    </message>
    <message>
        <source>NVR</source>
        <translation>NVR</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Synchronisieren</translation>
    </message>
    <message>
        <source>Decode</source>
        <translation>Dekodieren</translation>
    </message>
    <message>
        <source>TourTime</source>
        <translation>Rundgangzeit</translation>
    </message>
    <message>
        <source>Sec</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>NetConfigList</source>
        <translation>Netzwerkkonfigurationen</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Config Name</source>
        <translation>Konfigurationsname</translation>
    </message>
    <message>
        <source>Device Type</source>
        <translation>Gerätetyp</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Remote Channel</source>
        <translation>Entfernter Kanal</translation>
    </message>
    <message>
        <source>AuxOff</source>
        <translation>Aux aus</translation>
    </message>
    <message>
        <source>UTC Date</source>
        <translation>UTC-Datum</translation>
    </message>
    <message>
        <source>Local Time</source>
        <translation>Ortszeit</translation>
    </message>
    <message>
        <source>Zone Time</source>
        <translation>Zonenzeit</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>SingleLink</source>
        <translation>Einzelverbindung</translation>
    </message>
    <message>
        <source>MulLink</source>
        <translation>Mehrfachverbindung</translation>
    </message>
    <message>
        <source>RealPriority</source>
        <translation>Echtzeit zuerst</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>FlowPriority</source>
        <translation>Flüssigkeit zuerst</translation>
    </message>
    <message>
        <source>A channel holds at most 32 remote devices</source>
        <translation>Ein Kanal nimmt höchstens 32 entfernte Geräte auf</translation>
    </message>
</context>
<context>
    <name>CDigitalChannelStatusConfig</name>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>ExceedMaxLink</source>
        <translation>Zu viele Verbindungen</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>NoConfig</source>
        <translation>Nicht konfiguriert</translation>
    </message>
    <message>
        <source>NoLogin</source>
        <translation>Nicht angemeldet</translation>
    </message>
    <message>
        <source>NoConnect</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>UnKnown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>ForbitLocalIP</source>
        <translation>Lokale IP gesperrt</translation>
    </message>
    <message>
        <source>LoginFailed</source>
        <translation>Anmeldung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Max Resolution</source>
        <translation>Max. Auflösung</translation>
    </message>
    <message>
        <source>Current Resolution</source>
        <translation>Aktuelle Auflösung</translation>
    </message>
    <message>
        <source>Connect Status</source>
        <translation>Verbindungsstatus</translation>
    </message>
</context>
<context>
    <name>CDiskConfig</name>
    <message>
        <source>Read/Write</source>
        <translation>Lesen/Schreiben</translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation>Nur lesen</translation>
    </message>
    <message>
        <source>Redundant</source>
        <translation>Redundant</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Schnappschuss</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>R/W Disk</source>
        <translation>Lese-/Schreibfestplatte</translation>
    </message>
    <message>
        <source>Snapshot Disk</source>
        <translation>Schnappschussfestplatte</translation>
    </message>
    <message>
        <source>Read Only Disk</source>
        <translation>Nur-Lese-Festplatte</translation>
    </message>
    <message>
        <source>Redundant Disk</source>
        <translation>Redundante Festplatte</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Formatieren</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Partition</source>
        <translation>Partition</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Gesamtgröße</translation>
    </message>
    <message>
        <source>Free Size</source>
        <translation>Freier Platz</translation>
    </message>
    <message>
        <source>Record StartTime</source>
        <translation>Aufnahmebeginn</translation>
    </message>
    <message>
        <source>Record EndTime</source>
        <translation>Aufnahmeende</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Please select a storage!</source>
        <translation>Bitte einen Speicher wählen!</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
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
        <source>This Operation will Set the Storage Equipment As Work Disk ,can be read or written</source>
        <translation>Der Speicher wird als Arbeitsfestplatte eingestellt und kann gelesen und beschrieben werden</translation>
    </message>
    <message>
        <source>This Operation will Set the Storage Equipment As Snapshot Disk, and Store Snapshot Only, Are You Sure to Execute?</source>
        <translation>Der Speicher wird als Schnappschussfestplatte eingestellt und speichert nur Schnappschüsse. Wirklich ausführen?</translation>
    </message>
    <message>
        <source>This Operation will Set the Storage Equipment Read Only, All the Video Record will not be Covered, Are You Sure to Execute?</source>
        <translation>Der Speicher wird schreibgeschützt; keine Videoaufnahme wird überschrieben. Wirklich ausführen?</translation>
    </message>
    <message>
        <source>This Operation will Set the Storage Equipment As Redundant Disk, and Store Redundancy Only, Are You Sure to Execute?</source>
        <translation>Der Speicher wird als redundante Festplatte eingestellt und speichert nur Redundanzdaten. Wirklich ausführen?</translation>
    </message>
    <message>
        <source>Are You Sure to Execute?</source>
        <translation>Wirklich ausführen?</translation>
    </message>
    <message>
        <source>Just read the disk can not be partitioned</source>
        <translation>Eine schreibgeschützte Festplatte kann nicht partitioniert werden</translation>
    </message>
    <message>
        <source>Save success</source>
        <translation>Erfolgreich gespeichert</translation>
    </message>
    <message>
        <source>Partition success,Need to reboot!</source>
        <translation>Partitionierung erfolgreich, Neustart erforderlich!</translation>
    </message>
    <message>
        <source>Format has finished!</source>
        <translation>Formatierung abgeschlossen!</translation>
    </message>
    <message>
        <source>Save success!</source>
        <translation>Erfolgreich gespeichert!</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Save config failed!</source>
        <translation>Speichern der Einstellungen fehlgeschlagen!</translation>
    </message>
    <message>
        <source>This Operation Will Clear All Video Record In the Storage Equipment, Click Yes to Continue, Click No to Suspend</source>
        <translation>Dabei werden alle Videoaufnahmen auf dem Speicher gelöscht. Ja zum Fortfahren, Nein zum Anhalten</translation>
    </message>
</context>
<context>
    <name>CDiskPartitionWidget</name>
    <message>
        <source>Partition</source>
        <translation>Partition</translation>
    </message>
    <message>
        <source>Record Partition</source>
        <translation>Aufnahmepartition</translation>
    </message>
    <message>
        <source>Picture Partition</source>
        <translation>Bildpartition</translation>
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
        <source>Record partition size can not be less than 1G</source>
        <translation>Die Aufnahmepartition darf nicht kleiner als 1G sein</translation>
    </message>
    <message>
        <source>Snap partition size can not be less than 1G</source>
        <translation>Die Schnappschusspartition darf nicht kleiner als 1G sein</translation>
    </message>
</context>
<context>
    <name>CDisplayWidget</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>No disk has been set yet, go to set?</source>
        <translation>Es ist noch keine Festplatte eingestellt. Jetzt einstellen?</translation>
    </message>
    <message>
        <source>Window %1 records by its record plan. Stop and disable the plan?</source>
        <translation>Fenster %1 zeichnet nach seinem Aufnahmeplan auf. Beenden und Plan deaktivieren?</translation>
    </message>
    <message>
        <source>The record plan of window %1 is disabled until the program ends: the change could not be saved.</source>
        <translation>Der Aufnahmeplan von Fenster %1 ist bis zum Programmende deaktiviert: Die Änderung konnte nicht gespeichert werden.</translation>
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
        <source>Close All Video</source>
        <translation>Alle Videos schließen</translation>
    </message>
    <message>
        <source>Digital Zoom</source>
        <translation>Digitalzoom</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Press the key &apos;ESC&apos; to exit the full screen</source>
        <translation>Mit der Taste ESC den Vollbildmodus verlassen</translation>
    </message>
    <message>
        <source>The camera records in window %1, hidden by the split. Stop it?</source>
        <translation>Die Kamera nimmt in Fenster %1 auf, verdeckt von der Teilung. Beenden?</translation>
    </message>
    <message>
        <source>Windows %1 record, hidden by the split. Stop them?</source>
        <translation>Die Fenster %1 nehmen verdeckt von der Teilung auf. Beenden?</translation>
    </message>
    <message numerus="yes">
        <source>%n windows record, hidden by the split. Stop them?</source>
        <translation>
            <numerusform>%n Fenster nimmt verdeckt von der Teilung auf. Beenden?</numerusform>
            <numerusform>%n Fenster nehmen verdeckt von der Teilung auf. Beenden?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CDownloadByTimeDialog</name>
    <message>
        <source>begin time:</source>
        <translation>Anfangszeit:</translation>
    </message>
    <message>
        <source>end time:</source>
        <translation>Endzeit:</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>The begin time must be before the end time!</source>
        <translation>Die Anfangszeit muss vor der Endzeit liegen!</translation>
    </message>
    <message>
        <source>Download by Time</source>
        <translation>Nach Zeit herunterladen</translation>
    </message>
</context>
<context>
    <name>CDownloadByTimeFinishedDialog</name>
    <message>
        <source>Open file path</source>
        <translation>Dateipfad öffnen</translation>
    </message>
    <message>
        <source>Continue download</source>
        <translation>Herunterladen fortsetzen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Download Finished</source>
        <translation>Herunterladen beendet</translation>
    </message>
</context>
<context>
    <name>CEMapView</name>
    <message>
        <source>The picture of the map &quot;%1&quot; cannot be read: %2</source>
        <translation>Das Bild der Karte „%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Add Map</source>
        <translation>Karte hinzufügen</translation>
    </message>
    <message>
        <source>Cancel the editor</source>
        <translation>Bearbeitung abbrechen</translation>
    </message>
    <message>
        <source>Enter the edit mode</source>
        <translation>Bearbeitungsmodus öffnen</translation>
    </message>
    <message>
        <source>Not edit mode are not allowed to drag and drop the device</source>
        <translation>Geräte lassen sich nur im Bearbeitungsmodus ziehen</translation>
    </message>
    <message>
        <source>Channel has been placed!</source>
        <translation>Der Kanal ist bereits platziert!</translation>
    </message>
</context>
<context>
    <name>CEMapWidget</name>
    <message>
        <source>Maps</source>
        <translation>Karten</translation>
    </message>
    <message>
        <source>All Channels</source>
        <translation>Alle Kanäle</translation>
    </message>
    <message>
        <source>Show Preview When Alarm</source>
        <translation>Vorschau bei Alarm zeigen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Add Map</source>
        <translation>Karte hinzufügen</translation>
    </message>
    <message>
        <source>Remove the map &quot;%1&quot; with its cameras and sub-maps?</source>
        <translation>Die Karte „%1“ mit ihren Kameras und Unterkarten entfernen?</translation>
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
        <source>The map file %1 is a link; maps are neither read from it nor saved through it</source>
        <translation>Die Kartendatei %1 ist eine Verknüpfung; Karten werden weder aus ihr gelesen noch über sie gespeichert</translation>
    </message>
    <message>
        <source>The map file %1 is not a regular file; maps are neither read from it nor saved to it</source>
        <translation>Die Kartendatei %1 ist keine gewöhnliche Datei; Karten werden weder aus ihr gelesen noch in ihr gespeichert</translation>
    </message>
    <message>
        <source>The map file %1 cannot be read</source>
        <translation>Die Kartendatei %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The map file %1 is damaged</source>
        <translation>Die Kartendatei %1 ist beschädigt</translation>
    </message>
    <message>
        <source>The picture cannot be read!</source>
        <translation>Das Bild kann nicht gelesen werden!</translation>
    </message>
    <message>
        <source>The map file cannot be saved!</source>
        <translation>Die Kartendatei kann nicht gespeichert werden!</translation>
    </message>
    <message>
        <source>FileName Error or File is Exist!</source>
        <translation>Dateiname fehlerhaft oder Datei existiert bereits!</translation>
    </message>
    <message>
        <source>The picture is too large (%1 x %2 pixels); a map may have at most %3 million pixels!</source>
        <translation>Das Bild ist zu groß (%1 x %2 Pixel); eine Karte darf höchstens %3 Millionen Pixel haben!</translation>
    </message>
</context>
<context>
    <name>CEditDeviceDlg</name>
    <message>
        <source>CloudID</source>
        <translation>Cloud-ID</translation>
    </message>
</context>
<context>
    <name>CEditMapSources</name>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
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
        <source>The path of picture is empty!</source>
        <translation>Der Bildpfad ist leer!</translation>
    </message>
    <message>
        <source>The name of picture is empty!</source>
        <translation>Der Bildname ist leer!</translation>
    </message>
</context>
<context>
    <name>CEncodeConfig</name>
    <message>
        <source>Media</source>
        <translation>Medien</translation>
    </message>
</context>
<context>
    <name>CEncodeMediaConfig</name>
    <message>
        <source>DIVX MPEG4</source>
        <translation>DIVX MPEG4</translation>
    </message>
    <message>
        <source>MS MPEG4</source>
        <translation>MS MPEG4</translation>
    </message>
    <message>
        <source>MPEG2</source>
        <translation>MPEG2</translation>
    </message>
    <message>
        <source>MPEG1</source>
        <translation>MPEG1</translation>
    </message>
    <message>
        <source>H.263</source>
        <translation>H.263</translation>
    </message>
    <message>
        <source>MJPG</source>
        <translation>MJPG</translation>
    </message>
    <message>
        <source>FCC MPEG4</source>
        <translation>FCC MPEG4</translation>
    </message>
    <message>
        <source>H.264</source>
        <translation>H.264</translation>
    </message>
    <message>
        <source>H.265</source>
        <translation>H.265</translation>
    </message>
    <message>
        <source>Compression</source>
        <translation>Kompression</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>FPS</source>
        <translation>FPS</translation>
    </message>
    <message>
        <source>Stream Control</source>
        <translation>Bitratensteuerung</translation>
    </message>
    <message>
        <source>BitRate(Kb/s)</source>
        <translation>Bitrate (Kb/s)</translation>
    </message>
    <message>
        <source>I Frame Interval</source>
        <translation>I-Frame-Intervall</translation>
    </message>
    <message>
        <source>Video/Audio</source>
        <translation>Video/Audio</translation>
    </message>
    <message>
        <source>Main Stream</source>
        <translation>Hauptstream</translation>
    </message>
    <message>
        <source>Extra Stream</source>
        <translation>Zusatzstream</translation>
    </message>
    <message>
        <source>Worst</source>
        <translation>Sehr niedrig</translation>
    </message>
    <message>
        <source>Worse</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Gut</translation>
    </message>
    <message>
        <source>Better</source>
        <translation>Besser</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>Beste</translation>
    </message>
    <message>
        <source>CBR</source>
        <translation>CBR</translation>
    </message>
    <message>
        <source>VBR</source>
        <translation>VBR</translation>
    </message>
    <message>
        <source>Static Encode Config</source>
        <translation>Statische Kodierung</translation>
    </message>
    <message>
        <source>baseline</source>
        <translation>Baseline</translation>
    </message>
    <message>
        <source>main profile</source>
        <translation>Main Profile</translation>
    </message>
    <message>
        <source>high profile</source>
        <translation>High Profile</translation>
    </message>
    <message>
        <source>The main stream always carries video</source>
        <translation>Der Hauptstream überträgt immer Video</translation>
    </message>
</context>
<context>
    <name>CEncodeSnapShotConfig</name>
    <message>
        <source>Resolution</source>
        <translation>Auflösung</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>Snap Interval</source>
        <translation>Schnappschussintervall</translation>
    </message>
    <message>
        <source>S</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Worst</source>
        <translation>Sehr niedrig</translation>
    </message>
    <message>
        <source>Worse</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Gut</translation>
    </message>
    <message>
        <source>Better</source>
        <translation>Besser</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>Beste</translation>
    </message>
</context>
<context>
    <name>CExceptionHandling</name>
    <message>
        <source>Storage Device Not Exist</source>
        <translation>Speichergerät existiert nicht</translation>
    </message>
    <message>
        <source>Storage Space Lack Alarm</source>
        <translation>Speicherplatz knapp</translation>
    </message>
    <message>
        <source>Storage Failure</source>
        <translation>Speicherfehler</translation>
    </message>
    <message>
        <source>IP Conflict</source>
        <translation>IP-Konflikt</translation>
    </message>
    <message>
        <source>Network Abort</source>
        <translation>Netzwerk getrennt</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Lower Limit</source>
        <translation>Untergrenze</translation>
    </message>
    <message>
        <source>Screen Tip</source>
        <translation>Bildschirmhinweis</translation>
    </message>
    <message>
        <source>Buzzer</source>
        <translation>Summer</translation>
    </message>
    <message>
        <source>WriteLog</source>
        <translation>Protokollieren</translation>
    </message>
    <message>
        <source>Send Email</source>
        <translation>E-Mail senden</translation>
    </message>
    <message>
        <source>Phone Report</source>
        <translation>Telefonmeldung</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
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
        <source>No Power!</source>
        <translation>Keine Berechtigung!</translation>
    </message>
    <message>
        <source>Window %1 has an enabled record plan but no camera: it records nothing until a camera is opened in it.</source>
        <translation>Fenster %1 hat einen aktivierten Aufnahmeplan, aber keine Kamera: Es zeichnet nichts auf, bis darin eine Kamera geöffnet wird.</translation>
    </message>
    <message>
        <source>Windows %1 have an enabled record plan but no camera: they record nothing until a camera is opened in them.</source>
        <translation>Die Fenster %1 haben einen aktivierten Aufnahmeplan, aber keine Kamera: Sie zeichnen nichts auf, bis darin eine Kamera geöffnet wird.</translation>
    </message>
    <message>
        <source>%1 windows have an enabled record plan but no camera: they record nothing until a camera is opened in them.</source>
        <translation>%1 Fenster haben einen aktivierten Aufnahmeplan, aber keine Kamera: Sie zeichnen nichts auf, bis darin eine Kamera geöffnet wird.</translation>
    </message>
    <message>
        <source>%1: the zoom could not be changed.</source>
        <translation>%1: Der Zoom konnte nicht verändert werden.</translation>
    </message>
    <message>
        <source>%1: the focus could not be changed.</source>
        <translation>%1: Der Fokus konnte nicht verändert werden.</translation>
    </message>
    <message>
        <source>%1: the iris could not be changed.</source>
        <translation>%1: Die Blende konnte nicht verändert werden.</translation>
    </message>
    <message>
        <source>%1: preset %2 could not be set.</source>
        <translation>%1: Preset %2 konnte nicht gesetzt werden.</translation>
    </message>
    <message>
        <source>%1: preset %2 could not be deleted.</source>
        <translation>%1: Preset %2 konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>%1: preset %2 could not be called.</source>
        <translation>%1: Preset %2 konnte nicht aufgerufen werden.</translation>
    </message>
    <message>
        <source>%1: preset %2 could not be added to the cruise.</source>
        <translation>%1: Preset %2 konnte der Tour nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>%1: preset %2 could not be removed from the cruise.</source>
        <translation>%1: Preset %2 konnte nicht aus der Tour entfernt werden.</translation>
    </message>
    <message>
        <source>%1: cruise %2 could not be started.</source>
        <translation>%1: Tour %2 konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>%1: cruise %2 could not be stopped.</source>
        <translation>%1: Tour %2 konnte nicht angehalten werden.</translation>
    </message>
    <message>
        <source>%1: cruise %2 could not be cleared.</source>
        <translation>%1: Tour %2 konnte nicht geleert werden.</translation>
    </message>
    <message>
        <source>%1: the camera could not be turned.</source>
        <translation>%1: Die Kamera konnte nicht geschwenkt werden.</translation>
    </message>
    <message>
        <source>%1: the PTZ command could not be carried out.</source>
        <translation>%1: Der PTZ-Befehl konnte nicht ausgeführt werden.</translation>
    </message>
    <message>
        <source>%1: preset %2 added to the cruise.</source>
        <translation>%1: Preset %2 wurde der Tour hinzugefügt.</translation>
    </message>
    <message>
        <source>%1: preset %2 removed from the cruise.</source>
        <translation>%1: Preset %2 wurde aus der Tour entfernt.</translation>
    </message>
    <message>
        <source>%1: cruise %2 cleared.</source>
        <translation>%1: Tour %2 wurde geleert.</translation>
    </message>
    <message>
        <source>%1: the device&apos;s time could not be set.</source>
        <translation>%1: Die Uhrzeit des Geräts konnte nicht gestellt werden.</translation>
    </message>
    <message>
        <source>The group %1 was not removed: it still holds %2. Please try again.</source>
        <translation>Die Gruppe %1 wurde nicht entfernt: Sie enthält noch %2. Bitte erneut versuchen.</translation>
    </message>
    <message>
        <source>No microphone found</source>
        <translation>Kein Mikrofon gefunden</translation>
    </message>
    <message>
        <source>Audio format not supported</source>
        <translation>Audioformat wird nicht unterstützt</translation>
    </message>
    <message>
        <source>No sound output found</source>
        <translation>Keine Tonausgabe gefunden</translation>
    </message>
    <message>
        <source>%1 channel %2: the sound cannot be played: this computer has no sound output.</source>
        <translation>%1 Kanal %2: Der Ton kann nicht wiedergegeben werden: Dieser Computer hat keine Tonausgabe.</translation>
    </message>
    <message>
        <source>%1 channel %2: the sound cannot be played, its audio format is not supported: set the camera to G.711 or AAC.</source>
        <translation>%1 Kanal %2: Der Ton kann nicht wiedergegeben werden, sein Audioformat wird nicht unterstützt: die Kamera auf G.711 oder AAC einstellen.</translation>
    </message>
    <message>
        <source>%1 channel %2: the sound cannot be played. %3: set the camera to G.711 or AAC.</source>
        <translation>%1 Kanal %2: Der Ton kann nicht wiedergegeben werden. %3: die Kamera auf G.711 oder AAC einstellen.</translation>
    </message>
    <message>
        <source>Refused: password would be sent in clear</source>
        <translation>Abgelehnt: Passwort würde im Klartext gesendet</translation>
    </message>
    <message>
        <source>Wrong user name or password</source>
        <translation>Falscher Benutzername oder falsches Passwort</translation>
    </message>
    <message>
        <source>The decoder cannot pull this camera's stream</source>
        <translation>Der Decoder kann den Stream dieser Kamera nicht abrufen</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Decoder %1 cannot show %2 (%3 protocol): it pulls only from %4 devices.</source>
        <translation>Decoder %1 kann %2 nicht zeigen (Protokoll %3): er ruft nur von %4-Geräten ab.</translation>
    </message>
    <message>
        <source>Decoder %1 cannot show %2 (%3 protocol): it pulls from no device of the list.</source>
        <translation>Decoder %1 kann %2 nicht zeigen (Protokoll %3): er ruft von keinem Gerät der Liste ab.</translation>
    </message>
    <message>
        <source>Stream server unreachable</source>
        <translation>Streamserver nicht erreichbar</translation>
    </message>
    <message>
        <source>Device offline</source>
        <translation>Gerät offline</translation>
    </message>
    <message>
        <source>Device did not answer in time</source>
        <translation>Gerät hat nicht rechtzeitig geantwortet</translation>
    </message>
    <message>
        <source>Stream format not usable: set camera to H.264</source>
        <translation>Streamformat nicht verwendbar: Kamera auf H.264 stellen</translation>
    </message>
    <message>
        <source>Camera stream has no video: add a video encoder</source>
        <translation>Kamerastream ohne Video: Video-Encoder hinzufügen</translation>
    </message>
    <message>
        <source>Camera sends MPEG-2: set it to H.264 or H.265</source>
        <translation>Kamera sendet MPEG-2: auf H.264 oder H.265 stellen</translation>
    </message>
    <message>
        <source>Camera sends H.263: set it to H.264 or H.265</source>
        <translation>Kamera sendet H.263: auf H.264 oder H.265 stellen</translation>
    </message>
    <message>
        <source>No stream offered for this channel</source>
        <translation>Kein Stream für diesen Kanal angeboten</translation>
    </message>
    <message>
        <source>No video from the device</source>
        <translation>Kein Video vom Gerät</translation>
    </message>
    <message>
        <source>Open failed: %1</source>
        <translation>Öffnen fehlgeschlagen: %1</translation>
    </message>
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
        <source>Invalid version</source>
        <translation>Ungültige Version</translation>
    </message>
    <message>
        <source>Invalid wifi drive</source>
        <translation>Ungültiger WLAN-Treiber</translation>
    </message>
    <message>
        <source>Capture Failed!</source>
        <translation>Schnappschuss fehlgeschlagen!</translation>
    </message>
    <message>
        <source>%1 channel %2</source>
        <translation>%1 Kanal %2</translation>
    </message>
    <message>
        <source>%1 channel %2: the recording could not start, no file can be written in %3.</source>
        <translation>%1 Kanal %2: Die Aufnahme konnte nicht beginnen, in %3 kann keine Datei geschrieben werden.</translation>
    </message>
    <message>
        <source>%1 channel %2: recording stopped, %3.</source>
        <translation>%1 Kanal %2: Aufnahme beendet, %3.</translation>
    </message>
    <message>
        <source>%1: no file could be written in the download folder %2, nothing was downloaded.</source>
        <translation>%1: Im Download-Ordner %2 konnte keine Datei geschrieben werden, es wurde nichts heruntergeladen.</translation>
    </message>
    <message>
        <source>%1: the device refused the download, nothing was downloaded.</source>
        <translation>%1: Das Gerät hat den Download abgelehnt, es wurde nichts heruntergeladen.</translation>
    </message>
    <message>
        <source>%1: the download broke off before its end, nothing was kept.</source>
        <translation>%1: Der Download brach vor seinem Ende ab, es wurde nichts behalten.</translation>
    </message>
    <message>
        <source>%1: no room is left in the download folder %2, the download stopped before its end and nothing was kept.</source>
        <translation>%1: Im Download-Ordner %2 ist kein Platz mehr, der Download wurde vor seinem Ende angehalten und es wurde nichts behalten.</translation>
    </message>
    <message>
        <source>%1: no room is left in the download folder %2, the download stopped before its end; the part received is kept as %3.</source>
        <translation>%1: Im Download-Ordner %2 ist kein Platz mehr, der Download wurde vor seinem Ende angehalten; der empfangene Teil ist als %3 gespeichert.</translation>
    </message>
    <message>
        <source>%1: the download broke off before its end, the part received is kept as %2.</source>
        <translation>%1: Der Download brach vor seinem Ende ab, der empfangene Teil ist als %2 gespeichert.</translation>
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
        <source>device offline</source>
        <translation>Gerät offline</translation>
    </message>
    <message>
        <source>disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>program ended</source>
        <translation>Programm beendet</translation>
    </message>
    <message>
        <source>stream lost</source>
        <translation>Stream verloren</translation>
    </message>
    <message>
        <source>program ended unexpectedly</source>
        <translation>Programm unerwartet beendet</translation>
    </message>
    <message>
        <source>%1 dropped as too many waited</source>
        <translation>%1 verworfen, weil zu viele warteten</translation>
    </message>
    <message>
        <source>%1 repeats merged</source>
        <translation>%1 Wiederholungen zusammengefasst</translation>
    </message>
    <message>
        <source>%1 without a valid channel or date</source>
        <translation>%1 ohne gültigen Kanal oder gültiges Datum</translation>
    </message>
    <message>
        <source>%1 alarms not passed on: %2</source>
        <translation>%1 Alarme nicht weitergegeben: %2</translation>
    </message>
    <message>
        <source>record folder not writable</source>
        <translation>Aufnahmeordner nicht beschreibbar</translation>
    </message>
    <message>
        <source>disk write failed</source>
        <translation>Datenträger-Schreibfehler</translation>
    </message>
    <message>
        <source>Recording again after: %1</source>
        <translation>Nimmt wieder auf nach: %1</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Beendet: %1</translation>
    </message>
    <message>
        <source>Record plan</source>
        <translation>Aufnahmeplan</translation>
    </message>
    <message>
        <source>again after: %1</source>
        <translation>wieder nach: %1</translation>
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
        <source>Take effect after reboot device</source>
        <translation>Wirksam nach Neustart des Geräts</translation>
    </message>
    <message>
        <source>The device list cannot be written: %1</source>
        <translation>Die Geräteliste kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>Unknown Error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Invalid compatible</source>
        <translation>Ungültige Kompatibilität</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>the record disks</source>
        <translation>den Aufnahmedatenträgern</translation>
    </message>
    <message>
        <source>Record disk %1 is not mounted: nothing is recorded onto it.</source>
        <translation>Aufnahmedatenträger %1 ist nicht eingehängt: Es wird nichts darauf aufgenommen.</translation>
    </message>
    <message>
        <source>Record disk %1 cannot be recorded onto: its Records folder belongs to another user and is not shared.</source>
        <translation>Auf Aufnahmedatenträger %1 kann nicht aufgenommen werden: Sein Ordner Records gehört einem anderen Benutzer und ist nicht freigegeben.</translation>
    </message>
    <message>
        <source>Record disk %1 cannot be recorded onto: its Records folder is a link.</source>
        <translation>Auf Aufnahmedatenträger %1 kann nicht aufgenommen werden: Sein Ordner Records ist eine Verknüpfung.</translation>
    </message>
    <message>
        <source>Record disk %1 cannot be recorded onto: its Records is no folder.</source>
        <translation>Auf Aufnahmedatenträger %1 kann nicht aufgenommen werden: Sein Records ist kein Ordner.</translation>
    </message>
    <message>
        <source>Record disk %1 cannot be recorded onto: your folder in its Records folder is a link.</source>
        <translation>Auf Aufnahmedatenträger %1 kann nicht aufgenommen werden: Ihr Ordner in seinem Ordner Records ist eine Verknüpfung.</translation>
    </message>
    <message>
        <source>Record disk %1 cannot be recorded onto: your folder in its Records folder is no folder.</source>
        <translation>Auf Aufnahmedatenträger %1 kann nicht aufgenommen werden: Ihr Ordner in seinem Ordner Records ist kein Ordner.</translation>
    </message>
    <message>
        <source>Record disk %1 cannot be recorded onto: your folder in its Records folder belongs to another user.</source>
        <translation>Auf Aufnahmedatenträger %1 kann nicht aufgenommen werden: Ihr Ordner in seinem Ordner Records gehört einem anderen Benutzer.</translation>
    </message>
    <message>
        <source>Record disk %1 cannot be recorded onto: its Records folder cannot be looked into.</source>
        <translation>Auf Aufnahmedatenträger %1 kann nicht aufgenommen werden: In seinen Ordner Records kann nicht hineingesehen werden.</translation>
    </message>
    <message>
        <source>Recording stopped: no room above the reserve space on %1.</source>
        <translation>Aufnahme angehalten: Kein Platz über dem Reservespeicher auf %1.</translation>
    </message>
    <message>
        <source>The device could not complete the upgrade</source>
        <translation>Das Gerät konnte die Aktualisierung nicht abschließen</translation>
    </message>
    <message>
        <source>Another upgrade is still running</source>
        <translation>Eine andere Aktualisierung läuft noch</translation>
    </message>
    <message>
        <source>%1: this client cannot download a span of time from a device connected through %2; download the whole file instead.</source>
        <translation>%1: Dieser Client kann keinen Zeitraum von einem über %2 verbundenen Gerät herunterladen; laden Sie stattdessen die ganze Datei herunter.</translation>
    </message>
    <message>
        <source>The device could not carry out the request</source>
        <translation>Das Gerät konnte die Anfrage nicht ausführen</translation>
    </message>
    <message>
        <source>The device has no resources left for the request</source>
        <translation>Dem Gerät fehlen die Mittel für die Anfrage</translation>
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
    <name>CInputDialog</name>
    <message>
        <source>CInputDialog</source>
        <translation>Eingabe</translation>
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
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Scheme name can&apos;t be empty</source>
        <translation>Der Schemaname darf nicht leer sein</translation>
    </message>
    <message>
        <source>Scheme name has existing</source>
        <translation>Der Schemaname existiert bereits</translation>
    </message>
</context>
<context>
    <name>CLinkageBlock</name>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Preset</source>
        <translation>Preset</translation>
    </message>
    <message>
        <source>Cruise</source>
        <translation>Tour</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Einstellung</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Intervall</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>AlarmOut</source>
        <translation>Alarmausgang</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Schnappschuss</translation>
    </message>
    <message>
        <source>Tour</source>
        <translation>Rundgang</translation>
    </message>
    <message>
        <source>PTZ Activation</source>
        <translation>PTZ-Aktivierung</translation>
    </message>
    <message>
        <source>Show Message</source>
        <translation>Meldung zeigen</translation>
    </message>
    <message>
        <source>Send Email</source>
        <translation>E-Mail senden</translation>
    </message>
    <message>
        <source>Write Log</source>
        <translation>Protokollieren</translation>
    </message>
    <message>
        <source>Buzzer</source>
        <translation>Summer</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>Phone Report</source>
        <translation>Telefonmeldung</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>Verzögerung</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>AUS</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>EIN</translation>
    </message>
    <message>
        <source>The time of alarmout delay must be more than the 10!</source>
        <translation>Die Verzögerung des Alarmausgangs muss mehr als 10 betragen!</translation>
    </message>
    <message>
        <source>The time of alarmout delay must be less than the 3000!</source>
        <translation>Die Verzögerung des Alarmausgangs muss weniger als 3000 betragen!</translation>
    </message>
    <message>
        <source>The time of record delay must be more than the 10!</source>
        <translation>Die Aufnahmeverzögerung muss mehr als 10 betragen!</translation>
    </message>
    <message>
        <source>The time of record delay must be less than the 300!</source>
        <translation>Die Aufnahmeverzögerung muss weniger als 300 betragen!</translation>
    </message>
</context>
<context>
    <name>CLiveTour</name>
    <message>
        <source>No tour projects</source>
        <translation>Keine Rundgänge</translation>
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
    <message>
        <source>the device answered with code %1, which this client does not know</source>
        <translation>das Gerät antwortete mit dem Code %1, den dieser Client nicht kennt</translation>
    </message>
</context>
<context>
    <name>CLogInfoClient</name>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Start Preview</source>
        <translation>Vorschau starten</translation>
    </message>
    <message>
        <source>Stop Preview</source>
        <translation>Vorschau beenden</translation>
    </message>
    <message>
        <source>Start Record</source>
        <translation>Aufnahme starten</translation>
    </message>
    <message>
        <source>Stop Record</source>
        <translation>Aufnahme beenden</translation>
    </message>
    <message>
        <source>Start Playback</source>
        <translation>Wiedergabe starten</translation>
    </message>
    <message>
        <source>Stop Playback</source>
        <translation>Wiedergabe beenden</translation>
    </message>
    <message>
        <source>Download Record</source>
        <translation>Aufnahme herunterladen</translation>
    </message>
    <message>
        <source>Open Sound</source>
        <translation>Ton ein</translation>
    </message>
    <message>
        <source>Close Sound</source>
        <translation>Ton aus</translation>
    </message>
    <message>
        <source>Start Talk</source>
        <translation>Sprechen starten</translation>
    </message>
    <message>
        <source>Stop Talk</source>
        <translation>Sprechen beenden</translation>
    </message>
    <message>
        <source>PTZ Control</source>
        <translation>PTZ-Steuerung</translation>
    </message>
    <message>
        <source>Change Video Color</source>
        <translation>Videofarbe ändern</translation>
    </message>
    <message>
        <source>Save View</source>
        <translation>Ansicht speichern</translation>
    </message>
    <message>
        <source>Remove View</source>
        <translation>Ansicht entfernen</translation>
    </message>
    <message>
        <source>Call View</source>
        <translation>Ansicht aufrufen</translation>
    </message>
    <message>
        <source>Save Tour Node</source>
        <translation>Rundgangpunkt speichern</translation>
    </message>
    <message>
        <source>Remove Tour Node</source>
        <translation>Rundgangpunkt entfernen</translation>
    </message>
    <message>
        <source>Call Tour</source>
        <translation>Rundgang aufrufen</translation>
    </message>
    <message>
        <source>Alarms Not Passed On</source>
        <translation>Alarme nicht weitergegeben</translation>
    </message>
    <message>
        <source>BeginTime:</source>
        <translation>Beginn:</translation>
    </message>
    <message>
        <source>EndTime:</source>
        <translation>Ende:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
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
        <source>Remark</source>
        <translation>Bemerkung</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Vorherige Seite</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Nächste Seite</translation>
    </message>
    <message>
        <source>Operation Log</source>
        <translation>Bedienprotokoll</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Begin time more than end time</source>
        <translation>Die Anfangszeit liegt nach der Endzeit</translation>
    </message>
    <message>
        <source>No logs</source>
        <translation>Keine Protokolle</translation>
    </message>
    <message>
        <source>Only the first %1 logs are shown; narrow the time range</source>
        <translation>Nur die ersten %1 Protokolle werden angezeigt; grenzen Sie den Zeitraum ein</translation>
    </message>
</context>
<context>
    <name>CLogInfoDevice</name>
    <message>
        <source>SystemManager</source>
        <translation>Systemverwaltung</translation>
    </message>
    <message>
        <source>ConfigOperation</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>StorageManager</source>
        <translation>Speicherverwaltung</translation>
    </message>
    <message>
        <source>AlarmEvent</source>
        <translation>Alarmereignis</translation>
    </message>
    <message>
        <source>RecordOperation</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>UserManager</source>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>FileAccess</source>
        <translation>Dateizugriff</translation>
    </message>
    <message>
        <source>Shut Down</source>
        <translation>Herunterfahren</translation>
    </message>
    <message>
        <source>Time Changed</source>
        <translation>Zeit geändert</translation>
    </message>
    <message>
        <source>Check Time</source>
        <translation>Zeit prüfen</translation>
    </message>
    <message>
        <source>Modify Time</source>
        <translation>Zeit ändern</translation>
    </message>
    <message>
        <source>Recover Time</source>
        <translation>Zeit wiederherstellen</translation>
    </message>
    <message>
        <source>NTP</source>
        <translation>NTP</translation>
    </message>
    <message>
        <source>Server Error</source>
        <translation>Serverfehler</translation>
    </message>
    <message>
        <source>Clear Log</source>
        <translation>Protokoll löschen</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Neustart</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Set Time</source>
        <translation>Zeit einstellen</translation>
    </message>
    <message>
        <source>Nat Server</source>
        <translation>NAT-Server</translation>
    </message>
    <message>
        <source>Save System State</source>
        <translation>Systemzustand speichern</translation>
    </message>
    <message>
        <source>Save Config</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message>
        <source>Set Driver</source>
        <translation>Laufwerk einstellen</translation>
    </message>
    <message>
        <source>ClearDriver</source>
        <translation>Laufwerk löschen</translation>
    </message>
    <message>
        <source>Disk Over</source>
        <translation>Festplatte voll</translation>
    </message>
    <message>
        <source>Disk Changed</source>
        <translation>Festplatte gewechselt</translation>
    </message>
    <message>
        <source>Disk Error</source>
        <translation>Festplattenfehler</translation>
    </message>
    <message>
        <source>Local Alarm</source>
        <translation>Lokaler Alarm</translation>
    </message>
    <message>
        <source>Alarm Net</source>
        <translation>Netzwerkalarm</translation>
    </message>
    <message>
        <source>Alarm Manual</source>
        <translation>Manueller Alarm</translation>
    </message>
    <message>
        <source>Motion Detect</source>
        <translation>Bewegungserkennung</translation>
    </message>
    <message>
        <source>Loss Detect</source>
        <translation>Verlusterkennung</translation>
    </message>
    <message>
        <source>Camera Masking</source>
        <translation>Kameraabdeckung</translation>
    </message>
    <message>
        <source>Video Split</source>
        <translation>Videoaufteilung</translation>
    </message>
    <message>
        <source>Storage Failure</source>
        <translation>Speicherfehler</translation>
    </message>
    <message>
        <source>Storage Low Space</source>
        <translation>Speicherplatz knapp</translation>
    </message>
    <message>
        <source>Net Abort</source>
        <translation>Netzwerk getrennt</translation>
    </message>
    <message>
        <source>Storage Not Exist</source>
        <translation>Speicher existiert nicht</translation>
    </message>
    <message>
        <source>IP Conflict</source>
        <translation>IP-Konflikt</translation>
    </message>
    <message>
        <source>Event Start</source>
        <translation>Ereignisbeginn</translation>
    </message>
    <message>
        <source>Event Stop</source>
        <translation>Ereignisende</translation>
    </message>
    <message>
        <source>Event Latch</source>
        <translation>Ereignis gehalten</translation>
    </message>
    <message>
        <source>Manual Record</source>
        <translation>Manuelle Aufnahme</translation>
    </message>
    <message>
        <source>Timing Record</source>
        <translation>Zeitplanaufnahme</translation>
    </message>
    <message>
        <source>Close Record</source>
        <translation>Aufnahme beendet</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Add User</source>
        <translation>Benutzer hinzufügen</translation>
    </message>
    <message>
        <source>Modify User</source>
        <translation>Benutzer ändern</translation>
    </message>
    <message>
        <source>Delete User</source>
        <translation>Benutzer löschen</translation>
    </message>
    <message>
        <source>Modify Password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation>Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>Delete Group</source>
        <translation>Gruppe löschen</translation>
    </message>
    <message>
        <source>Modify Group</source>
        <translation>Gruppe ändern</translation>
    </message>
    <message>
        <source>File Access Error</source>
        <translation>Dateizugriffsfehler</translation>
    </message>
    <message>
        <source>File Search</source>
        <translation>Dateisuche</translation>
    </message>
    <message>
        <source>File Access</source>
        <translation>Dateizugriff</translation>
    </message>
    <message>
        <source>NetCommon</source>
        <translation>Netzwerk allgemein</translation>
    </message>
    <message>
        <source>NetDNS</source>
        <translation>DNS</translation>
    </message>
    <message>
        <source>MotionDetect</source>
        <translation>Bewegungserkennung</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>GUI</source>
        <translation>Oberfläche</translation>
    </message>
    <message>
        <source>Play Back</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Video Widget</source>
        <translation>Videofenster</translation>
    </message>
    <message>
        <source>Video Color</source>
        <translation>Videofarbe</translation>
    </message>
    <message>
        <source>OSD Info</source>
        <translation>OSD-Info</translation>
    </message>
    <message>
        <source>NetDHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ort</translation>
    </message>
    <message>
        <source>Alarm Out</source>
        <translation>Alarmausgang</translation>
    </message>
    <message>
        <source>EncodeStaticParam</source>
        <translation>Statische Kodierung</translation>
    </message>
    <message>
        <source>EncodeStaticParamV2</source>
        <translation>Statische Kodierung V2</translation>
    </message>
    <message>
        <source>Encode</source>
        <translation>Kodierung</translation>
    </message>
    <message>
        <source>NetDDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>NetEmail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>NetNTP</source>
        <translation>NTP</translation>
    </message>
    <message>
        <source>NetPPPoE</source>
        <translation>PPPoE</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>WLAN</translation>
    </message>
    <message>
        <source>Nat</source>
        <translation>NAT</translation>
    </message>
    <message>
        <source>RS485</source>
        <translation>RS485</translation>
    </message>
    <message>
        <source>Param</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Clear Driver</source>
        <translation>Laufwerk löschen</translation>
    </message>
    <message>
        <source>StorageNotExist</source>
        <translation>Speicher existiert nicht</translation>
    </message>
    <message>
        <source>NetIP Conflict</source>
        <translation>IP-Konflikt</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Schnappschuss</translation>
    </message>
    <message>
        <source>RemoteDeviceV3</source>
        <translation>Entferntes Gerät V3</translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Net3G</source>
        <translation>3G-Netz</translation>
    </message>
    <message>
        <source>AlarmServer</source>
        <translation>Alarmserver</translation>
    </message>
    <message>
        <source>DecodeParam</source>
        <translation>Dekodierparameter</translation>
    </message>
    <message>
        <source>Correspondent</source>
        <translation>Gegenstelle</translation>
    </message>
    <message>
        <source>NetAlarm</source>
        <translation>Netzwerkalarm</translation>
    </message>
    <message>
        <source>PTZAlarmProtocol</source>
        <translation>PTZ-Alarmprotokoll</translation>
    </message>
    <message>
        <source>AccountManual</source>
        <translation>Kontoverwaltung</translation>
    </message>
    <message>
        <source>ExUserMap</source>
        <translation>Erweiterte Benutzerzuordnung</translation>
    </message>
    <message>
        <source>Guide</source>
        <translation>Assistent</translation>
    </message>
    <message>
        <source>TimeZone</source>
        <translation>Zeitzone</translation>
    </message>
    <message>
        <source>VideoOut</source>
        <translation>Videoausgang</translation>
    </message>
    <message>
        <source>CarPlate</source>
        <translation>Kennzeichen</translation>
    </message>
    <message>
        <source>ParameterEx</source>
        <translation>Erweiterte Parameter</translation>
    </message>
    <message>
        <source>NetAbort</source>
        <translation>Netzwerk getrennt</translation>
    </message>
    <message>
        <source>ParamEx</source>
        <translation>Erweiterte Parameter</translation>
    </message>
    <message>
        <source>FtpAutoUpload</source>
        <translation>FTP-Autoupload</translation>
    </message>
    <message>
        <source>TranCommData</source>
        <translation>Datenübertragung</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Begin Time:</source>
        <translation>Beginn:</translation>
    </message>
    <message>
        <source>End Time:</source>
        <translation>Ende:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Device Name:</source>
        <translation>Gerätename:</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Remark</source>
        <translation>Bemerkung</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Vorherige Seite</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Nächste Seite</translation>
    </message>
    <message>
        <source>Begin time more than end time</source>
        <translation>Die Anfangszeit liegt nach der Endzeit</translation>
    </message>
    <message>
        <source>There is no device!</source>
        <translation>Kein Gerät vorhanden!</translation>
    </message>
    <message>
        <source>The device did not answer</source>
        <translation>Das Gerät hat nicht geantwortet</translation>
    </message>
    <message>
        <source>This device is connected through %1. The Log window reads the logs of devices on the maker&apos;s own protocol only.</source>
        <translation>Dieses Gerät ist über %1 verbunden. Das Protokollfenster liest nur die Protokolle von Geräten mit dem eigenen Protokoll des Herstellers.</translation>
    </message>
    <message>
        <source>another vendor&apos;s protocol</source>
        <translation>das Protokoll eines anderen Herstellers</translation>
    </message>
    <message>
        <source>No logs</source>
        <translation>Keine Protokolle</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>CLogInfoWidget</name>
    <message>
        <source>Client</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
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
        <source>Dark</source>
        <translation>Dunkel</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Hell</translation>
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
    <name>CMapImageItem</name>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
</context>
<context>
    <name>CMapLabelItem</name>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
</context>
<context>
    <name>CMapScene</name>
    <message>
        <source>Load picture from %1 false!</source>
        <translation>Bild aus %1 konnte nicht geladen werden!</translation>
    </message>
</context>
<context>
    <name>CAlarmListModel</name>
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
        <source>Stop</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Happen</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>Happen </source>
        <translation>Beginn </translation>
    </message>
    <message>
        <source>Processed</source>
        <translation>Bearbeitet</translation>
    </message>
    <message>
        <source>Unprocessed</source>
        <translation>Unbearbeitet</translation>
    </message>
</context>
<context>
    <name>CDeviceTrees</name>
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
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
</context>
<context>
    <name>CLanSearchModel</name>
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
        <source>Default Group</source>
        <translation>Standardgruppe</translation>
    </message>
    <message>
        <source>Not Available</source>
        <translation>Nicht verfügbar</translation>
    </message>
</context>
<context>
    <name>CModelManager</name>
    <message>
        <source>Operation</source>
        <translation>Aktion</translation>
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
        <source>Not Available</source>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>Not Connected</source>
        <translation>Nicht verbunden</translation>
    </message>
    <message>
        <source>Video Loss</source>
        <translation>Videoverlust</translation>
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
        <source>Disk Error</source>
        <translation>Festplattenfehler</translation>
    </message>
    <message>
        <source>External</source>
        <translation>Externer Alarm</translation>
    </message>
    <message>
        <source>Disk Full</source>
        <translation>Festplatte voll</translation>
    </message>
</context>
<context>
    <name>CModifyIPWidget</name>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Submask</source>
        <translation>Subnetzmaske</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Invalid IP address!</source>
        <translation>Ungültige IP-Adresse!</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Erfolgreich!</translation>
    </message>
</context>
<context>
    <name>CMonitorWidget</name>
    <message>
        <source>Fish Mode</source>
        <translation>Fisheye-Modus</translation>
    </message>
    <message>
        <source>Video Proportion</source>
        <translation>Seitenverhältnis</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Schnappschuss</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>Video Color</source>
        <translation>Videofarbe</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Ceil</source>
        <translation>Decke</translation>
    </message>
    <message>
        <source>Wall</source>
        <translation>Wand</translation>
    </message>
</context>
<context>
    <name>CMyCloudWidget</name>
    <message>
        <source>CMyCloudWidget</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>Server Address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>Server Port</source>
        <translation>Serverport</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CNETDDNSConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>DDNS Type</source>
        <translation>DDNS-Typ</translation>
    </message>
    <message>
        <source>Domain</source>
        <translation>Domain</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
</context>
<context>
    <name>CNet3GConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>AP</source>
        <translation>AP</translation>
    </message>
    <message>
        <source>Dial Num</source>
        <translation>Einwahlnummer</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>AUTO</source>
        <translation>AUTO</translation>
    </message>
    <message>
        <source>TD-SCDMA</source>
        <translation>TD-SCDMA</translation>
    </message>
    <message>
        <source>WCDMA</source>
        <translation>WCDMA</translation>
    </message>
    <message>
        <source>CDMA1X</source>
        <translation>CDMA1X</translation>
    </message>
    <message>
        <source>GPRS</source>
        <translation>GPRS</translation>
    </message>
    <message>
        <source>EVDO</source>
        <translation>EVDO</translation>
    </message>
</context>
<context>
    <name>CNetARSPConfig</name>
    <message>
        <source>DDNS Type</source>
        <translation>DDNS-Typ</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Server Address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>Server Port</source>
        <translation>Serverport</translation>
    </message>
    <message>
        <source>Update Interval</source>
        <translation>Aktualisierungsintervall</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Domain</source>
        <translation>Domain</translation>
    </message>
    <message>
        <source>Tip</source>
        <translation>Hinweis</translation>
    </message>
</context>
<context>
    <name>CNetAlarmCenterConfig</name>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Server Address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>Server Port</source>
        <translation>Serverport</translation>
    </message>
    <message>
        <source>Alarm Report</source>
        <translation>Alarmmeldung</translation>
    </message>
    <message>
        <source>Log Report</source>
        <translation>Protokollmeldung</translation>
    </message>
</context>
<context>
    <name>CNetDASConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>SerialNO</source>
        <translation>Seriennr.</translation>
    </message>
    <message>
        <source>Server Address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>Server Port</source>
        <translation>Serverport</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
</context>
<context>
    <name>CNetDomainServerSetConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Server Name</source>
        <translation>Servername</translation>
    </message>
    <message>
        <source>Server Port</source>
        <translation>Serverport</translation>
    </message>
    <message>
        <source>Heart</source>
        <translation>Heartbeat</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
</context>
<context>
    <name>CNetEmailConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Testen</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>This Server Need Safe Connection</source>
        <translation>Dieser Server braucht eine sichere Verbindung</translation>
    </message>
    <message>
        <source>SMTP Server</source>
        <translation>SMTP-Server</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Sender</source>
        <translation>Absender</translation>
    </message>
    <message>
        <source>Recipient</source>
        <translation>Empfänger</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Wird geprüft...</translation>
    </message>
    <message>
        <source>Checking Failed!</source>
        <translation>Prüfung fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Test Success!</source>
        <translation>Test erfolgreich!</translation>
    </message>
    <message>
        <source>Connect Server Failed!</source>
        <translation>Verbindung zum Server fehlgeschlagen!</translation>
    </message>
</context>
<context>
    <name>CNetFTPConfig</name>
    <message>
        <source>CNetFTPConfig</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Anonymous</source>
        <translation>Anonym</translation>
    </message>
    <message>
        <source>Server Address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>Server Port</source>
        <translation>Serverport</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Max File Len</source>
        <translation>Max. Dateilänge</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Remote Path</source>
        <translation>Entfernter Pfad</translation>
    </message>
</context>
<context>
    <name>CNetFormWriter</name>
    <message>
        <source>%1 is too long</source>
        <translation>%1 ist zu lang</translation>
    </message>
    <message>
        <source>%1 is not a valid address</source>
        <translation>%1 ist keine gültige Adresse</translation>
    </message>
</context>
<context>
    <name>CNetGodEyeConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>MainAddress</source>
        <translation>Hauptadresse</translation>
    </message>
    <message>
        <source>AddressTips</source>
        <translation>Adresshinweis</translation>
    </message>
    <message>
        <source>MainPort</source>
        <translation>Hauptport</translation>
    </message>
    <message>
        <source>PortTips</source>
        <translation>Porthinweis</translation>
    </message>
    <message>
        <source>ExtraAddress</source>
        <translation>Zusatzadresse</translation>
    </message>
    <message>
        <source>ExtraPort</source>
        <translation>Zusatzport</translation>
    </message>
</context>
<context>
    <name>CNetIPFiliter</name>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Restrict Type</source>
        <translation>Beschränkungsart</translation>
    </message>
    <message>
        <source>Black list</source>
        <translation>Sperrliste</translation>
    </message>
    <message>
        <source>White list</source>
        <translation>Freigabeliste</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Invalid IP address!</source>
        <translation>Ungültige IP-Adresse!</translation>
    </message>
    <message>
        <source>IP is HostIP!</source>
        <translation>Die IP ist die eigene IP!</translation>
    </message>
    <message>
        <source>IP is existed in BannedList !</source>
        <translation>Die IP steht bereits auf der Sperrliste!</translation>
    </message>
    <message>
        <source>IP is existed in TrustList !</source>
        <translation>Die IP steht bereits auf der Freigabeliste!</translation>
    </message>
    <message>
        <source>The list is full!</source>
        <translation>Die Liste ist voll!</translation>
    </message>
    <message>
        <source>Please select one item!</source>
        <translation>Bitte einen Eintrag wählen!</translation>
    </message>
</context>
<context>
    <name>CNetIpv6Config</name>
    <message>
        <source>LinkAddress</source>
        <translation>Link-Adresse</translation>
    </message>
    <message>
        <source>IPv6 Address</source>
        <translation>IPv6-Adresse</translation>
    </message>
    <message>
        <source>DefaultGateWay</source>
        <translation>Standardgateway</translation>
    </message>
    <message>
        <source>DNS Tip</source>
        <translation>DNS-Hinweis</translation>
    </message>
    <message>
        <source>PrimaryDNS</source>
        <translation>Primärer DNS</translation>
    </message>
    <message>
        <source>SecondaryDNS</source>
        <translation>Sekundärer DNS</translation>
    </message>
    <message>
        <source>IPv6 invalid</source>
        <translation>IPv6 ungültig</translation>
    </message>
    <message>
        <source>Gateway invalid</source>
        <translation>Gateway ungültig</translation>
    </message>
    <message>
        <source>Set prefix error</source>
        <translation>Präfix konnte nicht eingestellt werden</translation>
    </message>
</context>
<context>
    <name>CNetKeyBoardConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>TransferPro</source>
        <translation>Übertragungsprotokoll</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
</context>
<context>
    <name>CNetLocalSDKPlatformConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>NetISP</source>
        <translation>Netzanbieter</translation>
    </message>
    <message>
        <source>DeviceName</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>DomainID</source>
        <translation>Domain-ID</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Media Mode</source>
        <translation>Medienmodus</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Playback Mode</source>
        <translation>Wiedergabemodus</translation>
    </message>
    <message>
        <source>NetService</source>
        <translation>Netzdienst</translation>
    </message>
    <message>
        <source>ISP_AUTO</source>
        <translation>ISP_AUTO</translation>
    </message>
    <message>
        <source>ISP_TELCOM</source>
        <translation>ISP_TELCOM</translation>
    </message>
    <message>
        <source>ISP_UNIONCOM</source>
        <translation>ISP_UNIONCOM</translation>
    </message>
    <message>
        <source>ISP_CNC</source>
        <translation>ISP_CNC</translation>
    </message>
    <message>
        <source>ISP_MOBILE</source>
        <translation>ISP_MOBILE</translation>
    </message>
    <message>
        <source>ISP_USER</source>
        <translation>ISP_USER</translation>
    </message>
</context>
<context>
    <name>CNetMobileConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
</context>
<context>
    <name>CNetNTPConfig</name>
    <message>
        <source>GMT+00:00</source>
        <translation>GMT+00:00</translation>
    </message>
    <message>
        <source>GMT+01:00</source>
        <translation>GMT+01:00</translation>
    </message>
    <message>
        <source>GMT+02:00</source>
        <translation>GMT+02:00</translation>
    </message>
    <message>
        <source>GMT+03:00</source>
        <translation>GMT+03:00</translation>
    </message>
    <message>
        <source>GMT+03:30</source>
        <translation>GMT+03:30</translation>
    </message>
    <message>
        <source>GMT+04:00</source>
        <translation>GMT+04:00</translation>
    </message>
    <message>
        <source>GMT+04:30</source>
        <translation>GMT+04:30</translation>
    </message>
    <message>
        <source>GMT+05:00</source>
        <translation>GMT+05:00</translation>
    </message>
    <message>
        <source>GMT+05:30</source>
        <translation>GMT+05:30</translation>
    </message>
    <message>
        <source>GMT+05:45</source>
        <translation>GMT+05:45</translation>
    </message>
    <message>
        <source>GMT+06:00</source>
        <translation>GMT+06:00</translation>
    </message>
    <message>
        <source>GMT+06:30</source>
        <translation>GMT+06:30</translation>
    </message>
    <message>
        <source>GMT+07:00</source>
        <translation>GMT+07:00</translation>
    </message>
    <message>
        <source>GMT+08:00</source>
        <translation>GMT+08:00</translation>
    </message>
    <message>
        <source>GMT+09:00</source>
        <translation>GMT+09:00</translation>
    </message>
    <message>
        <source>GMT+09:30</source>
        <translation>GMT+09:30</translation>
    </message>
    <message>
        <source>GMT+10:00</source>
        <translation>GMT+10:00</translation>
    </message>
    <message>
        <source>GMT+11:00</source>
        <translation>GMT+11:00</translation>
    </message>
    <message>
        <source>GMT+12:00</source>
        <translation>GMT+12:00</translation>
    </message>
    <message>
        <source>GMT+13:00</source>
        <translation>GMT+13:00</translation>
    </message>
    <message>
        <source>GMT-01:00</source>
        <translation>GMT-01:00</translation>
    </message>
    <message>
        <source>GMT-02:00</source>
        <translation>GMT-02:00</translation>
    </message>
    <message>
        <source>GMT-03:00</source>
        <translation>GMT-03:00</translation>
    </message>
    <message>
        <source>GMT-03:30</source>
        <translation>GMT-03:30</translation>
    </message>
    <message>
        <source>GMT-04:00</source>
        <translation>GMT-04:00</translation>
    </message>
    <message>
        <source>GMT-05:00</source>
        <translation>GMT-05:00</translation>
    </message>
    <message>
        <source>GMT-06:00</source>
        <translation>GMT-06:00</translation>
    </message>
    <message>
        <source>GMT-07:00</source>
        <translation>GMT-07:00</translation>
    </message>
    <message>
        <source>GMT-08:00</source>
        <translation>GMT-08:00</translation>
    </message>
    <message>
        <source>GMT-09:00</source>
        <translation>GMT-09:00</translation>
    </message>
    <message>
        <source>GMT-10:00</source>
        <translation>GMT-10:00</translation>
    </message>
    <message>
        <source>GMT-11:00</source>
        <translation>GMT-11:00</translation>
    </message>
    <message>
        <source>GMT-12:00</source>
        <translation>GMT-12:00</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Time Zone</source>
        <translation>Zeitzone</translation>
    </message>
    <message>
        <source>Update Interval</source>
        <translation>Aktualisierungsintervall</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Minuten</translation>
    </message>
</context>
<context>
    <name>CNetPMSConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Server Address</source>
        <translation>Serveradresse</translation>
    </message>
    <message>
        <source>Server Port</source>
        <translation>Serverport</translation>
    </message>
    <message>
        <source>BoxID</source>
        <translation>Box-ID</translation>
    </message>
    <message>
        <source>MaxSub</source>
        <translation>Max. Substreams</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
</context>
<context>
    <name>CNetPPOEConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>IP address error</source>
        <translation>Fehlerhafte IP-Adresse</translation>
    </message>
</context>
<context>
    <name>CNetPhoneConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>PhoneNum%1</source>
        <translation>Telefonnr. %1</translation>
    </message>
    <message>
        <source>SendTimes</source>
        <translation>Sendeanzahl</translation>
    </message>
</context>
<context>
    <name>CNetPhoneMultiMediaMsgConfig</name>
    <message>
        <source>PhoneNum1</source>
        <translation>Telefonnr. 1</translation>
    </message>
    <message>
        <source>PhoneNum2</source>
        <translation>Telefonnr. 2</translation>
    </message>
    <message>
        <source>PhoneNum3</source>
        <translation>Telefonnr. 3</translation>
    </message>
    <message>
        <source>GateWayDomain</source>
        <translation>Gateway-Domain</translation>
    </message>
    <message>
        <source>GateWayPort</source>
        <translation>Gateway-Port</translation>
    </message>
    <message>
        <source>MmscDomain</source>
        <translation>MMSC-Domain</translation>
    </message>
    <message>
        <source>MmscPort</source>
        <translation>MMSC-Port</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
</context>
<context>
    <name>CNetRTSPConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
</context>
<context>
    <name>CNetSPVMNConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>SerSerialNo</source>
        <translation>Server-Seriennr.</translation>
    </message>
    <message>
        <source>SerDNS</source>
        <translation>Server-DNS</translation>
    </message>
    <message>
        <source>SerIP</source>
        <translation>Server-IP</translation>
    </message>
    <message>
        <source>SerPort</source>
        <translation>Server-Port</translation>
    </message>
    <message>
        <source>DevNo</source>
        <translation>Gerätenr.</translation>
    </message>
    <message>
        <source>RegPasswd</source>
        <translation>Registrierpasswort</translation>
    </message>
    <message>
        <source>LocalSer</source>
        <translation>Lokaler Server</translation>
    </message>
    <message>
        <source>RegEffect</source>
        <translation>Registrierung gültig</translation>
    </message>
    <message>
        <source>HeartBeat</source>
        <translation>Heartbeat</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>ChanSerialNo</source>
        <translation>Kanal-Seriennr.</translation>
    </message>
    <message>
        <source>AlarmLevel</source>
        <translation>Alarmstufe</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>AlarmSerialNo</source>
        <translation>Alarm-Seriennr.</translation>
    </message>
</context>
<context>
    <name>CNetTCPIPConfig</name>
    <message>
        <source>Wired Interface</source>
        <translation>Kabelschnittstelle</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Schnittstelle</translation>
    </message>
    <message>
        <source>Enable DHCP</source>
        <translation>DHCP aktivieren</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Submask</source>
        <translation>Subnetzmaske</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>Primary DNS</source>
        <translation>Primärer DNS</translation>
    </message>
    <message>
        <source>Secondary DNS</source>
        <translation>Sekundärer DNS</translation>
    </message>
    <message>
        <source>Onvif Port</source>
        <translation>Onvif-Port</translation>
    </message>
    <message>
        <source>TCP Port</source>
        <translation>TCP-Port</translation>
    </message>
    <message>
        <source>Http Port</source>
        <translation>HTTP-Port</translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>Enable High Speed Download</source>
        <translation>Schnelles Herunterladen aktivieren</translation>
    </message>
    <message>
        <source>Network Transmission Policy</source>
        <translation>Übertragungsstrategie</translation>
    </message>
    <message>
        <source>Adaptive</source>
        <translation>Adaptiv</translation>
    </message>
    <message>
        <source>QualityPre</source>
        <translation>Qualität zuerst</translation>
    </message>
    <message>
        <source>FluencyPre</source>
        <translation>Flüssigkeit zuerst</translation>
    </message>
    <message>
        <source>TransMission</source>
        <translation>Übertragung</translation>
    </message>
    <message>
        <source>IP address error</source>
        <translation>Fehlerhafte IP-Adresse</translation>
    </message>
    <message>
        <source>Submask address error</source>
        <translation>Fehlerhafte Subnetzmaske</translation>
    </message>
    <message>
        <source>Gateway address error</source>
        <translation>Fehlerhafte Gateway-Adresse</translation>
    </message>
    <message>
        <source>DNS address error</source>
        <translation>Fehlerhafte DNS-Adresse</translation>
    </message>
    <message>
        <source>RTSP Port</source>
        <translation>RTSP-Port</translation>
    </message>
</context>
<context>
    <name>CNetTextFields</name>
    <message>
        <source>%1 is too long: at most %2 bytes</source>
        <translation>%1 ist zu lang: höchstens %2 Bytes</translation>
    </message>
</context>
<context>
    <name>CNetTutkConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>UID</source>
        <translation>UID</translation>
    </message>
</context>
<context>
    <name>CNetUPNPConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>Http Port</source>
        <translation>HTTP-Port</translation>
    </message>
    <message>
        <source>Tcp Port</source>
        <translation>TCP-Port</translation>
    </message>
    <message>
        <source>Mobile Port</source>
        <translation>Mobilport</translation>
    </message>
    <message>
        <source>UPNP Tip</source>
        <translation>UPnP-Hinweis</translation>
    </message>
    <message>
        <source>Make sure UPNP is running on router,before using this.</source>
        <translation>Vor der Nutzung sicherstellen, dass UPnP auf dem Router läuft.</translation>
    </message>
</context>
<context>
    <name>CNetVPNConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>ServerName</source>
        <translation>Servername</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
</context>
<context>
    <name>CNetWifiConfig</name>
    <message>
        <source>NoSignal</source>
        <translation>Kein Signal</translation>
    </message>
    <message>
        <source>VeryLow</source>
        <translation>Sehr schwach</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>Good</source>
        <translation>Gut</translation>
    </message>
    <message>
        <source>VeryGood</source>
        <translation>Sehr gut</translation>
    </message>
    <message>
        <source>Excellent</source>
        <translation>Ausgezeichnet</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>SSID</source>
        <translation>SSID</translation>
    </message>
    <message>
        <source>Encryption Type</source>
        <translation>Verschlüsselung</translation>
    </message>
    <message>
        <source>Key Type</source>
        <translation>Schlüsseltyp</translation>
    </message>
    <message>
        <source>Hex</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>ASCII</source>
        <translation>ASCII</translation>
    </message>
    <message>
        <source>PPPoE Password</source>
        <translation>PPPoE-Passwort</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>SubMask</source>
        <translation>Subnetzmaske</translation>
    </message>
    <message>
        <source>Default GateWay</source>
        <translation>Standardgateway</translation>
    </message>
    <message>
        <source>AuthMode</source>
        <translation>Authentifizierung</translation>
    </message>
    <message>
        <source>Signal</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>SetGatewayFailed!</source>
        <translation>Gateway konnte nicht eingestellt werden!</translation>
    </message>
</context>
<context>
    <name>CNetZeltCloudConfig</name>
    <message>
        <source>Enable</source>
        <translation>Aktivieren</translation>
    </message>
    <message>
        <source>MTU</source>
        <translation>MTU</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>Bytes</translation>
    </message>
</context>
<context>
    <name>CNetworkConfig</name>
    <message>
        <source>IP Filter</source>
        <translation>IP-Filter</translation>
    </message>
    <message>
        <source>Mobile</source>
        <translation>Mobilfunk</translation>
    </message>
    <message>
        <source>Alarm Center</source>
        <translation>Alarmzentrale</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <source>Domain Server</source>
        <translation>Domänenserver</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>Tastatur</translation>
    </message>
    <message>
        <source>SDK Platform</source>
        <translation>SDK-Plattform</translation>
    </message>
    <message>
        <source>TCP/IP</source>
        <translation>TCP/IP</translation>
    </message>
    <message>
        <source>DAS</source>
        <translation>DAS</translation>
    </message>
    <message>
        <source>Cloud</source>
        <translation>Cloud</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>DDNS</source>
        <translation>DDNS</translation>
    </message>
    <message>
        <source>PPPOE</source>
        <translation>PPPoE</translation>
    </message>
    <message>
        <source>RTSP</source>
        <translation>RTSP</translation>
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
        <source>Motion Detect</source>
        <translation>Bewegungserkennung</translation>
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
        <source>1 window is recording. Quit and stop recording?</source>
        <translation>1 Fenster nimmt auf. Beenden und die Aufnahme stoppen?</translation>
    </message>
    <message numerus="yes">
        <source>%n windows are recording. Quit and stop recording?</source>
        <translation>
            <numerusform>%n Fenster nimmt auf. Beenden und die Aufnahme stoppen?</numerusform>
            <numerusform>%n Fenster nehmen auf. Beenden und die Aufnahmen stoppen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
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
    <name>COtherToolFunctionConfig</name>
    <message>
        <source>Upgrade</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Local Upgrade:</source>
        <translation>Lokale Aktualisierung:</translation>
    </message>
    <message>
        <source>FileName</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Online Upgrade:</source>
        <translation>Online-Aktualisierung:</translation>
    </message>
    <message>
        <source>Auto Maintenance</source>
        <translation>Automatische Wartung</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Everyday</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>At</source>
        <translation>Um</translation>
    </message>
    <message>
        <source>AutoReboot</source>
        <translation>Autom. Neustart</translation>
    </message>
    <message>
        <source>DeleteNever</source>
        <translation>Nie löschen</translation>
    </message>
    <message>
        <source>DeleteCustom</source>
        <translation>Benutzerdefiniert löschen</translation>
    </message>
    <message>
        <source>DaysAgo</source>
        <translation>Tage alt</translation>
    </message>
    <message>
        <source>AutoDelete</source>
        <translation>Autom. löschen</translation>
    </message>
    <message>
        <source>OnLineUpgrade</source>
        <translation>Online-Aktualisierung</translation>
    </message>
    <message>
        <source>AutoUpgrade</source>
        <translation>Autom. Aktualisierung</translation>
    </message>
    <message>
        <source>Import and Export</source>
        <translation>Import und Export</translation>
    </message>
    <message>
        <source>ImportConfig</source>
        <translation>Konfiguration importieren</translation>
    </message>
    <message>
        <source>ExportConfig</source>
        <translation>Konfiguration exportieren</translation>
    </message>
    <message>
        <source>ImportLog</source>
        <translation>Protokoll importieren</translation>
    </message>
    <message>
        <source>ExportLog</source>
        <translation>Protokoll exportieren</translation>
    </message>
    <message>
        <source>Online Failed</source>
        <translation>Online-Abfrage fehlgeschlagen</translation>
    </message>
    <message>
        <source>Online Version New</source>
        <translation>Neue Online-Version</translation>
    </message>
    <message>
        <source>Upgrade File</source>
        <translation>Aktualisierungsdatei</translation>
    </message>
    <message>
        <source>Bin (*.bin)</source>
        <translation>Bin (*.bin)</translation>
    </message>
    <message>
        <source>The upgrade filepath is too long!</source>
        <translation>Der Pfad der Aktualisierungsdatei ist zu lang!</translation>
    </message>
    <message>
        <source>The upgrade file path is too long (%1 bytes, at most %2): move the file to a folder with a shorter path.</source>
        <translation>Der Pfad der Aktualisierungsdatei ist zu lang (%1 Bytes, höchstens %2): Verschieben Sie die Datei in einen Ordner mit kürzerem Pfad.</translation>
    </message>
    <message>
        <source>Please select a upgrade file!</source>
        <translation>Bitte eine Aktualisierungsdatei wählen!</translation>
    </message>
    <message>
        <source>Export Config File</source>
        <translation>Konfigurationsdatei exportieren</translation>
    </message>
    <message>
        <source>Export Config Failed!</source>
        <translation>Export der Konfiguration fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Export Config Success!</source>
        <translation>Konfiguration erfolgreich exportiert!</translation>
    </message>
    <message>
        <source>Import Config File</source>
        <translation>Konfigurationsdatei importieren</translation>
    </message>
    <message>
        <source>Cfg (*.cfg)</source>
        <translation>Cfg (*.cfg)</translation>
    </message>
    <message>
        <source>The configuration file cannot be read</source>
        <translation>Die Konfigurationsdatei kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The configuration file is empty</source>
        <translation>Die Konfigurationsdatei ist leer</translation>
    </message>
    <message>
        <source>The configuration file is larger than a device takes</source>
        <translation>Die Konfigurationsdatei ist größer, als ein Gerät annimmt</translation>
    </message>
    <message>
        <source>Import Config Success!</source>
        <translation>Konfiguration erfolgreich importiert!</translation>
    </message>
    <message>
        <source>Import Config Failed!</source>
        <translation>Import der Konfiguration fehlgeschlagen!</translation>
    </message>
    <message>
        <source>%1 must be a number from %2 to %3</source>
        <translation>%1 muss eine Zahl von %2 bis %3 sein</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>The upgrade file does not exist or cannot be read: %1</source>
        <translation>Die Aktualisierungsdatei existiert nicht oder kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>Upgrade %1 with %2? The device restarts when the upgrade is done; keep it powered until then.</source>
        <translation>%1 mit %2 aktualisieren? Das Gerät startet nach der Aktualisierung neu; bis dahin nicht vom Strom trennen.</translation>
    </message>
</context>
<context>
    <name>COutputModeConfig</name>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation>Kanalname</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Einstellung</translation>
    </message>
    <message>
        <source>Channel Display</source>
        <translation>Kanalanzeige</translation>
    </message>
    <message>
        <source>Time Display</source>
        <translation>Zeitanzeige</translation>
    </message>
    <message>
        <source>Transparency</source>
        <translation>Transparenz</translation>
    </message>
    <message>
        <source>Record Status</source>
        <translation>Aufnahmestatus</translation>
    </message>
    <message>
        <source>Alarm Status</source>
        <translation>Alarmstatus</translation>
    </message>
    <message>
        <source>Anti Shake</source>
        <translation>Bildstabilisierung</translation>
    </message>
    <message>
        <source>Region Mask Overlay</source>
        <translation>Privatzonen</translation>
    </message>
    <message>
        <source>Unsupported character</source>
        <translation>Nicht unterstütztes Zeichen</translation>
    </message>
</context>
<context>
    <name>CPTZConfig</name>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Baud Rate</source>
        <translation>Baudrate</translation>
    </message>
    <message>
        <source>Data Bits</source>
        <translation>Datenbits</translation>
    </message>
    <message>
        <source>Stop Bits</source>
        <translation>Stoppbits</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>Parität</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Ungerade</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Gerade</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
</context>
<context>
    <name>CPlaybackRecordList</name>
    <message>
        <source>Device Name</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>Channel Name</source>
        <translation>Kanalname</translation>
    </message>
    <message>
        <source>Record Type</source>
        <translation>Aufnahmetyp</translation>
    </message>
    <message>
        <source>Begin Time</source>
        <translation>Anfangszeit</translation>
    </message>
    <message>
        <source>End Time</source>
        <translation>Endzeit</translation>
    </message>
    <message>
        <source>Record Length</source>
        <translation>Aufnahmelänge</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Function does not support</source>
        <translation>Funktion wird nicht unterstützt</translation>
    </message>
    <message>
        <source>channel:</source>
        <translation>Kanal:</translation>
    </message>
    <message>
        <source>no record file</source>
        <translation>Keine Aufnahmedatei</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Herunterladen</translation>
    </message>
    <message>
        <source>Time Download</source>
        <translation>Zeitraum herunterladen</translation>
    </message>
    <message>
        <source>Go to File</source>
        <translation>Zur Datei</translation>
    </message>
    <message>
        <source>Open file failed, the record file path was too long</source>
        <translation>Datei konnte nicht geöffnet werden, der Pfad der Aufnahmedatei ist zu lang</translation>
    </message>
    <message>
        <source>The file %1 does not exist any more</source>
        <translation>Die Datei %1 existiert nicht mehr</translation>
    </message>
    <message>
        <source>No file manager could be opened, the file is %1</source>
        <translation>Es konnte kein Dateimanager geöffnet werden, die Datei ist %1</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Sure to cancel download?</source>
        <translation>Herunterladen wirklich abbrechen?</translation>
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
        <source>the record is downloading, please wait a moment</source>
        <translation>Die Aufnahme wird heruntergeladen, bitte einen Moment warten</translation>
    </message>
    <message>
        <source>Cancel Download</source>
        <translation>Herunterladen abbrechen</translation>
    </message>
    <message>
        <source>The current channel is being downloaded, please waiting!</source>
        <translation>Der aktuelle Kanal wird heruntergeladen, bitte warten!</translation>
    </message>
    <message>
        <source>Please select a record file!</source>
        <translation>Bitte eine Aufnahmedatei wählen!</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>IOAlarm</source>
        <translation>E/A-Alarm</translation>
    </message>
    <message>
        <source>MotionAlarm</source>
        <translation>Bewegungsalarm</translation>
    </message>
    <message>
        <source>Regular</source>
        <translation>Regulär</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuell</translation>
    </message>
</context>
<context>
    <name>CPlaybackRecordTime</name>
    <message>
        <source>This channel has not record!</source>
        <translation>Dieser Kanal hat keine Aufnahme!</translation>
    </message>
</context>
<context>
    <name>CPlaybackSearchDevice</name>
    <message>
        <source>Some record is downloading, please wait</source>
        <translation>Es wird gerade eine Aufnahme heruntergeladen, bitte warten</translation>
    </message>
    <message>
        <source>the selected channel is too much, the selected channel can&apos;t be more than 32</source>
        <translation>Zu viele Kanäle gewählt, höchstens 32 Kanäle sind möglich</translation>
    </message>
    <message>
        <source>Select Some Channels Please!</source>
        <translation>Bitte Kanäle auswählen!</translation>
    </message>
    <message>
        <source>The begin time should be earlier than the end time!</source>
        <translation>Die Anfangszeit muss vor der Endzeit liegen!</translation>
    </message>
    <message>
        <source>Time mode can only search a day of record!</source>
        <translation>Im Zeitmodus lässt sich nur ein Tag Aufnahmen durchsuchen!</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Begin</source>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
</context>
<context>
    <name>CPlaybackToolBtnPanel</name>
    <message>
        <source>Sync Play</source>
        <translation>Synchron abspielen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Slow</source>
        <translation>Langsam</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Schnell</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Ende</translation>
    </message>
    <message>
        <source>Split 1</source>
        <translation>1 Fenster</translation>
    </message>
    <message>
        <source>Split 4</source>
        <translation>4 Fenster</translation>
    </message>
    <message>
        <source>Split 9</source>
        <translation>9 Fenster</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
</context>
<context>
    <name>CPlaybackWidget</name>
    <message>
        <source>Local</source>
        <translation>Lokal</translation>
    </message>
    <message>
        <source>unknown kind</source>
        <translation>unbekannte Art</translation>
    </message>
    <message>
        <source>No recording search here on %1: this kind of device offers none</source>
        <translation>Keine Aufnahmesuche hier auf %1: Diese Geräteart bietet keine</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Device %1 channel %2 is playing, close this channel first please</source>
        <translation>Gerät %1 Kanal %2 wird abgespielt, bitte zuerst diesen Kanal schließen</translation>
    </message>
    <message>
        <source>this window is playing, please close video first</source>
        <translation>Dieses Fenster spielt ab, bitte zuerst das Video schließen</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Record File</source>
        <translation>Aufnahmedatei</translation>
    </message>
    <message>
        <source>Open file failed, the record file path was too long</source>
        <translation>Datei konnte nicht geöffnet werden, der Pfad der Aufnahmedatei ist zu lang</translation>
    </message>
    <message>
        <source>Record file %1 cannot be played: it is no longer on the disk</source>
        <translation>Aufnahmedatei %1 kann nicht abgespielt werden: Sie ist nicht mehr auf dem Datenträger</translation>
    </message>
    <message>
        <source>Record file %1 cannot be played: it holds no picture that can be read</source>
        <translation>Aufnahmedatei %1 kann nicht abgespielt werden: Sie enthält kein lesbares Bild</translation>
    </message>
</context>
<context>
    <name>CPointTourDialog</name>
    <message>
        <source>CPointTourDialog</source>
        <translation>Preset-Rundgang</translation>
    </message>
    <message>
        <source>Cruise:</source>
        <translation>Tour:</translation>
    </message>
    <message>
        <source>Preset:</source>
        <translation>Preset:</translation>
    </message>
    <message>
        <source>Stay Time</source>
        <translation>Verweildauer</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Stay time must be more than 5 seconds</source>
        <translation>Die Verweildauer muss mehr als 5 Sekunden betragen</translation>
    </message>
</context>
<context>
    <name>CPtzCtrlPanel</name>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>ZoomReduce</source>
        <translation>Zoom -</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>ZoomAdd</source>
        <translation>Zoom +</translation>
    </message>
    <message>
        <source>IrisReduce</source>
        <translation>Iris -</translation>
    </message>
    <message>
        <source>Iris</source>
        <translation>Iris</translation>
    </message>
    <message>
        <source>IrisAdd</source>
        <translation>Iris +</translation>
    </message>
    <message>
        <source>FocusReduce</source>
        <translation>Fokus -</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Fokus</translation>
    </message>
    <message>
        <source>FocusAdd</source>
        <translation>Fokus +</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>Preset:</source>
        <translation>Preset:</translation>
    </message>
    <message>
        <source>Cruise:</source>
        <translation>Tour:</translation>
    </message>
</context>
<context>
    <name>CRealPlayWidget</name>
    <message>
        <source>The camera records in window %1. Stop it?</source>
        <translation>Die Kamera nimmt in Fenster %1 auf. Beenden?</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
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
        <source>Window %1 records and plays on, hidden by the split: a larger split shows it.</source>
        <translation>Fenster %1 nimmt verdeckt von der Teilung weiter auf: Eine größere Teilung zeigt es.</translation>
    </message>
    <message>
        <source>Windows %1 record and play on, hidden by the split: a larger split shows them.</source>
        <translation>Die Fenster %1 nehmen verdeckt von der Teilung weiter auf: Eine größere Teilung zeigt sie.</translation>
    </message>
    <message>
        <source>%1 windows record and play on, hidden by the split: a larger split shows them.</source>
        <translation>%1 Fenster nehmen verdeckt von der Teilung weiter auf: Eine größere Teilung zeigt sie.</translation>
    </message>
    <message>
        <source>Talk could not start: %1</source>
        <translation>Sprechen konnte nicht starten: %1</translation>
    </message>
    <message>
        <source>The talk with %1 has ended: no sound came from the microphone. Check that it is connected and not muted.</source>
        <translation>Das Sprechen mit %1 wurde beendet: Vom Mikrofon kam kein Ton. Prüfen Sie, ob es angeschlossen und nicht stummgeschaltet ist.</translation>
    </message>
    <message>
        <source>The talk with %1 has ended.</source>
        <translation>Das Sprechen mit %1 wurde beendet.</translation>
    </message>
    <message>
        <source>Toggle</source>
        <translation>Umschalten</translation>
    </message>
    <message>
        <source>View is added success</source>
        <translation>Ansicht hinzugefügt</translation>
    </message>
    <message>
        <source>Add view error,no video</source>
        <translation>Ansicht nicht hinzugefügt, kein Video</translation>
    </message>
    <message>
        <source>Add view error,name is exist</source>
        <translation>Ansicht nicht hinzugefügt, der Name existiert bereits</translation>
    </message>
    <message>
        <source>Read view info error</source>
        <translation>Fehler beim Lesen der Ansicht</translation>
    </message>
</context>
<context>
    <name>CRecordConfig</name>
    <message>
        <source>Redundancy</source>
        <translation>Redundanz</translation>
    </message>
    <message>
        <source>SD</source>
        <translation>SD</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>RecordLen</source>
        <translation>Aufnahmelänge</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>PreRecord</source>
        <translation>Voraufnahme</translation>
    </message>
    <message>
        <source>Second</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>record length can&apos;t empty</source>
        <translation>Die Aufnahmelänge darf nicht leer sein</translation>
    </message>
    <message>
        <source>record length can&apos;t equal zero</source>
        <translation>Die Aufnahmelänge darf nicht null sein</translation>
    </message>
    <message>
        <source>%1 must be a number from %2 to %3</source>
        <translation>%1 muss eine Zahl von %2 bis %3 sein</translation>
    </message>
    <message>
        <source>%1 must not be empty</source>
        <translation>%1 darf nicht leer sein</translation>
    </message>
</context>
<context>
    <name>CRecordPlanDeviceSetWidget</name>
    <message>
        <source>Plan Channel No.</source>
        <translation>Plankanal Nr.</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Mac</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>CloudID</source>
        <translation>Cloud-ID</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source> does not exist</source>
        <translation> existiert nicht</translation>
    </message>
    <message>
        <source>Plan Channel </source>
        <translation>Plankanal </translation>
    </message>
    <message>
        <source>UnConfig</source>
        <translation>Nicht konfiguriert</translation>
    </message>
    <message>
        <source>Please Select a Record Plan Channel.</source>
        <translation>Bitte einen Kanal für den Aufnahmeplan wählen.</translation>
    </message>
    <message>
        <source>This device&apos;s id has added.</source>
        <translation>Die ID dieses Geräts wurde bereits hinzugefügt.</translation>
    </message>
    <message>
        <source>Are you sure you override </source>
        <translation>Wirklich überschreiben: </translation>
    </message>
    <message>
        <source> Config</source>
        <translation> Konfiguration</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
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
        <source>Please select device.</source>
        <translation>Bitte ein Gerät wählen.</translation>
    </message>
    <message>
        <source>Save Success!</source>
        <translation>Erfolgreich gespeichert!</translation>
    </message>
    <message>
        <source>Save Failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>Remove this Config</source>
        <translation>Diese Konfiguration entfernen</translation>
    </message>
    <message>
        <source>Device is not login,And can not add.</source>
        <translation>Das Gerät ist nicht angemeldet und kann nicht hinzugefügt werden.</translation>
    </message>
</context>
<context>
    <name>CRecordPlanDiskSetWidget</name>
    <message>
        <source>Disk Reserve Space:</source>
        <translation>Reservierter Festplattenplatz:</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>File Packet Time:</source>
        <translation>Dateipaketdauer:</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Alarm Record Time</source>
        <translation>Alarmaufnahmedauer</translation>
    </message>
    <message>
        <source>s</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Disk No.</source>
        <translation>Festplatte Nr.</translation>
    </message>
    <message>
        <source>Total Capacity(GB)</source>
        <translation>Kapazität gesamt (GB)</translation>
    </message>
    <message>
        <source>Used Capacity(GB)</source>
        <translation>Belegt (GB)</translation>
    </message>
    <message>
        <source>Remaining Capacity(GB)</source>
        <translation>Frei (GB)</translation>
    </message>
    <message>
        <source>Remaining Percentage(%)</source>
        <translation>Frei (%)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>%1 must be a whole number of 0 or more</source>
        <translation>%1 muss eine ganze Zahl ab 0 sein</translation>
    </message>
    <message>
        <source>Disk Reserve Space</source>
        <translation>Reservierter Festplattenplatz</translation>
    </message>
    <message>
        <source>File Packet Time</source>
        <translation>Dateipaketdauer</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>The space is more than every disk space!Sure to Save?</source>
        <translation>Der Platz ist größer als jede Festplatte! Trotzdem speichern?</translation>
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
    <name>CRecordPlanPeriodWidget</name>
    <message>
        <source>Record Plan Time</source>
        <translation>Aufnahmeplanzeit</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>Bewegung</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Period%1</source>
        <translation>Zeitraum %1</translation>
    </message>
    <message>
        <source>Week Day</source>
        <translation>Wochentag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>All Week</source>
        <translation>Ganze Woche</translation>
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
    <name>CRecordPlanTimeSetWidget</name>
    <message>
        <source>Record Channel</source>
        <translation>Aufnahmekanal</translation>
    </message>
    <message>
        <source>Week Plan</source>
        <translation>Wochenplan</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Time config has changed!</source>
        <translation>Die Zeiteinstellung wurde geändert!</translation>
    </message>
    <message>
        <source>Whether to save?</source>
        <translation>Speichern?</translation>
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
        <source>Save Failed</source>
        <translation>Speichern fehlgeschlagen</translation>
    </message>
    <message>
        <source>Save Success</source>
        <translation>Erfolgreich gespeichert</translation>
    </message>
    <message>
        <source>Default Success</source>
        <translation>Standard wiederhergestellt</translation>
    </message>
</context>
<context>
    <name>CRecordPlanWidget</name>
    <message>
        <source>Device Set</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Disk Set</source>
        <translation>Festplatten</translation>
    </message>
    <message>
        <source>Time Set</source>
        <translation>Zeiten</translation>
    </message>
</context>
<context>
    <name>CRecordSettings</name>
    <message>
        <source>The windows&apos; spans differ: a time changed here is given to every window.</source>
        <translation>Die Zeitspannen der Fenster unterscheiden sich: eine hier geänderte Zeit erhält jedes Fenster.</translation>
    </message>
    <message>
        <source>minute</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Storage Setting</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Disk Reserve Space:</source>
        <translation>Reservierter Festplattenplatz:</translation>
    </message>
    <message>
        <source>File Packet Time:</source>
        <translation>Dateipaketdauer:</translation>
    </message>
    <message>
        <source>When the storage space is full</source>
        <translation>Wenn der Speicher voll ist</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Aufnahme beenden</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Record Setting</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Enable Record</source>
        <translation>Aufnahme aktivieren</translation>
    </message>
    <message>
        <source>Time Span:</source>
        <translation>Zeitspanne:</translation>
    </message>
    <message>
        <source>To</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>Copy Plan</source>
        <translation>Plan kopieren</translation>
    </message>
    <message>
        <source>Paste Plan</source>
        <translation>Plan einfügen</translation>
    </message>
    <message>
        <source>Copy To Others</source>
        <translation>Auf andere kopieren</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Restore Default</source>
        <translation>Standard wiederherstellen</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Not applied: %1</source>
        <translation>Nicht übernommen: %1</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>the start time is larger than or equal to the end time,please select the right time!</source>
        <translation>Die Anfangszeit ist gleich oder später als die Endzeit, bitte die richtige Zeit wählen!</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Erfolgreich!</translation>
    </message>
    <message>
        <source>Save failed: %1</source>
        <translation>Speichern fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Do you want to delete the record plan?</source>
        <translation>Soll der Aufnahmeplan gelöscht werden?</translation>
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
        <source>Please select a plan to copy first!</source>
        <translation>Bitte zuerst einen Plan zum Kopieren wählen!</translation>
    </message>
    <message>
        <source>Record Planning</source>
        <translation>Aufnahmeplanung</translation>
    </message>
    <message>
        <source>Every Day</source>
        <translation>Jeden Tag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>%1 (system volume)</source>
        <translation>%1 (Systemlaufwerk)</translation>
    </message>
    <message>
        <source>Recording is enabled but no disk is chosen: tick a disk for the recordings!</source>
        <translation>Die Aufnahme ist eingeschaltet, aber keine Festplatte gewählt: Bitte eine Festplatte für die Aufnahmen ankreuzen!</translation>
    </message>
    <message>
        <source>The record folder %1 cannot be made!</source>
        <translation>Der Aufnahmeordner %1 kann nicht angelegt werden!</translation>
    </message>
    <message>
        <source>Recording is enabled but no day of the week is ticked: tick Every Day or the days to record!</source>
        <translation>Die Aufnahme ist eingeschaltet, aber kein Wochentag ist angekreuzt: Jeden Tag oder die Aufnahmetage ankreuzen!</translation>
    </message>
    <message>
        <source>%1 cannot hold recordings: %2 MB free, a record disk needs the reserve + 1 GiB (%3 MB).</source>
        <translation>%1 reicht nicht für Aufnahmen: %2 MB frei, eine Aufnahmefestplatte braucht die Reserve + 1 GiB (%3 MB).</translation>
    </message>
    <message>
        <source>%1 is not offered: it is not ready.</source>
        <translation>%1 wird nicht angeboten: Das Laufwerk ist nicht bereit.</translation>
    </message>
    <message>
        <source>%1 is not offered: it is mounted read-only.</source>
        <translation>%1 wird nicht angeboten: Das Laufwerk ist schreibgeschützt eingehängt.</translation>
    </message>
    <message>
        <source>%1 is not offered: this user may not write there.</source>
        <translation>%1 wird nicht angeboten: Dieser Benutzer darf dort nicht schreiben.</translation>
    </message>
</context>
<context>
    <name>CRemoteChannelCfgPanel</name>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Main Stream</source>
        <translation>Hauptstream</translation>
    </message>
    <message>
        <source>Extern Stream</source>
        <translation>Zusatzstream</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>ConfigureName</source>
        <translation>Konfigurationsname</translation>
    </message>
    <message>
        <source>DeviceType</source>
        <translation>Gerätetyp</translation>
    </message>
    <message>
        <source>RemoteChannel</source>
        <translation>Entfernter Kanal</translation>
    </message>
    <message>
        <source>Stream</source>
        <translation>Stream</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>PassWord</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>CRemoteChannelCfgPanel</source>
        <translation>Entfernter Kanal</translation>
    </message>
</context>
<context>
    <name>CRemoteChannelDlg</name>
    <message>
        <source>Stream</source>
        <translation>Stream</translation>
    </message>
    <message>
        <source>IPAddress</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>NetConfig</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>PortNum</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>CfgName</source>
        <translation>Konfigurationsname</translation>
    </message>
    <message>
        <source>DevType</source>
        <translation>Gerätetyp</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>RemoteChannel</source>
        <translation>Entfernter Kanal</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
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
        <source>Remote Channel Config</source>
        <translation>Entfernter Kanal</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>IPC</source>
        <translation>IPC</translation>
    </message>
    <message>
        <source>DVR</source>
        <translation>DVR</translation>
    </message>
    <message>
        <source>HVR</source>
        <translation>HVR</translation>
    </message>
    <message>
        <source>TCP</source>
        <translation>TCP</translation>
    </message>
    <message>
        <source>VORRAK</source>
        <translation>VORRAK</translation>
    </message>
    <message>
        <source>ONVIF</source>
        <translation>ONVIF</translation>
    </message>
    <message>
        <source>NAT</source>
        <translation>NAT</translation>
    </message>
    <message>
        <source>MainStream</source>
        <translation>Hauptstream</translation>
    </message>
    <message>
        <source>ExtStream</source>
        <translation>Zusatzstream</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>SeriesID</source>
        <translation>Serien-ID</translation>
    </message>
    <message>
        <source>MACAddress</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>Modify Device IP failed!</source>
        <translation>IP des Geräts konnte nicht geändert werden!</translation>
    </message>
    <message>
        <source>Modify Device IP Success!</source>
        <translation>IP des Geräts erfolgreich geändert!</translation>
    </message>
    <message>
        <source>is too long</source>
        <translation>ist zu lang</translation>
    </message>
    <message>
        <source>must be a number from 1 to 256</source>
        <translation>muss eine Zahl von 1 bis 256 sein</translation>
    </message>
    <message>
        <source>must be a number from 0 to 65535</source>
        <translation>muss eine Zahl von 0 bis 65535 sein</translation>
    </message>
</context>
<context>
    <name>CRemoteNetSetDlg</name>
    <message>
        <source>Remote Network Settings</source>
        <translation>Entfernte Netzwerkeinstellungen</translation>
    </message>
    <message>
        <source>IPAddress</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>NetMask</source>
        <translation>Netzmaske</translation>
    </message>
    <message>
        <source>DefaultGateWay</source>
        <translation>Standardgateway</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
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
        <source>must be four numbers from 0 to 255</source>
        <translation>müssen vier Zahlen von 0 bis 255 sein</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>is longer than 31 bytes</source>
        <translation>ist länger als 31 Bytes</translation>
    </message>
</context>
<context>
    <name>CResumeDefaultConfig</name>
    <message>
        <source>Please select the items you want to restore default!</source>
        <translation>Bitte die Punkte wählen, die auf Standard zurückgesetzt werden sollen!</translation>
    </message>
    <message>
        <source>All Default</source>
        <translation>Alles auf Standard</translation>
    </message>
    <message>
        <source>General Config</source>
        <translation>Allgemeine Konfiguration</translation>
    </message>
    <message>
        <source>Encode Config</source>
        <translation>Kodierung</translation>
    </message>
    <message>
        <source>Record Config</source>
        <translation>Aufnahmekonfiguration</translation>
    </message>
    <message>
        <source>Alarm Config</source>
        <translation>Alarmkonfiguration</translation>
    </message>
    <message>
        <source>Network Config</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Network Service</source>
        <translation>Netzdienste</translation>
    </message>
    <message>
        <source>Display Config</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>User Manager</source>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>Common Config</source>
        <translation>Gemeinsame Konfiguration</translation>
    </message>
    <message>
        <source>Camera Parameter</source>
        <translation>Kameraparameter</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>The chosen settings of the device will be restored to their defaults. Continue?</source>
        <translation>Die gewählten Einstellungen des Geräts werden auf ihre Standardwerte zurückgesetzt. Fortfahren?</translation>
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
    <name>CSnapConfig</name>
    <message>
        <source>Pre Snap</source>
        <translation>Vorab-Schnappschuss</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Bilder</translation>
    </message>
</context>
<context>
    <name>CSysBaseConfig</name>
    <message>
        <source>SimpChinese</source>
        <translation>Chinesisch (vereinfacht)</translation>
    </message>
    <message>
        <source>Russian</source>
        <translation>Russisch</translation>
    </message>
    <message>
        <source>TradChinese</source>
        <translation>Chinesisch (traditionell)</translation>
    </message>
    <message>
        <source>Portugues(Br)</source>
        <translation>Portugiesisch (Brasilien)</translation>
    </message>
    <message>
        <source>30days</source>
        <translation>30 Tage</translation>
    </message>
    <message>
        <source>60days</source>
        <translation>60 Tage</translation>
    </message>
    <message>
        <source>90days</source>
        <translation>90 Tage</translation>
    </message>
    <message>
        <source>30000</source>
        <translation>30000</translation>
    </message>
    <message>
        <source>60000</source>
        <translation>60000</translation>
    </message>
    <message>
        <source>90000</source>
        <translation>90000</translation>
    </message>
    <message>
        <source>Log Saved Time</source>
        <translation>Protokoll aufbewahren</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Picture Path</source>
        <translation>Bildpfad</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>Download Path</source>
        <translation>Download-Pfad</translation>
    </message>
    <message>
        <source>Auto capture</source>
        <translation>Automatischer Schnappschuss</translation>
    </message>
    <message>
        <source>second</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Remember login password</source>
        <translation>Anmeldepasswort merken</translation>
    </message>
    <message>
        <source>Auto login</source>
        <translation>Automatisch anmelden</translation>
    </message>
    <message>
        <source>Auto start application</source>
        <translation>Programm automatisch starten</translation>
    </message>
    <message>
        <source>Auto Switching between Sub Stream and Main Stream</source>
        <translation>Automatisch zwischen Substream und Hauptstream wechseln</translation>
    </message>
    <message>
        <source>Resume the last preview status</source>
        <translation>Letzte Vorschau wiederherstellen</translation>
    </message>
    <message>
        <source>Show Start Up Wizard</source>
        <translation>Startassistent zeigen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>Open Directory</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Picture path is too long, please reset the picture path</source>
        <translation>Der Bildpfad ist zu lang, bitte neu wählen</translation>
    </message>
    <message>
        <source>Download path is too long, please reset the download path</source>
        <translation>Der Download-Pfad ist zu lang, bitte neu wählen</translation>
    </message>
    <message>
        <source>Auto capture time interval must be at most 6000 seconds</source>
        <translation>Das Intervall für automatische Schnappschüsse darf höchstens 6000 Sekunden betragen</translation>
    </message>
    <message>
        <source>Auto capture time interval must be more than 30 seconds</source>
        <translation>Das Intervall für automatische Schnappschüsse muss mehr als 30 Sekunden betragen</translation>
    </message>
    <message>
        <source>Failed to save the picture or download path!</source>
        <translation>Bild- oder Download-Pfad konnte nicht gespeichert werden!</translation>
    </message>
    <message>
        <source>Failed to save the settings!</source>
        <translation>Die Einstellungen konnten nicht gespeichert werden!</translation>
    </message>
    <message>
        <source>The autostart entry %1 could not be written</source>
        <translation>Der Autostart-Eintrag %1 konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Success!</source>
        <translation>Erfolgreich!</translation>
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
        <source>Alarm information number</source>
        <translation>Anzahl der Alarmeinträge</translation>
    </message>
</context>
<context>
    <name>CSystemConfig</name>
    <message>
        <source>TimeZone</source>
        <translation>Zeitzone</translation>
    </message>
    <message>
        <source>DST</source>
        <translation>Sommerzeit</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Einstellung</translation>
    </message>
    <message>
        <source>System Time</source>
        <translation>Systemzeit</translation>
    </message>
    <message>
        <source>Date Format</source>
        <translation>Datumsformat</translation>
    </message>
    <message>
        <source>Date Separator</source>
        <translation>Datumstrenner</translation>
    </message>
    <message>
        <source>Time Format</source>
        <translation>Zeitformat</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Operation When Disk Full</source>
        <translation>Bei voller Festplatte</translation>
    </message>
    <message>
        <source>Video Standard</source>
        <translation>Videonorm</translation>
    </message>
    <message>
        <source>Standby Time</source>
        <translation>Standby-Zeit</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>YYMMDD</source>
        <translation>JJMMTT</translation>
    </message>
    <message>
        <source>MMDDYY</source>
        <translation>MMTTJJ</translation>
    </message>
    <message>
        <source>DDMMYY</source>
        <translation>TTMMJJ</translation>
    </message>
    <message>
        <source>24H</source>
        <translation>24 h</translation>
    </message>
    <message>
        <source>12H</source>
        <translation>12 h</translation>
    </message>
    <message>
        <source>StopRecord</source>
        <translation>Aufnahme beenden</translation>
    </message>
    <message>
        <source>OverWrite</source>
        <translation>Überschreiben</translation>
    </message>
</context>
<context>
    <name>CSystemConfigWidget</name>
    <message>
        <source>Basic Config</source>
        <translation>Grundeinstellungen</translation>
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
    <name>CSystemVersion</name>
    <message>
        <source>Firmware Version</source>
        <translation>Firmware-Version</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Device Name</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>UUID</source>
        <translation>UUID</translation>
    </message>
    <message>
        <source>Cloud ID</source>
        <translation>Cloud-ID</translation>
    </message>
    <message>
        <source>Build Time</source>
        <translation>Erstellungszeit</translation>
    </message>
    <message>
        <source>Run Status</source>
        <translation>Betriebszustand</translation>
    </message>
    <message>
        <source>Record Channels</source>
        <translation>Aufnahmekanäle</translation>
    </message>
    <message>
        <source>Expansion Channels</source>
        <translation>Erweiterungskanäle</translation>
    </message>
    <message>
        <source>Alarm In Channels</source>
        <translation>Alarmeingänge</translation>
    </message>
    <message>
        <source>Alarm Out Channels</source>
        <translation>Alarmausgänge</translation>
    </message>
    <message>
        <source>Nat Status</source>
        <translation>NAT-Status</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Hardware Version</source>
        <translation>Hardware-Version</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <source>Detecting DNS</source>
        <translation>DNS wird erkannt</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbindung wird aufgebaut</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Verbunden</translation>
    </message>
</context>
<context>
    <name>CTimePanel</name>
    <message>
        <source>(%1)</source>
        <translation>(%1)</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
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
    <name>CToolManagerConfig</name>
    <message>
        <source>Resume Default</source>
        <translation>Standard wiederherstellen</translation>
    </message>
    <message>
        <source>User Manager</source>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>Other Function</source>
        <translation>Weitere Funktionen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CTourConfigWidget</name>
    <message>
        <source>Config Tour List</source>
        <translation>Rundgangliste</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>please stop tour first</source>
        <translation>Bitte zuerst den Rundgang beenden</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Are you sure to delete the tour project: %1 ?</source>
        <translation>Soll der Rundgang %1 wirklich gelöscht werden?</translation>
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
    <name>CTourNodeWidget</name>
    <message>
        <source>Project 1</source>
        <translation>Rundgang 1</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Stay</source>
        <translation>Verweilen</translation>
    </message>
    <message>
        <source>S</source>
        <translation>s</translation>
    </message>
</context>
<context>
    <name>CTourProjectConfig</name>
    <message>
        <source>Tour Config</source>
        <translation>Rundgänge</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>StayTime:</source>
        <translation>Verweildauer:</translation>
    </message>
    <message>
        <source>(Seconds)</source>
        <translation>(Sekunden)</translation>
    </message>
    <message>
        <source>Save And Continue</source>
        <translation>Speichern und weiter</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Project</source>
        <translation>Rundgang</translation>
    </message>
    <message>
        <source>Unbinding Channel</source>
        <translation>Kanal lösen</translation>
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
        <source>Channel has been bound!</source>
        <translation>Der Kanal ist bereits zugeordnet!</translation>
    </message>
    <message>
        <source>Max Window Num is</source>
        <translation>Die Höchstzahl der Fenster ist</translation>
    </message>
    <message>
        <source>stay time max more than 15 seconds</source>
        <translation>Die Verweildauer muss mehr als 15 Sekunden betragen</translation>
    </message>
    <message>
        <source>stay time must not be more than 120 seconds</source>
        <translation>Die Verweildauer darf höchstens 120 Sekunden betragen</translation>
    </message>
    <message>
        <source>name can&apos;t contains American single quotes!</source>
        <translation>Der Name darf keine einfachen Anführungszeichen enthalten!</translation>
    </message>
    <message>
        <source>The name is too long</source>
        <translation>Der Name ist zu lang</translation>
    </message>
    <message>
        <source>The name must not be empty!</source>
        <translation>Der Name darf nicht leer sein!</translation>
    </message>
    <message>
        <source>A tour project named %1 exists already</source>
        <translation>Ein Rundgangprojekt namens %1 gibt es bereits</translation>
    </message>
</context>
<context>
    <name>CTourViewWidget</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>CTreeCommandHandler</name>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Are you sure to restart device:</source>
        <translation>Gerät wirklich neu starten:</translation>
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
        <source>Are you sure to remove the group %1 and its %2 devices?</source>
        <translation>Soll die Gruppe %1 mit ihren %2 Geräten wirklich entfernt werden?</translation>
    </message>
</context>
<context>
    <name>CUserAuthorityWidget</name>
    <message>
        <source>Playback</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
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
    <message>
        <source>Monitor</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Device Config</source>
        <translation>Gerätekonfiguration</translation>
    </message>
    <message>
        <source>Device Manager</source>
        <translation>Geräteverwaltung</translation>
    </message>
    <message>
        <source>Client Log</source>
        <translation>Client-Protokoll</translation>
    </message>
    <message>
        <source>Alarm Config</source>
        <translation>Alarmkonfiguration</translation>
    </message>
    <message>
        <source>E-Map</source>
        <translation>E-Map</translation>
    </message>
    <message>
        <source>Client Config</source>
        <translation>Client-Konfiguration</translation>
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
        <translation>Fehler beim Ändern des Benutzers!</translation>
    </message>
    <message>
        <source>Input password please!</source>
        <translation>Bitte ein Passwort eingeben!</translation>
    </message>
    <message>
        <source>The name cannot be taken: the data folder %1 already exists and holds files of an earlier user. Move or delete that folder first.</source>
        <translation>Der Name kann nicht vergeben werden: Der Datenordner %1 existiert bereits und enthält Dateien eines früheren Benutzers. Bitte diesen Ordner zuerst verschieben oder löschen.</translation>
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
    <message>
        <source>Remove the user &quot;%1&quot;? Its own files in %2 (snapshots, downloads, views, logs) are deleted with it.</source>
        <translation>Den Benutzer „%1“ entfernen? Seine eigenen Dateien in %2 (Schnappschüsse, Downloads, Ansichten, Protokolle) werden mit ihm gelöscht.</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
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
    <name>CUserManagerAddGroup</name>
    <message>
        <source>CUserManagerAddGroup</source>
        <translation>Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>GroupName</source>
        <translation>Gruppenname</translation>
    </message>
    <message>
        <source>SelectAll</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>There is no group</source>
        <translation>Es gibt keine Gruppe</translation>
    </message>
    <message>
        <source>group name can not contain .[ ] %\, can not begin with &amp;, also can not be empty</source>
        <translation>Der Gruppenname darf .[ ] %\ nicht enthalten, nicht mit &amp; beginnen und nicht leer sein</translation>
    </message>
    <message>
        <source>Modify Group Failed!</source>
        <translation>Gruppe konnte nicht geändert werden!</translation>
    </message>
    <message>
        <source>Add Group Failed!</source>
        <translation>Gruppe konnte nicht hinzugefügt werden!</translation>
    </message>
    <message>
        <source>Add Group Success!</source>
        <translation>Gruppe hinzugefügt!</translation>
    </message>
    <message>
        <source>Modify Group Success!</source>
        <translation>Gruppe geändert!</translation>
    </message>
</context>
<context>
    <name>CUserManagerAddUser</name>
    <message>
        <source>CUserManagerAddUser</source>
        <translation>Benutzer hinzufügen</translation>
    </message>
    <message>
        <source>Sharable</source>
        <translation>Mehrfachanmeldung</translation>
    </message>
    <message>
        <source>SelectAll</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>User Password</source>
        <translation>Benutzerpasswort</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>Passwort bestätigen</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>user name can not contain .[ ] %\, can not begin with &amp;, also can not be empty</source>
        <translation>Der Benutzername darf .[ ] %\ nicht enthalten, nicht mit &amp; beginnen und nicht leer sein</translation>
    </message>
    <message>
        <source>The Password is not the same with the Confirm Password !</source>
        <translation>Passwort und Bestätigung stimmen nicht überein!</translation>
    </message>
    <message>
        <source>There is no group</source>
        <translation>Es gibt keine Gruppe</translation>
    </message>
    <message>
        <source>Add User Failed!</source>
        <translation>Benutzer konnte nicht hinzugefügt werden!</translation>
    </message>
    <message>
        <source>Add User Success!</source>
        <translation>Benutzer hinzugefügt!</translation>
    </message>
</context>
<context>
    <name>CUserManagerConfig</name>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>AlarmConfig</source>
        <translation>Alarmkonfiguration</translation>
    </message>
    <message>
        <source>AlarmIO</source>
        <translation>Alarm-E/A</translation>
    </message>
    <message>
        <source>AutoMaintain</source>
        <translation>Autom. Wartung</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <source>ChannelTitle</source>
        <translation>Kanaltitel</translation>
    </message>
    <message>
        <source>CommConfig</source>
        <translation>Allgemeine Konfiguration</translation>
    </message>
    <message>
        <source>CtrlPanel</source>
        <translation>Bedienfeld</translation>
    </message>
    <message>
        <source>DefaultConfig</source>
        <translation>Standardkonfiguration</translation>
    </message>
    <message>
        <source>DelLog</source>
        <translation>Protokoll löschen</translation>
    </message>
    <message>
        <source>EncodeConfig</source>
        <translation>Kodierung</translation>
    </message>
    <message>
        <source>GeneralConfig</source>
        <translation>Allgemeine Einstellungen</translation>
    </message>
    <message>
        <source>ModifyLanguage</source>
        <translation>Sprache ändern</translation>
    </message>
    <message>
        <source>ModifyVideoMode</source>
        <translation>Videonorm ändern</translation>
    </message>
    <message>
        <source>Monitor_01</source>
        <translation>Live_01</translation>
    </message>
    <message>
        <source>Monitor_02</source>
        <translation>Live_02</translation>
    </message>
    <message>
        <source>Monitor_03</source>
        <translation>Live_03</translation>
    </message>
    <message>
        <source>Monitor_04</source>
        <translation>Live_04</translation>
    </message>
    <message>
        <source>Monitor_05</source>
        <translation>Live_05</translation>
    </message>
    <message>
        <source>Monitor_06</source>
        <translation>Live_06</translation>
    </message>
    <message>
        <source>Monitor_07</source>
        <translation>Live_07</translation>
    </message>
    <message>
        <source>Monitor_08</source>
        <translation>Live_08</translation>
    </message>
    <message>
        <source>Monitor_09</source>
        <translation>Live_09</translation>
    </message>
    <message>
        <source>Monitor_10</source>
        <translation>Live_10</translation>
    </message>
    <message>
        <source>Monitor_11</source>
        <translation>Live_11</translation>
    </message>
    <message>
        <source>Monitor_12</source>
        <translation>Live_12</translation>
    </message>
    <message>
        <source>Monitor_13</source>
        <translation>Live_13</translation>
    </message>
    <message>
        <source>Monitor_14</source>
        <translation>Live_14</translation>
    </message>
    <message>
        <source>Monitor_15</source>
        <translation>Live_15</translation>
    </message>
    <message>
        <source>Monitor_16</source>
        <translation>Live_16</translation>
    </message>
    <message>
        <source>Monitor_17</source>
        <translation>Live_17</translation>
    </message>
    <message>
        <source>Monitor_18</source>
        <translation>Live_18</translation>
    </message>
    <message>
        <source>Monitor_19</source>
        <translation>Live_19</translation>
    </message>
    <message>
        <source>Monitor_20</source>
        <translation>Live_20</translation>
    </message>
    <message>
        <source>Monitor_21</source>
        <translation>Live_21</translation>
    </message>
    <message>
        <source>Monitor_22</source>
        <translation>Live_22</translation>
    </message>
    <message>
        <source>Monitor_23</source>
        <translation>Live_23</translation>
    </message>
    <message>
        <source>Monitor_24</source>
        <translation>Live_24</translation>
    </message>
    <message>
        <source>Monitor_25</source>
        <translation>Live_25</translation>
    </message>
    <message>
        <source>Monitor_26</source>
        <translation>Live_26</translation>
    </message>
    <message>
        <source>Monitor_27</source>
        <translation>Live_27</translation>
    </message>
    <message>
        <source>Monitor_28</source>
        <translation>Live_28</translation>
    </message>
    <message>
        <source>Monitor_29</source>
        <translation>Live_29</translation>
    </message>
    <message>
        <source>Monitor_30</source>
        <translation>Live_30</translation>
    </message>
    <message>
        <source>Monitor_31</source>
        <translation>Live_31</translation>
    </message>
    <message>
        <source>Monitor_32</source>
        <translation>Live_32</translation>
    </message>
    <message>
        <source>NetConfig</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>OutputConfig</source>
        <translation>Ausgabekonfiguration</translation>
    </message>
    <message>
        <source>PTZControl</source>
        <translation>PTZ-Steuerung</translation>
    </message>
    <message>
        <source>PtzConfig</source>
        <translation>PTZ-Konfiguration</translation>
    </message>
    <message>
        <source>QueryLog</source>
        <translation>Protokoll abfragen</translation>
    </message>
    <message>
        <source>TourConfig</source>
        <translation>Rundgangkonfiguration</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Aufnahme</translation>
    </message>
    <message>
        <source>RecordConfig</source>
        <translation>Aufnahmekonfiguration</translation>
    </message>
    <message>
        <source>Replay_01</source>
        <translation>Wiedergabe_01</translation>
    </message>
    <message>
        <source>Replay_02</source>
        <translation>Wiedergabe_02</translation>
    </message>
    <message>
        <source>Replay_03</source>
        <translation>Wiedergabe_03</translation>
    </message>
    <message>
        <source>Replay_04</source>
        <translation>Wiedergabe_04</translation>
    </message>
    <message>
        <source>Replay_05</source>
        <translation>Wiedergabe_05</translation>
    </message>
    <message>
        <source>Replay_06</source>
        <translation>Wiedergabe_06</translation>
    </message>
    <message>
        <source>Replay_07</source>
        <translation>Wiedergabe_07</translation>
    </message>
    <message>
        <source>Replay_08</source>
        <translation>Wiedergabe_08</translation>
    </message>
    <message>
        <source>Replay_09</source>
        <translation>Wiedergabe_09</translation>
    </message>
    <message>
        <source>Replay_10</source>
        <translation>Wiedergabe_10</translation>
    </message>
    <message>
        <source>Replay_11</source>
        <translation>Wiedergabe_11</translation>
    </message>
    <message>
        <source>Replay_12</source>
        <translation>Wiedergabe_12</translation>
    </message>
    <message>
        <source>Replay_13</source>
        <translation>Wiedergabe_13</translation>
    </message>
    <message>
        <source>Replay_14</source>
        <translation>Wiedergabe_14</translation>
    </message>
    <message>
        <source>Replay_15</source>
        <translation>Wiedergabe_15</translation>
    </message>
    <message>
        <source>Replay_17</source>
        <translation>Wiedergabe_17</translation>
    </message>
    <message>
        <source>Replay_18</source>
        <translation>Wiedergabe_18</translation>
    </message>
    <message>
        <source>Replay_19</source>
        <translation>Wiedergabe_19</translation>
    </message>
    <message>
        <source>Replay_20</source>
        <translation>Wiedergabe_20</translation>
    </message>
    <message>
        <source>Replay_16</source>
        <translation>Wiedergabe_16</translation>
    </message>
    <message>
        <source>Replay_21</source>
        <translation>Wiedergabe_21</translation>
    </message>
    <message>
        <source>Replay_22</source>
        <translation>Wiedergabe_22</translation>
    </message>
    <message>
        <source>Replay_23</source>
        <translation>Wiedergabe_23</translation>
    </message>
    <message>
        <source>Replay_24</source>
        <translation>Wiedergabe_24</translation>
    </message>
    <message>
        <source>Replay_25</source>
        <translation>Wiedergabe_25</translation>
    </message>
    <message>
        <source>Replay_26</source>
        <translation>Wiedergabe_26</translation>
    </message>
    <message>
        <source>Replay_27</source>
        <translation>Wiedergabe_27</translation>
    </message>
    <message>
        <source>Replay_28</source>
        <translation>Wiedergabe_28</translation>
    </message>
    <message>
        <source>Replay_29</source>
        <translation>Wiedergabe_29</translation>
    </message>
    <message>
        <source>Replay_30</source>
        <translation>Wiedergabe_30</translation>
    </message>
    <message>
        <source>Replay_31</source>
        <translation>Wiedergabe_31</translation>
    </message>
    <message>
        <source>Replay_32</source>
        <translation>Wiedergabe_32</translation>
    </message>
    <message>
        <source>ShutDown</source>
        <translation>Herunterfahren</translation>
    </message>
    <message>
        <source>StorageManager</source>
        <translation>Speicherverwaltung</translation>
    </message>
    <message>
        <source>SysInfo</source>
        <translation>Systeminfo</translation>
    </message>
    <message>
        <source>SysUpgrade</source>
        <translation>Systemaktualisierung</translation>
    </message>
    <message>
        <source>Talk_01</source>
        <translation>Sprechen_01</translation>
    </message>
    <message>
        <source>VideoConfig</source>
        <translation>Videokonfiguration</translation>
    </message>
    <message>
        <source>IPCCamera</source>
        <translation>IP-Kamera</translation>
    </message>
    <message>
        <source>DigitalManager</source>
        <translation>Digitalverwaltung</translation>
    </message>
    <message>
        <source>ColorConfig</source>
        <translation>Farbkonfiguration</translation>
    </message>
    <message>
        <source>TVadjustConfig</source>
        <translation>TV-Anpassung</translation>
    </message>
    <message>
        <source>AlarmOutConfig</source>
        <translation>Alarmausgang</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Replay</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>ImExport</source>
        <translation>Import/Export</translation>
    </message>
    <message>
        <source>CUserManagerConfig</source>
        <translation>Benutzerverwaltung</translation>
    </message>
    <message>
        <source>Modify User</source>
        <translation>Benutzer ändern</translation>
    </message>
    <message>
        <source>Modify Group</source>
        <translation>Gruppe ändern</translation>
    </message>
    <message>
        <source>Modify Password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Add User</source>
        <translation>Benutzer hinzufügen</translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation>Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>Delete User</source>
        <translation>Benutzer löschen</translation>
    </message>
    <message>
        <source>Delete Group</source>
        <translation>Gruppe löschen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Get Config</source>
        <translation>Einstellungen lesen</translation>
    </message>
    <message>
        <source>Delete User Success!</source>
        <translation>Benutzer gelöscht!</translation>
    </message>
    <message>
        <source>Delete User Failed!</source>
        <translation>Benutzer konnte nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>The number of users isn&apos;t more than 60 !</source>
        <translation>Es sind höchstens 60 Benutzer möglich!</translation>
    </message>
    <message>
        <source>Add User Dlg</source>
        <translation>Benutzer hinzufügen</translation>
    </message>
    <message>
        <source>The number of groups isn&apos;t more than 50 !</source>
        <translation>Es sind höchstens 50 Gruppen möglich!</translation>
    </message>
    <message>
        <source>Add Group Dlg</source>
        <translation>Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>Modify User Dlg</source>
        <translation>Benutzer ändern</translation>
    </message>
    <message>
        <source>Modify Group Dlg</source>
        <translation>Gruppe ändern</translation>
    </message>
    <message>
        <source>Modify Password Dlg</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Delete Group Dlg</source>
        <translation>Gruppe löschen</translation>
    </message>
    <message>
        <source>Please Select One User!</source>
        <translation>Bitte einen Benutzer wählen!</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Are you sure to delete this User?</source>
        <translation>Soll dieser Benutzer wirklich gelöscht werden?</translation>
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
    <name>CUserManagerDeleteGroup</name>
    <message>
        <source>CUserManagerDeleteGroup</source>
        <translation>Gruppe löschen</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>GroupName</source>
        <translation>Gruppenname</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>There is no group</source>
        <translation>Es gibt keine Gruppe</translation>
    </message>
    <message>
        <source>Delete Group Failed!</source>
        <translation>Gruppe konnte nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>Delete Group Success!</source>
        <translation>Gruppe gelöscht!</translation>
    </message>
    <message>
        <source>Please choose the group to delete</source>
        <translation>Bitte die zu löschende Gruppe wählen</translation>
    </message>
</context>
<context>
    <name>CUserManagerDialog</name>
    <message>
        <source>The User is Existing!</source>
        <translation>Der Benutzer existiert bereits!</translation>
    </message>
    <message>
        <source>This Group is Existing!</source>
        <translation>Die Gruppe existiert bereits!</translation>
    </message>
    <message>
        <source>The User is not Existing!</source>
        <translation>Der Benutzer existiert nicht!</translation>
    </message>
    <message>
        <source>The Password is Error!</source>
        <translation>Das Passwort ist falsch!</translation>
    </message>
    <message>
        <source>This Group is not existing!</source>
        <translation>Die Gruppe existiert nicht!</translation>
    </message>
    <message>
        <source>The User is Reserved!</source>
        <translation>Der Benutzer ist reserviert!</translation>
    </message>
    <message>
        <source>It exists Users in this Group!</source>
        <translation>Die Gruppe enthält noch Benutzer!</translation>
    </message>
    <message>
        <source>%1 is too long: at most %2 bytes</source>
        <translation>%1 ist zu lang: höchstens %2 Bytes</translation>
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
        <source>Unknown Error!</source>
        <translation>Unbekannter Fehler!</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>A chosen right is not allowed: it is outside the group&apos;s rights or the device&apos;s list!</source>
        <translation>Ein gewähltes Recht ist nicht erlaubt: Es liegt außerhalb der Rechte der Gruppe oder der Liste des Geräts!</translation>
    </message>
    <message>
        <source>The device holds no more groups!</source>
        <translation>Das Gerät nimmt keine weiteren Gruppen auf!</translation>
    </message>
    <message>
        <source>The device holds no more users!</source>
        <translation>Das Gerät nimmt keine weiteren Benutzer auf!</translation>
    </message>
    <message>
        <source>The name must not be empty!</source>
        <translation>Der Name darf nicht leer sein!</translation>
    </message>
    <message>
        <source>Too many rights are chosen for the device!</source>
        <translation>Für das Gerät sind zu viele Rechte gewählt!</translation>
    </message>
</context>
<context>
    <name>CUserManagerModifyPassword</name>
    <message>
        <source>CUserManagerModifyPassword</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Old Password</source>
        <translation>Altes Passwort</translation>
    </message>
    <message>
        <source>New Password</source>
        <translation>Neues Passwort</translation>
    </message>
    <message>
        <source>Confirm Password</source>
        <translation>Passwort bestätigen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>The New Password is not the same with the Confirm Password !</source>
        <translation>Neues Passwort und Bestätigung stimmen nicht überein!</translation>
    </message>
    <message>
        <source>There is no user</source>
        <translation>Es gibt keinen Benutzer</translation>
    </message>
    <message>
        <source>Modify Password Failed!</source>
        <translation>Passwort konnte nicht geändert werden!</translation>
    </message>
    <message>
        <source>Modify Password Success!</source>
        <translation>Passwort geändert!</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Orvane logs in to this device as %1: the stored password changes with it. Change the password?</source>
        <translation>Orvane meldet sich an diesem Gerät als %1 an: Das gespeicherte Passwort ändert sich mit. Das Passwort ändern?</translation>
    </message>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>The stored login password could not be changed: edit the device to enter it</source>
        <translation>Das gespeicherte Anmeldepasswort konnte nicht geändert werden: Bitte das Gerät bearbeiten und es dort eingeben</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
</context>
<context>
    <name>CUserManagerModifyUser</name>
    <message>
        <source>CUserManagerModifyUser</source>
        <translation>Benutzer ändern</translation>
    </message>
    <message>
        <source>Sharable</source>
        <translation>Mehrfachanmeldung</translation>
    </message>
    <message>
        <source>SelectAll</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>There is no user</source>
        <translation>Es gibt keinen Benutzer</translation>
    </message>
    <message>
        <source>user name can not contain .[ ] %\, can not begin with &amp;, also can not be empty</source>
        <translation>Der Benutzername darf .[ ] %\ nicht enthalten, nicht mit &amp; beginnen und nicht leer sein</translation>
    </message>
    <message>
        <source>There is no group</source>
        <translation>Es gibt keine Gruppe</translation>
    </message>
    <message>
        <source>Modify User Failed!</source>
        <translation>Benutzer konnte nicht geändert werden!</translation>
    </message>
    <message>
        <source>Modify User Success!</source>
        <translation>Benutzer geändert!</translation>
    </message>
</context>
<context>
    <name>CVDBlindDetect</name>
    <message>
        <source>Sensitivity</source>
        <translation>Empfindlichkeit</translation>
    </message>
</context>
<context>
    <name>CVDMotionDetect</name>
    <message>
        <source>Sensitivity</source>
        <translation>Empfindlichkeit</translation>
    </message>
    <message>
        <source>Region</source>
        <translation>Bereich</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Einstellung</translation>
    </message>
</context>
<context>
    <name>CVToolBtnPanel</name>
    <message>
        <source>Split</source>
        <translation>Aufteilung</translation>
    </message>
    <message>
        <source>Maximize Window</source>
        <translation>Fenster maximieren</translation>
    </message>
    <message>
        <source>Save View</source>
        <translation>Ansicht speichern</translation>
    </message>
    <message>
        <source>Tour</source>
        <translation>Rundgang</translation>
    </message>
</context>
<context>
    <name>CVideoDetectConfig</name>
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
    <name>CVideoWidget</name>
    <message>
        <source>More</source>
        <translation>Weitere</translation>
    </message>
</context>
<context>
    <name>CVideoWnd</name>
    <message>
        <source>Offline, reconnecting…</source>
        <translation>Offline, Verbindung wird wiederhergestellt…</translation>
    </message>
    <message>
        <source>Reconnecting…</source>
        <translation>Verbindung wird wiederhergestellt…</translation>
    </message>
    <message>
        <source>%1, reconnecting…</source>
        <translation>%1, Verbindung wird wiederhergestellt…</translation>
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
    <name>CWeekSchedule</name>
    <message>
        <source>Mode</source>
        <translation>Modus</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manuell</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>All days</source>
        <translation>Alle Tage</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Detect</source>
        <translation>Erkennen</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>TimeSection%1</source>
        <translation>Zeitabschnitt %1</translation>
    </message>
    <message>
        <source>begin time bigger than or equal to the end time</source>
        <translation>Die Anfangszeit ist gleich oder später als die Endzeit</translation>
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
    <name>ContralPanel</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
</context>
<context>
    <name>DeviceGroups</name>
    <message>
        <source>Default Group</source>
        <translation>Standardgruppe</translation>
    </message>
</context>
<context>
    <name>DeviceInputRules</name>
    <message>
        <source>Device name can&apos;t contains </source>
        <translation>Der Gerätename darf nicht enthalten: </translation>
    </message>
    <message>
        <source>Device name is Empty!</source>
        <translation>Der Gerätename ist leer!</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>Maximum character limit is</source>
        <translation>Die Höchstzahl an Zeichen ist</translation>
    </message>
    <message>
        <source>The port must be a number from 1 to 65535!</source>
        <translation>Der Port muss eine Zahl von 1 bis 65535 sein!</translation>
    </message>
</context>
<context>
    <name>DigitalChannelBlock</name>
    <message>
        <source>Not Configured</source>
        <translation>Nicht konfiguriert</translation>
    </message>
    <message>
        <source>UnEnable</source>
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <source>Tour Configured</source>
        <translation>Rundgang konfiguriert</translation>
    </message>
</context>
<context>
    <name>FilterWidget</name>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Clear text</source>
        <translation>Text löschen</translation>
    </message>
</context>
<context>
    <name>NetRules</name>
    <message>
        <source>%1 must not be empty</source>
        <translation>%1 darf nicht leer sein</translation>
    </message>
    <message>
        <source>%1 must be a number from %2 to %3</source>
        <translation>%1 muss eine Zahl von %2 bis %3 sein</translation>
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
    <name>QObject</name>
    <message>
        <source>Select All</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Toggle</source>
        <translation>Umschalten</translation>
    </message>
</context>
<context>
    <name>QTVWallScene</name>
    <message>
        <source>Not Edit Status!</source>
        <translation>Nicht im Bearbeitungsmodus!</translation>
    </message>
</context>
<context>
    <name>Sensitivity</name>
    <message>
        <source>Lowest</source>
        <translation>Sehr niedrig</translation>
    </message>
    <message>
        <source>Lower</source>
        <translation>Niedriger</translation>
    </message>
    <message>
        <source>Middle</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Higher</source>
        <translation>Höher</translation>
    </message>
    <message>
        <source>Very High</source>
        <translation>Sehr hoch</translation>
    </message>
    <message>
        <source>Highest</source>
        <translation>Am höchsten</translation>
    </message>
</context>
<context>
    <name>SideBar</name>
    <message>
        <source>PTZ</source>
        <translation>PTZ</translation>
    </message>
    <message>
        <source>VideoColor</source>
        <translation>Videofarbe</translation>
    </message>
</context>
<context>
    <name>cuartconfig</name>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>GPS</source>
        <translation>GPS</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>Ranging</source>
        <translation>Entfernungsmessung</translation>
    </message>
    <message>
        <source>Transparent</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>Function</source>
        <translation>Funktion</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>Baudrate</translation>
    </message>
    <message>
        <source>Data Bits</source>
        <translation>Datenbits</translation>
    </message>
    <message>
        <source>Stop Bits</source>
        <translation>Stoppbits</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>Parität</translation>
    </message>
    <message>
        <source>Odd</source>
        <translation>Ungerade</translation>
    </message>
    <message>
        <source>Even</source>
        <translation>Gerade</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Space</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Prompt</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>is running</source>
        <translation>läuft bereits</translation>
    </message>
</context>
<context>
    <name>netrules</name>
    <message>
        <source>Port Conflict</source>
        <translation>Portkonflikt</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source> Conflict</source>
        <translation> Konflikt</translation>
    </message>
</context>
<context>
    <name>pagebuttons</name>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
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
    <name>tabform</name>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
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
</TS>
