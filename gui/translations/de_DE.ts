<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CAppSettings</name>
    <message>
        <source>CloudID</source>
        <translation>Cloud-ID</translation>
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
</TS>
