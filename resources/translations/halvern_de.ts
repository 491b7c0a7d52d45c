<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AnsibleFolder</name>
    <message>
        <source>Cannot make a private folder for Ansible in %1: %2</source>
        <translation>Für Ansible kann in %1 kein privater Ordner angelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>AnsiblePlay</name>
    <message>
        <source>engine = ansible needs ansible-playbook (apt install ansible)</source>
        <translation>engine = ansible braucht ansible-playbook (apt install ansible)</translation>
    </message>
    <message>
        <source>the run was stopped before Ansible reported on the PC</source>
        <translation>der Lauf wurde angehalten, bevor Ansible über den PC berichtete</translation>
    </message>
</context>
<context>
    <name>AwakeWatch</name>
    <message>
        <source>Already on</source>
        <translation>Bereits an</translation>
    </message>
</context>
<context>
    <name>CarriedTool</name>
    <message>
        <source>the program carries no shutdown tool</source>
        <translation>das Programm bringt kein Abschaltwerkzeug mit</translation>
    </message>
</context>
<context>
    <name>DataPaths</name>
    <message>
        <source>a group needs a name</source>
        <translation>eine Gruppe braucht einen Namen</translation>
    </message>
    <message>
        <source>a group name cannot hold control characters</source>
        <translation>ein Gruppenname kann keine Steuerzeichen enthalten</translation>
    </message>
    <message>
        <source>a group name cannot hold any of \ / : * ? &quot; &lt; &gt; |</source>
        <translation>ein Gruppenname kann keines der Zeichen \ / : * ? &quot; &lt; &gt; | enthalten</translation>
    </message>
    <message>
        <source>a group name cannot be . or ..</source>
        <translation>ein Gruppenname kann nicht . oder .. sein</translation>
    </message>
    <message>
        <source>the group name is taken by one of the program&apos;s own files</source>
        <translation>der Gruppenname gehört schon einer der eigenen Dateien des Programms</translation>
    </message>
    <message>
        <source>the group name is too long for a file name</source>
        <translation>der Gruppenname ist für einen Dateinamen zu lang</translation>
    </message>
    <message>
        <source>Cannot Use Group : %1. %2.</source>
        <translation>Gruppe nicht verwendbar: %1. %2.</translation>
    </message>
</context>
<context>
    <name>DialogPrompter</name>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
</context>
<context>
    <name>EnergyFile</name>
    <message>
        <source>no &apos;=&apos; between the group and its watts</source>
        <translation>kein „=“ zwischen der Gruppe und ihren Watt</translation>
    </message>
    <message>
        <source>no group before &apos;=&apos;</source>
        <translation>keine Gruppe vor „=“</translation>
    </message>
    <message>
        <source>there is no group &apos;%1&apos;</source>
        <translation>es gibt keine Gruppe „%1“</translation>
    </message>
    <message>
        <source>expected the watts on and the watts off (55 2)</source>
        <translation>erwartet: die Watt eingeschaltet und ausgeschaltet (55 2)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a number of watts (55 or 2.5)</source>
        <translation>„%1“ ist keine Wattzahl (55 oder 2.5)</translation>
    </message>
    <message>
        <source>the watts off (%2) are more than the watts on (%1)</source>
        <translation>die Watt ausgeschaltet (%2) sind mehr als die Watt eingeschaltet (%1)</translation>
    </message>
    <message>
        <source>expected the price of a kWh and its currency (0.30 EUR)</source>
        <translation>erwartet: der Preis einer kWh und seine Währung (0.30 EUR)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a price (0.30)</source>
        <translation>„%1“ ist kein Preis (0.30)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a currency (EUR, USD, €)</source>
        <translation>„%1“ ist keine Währung (EUR, USD, €)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has its line already (line %2)</source>
        <translation>„%1“ hat schon eine Zeile (Zeile %2)</translation>
    </message>
    <message>
        <source>The energy settings could not be read: %1</source>
        <translation>Die Energieeinstellungen konnten nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Halvern Help</source>
        <translation>Halvern-Hilfe</translation>
    </message>
    <message>
        <source>Enter finds the next place</source>
        <translation>Eingabe findet die nächste Stelle</translation>
    </message>
    <message>
        <source>&amp;Find:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>Not found.</source>
        <translation>Nicht gefunden.</translation>
    </message>
    <message>
        <source># Halvern Help

The guide is missing from this program.
</source>
        <translation># Halvern-Hilfe

Diesem Programm fehlt die Anleitung.
</translation>
    </message>
    <message>
        <source>The guide</source>
        <translation>Die Anleitung</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Find in the guide</source>
        <translation>In der Anleitung suchen</translation>
    </message>
</context>
<context>
    <name>HostName</name>
    <message>
        <source>PC name holds &apos;:&apos; but is no IPv6 address</source>
        <translation>PC-Name enthält „:“, ist aber keine IPv6-Adresse</translation>
    </message>
    <message>
        <source>PC name of numbers is no IPv4 address</source>
        <translation>PC-Name aus Zahlen ist keine IPv4-Adresse</translation>
    </message>
    <message>
        <source>PC name ends with a dot</source>
        <translation>PC-Name endet mit einem Punkt</translation>
    </message>
    <message>
        <source>PC name longer than 253 characters</source>
        <translation>PC-Name länger als 253 Zeichen</translation>
    </message>
    <message>
        <source>PC name has an empty part between dots</source>
        <translation>PC-Name hat einen leeren Teil zwischen Punkten</translation>
    </message>
    <message>
        <source>PC name has a part longer than 63 characters</source>
        <translation>PC-Name hat einen Teil, der länger als 63 Zeichen ist</translation>
    </message>
    <message>
        <source>PC name has a part that starts or ends with &apos;-&apos;</source>
        <translation>PC-Name hat einen Teil, der mit „-“ beginnt oder endet</translation>
    </message>
</context>
<context>
    <name>ImportPlan</name>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Already in </source>
        <translation>Schon in </translation>
    </message>
    <message>
        <source>MAC learned</source>
        <translation>MAC gelernt</translation>
    </message>
    <message>
        <source>MAC changes from </source>
        <translation>MAC ändert sich von </translation>
    </message>
    <message>
        <source>Refused: </source>
        <translation>Abgelehnt: </translation>
    </message>
    <message>
        <source>no PC name</source>
        <translation>kein PC-Name</translation>
    </message>
    <message>
        <source>no group</source>
        <translation>keine Gruppe</translation>
    </message>
    <message>
        <source>group %1: %2</source>
        <translation>Gruppe %1: %2</translation>
    </message>
    <message>
        <source>duplicate of line %1</source>
        <translation>doppelt, wie Zeile %1</translation>
    </message>
    <message>
        <source>the MAC address of line %1</source>
        <translation>die MAC-Adresse von Zeile %1</translation>
    </message>
    <message>
        <source>No group chosen.</source>
        <translation>Keine Gruppe gewählt.</translation>
    </message>
    <message>
        <source>Imported %1 PC</source>
        <translation>Importiert: %1 PC</translation>
    </message>
    <message>
        <source>Imported %1 PCs</source>
        <translation>Importiert: %1 PCs</translation>
    </message>
    <message>
        <source> into %1</source>
        <translation> in %1</translation>
    </message>
    <message>
        <source> into %1 groups</source>
        <translation> in %1 Gruppen</translation>
    </message>
    <message>
        <source>, %1 MAC address</source>
        <translation>, %1 MAC-Adresse</translation>
    </message>
    <message>
        <source>, %1 MAC addresses</source>
        <translation>, %1 MAC-Adressen</translation>
    </message>
    <message>
        <source>; %1 refused</source>
        <translation>; %1 abgelehnt</translation>
    </message>
    <message>
        <source>comment</source>
        <translation>Kommentar</translation>
    </message>
    <message>
        <source>column names</source>
        <translation>Spaltennamen</translation>
    </message>
    <message>
        <source>nameless lease</source>
        <translation>Lease ohne Namen</translation>
    </message>
    <message>
        <source>IPv6 lease, no MAC address</source>
        <translation>IPv6-Lease, keine MAC-Adresse</translation>
    </message>
    <message>
        <source>host entry without a name</source>
        <translation>Host-Eintrag ohne Namen</translation>
    </message>
    <message>
        <source>host entry without a MAC address</source>
        <translation>Host-Eintrag ohne MAC-Adresse</translation>
    </message>
    <message>
        <source>deleted host entry</source>
        <translation>gelöschter Host-Eintrag</translation>
    </message>
    <message>
        <source>duplicate of the later lease on line %1</source>
        <translation>doppelt, die spätere Lease steht in Zeile %1</translation>
    </message>
    <message>
        <source>no lease and no host</source>
        <translation>weder Lease noch Host</translation>
    </message>
    <message>
        <source>host down</source>
        <translation>Host nicht erreichbar</translation>
    </message>
    <message>
        <source>Add, new group</source>
        <translation>Hinzufügen, neue Gruppe</translation>
    </message>
    <message>
        <source>Skipped: </source>
        <translation>Übersprungen: </translation>
    </message>
    <message>
        <source>; lease ended %1</source>
        <translation>; Lease endete %1</translation>
    </message>
    <message>
        <source>; lease end unreadable</source>
        <translation>; Ende der Lease nicht lesbar</translation>
    </message>
</context>
<context>
    <name>ImportWindow</name>
    <message>
        <source>Import PCs</source>
        <translation>PCs importieren</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>From &amp;file...</source>
        <translation>Aus &amp;Datei...</translation>
    </message>
    <message>
        <source>&amp;Scan a subnet...</source>
        <translation>&amp;Subnetz durchsuchen...</translation>
    </message>
    <message>
        <source>Install nmap to scan a subnet.</source>
        <translation>Installieren Sie nmap, um ein Subnetz zu durchsuchen.</translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Nothing is written until Import is pressed.</source>
        <translation>Nichts wird geschrieben, bevor Importieren gedrückt wird.</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importieren</translation>
    </message>
    <message>
        <source>&amp;Group:</source>
        <translation>&amp;Gruppe:</translation>
    </message>
    <message>
        <source>&amp;Paste:</source>
        <translation>&amp;Einfügen:</translation>
    </message>
    <message>
        <source>Type a subnet as address/length, for example 192.168.1.0/24.</source>
        <translation>Geben Sie ein Subnetz als Adresse/Länge ein, zum Beispiel 192.168.1.0/24.</translation>
    </message>
    <message>
        <source>%1 is no IPv4 subnet.</source>
        <translation>%1 ist kein IPv4-Subnetz.</translation>
    </message>
    <message>
        <source>A scan covers at most a /20 (4,096 addresses).</source>
        <translation>Eine Suche umfasst höchstens ein /20 (4.096 Adressen).</translation>
    </message>
    <message>
        <source>Pasted</source>
        <translation>Eingefügt</translation>
    </message>
    <message>
        <source>Import PCs from a file</source>
        <translation>PCs aus einer Datei importieren</translation>
    </message>
    <message>
        <source>PC lists and leases (*.csv *.tsv *.txt *.leases *.xml);;All files (*)</source>
        <translation>PC-Listen und Leases (*.csv *.tsv *.txt *.leases *.xml);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Cannot read %1.</source>
        <translation>%1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Scan a subnet</source>
        <translation>Subnetz durchsuchen</translation>
    </message>
    <message>
        <source>Subnet to scan (for example 192.168.1.0/24):</source>
        <translation>Zu durchsuchendes Subnetz (zum Beispiel 192.168.1.0/24):</translation>
    </message>
    <message>
        <source>Scanning %1...</source>
        <translation>Durchsuche %1...</translation>
    </message>
    <message>
        <source>Scanning %1: %2 %</source>
        <translation>Durchsuche %1: %2 %</translation>
    </message>
    <message>
        <source>The scan failed: %1</source>
        <translation>Die Suche ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Scan cancelled.</source>
        <translation>Suche abgebrochen.</translation>
    </message>
    <message>
        <source>Cancel &amp;scan</source>
        <translation>Suche a&amp;bbrechen</translation>
    </message>
    <message>
        <source>line</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>lines</source>
        <translation>Zeilen</translation>
    </message>
    <message>
        <source>PC to add</source>
        <translation>PC zum Hinzufügen</translation>
    </message>
    <message>
        <source>PCs to add</source>
        <translation>PCs zum Hinzufügen</translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>MAC addresses</source>
        <translation>MAC-Adressen</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>abgelehnt</translation>
    </message>
    <message>
        <source>Power On refuses %1; mend it by hand.</source>
        <translation>Einschalten lehnt %1 ab; bitte von Hand berichtigen.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>MAC</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>What happens</source>
        <translation>Was geschieht</translation>
    </message>
    <message>
        <source>One PC a line, optionally followed by a MAC address and a group</source>
        <translation>Ein PC pro Zeile, wahlweise gefolgt von einer MAC-Adresse und einer Gruppe</translation>
    </message>
    <message>
        <source>What Import would do with each PC</source>
        <translation>Was der Import mit jedem PC tun würde</translation>
    </message>
    <message>
        <source>One PC a line, optionally followed by a MAC address and a group:</source>
        <translation>Ein PC pro Zeile, wahlweise gefolgt von einer MAC-Adresse und einer Gruppe:</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>übersprungen</translation>
    </message>
</context>
<context>
    <name>Outcome</name>
    <message>
        <source>the run was stopped while its tool ran</source>
        <translation>der Lauf wurde angehalten, während sein Werkzeug lief</translation>
    </message>
    <message>
        <source>the run was stopped before the PC answered its check</source>
        <translation>der Lauf wurde angehalten, bevor der PC auf seine Prüfung antwortete</translation>
    </message>
    <message>
        <source>the check was stopped before its tool ran</source>
        <translation>die Prüfung wurde angehalten, bevor ihr Werkzeug lief</translation>
    </message>
    <message>
        <source>the shutdown tool could not be started</source>
        <translation>das Abschaltwerkzeug konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>the tool ended with signal %1</source>
        <translation>das Werkzeug endete mit Signal %1</translation>
    </message>
    <message>
        <source>the tool ended with status %1</source>
        <translation>das Werkzeug endete mit Status %1</translation>
    </message>
    <message>
        <source>the tool ended with status %1: %2</source>
        <translation>das Werkzeug endete mit Status %1: %2</translation>
    </message>
</context>
<context>
    <name>PcCheck</name>
    <message>
        <source>Checked.</source>
        <translation>Geprüft.</translation>
    </message>
    <message>
        <source>Checking.</source>
        <translation>Prüfe.</translation>
    </message>
    <message>
        <source> %1 of %2 ready</source>
        <translation> %1 von %2 bereit</translation>
    </message>
    <message>
        <source>, %1 reachable</source>
        <translation>, %1 erreichbar</translation>
    </message>
    <message>
        <source>, %1 failed</source>
        <translation>, %1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>, %1 waiting</source>
        <translation>, %1 wartend</translation>
    </message>
</context>
<context>
    <name>PowerDownRun</name>
    <message>
        <source>Complete.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Powering On..</source>
        <translation>Schalte ein..</translation>
    </message>
    <message>
        <source>Aborting Halvern..</source>
        <translation>Breche Halvern ab..</translation>
    </message>
    <message>
        <source>Powering Down..</source>
        <translation>Schalte aus..</translation>
    </message>
    <message>
        <source>Select PC(s) Then Click Halvern.</source>
        <translation>PC(s) wählen, dann Halvern klicken.</translation>
    </message>
    <message>
        <source>Select Group(s) Then Click Halvern.</source>
        <translation>Gruppe(n) wählen, dann Halvern klicken.</translation>
    </message>
    <message>
        <source>Restarting..</source>
        <translation>Starte neu..</translation>
    </message>
    <message>
        <source>Going to Sleep..</source>
        <translation>Ruhezustand..</translation>
    </message>
    <message>
        <source>Logging Off..</source>
        <translation>Melde ab..</translation>
    </message>
</context>
<context>
    <name>PowerHistory</name>
    <message>
        <source>The power history could not be written: %1</source>
        <translation>Der Betriebsverlauf konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>The power history could not be read: %1</source>
        <translation>Der Betriebsverlauf konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>%1 of %2 has no valid time for the power history</source>
        <translation>%1 von %2 hat keine gültige Zeit für den Betriebsverlauf</translation>
    </message>
    <message>
        <source>&apos;%1&apos; cannot be kept in the power history: a name is never empty nor holds a control character</source>
        <translation>„%1“ kann nicht im Betriebsverlauf stehen: ein Name ist nie leer und enthält kein Steuerzeichen</translation>
    </message>
</context>
<context>
    <name>ReportWindow</name>
    <message>
        <source>What the lab saved</source>
        <translation>Was das Labor eingespart hat</translation>
    </message>
    <message>
        <source>Period</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>This week</source>
        <translation>Diese Woche</translation>
    </message>
    <message>
        <source>Last week</source>
        <translation>Letzte Woche</translation>
    </message>
    <message>
        <source>This month</source>
        <translation>Dieser Monat</translation>
    </message>
    <message>
        <source>Last month</source>
        <translation>Letzter Monat</translation>
    </message>
    <message>
        <source>Range of dates</source>
        <translation>Datumsbereich</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>To</source>
        <translation>Bis</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Alle Gruppen</translation>
    </message>
    <message>
        <source>&amp;Period:</source>
        <translation>&amp;Zeitraum:</translation>
    </message>
    <message>
        <source>&amp;From:</source>
        <translation>&amp;Von:</translation>
    </message>
    <message>
        <source>&amp;To:</source>
        <translation>&amp;Bis:</translation>
    </message>
    <message>
        <source>&amp;Group:</source>
        <translation>&amp;Gruppe:</translation>
    </message>
    <message>
        <source>Savings</source>
        <translation>Einsparungen</translation>
    </message>
    <message>
        <source>Most often left on</source>
        <translation>Am häufigsten angelassen</translation>
    </message>
    <message>
        <source>Lines of energy.ini not used</source>
        <translation>Nicht verwendete Zeilen von energy.ini</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Save C&amp;hart...</source>
        <translation>&amp;Diagramm speichern...</translation>
    </message>
    <message>
        <source>This week, last week, this month, last month or the dates beside it</source>
        <translation>Diese Woche, letzte Woche, dieser Monat, letzter Monat oder die Daten daneben</translation>
    </message>
    <message>
        <source>All groups, or one group PC by PC</source>
        <translation>Alle Gruppen oder eine Gruppe PC für PC</translation>
    </message>
    <message>
        <source>Hours off, nights left on, kWh saved and cost</source>
        <translation>Stunden aus, angelassene Nächte, eingesparte kWh und Kosten</translation>
    </message>
    <message>
        <source>The PCs left on most nights, with their last outcome</source>
        <translation>Die PCs, die die meisten Nächte angelassen wurden, mit ihrem letzten Ausgang</translation>
    </message>
    <message>
        <source>No report: %1.</source>
        <translation>Kein Bericht: %1.</translation>
    </message>
    <message>
        <source>Reading the power history...</source>
        <translation>Der Betriebsverlauf wird gelesen...</translation>
    </message>
    <message>
        <source>What the lab saved from %1 to %2, all groups</source>
        <translation>Was das Labor vom %1 bis %2 eingespart hat, alle Gruppen</translation>
    </message>
    <message>
        <source>What the lab saved from %1 to %2, group %3</source>
        <translation>Was das Labor vom %1 bis %2 eingespart hat, Gruppe %3</translation>
    </message>
    <message>
        <source>%1 line %2: %3 (%4)</source>
        <translation>%1 Zeile %2: %3 (%4)</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>PCs</source>
        <translation>PCs</translation>
    </message>
    <message>
        <source>Hours off</source>
        <translation>Stunden aus</translation>
    </message>
    <message>
        <source>Nights left on</source>
        <translation>Nächte an</translation>
    </message>
    <message>
        <source>kWh saved</source>
        <translation>kWh gespart</translation>
    </message>
    <message>
        <source>Cost</source>
        <translation>Kosten</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Summe</translation>
    </message>
    <message>
        <source>none kept</source>
        <translation>keiner gespeichert</translation>
    </message>
    <message>
        <source>Last outcome</source>
        <translation>Letzter Ausgang</translation>
    </message>
    <message>
        <source>When</source>
        <translation>Wann</translation>
    </message>
    <message>
        <source>Save Report As</source>
        <translation>Bericht speichern unter</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Save Chart As</source>
        <translation>Diagramm speichern unter</translation>
    </message>
    <message>
        <source>PNG images (*.png)</source>
        <translation>PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>SVG images (*.svg)</source>
        <translation>SVG-Bilder (*.svg)</translation>
    </message>
</context>
<context>
    <name>ResultsFile</name>
    <message>
        <source>a double quote inside a field on line %1</source>
        <translation>ein doppeltes Anführungszeichen mitten in einem Feld in Zeile %1</translation>
    </message>
    <message>
        <source>text after a quoted field on line %1</source>
        <translation>Text nach einem Feld in Anführungszeichen in Zeile %1</translation>
    </message>
    <message>
        <source>a quoted field is not closed</source>
        <translation>ein Feld in Anführungszeichen ist nicht geschlossen</translation>
    </message>
    <message>
        <source>it does not start with the heading line</source>
        <translation>sie beginnt nicht mit der Kopfzeile</translation>
    </message>
    <message>
        <source>line %1 has %2 fields, not %3</source>
        <translation>Zeile %1 hat %2 Felder statt %3</translation>
    </message>
    <message>
        <source>line %1 has &quot;%2&quot; as its tries</source>
        <translation>Zeile %1 hat „%2“ als Zahl der Versuche</translation>
    </message>
    <message>
        <source>results.csv could not be written: %1</source>
        <translation>results.csv konnte nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>ResultsHistory</name>
    <message>
        <source>The results could not be kept in data/results: %1</source>
        <translation>Die Ergebnisse konnten nicht in data/results aufbewahrt werden: %1</translation>
    </message>
</context>
<context>
    <name>ResultsModel</name>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>PC</source>
        <translation>PC</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ausgang</translation>
    </message>
    <message>
        <source>Detail</source>
        <translation>Detail</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Tries</source>
        <translation>Versuche</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Accepted</source>
        <translation>Angenommen</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Refused</source>
        <translation>Abgelehnt</translation>
    </message>
    <message>
        <source>Not started</source>
        <translation>Nicht gestartet</translation>
    </message>
    <message>
        <source>Awake</source>
        <translation>Wach</translation>
    </message>
    <message>
        <source>Did not wake</source>
        <translation>Nicht aufgewacht</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Reachable</source>
        <translation>Erreichbar</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Prüfung</translation>
    </message>
    <message>
        <source>Power on</source>
        <translation>Einschalten</translation>
    </message>
    <message>
        <source>Abort</source>
        <translation>Abbruch</translation>
    </message>
    <message>
        <source>Power off now</source>
        <translation>Jetzt ausschalten</translation>
    </message>
    <message>
        <source>Power off in %1 min</source>
        <translation>In %1 min ausschalten</translation>
    </message>
    <message>
        <source>Power off in %1 s</source>
        <translation>In %1 s ausschalten</translation>
    </message>
    <message>
        <source>Restart now</source>
        <translation>Jetzt neu starten</translation>
    </message>
    <message>
        <source>Restart in %1 min</source>
        <translation>In %1 min neu starten</translation>
    </message>
    <message>
        <source>Restart in %1 s</source>
        <translation>In %1 s neu starten</translation>
    </message>
    <message>
        <source>Sleep now</source>
        <translation>Jetzt Ruhezustand</translation>
    </message>
    <message>
        <source>Sleep in %1 min</source>
        <translation>In %1 min Ruhezustand</translation>
    </message>
    <message>
        <source>Sleep in %1 s</source>
        <translation>In %1 s Ruhezustand</translation>
    </message>
    <message>
        <source>Log off now</source>
        <translation>Jetzt abmelden</translation>
    </message>
    <message>
        <source>Log off in %1 min</source>
        <translation>In %1 min abmelden</translation>
    </message>
    <message>
        <source>Log off in %1 s</source>
        <translation>In %1 s abmelden</translation>
    </message>
    <message>
        <source>HH:mm:ss</source>
        <comment>a time of today</comment>
        <translation>HH:mm:ss</translation>
    </message>
    <message>
        <source>yyyy-MM-dd HH:mm:ss</source>
        <comment>a time of another day</comment>
        <translation>dd.MM.yyyy HH:mm:ss</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>&amp;Results of:</source>
        <translation>&amp;Ergebnisse von:</translation>
    </message>
    <message>
        <source>All outcomes</source>
        <translation>Alle Ausgänge</translation>
    </message>
    <message>
        <source>Failed only</source>
        <translation>Nur fehlgeschlagene</translation>
    </message>
    <message>
        <source>&amp;Outcome:</source>
        <translation>&amp;Ausgang:</translation>
    </message>
    <message>
        <source>Group or PC</source>
        <translation>Gruppe oder PC</translation>
    </message>
    <message>
        <source>&amp;Find:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>R&amp;etry Failed</source>
        <translation>&amp;Fehlgeschlagene wiederholen</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Copy &amp;All</source>
        <translation>A&amp;lle kopieren</translation>
    </message>
    <message>
        <source>Last results</source>
        <translation>Letzte Ergebnisse</translation>
    </message>
    <message>
        <source> of </source>
        <translation> vom </translation>
    </message>
    <message>
        <source>no PCs</source>
        <translation>keine PCs</translation>
    </message>
    <message>
        <source>None: </source>
        <translation>Keine: </translation>
    </message>
    <message>
        <source>No run yet.</source>
        <translation>Noch kein Lauf.</translation>
    </message>
    <message>
        <source>Earlier results could not be read: </source>
        <translation>Frühere Ergebnisse konnten nicht gelesen werden: </translation>
    </message>
    <message>
        <source>Kept results: they cannot be retried.</source>
        <translation>Aufbewahrte Ergebnisse: Sie können nicht wiederholt werden.</translation>
    </message>
    <message>
        <source>The check before a run: nothing was powered down.</source>
        <translation>Die Prüfung vor einem Lauf: Nichts wurde ausgeschaltet.</translation>
    </message>
    <message>
        <source>The last run before this start of the program.</source>
        <translation>Der letzte Lauf vor diesem Programmstart.</translation>
    </message>
    <message>
        <source>Save Results As</source>
        <translation>Ergebnisse speichern unter</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Group: %1
PC: %2
Action: %3
Outcome: %4
Time: %5
Tries: %6

Detail:
%7

The tool&apos;s command line:
%8
</source>
        <translation>Gruppe: %1
PC: %2
Aktion: %3
Ausgang: %4
Zeit: %5
Versuche: %6

Detail:
%7

Die Befehlszeile des Werkzeugs:
%8
</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Lauf</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Prüfung</translation>
    </message>
    <message>
        <source>Power On</source>
        <translation>Einschalten</translation>
    </message>
    <message>
        <source>Results shown</source>
        <translation>Gezeigte Ergebnisse</translation>
    </message>
    <message>
        <source>The last results, or one of the last 20 runs, checks and Power Ons</source>
        <translation>Die letzten Ergebnisse oder einer der letzten 20 Läufe, Prüfungen und Einschaltvorgänge</translation>
    </message>
    <message>
        <source>One row per PC: press Enter or double-click for its whole detail and command line</source>
        <translation>Eine Zeile pro PC: Eingabetaste oder Doppelklick zeigt alle Einzelheiten und die Befehlszeile</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ausgang</translation>
    </message>
    <message>
        <source>Shows only the rows of this outcome</source>
        <translation>Zeigt nur die Zeilen mit diesem Ausgang</translation>
    </message>
    <message>
        <source>Find group or PC</source>
        <translation>Gruppe oder PC suchen</translation>
    </message>
    <message>
        <source>Copies the selected rows, or every row shown when none is selected</source>
        <translation>Kopiert die gewählten Zeilen oder, wenn keine gewählt ist, alle gezeigten</translation>
    </message>
    <message>
        <source>Copies every row shown</source>
        <translation>Kopiert alle gezeigten Zeilen</translation>
    </message>
    <message>
        <source>The row&apos;s whole text</source>
        <translation>Der ganze Text der Zeile</translation>
    </message>
    <message>
        <source>ddd d MMM yyyy HH:mm</source>
        <comment>the time of a summary</comment>
        <translation>ddd d. MMM yyyy HH:mm</translation>
    </message>
    <message>
        <source>ddd d MMM yyyy HH:mm:ss</source>
        <comment>the time of kept results</comment>
        <translation>ddd d. MMM yyyy HH:mm:ss</translation>
    </message>
    <message>
        <source>Runs of the schedule that were missed: nothing was started.</source>
        <translation>Verpasste Läufe des Zeitplans: nichts wurde gestartet.</translation>
    </message>
    <message>
        <source>None: no tool is started for this action</source>
        <translation>Keine: für diese Aktion wird kein Werkzeug gestartet</translation>
    </message>
</context>
<context>
    <name>RunLock</name>
    <message>
        <source>Another run is writing log.txt.</source>
        <translation>Ein anderer Lauf schreibt log.txt.</translation>
    </message>
    <message>
        <source>Another run is writing log.txt (process %1 on %2).</source>
        <translation>Ein anderer Lauf schreibt log.txt (Prozess %1 auf %2).</translation>
    </message>
    <message>
        <source>Cannot lock log.txt: %1: %2.</source>
        <translation>log.txt kann nicht gesperrt werden: %1: %2.</translation>
    </message>
    <message>
        <source>Cannot lock log.txt: %1 cannot be made.</source>
        <translation>log.txt kann nicht gesperrt werden: %1 kann nicht angelegt werden.</translation>
    </message>
</context>
<context>
    <name>RunResults</name>
    <message>
        <source>Complete.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Powering On..</source>
        <translation>Schalte ein..</translation>
    </message>
    <message>
        <source> %1 of %2 awake</source>
        <translation> %1 von %2 wach</translation>
    </message>
    <message>
        <source> %1 of %2 accepted</source>
        <translation> %1 von %2 angenommen</translation>
    </message>
    <message>
        <source>, %1 failed</source>
        <translation>, %1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>, %1 did not wake</source>
        <translation>, %1 nicht aufgewacht</translation>
    </message>
    <message>
        <source>, %1 not started</source>
        <translation>, %1 nicht gestartet</translation>
    </message>
    <message>
        <source>, %1 skipped</source>
        <translation>, %1 übersprungen</translation>
    </message>
    <message>
        <source>, %1 waiting.</source>
        <translation>, %1 wartend.</translation>
    </message>
    <message>
        <source>: see Results.</source>
        <translation>: siehe Ergebnisse.</translation>
    </message>
    <message>
        <source>, %1 unknown</source>
        <translation>, %1 unbekannt</translation>
    </message>
    <message>
        <source>log.txt could not be written: %1</source>
        <translation>log.txt konnte nicht geschrieben werden: %1</translation>
    </message>
</context>
<context>
    <name>SavingsChart</name>
    <message>
        <source>Chart of the kWh saved</source>
        <translation>Diagramm der eingesparten kWh</translation>
    </message>
    <message>
        <source>kWh saved per month: %1 kWh in all</source>
        <translation>Eingesparte kWh pro Monat: %1 kWh insgesamt</translation>
    </message>
    <message>
        <source>kWh saved per day: %1 kWh in all</source>
        <translation>Eingesparte kWh pro Tag: %1 kWh insgesamt</translation>
    </message>
    <message numerus="yes">
        <source>%n other group(s)</source>
        <translation>
            <numerusform>%n andere Gruppe</numerusform>
            <numerusform>%n andere Gruppen</numerusform>
        </translation>
    </message>
    <message>
        <source>kWh</source>
        <translation>kWh</translation>
    </message>
</context>
<context>
    <name>SavingsReport</name>
    <message>
        <source>&apos;%1&apos; is not a date (YYYY-MM-DD)</source>
        <translation>„%1“ ist kein Datum (JJJJ-MM-TT)</translation>
    </message>
    <message>
        <source>the period ends before it begins</source>
        <translation>der Zeitraum endet, bevor er beginnt</translation>
    </message>
    <message>
        <source>the period is longer than ten years</source>
        <translation>der Zeitraum ist länger als zehn Jahre</translation>
    </message>
    <message>
        <source>there is no group &apos;%1&apos;</source>
        <translation>es gibt keine Gruppe „%1“</translation>
    </message>
    <message>
        <source>The group list could not be read: %1</source>
        <translation>Die Gruppenliste konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The power history holds no entries: nothing is counted.</source>
        <translation>Der Betriebsverlauf hat keine Einträge: nichts wird gezählt.</translation>
    </message>
    <message>
        <source>The history begins on %1: earlier hours are not counted.</source>
        <translation>Der Verlauf beginnt am %1: frühere Stunden werden nicht gezählt.</translation>
    </message>
    <message>
        <source>The history begins on %1, after the period: nothing is counted.</source>
        <translation>Der Verlauf beginnt am %1, nach dem Zeitraum: nichts wird gezählt.</translation>
    </message>
    <message>
        <source>The period begins after now: nothing is counted.</source>
        <translation>Der Zeitraum beginnt erst nach jetzt: nichts wird gezählt.</translation>
    </message>
    <message>
        <source>The power history holds nothing of %1.</source>
        <translation>Der Betriebsverlauf enthält nichts von %1.</translation>
    </message>
    <message>
        <source>%1 in %2 is first seen at %3: before it, unknown.</source>
        <translation>%1 in %2 wurde zuerst am %3 gesehen: davor unbekannt.</translation>
    </message>
    <message>
        <source>%1 more PCs are first seen inside the period: before that, unknown.</source>
        <translation>%1 weitere PCs wurden zuerst im Zeitraum gesehen: davor unbekannt.</translation>
    </message>
    <message>
        <source>1 line of the power history is no entry (cut short or damaged) and is left out.</source>
        <translation>1 Zeile des Betriebsverlaufs ist kein Eintrag (abgeschnitten oder beschädigt) und wird ausgelassen.</translation>
    </message>
    <message>
        <source>%1 lines of the power history are no entries (cut short or damaged) and are left out.</source>
        <translation>%1 Zeilen des Betriebsverlaufs sind keine Einträge (abgeschnitten oder beschädigt) und werden ausgelassen.</translation>
    </message>
    <message>
        <source>The last outcomes could not be read: %1</source>
        <translation>Die letzten Ausgänge konnten nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>ScheduleCalendar</name>
    <message>
        <source>the calendar reader of another build of the program is installed</source>
        <translation>der Kalenderleser einer anderen Version des Programms ist installiert</translation>
    </message>
    <message>
        <source>the calendar reader %1 is not installed in %2</source>
        <translation>der Kalenderleser %1 ist nicht in %2 installiert</translation>
    </message>
    <message>
        <source>the calendar reader %1 may be changed by other users, so it is not loaded</source>
        <translation>der Kalenderleser %1 kann von anderen Benutzern geändert werden und wird deshalb nicht geladen</translation>
    </message>
    <message>
        <source>the calendar reader %1 cannot be loaded: %2</source>
        <translation>der Kalenderleser %1 kann nicht geladen werden: %2</translation>
    </message>
</context>
<context>
    <name>ScheduleRules</name>
    <message>
        <source>&apos;%1&apos; is not a day or a range of days</source>
        <translation>„%1“ ist kein Tag und keine Spanne von Tagen</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a day (Mon, Tue, Wed, Thu, Fri, Sat, Sun)</source>
        <translation>„%1“ ist kein Tag (Mon, Tue, Wed, Thu, Fri, Sat, Sun)</translation>
    </message>
    <message>
        <source>no &apos;=&apos; between the group and its days</source>
        <translation>kein „=“ zwischen der Gruppe und ihren Tagen</translation>
    </message>
    <message>
        <source>no group before &apos;=&apos;</source>
        <translation>keine Gruppe vor „=“</translation>
    </message>
    <message>
        <source>there is no group &apos;%1&apos;</source>
        <translation>es gibt keine Gruppe „%1“</translation>
    </message>
    <message>
        <source>expected days, a time (HH:MM) and off or on</source>
        <translation>erwartet werden Tage, eine Uhrzeit (HH:MM) und off oder on</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a time of day (HH:MM)</source>
        <translation>„%1“ ist keine Uhrzeit (HH:MM)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an action (off or on)</source>
        <translation>„%1“ ist keine Aktion (off oder on)</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a date or a range of dates</source>
        <translation>„%1“ ist kein Datum und keine Spanne von Daten</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a date (YYYY-MM-DD)</source>
        <translation>„%1“ ist kein Datum (JJJJ-MM-TT)</translation>
    </message>
    <message>
        <source>the range ends before it begins</source>
        <translation>die Spanne endet, bevor sie beginnt</translation>
    </message>
    <message>
        <source>it is no iCalendar file (BEGIN:VCALENDAR)</source>
        <translation>es ist keine iCalendar-Datei (BEGIN:VCALENDAR)</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
    <message>
        <source>on</source>
        <comment>a rule&apos;s action</comment>
        <translation>ein</translation>
    </message>
    <message>
        <source>off</source>
        <comment>a rule&apos;s action</comment>
        <translation>aus</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the file has %1 bytes, more than the 16 MiB a calendar may have</source>
        <translation>die Datei hat %1 Bytes, mehr als die 16 MiB, die ein Kalender haben darf</translation>
    </message>
    <message>
        <source>the event repeats by the second</source>
        <translation>der Termin wiederholt sich sekündlich</translation>
    </message>
    <message>
        <source>the event repeats by the minute</source>
        <translation>der Termin wiederholt sich minütlich</translation>
    </message>
    <message>
        <source>the event repeats by the hour</source>
        <translation>der Termin wiederholt sich stündlich</translation>
    </message>
    <message>
        <source>the event has too many occurrences before the days imported</source>
        <translation>der Termin hat zu viele Wiederholungen vor den importierten Tagen</translation>
    </message>
</context>
<context>
    <name>ScheduleSlots</name>
    <message>
        <source>power-on</source>
        <translation>Einschalten</translation>
    </message>
    <message>
        <source>power-off</source>
        <translation>Ausschalten</translation>
    </message>
    <message>
        <source>Missed: %1 %2 of %3 %4.</source>
        <translation>Verpasst: %1, %2 am %3 um %4.</translation>
    </message>
    <message>
        <source>ddd d MMM</source>
        <comment>the date of a missed slot, as QDate::toString</comment>
        <translation>ddd d. MMM</translation>
    </message>
    <message>
        <source>No runs: data/schedule.ini holds no rule.</source>
        <translation>Keine Läufe: data/schedule.ini enthält keine Regel.</translation>
    </message>
    <message>
        <source>No runs: every day from %1 on is a day without runs.</source>
        <translation>Keine Läufe: Jeder Tag ab %1 ist ein Tag ohne Läufe.</translation>
    </message>
    <message>
        <source>No runs within %1 days: each day of the rules is a day without runs.</source>
        <translation>Keine Läufe innerhalb von %1 Tagen: Jeder Tag der Regeln ist ein Tag ohne Läufe.</translation>
    </message>
</context>
<context>
    <name>ScheduleState</name>
    <message>
        <source>The clock was later than now: the schedule goes on from now.</source>
        <translation>Die Uhr ging vor: Der Zeitplan geht ab jetzt weiter.</translation>
    </message>
    <message>
        <source>The schedule&apos;s state could not be read: the schedule goes on from now.</source>
        <translation>Der Stand des Zeitplans war nicht lesbar: Der Zeitplan geht ab jetzt weiter.</translation>
    </message>
</context>
<context>
    <name>ScheduleWindow</name>
    <message>
        <source>Schedule</source>
        <translation>Zeitplan</translation>
    </message>
    <message>
        <source>Week</source>
        <translation>Woche</translation>
    </message>
    <message>
        <source>Rules</source>
        <translation>Regeln</translation>
    </message>
    <message>
        <source>Lines that are no rule</source>
        <translation>Zeilen, die keine Regel sind</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Uhrzeit</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Power off</source>
        <translation>Ausschalten</translation>
    </message>
    <message>
        <source>Power on</source>
        <translation>Einschalten</translation>
    </message>
    <message>
        <source>&amp;Add Rule</source>
        <translation>Regel &amp;hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Remove Rule</source>
        <translation>Regel &amp;entfernen</translation>
    </message>
    <message>
        <source>Days without runs</source>
        <translation>Tage ohne Läufe</translation>
    </message>
    <message>
        <source>Dates</source>
        <translation>Datumsangaben</translation>
    </message>
    <message>
        <source>A&amp;dd</source>
        <translation>Ein&amp;tragen</translation>
    </message>
    <message>
        <source>R&amp;emove</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Import calendar...</source>
        <translation>Kalender &amp;importieren...</translation>
    </message>
    <message>
        <source>Next runs</source>
        <translation>Nächste Läufe</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>%1 line %2: %3 (%4)</source>
        <translation>%1 Zeile %2: %3 (%4)</translation>
    </message>
    <message>
        <source>Not added: %1.</source>
        <translation>Nicht hinzugefügt: %1.</translation>
    </message>
    <message>
        <source>Added: %1</source>
        <translation>Hinzugefügt: %1</translation>
    </message>
    <message>
        <source>Import calendar</source>
        <translation>Kalender importieren</translation>
    </message>
    <message>
        <source>iCalendar files (*.ics);;All files (*)</source>
        <translation>iCalendar-Dateien (*.ics);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Not imported: %1: %2.</source>
        <translation>Nicht importiert: %1: %2.</translation>
    </message>
    <message numerus="yes">
        <source>Imported %n day(s) or range(s) without runs.</source>
        <translation>
            <numerusform>%n Tag oder Zeitraum ohne Läufe importiert.</numerusform>
            <numerusform>%n Tage oder Zeiträume ohne Läufe importiert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) with a time of day left out.</source>
        <translation>
            <numerusform>%n Termin mit Uhrzeit ausgelassen.</numerusform>
            <numerusform>%n Termine mit Uhrzeit ausgelassen.</numerusform>
        </translation>
    </message>
    <message>
        <source>The rules of the week and the fields of a new one</source>
        <translation>Die Regeln der Woche und die Felder einer neuen Regel</translation>
    </message>
    <message>
        <source>Dates on which no scheduled run starts</source>
        <translation>Tage, an denen kein geplanter Lauf startet</translation>
    </message>
    <message>
        <source>The runs the rules start next</source>
        <translation>Die nächsten Läufe, die die Regeln starten</translation>
    </message>
    <message>
        <source>Group of the new rule</source>
        <translation>Gruppe der neuen Regel</translation>
    </message>
    <message>
        <source>Days of the new rule, for example Mon-Fri or Sat,Sun</source>
        <translation>Tage der neuen Regel, zum Beispiel Mon-Fri oder Sat,Sun</translation>
    </message>
    <message>
        <source>Time of day of the new rule</source>
        <translation>Uhrzeit der neuen Regel</translation>
    </message>
    <message>
        <source>Action of the new rule: power off or power on</source>
        <translation>Aktion der neuen Regel: ausschalten oder einschalten</translation>
    </message>
    <message>
        <source>Reading %1...</source>
        <translation>%1 wird gelesen...</translation>
    </message>
    <message>
        <source>Not imported: the window was closed before the calendar was read.</source>
        <translation>Nicht importiert: Das Fenster wurde geschlossen, bevor der Kalender gelesen war.</translation>
    </message>
    <message numerus="yes">
        <source>%n cancelled event(s) left out.</source>
        <translation>
            <numerusform>%n abgesagter Termin ausgelassen.</numerusform>
            <numerusform>%n abgesagte Termine ausgelassen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Not imported: %1 line %2: %3.</source>
        <translation>Nicht importiert: %1 Zeile %2: %3.</translation>
    </message>
    <message>
        <source>Not imported: an event of %1: %2.</source>
        <translation>Nicht importiert: ein Termin aus %1: %2.</translation>
    </message>
    <message numerus="yes">
        <source>%n more event(s) not imported.</source>
        <translation>
            <numerusform>%n weiterer Termin nicht importiert.</numerusform>
            <numerusform>%n weitere Termine nicht importiert.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SetMacDialog</name>
    <message>
        <source>Set MAC</source>
        <translation>MAC festlegen</translation>
    </message>
    <message>
        <source>MAC address of %1</source>
        <translation>MAC-Adresse von %1</translation>
    </message>
    <message>
        <source>Address/prefix of %1</source>
        <translation>Adresse/Präfix von %1</translation>
    </message>
    <message>
        <source>&amp;MAC address of %1 :</source>
        <translation>&amp;MAC-Adresse von %1 :</translation>
    </message>
    <message>
        <source>&amp;Address/prefix :</source>
        <translation>&amp;Adresse/Präfix :</translation>
    </message>
    <message>
        <source>Not known yet: a power-off over ssh learns both.</source>
        <translation>Noch nicht bekannt: Ein Ausschalten über ssh lernt beides.</translation>
    </message>
    <message>
        <source>Learned from the PC; what you set here takes its place.</source>
        <translation>Vom PC gelernt; was Sie hier festlegen, tritt an seine Stelle.</translation>
    </message>
    <message>
        <source>Set by hand.</source>
        <translation>Von Hand festgelegt.</translation>
    </message>
    <message>
        <source>The address and prefix are for a wake-up across subnets: the directed and unicast ways. Leave it empty otherwise.</source>
        <translation>Adresse und Präfix dienen dem Wecken über Subnetze hinweg: auf dem gerichteten und dem Unicast-Weg. Sonst leer lassen.</translation>
    </message>
    <message>
        <source>Correct it and press OK again, or Cancel.</source>
        <translation>Bitte korrigieren und erneut OK drücken, oder Abbrechen.</translation>
    </message>
</context>
<context>
    <name>ShutdownTool</name>
    <message>
        <source>%1 is missing</source>
        <translation>%1 fehlt</translation>
    </message>
    <message>
        <source>%1 is a symbolic link</source>
        <translation>%1 ist ein symbolischer Link</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>%1 belongs to another user</source>
        <translation>%1 gehört einem anderen Benutzer</translation>
    </message>
    <message>
        <source>%1 is writable by other users</source>
        <translation>%1 ist für andere Benutzer beschreibbar</translation>
    </message>
    <message>
        <source>%1 is not executable</source>
        <translation>%1 ist nicht ausführbar</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>the data folder is writable by other users</source>
        <translation>der Datenordner ist für andere Benutzer beschreibbar</translation>
    </message>
    <message>
        <source>the working directory is writable by other users</source>
        <translation>das Arbeitsverzeichnis ist für andere Benutzer beschreibbar</translation>
    </message>
</context>
<context>
    <name>SpinButton</name>
    <message>
        <source>Up</source>
        <translation>Auf</translation>
    </message>
    <message>
        <source>One step up; held down, it repeats</source>
        <translation>Einen Schritt hinauf; gedrückt gehalten, wiederholt es sich</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Ab</translation>
    </message>
    <message>
        <source>One step down; held down, it repeats</source>
        <translation>Einen Schritt hinab; gedrückt gehalten, wiederholt es sich</translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>Application Error</source>
        <translation>Anwendungsfehler</translation>
    </message>
    <message>
        <source>Cannot write the shutdown tool %1: %2.</source>
        <translation>Das Abschaltwerkzeug %1 kann nicht geschrieben werden: %2.</translation>
    </message>
    <message>
        <source>Cannot make the folder %1: %2.</source>
        <translation>Der Ordner %1 kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>Halvern is already running in this folder but cannot be reached.</source>
        <translation>Halvern läuft in diesem Ordner bereits, ist aber nicht erreichbar.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Halvern - v 3.5</source>
        <translation>Halvern - v 3.5</translation>
    </message>
    <message>
        <source>No groups yet: Edit → Add Group or Edit → Import PCs.</source>
        <translation>Noch keine Gruppen: Bearbeiten → Gruppe hinzufügen oder Bearbeiten → PCs importieren.</translation>
    </message>
    <message>
        <source>A power-down run is in progress. Stop it and exit?</source>
        <translation>Ein Abschaltlauf ist im Gange. Anhalten und beenden?</translation>
    </message>
    <message>
        <source>Highlight a PC Then Click Set MAC.</source>
        <translation>PC markieren, dann MAC festlegen klicken.</translation>
    </message>
    <message>
        <source>Cancelled. </source>
        <translation>Abgebrochen. </translation>
    </message>
    <message>
        <source>MAC Set : </source>
        <translation>MAC festgelegt : </translation>
    </message>
    <message>
        <source>Cannot write the shutdown tool: </source>
        <translation>Das Abschaltwerkzeug kann nicht geschrieben werden: </translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Halvern!</source>
        <translation>Halvern!</translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation>Neue Gruppe</translation>
    </message>
    <message>
        <source> Del Group</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>View Group</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Add PC    </source>
        <translation>Neuer PC    </translation>
    </message>
    <message>
        <source> Del PC    </source>
        <translation>PC löschen  </translation>
    </message>
    <message>
        <source>  Done      </source>
        <translation>  Fertig     </translation>
    </message>
    <message>
        <source>Abort!</source>
        <translation>Abbrechen!</translation>
    </message>
    <message>
        <source>Timer Shutdown</source>
        <translation>Zeitabschaltung</translation>
    </message>
    <message>
        <source> Shut  Down</source>
        <translation> Herunterfahren</translation>
    </message>
    <message>
        <source> Clean Profiles</source>
        <translation> Profile bereinigen</translation>
    </message>
    <message>
        <source>&amp;Main</source>
        <translation>&amp;Programm</translation>
    </message>
    <message>
        <source>&amp;Halvern</source>
        <translation>&amp;Halvern</translation>
    </message>
    <message>
        <source>&amp;Power On</source>
        <translation>&amp;Einschalten</translation>
    </message>
    <message>
        <source>Res&amp;tart</source>
        <translation>&amp;Neu starten</translation>
    </message>
    <message>
        <source>S&amp;leep</source>
        <translation>&amp;Ruhezustand</translation>
    </message>
    <message>
        <source>Log &amp;Off</source>
        <translation>&amp;Abmelden</translation>
    </message>
    <message>
        <source>&amp;Results</source>
        <translation>Er&amp;gebnisse</translation>
    </message>
    <message>
        <source>&amp;Check PCs</source>
        <translation>PCs &amp;prüfen</translation>
    </message>
    <message>
        <source>&amp;Save Config</source>
        <translation>Einstellungen &amp;speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Add Group</source>
        <translation>&amp;Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Del Group</source>
        <translation>Gruppe &amp;löschen</translation>
    </message>
    <message>
        <source>&amp;View Group</source>
        <translation>Gruppe &amp;anzeigen</translation>
    </message>
    <message>
        <source>Add &amp;PC</source>
        <translation>&amp;PC hinzufügen</translation>
    </message>
    <message>
        <source>Del  P&amp;C</source>
        <translation>PC lösc&amp;hen</translation>
    </message>
    <message>
        <source>D&amp;one</source>
        <translation>&amp;Fertig</translation>
    </message>
    <message>
        <source>Set &amp;MAC</source>
        <translation>&amp;MAC festlegen</translation>
    </message>
    <message>
        <source>&amp;Import PCs...</source>
        <translation>PCs &amp;importieren...</translation>
    </message>
    <message>
        <source>&amp;Export PCs...</source>
        <translation>PCs e&amp;xportieren...</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>E&amp;xtras</translation>
    </message>
    <message>
        <source>&amp;Check All</source>
        <translation>&amp;Alle ankreuzen</translation>
    </message>
    <message>
        <source>&amp;Uncheck All</source>
        <translation>Alle a&amp;bwählen</translation>
    </message>
    <message>
        <source>Set &amp;Timer</source>
        <translation>&amp;Timer stellen</translation>
    </message>
    <message>
        <source>Sc&amp;hedule...</source>
        <translation>&amp;Zeitplan...</translation>
    </message>
    <message>
        <source>&amp;Sort</source>
        <translation>&amp;Sortieren</translation>
    </message>
    <message>
        <source>&amp;Move Up</source>
        <translation>Nach &amp;oben</translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation>Nach &amp;unten</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>O&amp;ptionen</translation>
    </message>
    <message>
        <source>S&amp;kin</source>
        <translation>S&amp;kin</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>&amp;Anzeigen</translation>
    </message>
    <message>
        <source>S&amp;et Timer</source>
        <translation>Timer &amp;stellen</translation>
    </message>
    <message>
        <source>&amp;Timer</source>
        <translation>&amp;Timer</translation>
    </message>
    <message>
        <source>&amp;Halvern!</source>
        <translation>&amp;Halvern!</translation>
    </message>
    <message>
        <source>Export PCs</source>
        <translation>PCs exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Exported %1 PCs of %2 groups to %3</source>
        <translation>%1 PCs aus %2 Gruppen nach %3 exportiert</translation>
    </message>
    <message>
        <source>%1 of %2 PCs did not wake</source>
        <translation>%1 von %2 PCs sind nicht aufgewacht</translation>
    </message>
    <message>
        <source>%1 of %2 PCs did not power down</source>
        <translation>%1 von %2 PCs wurden nicht ausgeschaltet</translation>
    </message>
    <message>
        <source>Around the Move Up and Move Down buttons</source>
        <translation>Um die Knöpfe Nach oben und Nach unten</translation>
    </message>
    <message>
        <source>Around the Halvern! button</source>
        <translation>Um den Knopf Halvern!</translation>
    </message>
    <message>
        <source>Around the Add Group, Del Group and View Group buttons</source>
        <translation>Um die Knöpfe Neue Gruppe, Gruppe löschen und Gruppe zeigen</translation>
    </message>
    <message>
        <source>Around the Add PC, Del PC and Done buttons</source>
        <translation>Um die Knöpfe Neuer PC, PC löschen und Fertig</translation>
    </message>
    <message>
        <source>Around the Timer Shutdown switch</source>
        <translation>Um den Schalter Zeitabschaltung</translation>
    </message>
    <message>
        <source>Around the Abort! button</source>
        <translation>Um den Knopf Abbrechen!</translation>
    </message>
    <message>
        <source>Groups and PCs</source>
        <translation>Gruppen und PCs</translation>
    </message>
    <message>
        <source>The ticked rows are the ones a run powers down</source>
        <translation>Ein Lauf schaltet die angehakten Zeilen aus</translation>
    </message>
    <message>
        <source>Moves the highlighted row one place up</source>
        <translation>Schiebt die markierte Zeile eine Stelle nach oben</translation>
    </message>
    <message>
        <source>Moves the highlighted row one place down</source>
        <translation>Schiebt die markierte Zeile eine Stelle nach unten</translation>
    </message>
    <message>
        <source>Powers down the PCs of the ticked rows</source>
        <translation>Schaltet die PCs der angehakten Zeilen aus</translation>
    </message>
    <message>
        <source>Del Group</source>
        <translation>Gruppe löschen</translation>
    </message>
    <message>
        <source>Shows the PCs of the highlighted group</source>
        <translation>Zeigt die PCs der markierten Gruppe</translation>
    </message>
    <message>
        <source>Add PC</source>
        <translation>Neuer PC</translation>
    </message>
    <message>
        <source>Del PC</source>
        <translation>PC löschen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Back to the list of groups</source>
        <translation>Zurück zur Liste der Gruppen</translation>
    </message>
    <message>
        <source>Cancels the power-off that the ticked PCs were asked for</source>
        <translation>Bricht das Ausschalten ab, das für die angehakten PCs angefordert wurde</translation>
    </message>
    <message>
        <source>Runs Halvern! at the time of Set Timer</source>
        <translation>Startet Halvern! zur Zeit von Timer stellen</translation>
    </message>
    <message>
        <source>Progress of the run</source>
        <translation>Fortschritt des Laufs</translation>
    </message>
    <message>
        <source>Move buttons</source>
        <translation>Verschiebeknöpfe</translation>
    </message>
    <message>
        <source>Group commands</source>
        <translation>Gruppenbefehle</translation>
    </message>
    <message>
        <source>PC commands</source>
        <translation>PC-Befehle</translation>
    </message>
    <message>
        <source>%1 frame</source>
        <translation>Rahmen %1</translation>
    </message>
    <message numerus="yes">
        <source>%n PCs in %1 groups</source>
        <comment>more than one PC, in several groups</comment>
        <translation>
            <numerusform>%n PC in %1 Gruppen</numerusform>
            <numerusform>%n PCs in %1 Gruppen</numerusform>
        </translation>
    </message>
    <message>
        <source>1 PC of %1</source>
        <translation>1 PC von %1</translation>
    </message>
    <message numerus="yes">
        <source>%n PCs of %1</source>
        <comment>more than one PC, of one group</comment>
        <translation>
            <numerusform>%n PC von %1</numerusform>
            <numerusform>%n PCs von %1</numerusform>
        </translation>
    </message>
    <message>
        <source>now</source>
        <comment>an action at once</comment>
        <translation>jetzt</translation>
    </message>
    <message>
        <source>in %1 min</source>
        <comment>an action&apos;s countdown</comment>
        <translation>in %1 min</translation>
    </message>
    <message>
        <source>in %1 s</source>
        <comment>an action&apos;s countdown</comment>
        <translation>in %1 s</translation>
    </message>
    <message>
        <source>Restart %1 %2?</source>
        <comment>the PCs, then when</comment>
        <translation>%1 %2 neu starten?</translation>
    </message>
    <message>
        <source>Log off %1 %2?</source>
        <comment>the PCs, then when</comment>
        <translation>%1 %2 abmelden?</translation>
    </message>
    <message>
        <source>Not started: %1</source>
        <translation>Nicht gestartet: %1</translation>
    </message>
    <message>
        <source>R&amp;eport</source>
        <translation>Ber&amp;icht</translation>
    </message>
</context>
<context>
    <name>TForm5</name>
    <message>
        <source>About Halvern</source>
        <translation>Über Halvern</translation>
    </message>
    <message>
        <source>Remote PC Shutdown Utility</source>
        <translation>Fernabschaltung für PCs</translation>
    </message>
    <message>
        <source>Version 3.5 Build 26</source>
        <translation>Version 3.5 Build 26</translation>
    </message>
    <message>
        <source>Free software, no warranty.</source>
        <translation>Freie Software, ohne Gewähr.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Picture frame</source>
        <translation>Bildrahmen</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>A row of PCs wired to one power switch</source>
        <translation>Eine Reihe PCs an einem Netzschalter</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>Between the notice and the web page</source>
        <translation>Zwischen dem Hinweis und der Webseite</translation>
    </message>
    <message>
        <source>Between the web page and OK</source>
        <translation>Zwischen der Webseite und OK</translation>
    </message>
    <message>
        <source>The maker&apos;s web page: a click opens it in the browser</source>
        <translation>Die Webseite des Herstellers: ein Klick öffnet sie im Browser</translation>
    </message>
</context>
<context>
    <name>TForm6</name>
    <message>
        <source>Set Timer</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Auto Halvern At :</source>
        <translation>Halvern automatisch um :</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbruch</translation>
    </message>
    <message>
        <source>Steps the hour up or down</source>
        <translation>Stellt die Stunde hinauf oder hinab</translation>
    </message>
    <message>
        <source>Steps the minute up or down</source>
        <translation>Stellt die Minute hinauf oder hinab</translation>
    </message>
    <message>
        <source>Either arrow switches between AM and PM</source>
        <translation>Jeder der beiden Pfeile wechselt zwischen AM und PM</translation>
    </message>
    <message>
        <source>Networked computers</source>
        <translation>Vernetzte Computer</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Stunde</translation>
    </message>
    <message>
        <source>1 to 12: Up, Down or type the hour</source>
        <translation>1 bis 12: Auf, Ab oder die Stunde eintippen</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>00 to 59: Up, Down or type the minute</source>
        <translation>00 bis 59: Auf, Ab oder die Minute eintippen</translation>
    </message>
    <message>
        <source>AM or PM</source>
        <translation>AM oder PM</translation>
    </message>
    <message>
        <source>Up, Down, A or P</source>
        <translation>Auf, Ab, A oder P</translation>
    </message>
    <message>
        <source>Hour up and down</source>
        <translation>Stunde auf und ab</translation>
    </message>
    <message>
        <source>Minute up and down</source>
        <translation>Minute auf und ab</translation>
    </message>
    <message>
        <source>AM or PM up and down</source>
        <translation>AM oder PM auf und ab</translation>
    </message>
    <message>
        <source>Auto Halvern At</source>
        <translation>Halvern automatisch um</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Bild</translation>
    </message>
</context>
<context>
    <name>TForm7</name>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Delay </source>
        <translation>Verzögerung </translation>
    </message>
    <message>
        <source>Delay Shut Down for : </source>
        <translation>Herunterfahren verzögern um : </translation>
    </message>
    <message>
        <source>Message </source>
        <translation>Nachricht </translation>
    </message>
    <message>
        <source>Display Shut Down Message </source>
        <translation>Nachricht beim Herunterfahren zeigen </translation>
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
        <source>The message cannot be sent to the PCs (%1). Change it and press OK again.</source>
        <translation>Die Nachricht kann nicht an die PCs gesendet werden (%1). Ändern Sie sie und drücken Sie erneut OK.</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>Verzögerung</translation>
    </message>
    <message>
        <source>A countdown before each PC goes down</source>
        <translation>Ein Countdown, bevor jeder PC ausgeht</translation>
    </message>
    <message>
        <source>Delay Shut Down for</source>
        <translation>Herunterfahren verzögern um</translation>
    </message>
    <message>
        <source>Delay time</source>
        <translation>Verzögerungszeit</translation>
    </message>
    <message>
        <source>In seconds or minutes, set with the arrows</source>
        <translation>In Sekunden oder Minuten, mit den Pfeilen gestellt</translation>
    </message>
    <message>
        <source>Delay up and down</source>
        <translation>Verzögerung auf und ab</translation>
    </message>
    <message>
        <source>Steps the delay up or down</source>
        <translation>Stellt die Verzögerung hinauf oder hinab</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Nachricht</translation>
    </message>
    <message>
        <source>A message shown on the remote screens</source>
        <translation>Eine Nachricht auf den entfernten Bildschirmen</translation>
    </message>
    <message>
        <source>Display Shut Down Message</source>
        <translation>Nachricht beim Herunterfahren zeigen</translation>
    </message>
    <message>
        <source>Message text</source>
        <translation>Nachrichtentext</translation>
    </message>
    <message>
        <source>Shown on the remote screens; no double quotes</source>
        <translation>Auf den entfernten Bildschirmen gezeigt; keine doppelten Anführungszeichen</translation>
    </message>
</context>
<context>
    <name>TargetLists</name>
    <message>
        <source>Ready.</source>
        <translation>Bereit.</translation>
    </message>
    <message>
        <source>Cancelled. </source>
        <translation>Abgebrochen. </translation>
    </message>
    <message>
        <source>Viewing Group : </source>
        <translation>Gruppe : </translation>
    </message>
    <message>
        <source>Add New Group</source>
        <translation>Neue Gruppe</translation>
    </message>
    <message>
        <source>Enter Group Name :</source>
        <translation>Name der Gruppe :</translation>
    </message>
    <message>
        <source>Group Added : </source>
        <translation>Gruppe hinzugefügt : </translation>
    </message>
    <message>
        <source>Highlight a Group Then Click Delete.</source>
        <translation>Gruppe markieren, dann Löschen klicken.</translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation>%1 löschen?</translation>
    </message>
    <message>
        <source>Delete Cancelled.</source>
        <translation>Löschen abgebrochen.</translation>
    </message>
    <message>
        <source>Group Deleted : </source>
        <translation>Gruppe gelöscht : </translation>
    </message>
    <message>
        <source>Highlight a Group Then Click View.</source>
        <translation>Gruppe markieren, dann Anzeigen klicken.</translation>
    </message>
    <message>
        <source>Add New PC</source>
        <translation>Neuer PC</translation>
    </message>
    <message>
        <source>Enter PC Name :</source>
        <translation>Name des PCs :</translation>
    </message>
    <message>
        <source>Cancelled. PC Already Exists.</source>
        <translation>Abgebrochen. PC existiert bereits.</translation>
    </message>
    <message>
        <source>PC Added : </source>
        <translation>PC hinzugefügt : </translation>
    </message>
    <message>
        <source>Highlight a PC Then Click Delete.</source>
        <translation>PC markieren, dann Löschen klicken.</translation>
    </message>
    <message>
        <source>PC Deleted : </source>
        <translation>PC gelöscht : </translation>
    </message>
    <message>
        <source>A PC cannot be named EOF.</source>
        <translation>Ein PC darf nicht EOF heißen.</translation>
    </message>
    <message>
        <source>A PC name cannot hold a blank, a tab or a double quote.</source>
        <translation>Ein PC-Name darf kein Leerzeichen, keinen Tabulator und kein Anführungszeichen enthalten.</translation>
    </message>
    <message>
        <source>A group cannot be named EOF.</source>
        <translation>Eine Gruppe darf nicht EOF heißen.</translation>
    </message>
    <message>
        <source>Group Already Exists.</source>
        <translation>Gruppe existiert bereits.</translation>
    </message>
    <message>
        <source>The files of group %1 would be those of group %2.</source>
        <translation>Die Dateien der Gruppe %1 wären die der Gruppe %2.</translation>
    </message>
</context>
<context>
    <name>ToolCommandLine</name>
    <message>
        <source>countdown below 0 seconds</source>
        <translation>Countdown unter 0 Sekunden</translation>
    </message>
</context>
<context>
    <name>ToolFiles</name>
    <message>
        <source>no MAC address: set one with Set MAC, or power the PC off once over ssh</source>
        <translation>keine MAC-Adresse: eine mit „MAC festlegen“ eintragen oder den PC einmal über ssh ausschalten</translation>
    </message>
</context>
<context>
    <name>ToolInput</name>
    <message>
        <source>PC name holds a blank</source>
        <translation>der PC-Name enthält ein Leerzeichen</translation>
    </message>
    <message>
        <source>PC name holds a tab</source>
        <translation>der PC-Name enthält einen Tabulator</translation>
    </message>
    <message>
        <source>PC name holds a double quote</source>
        <translation>der PC-Name enthält ein doppeltes Anführungszeichen</translation>
    </message>
    <message>
        <source>message holds a double quote</source>
        <translation>die Nachricht enthält ein doppeltes Anführungszeichen</translation>
    </message>
    <message>
        <source>empty PC name</source>
        <translation>leerer PC-Name</translation>
    </message>
    <message>
        <source>PC name longer than 255 characters</source>
        <translation>PC-Name länger als 255 Zeichen</translation>
    </message>
    <message>
        <source>PC name starts with &apos;-&apos;</source>
        <translation>PC-Name beginnt mit „-“</translation>
    </message>
    <message>
        <source>PC name holds a character other than letters, digits, &apos;.&apos;, &apos;-&apos;, &apos;_&apos; and &apos;:&apos;</source>
        <translation>der PC-Name enthält ein anderes Zeichen als Buchstaben, Ziffern, „.“, „-“, „_“ und „:“</translation>
    </message>
    <message>
        <source>message is not valid UTF-8</source>
        <translation>die Nachricht ist kein gültiges UTF-8</translation>
    </message>
    <message>
        <source>message holds a control character</source>
        <translation>die Nachricht enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>message longer than 512 characters</source>
        <translation>Nachricht länger als 512 Zeichen</translation>
    </message>
    <message>
        <source>empty MAC address</source>
        <translation>leere MAC-Adresse</translation>
    </message>
    <message>
        <source>MAC address holds a character that is not a hex digit</source>
        <translation>die MAC-Adresse enthält ein Zeichen, das keine Hexadezimalziffer ist</translation>
    </message>
    <message>
        <source>MAC address is not 6 bytes long</source>
        <translation>die MAC-Adresse ist nicht 6 Bytes lang</translation>
    </message>
    <message>
        <source>MAC address 00:00:00:00:00:00 is no PC&apos;s address</source>
        <translation>die MAC-Adresse 00:00:00:00:00:00 ist keine Adresse eines PCs</translation>
    </message>
    <message>
        <source>MAC address ff:ff:ff:ff:ff:ff is the broadcast address, no PC&apos;s</source>
        <translation>die MAC-Adresse ff:ff:ff:ff:ff:ff ist die Broadcast-Adresse, keine eines PCs</translation>
    </message>
    <message>
        <source>a MAC address is written aa:bb:cc:dd:ee:ff, AA-BB-CC-DD-EE-FF or aabb.ccdd.eeff</source>
        <translation>eine MAC-Adresse wird aa:bb:cc:dd:ee:ff, AA-BB-CC-DD-EE-FF oder aabb.ccdd.eeff geschrieben</translation>
    </message>
    <message>
        <source>an address and prefix are written ADDRESS/PREFIX, such as 10.1.2.0/24</source>
        <translation>Adresse und Präfix werden ADRESSE/PRÄFIX geschrieben, etwa 10.1.2.0/24</translation>
    </message>
    <message>
        <source>the prefix must be 1 to 30</source>
        <translation>das Präfix muss 1 bis 30 sein</translation>
    </message>
    <message>
        <source>MAC address %1 is a group (multicast) address, no PC&apos;s</source>
        <translation>die MAC-Adresse %1 ist eine Gruppenadresse (Multicast), keine eines PCs</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv4 address</source>
        <translation>„%1“ ist keine IPv4-Adresse</translation>
    </message>
    <message>
        <source>%1 is not a unicast address</source>
        <translation>%1 ist keine Unicast-Adresse</translation>
    </message>
    <message>
        <source>%1 is the broadcast address of its subnet</source>
        <translation>%1 ist die Broadcast-Adresse ihres Subnetzes</translation>
    </message>
</context>
<context>
    <name>ToolUse</name>
    <message>
        <source>it was deleted again and again while it was being written</source>
        <translation>es wurde immer wieder gelöscht, während es geschrieben wurde</translation>
    </message>
</context>
<context>
    <name>TrayLogic</name>
    <message>
        <source>Timer</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Timer - </source>
        <translation>Timer - </translation>
    </message>
</context>
<context>
    <name>UserError</name>
    <message>
        <source>File not found</source>
        <translation>Datei nicht gefunden</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Ungültiger Dateiname</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Zu viele offene Dateien</translation>
    </message>
    <message>
        <source>File access denied</source>
        <translation>Dateizugriff verweigert</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Datenträger voll</translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation>E/A-Fehler %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; ist keine gültige ganze Zahl</translation>
    </message>
</context>
<context>
    <name>UserFolder</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>the program carries no starter data</source>
        <translation>das Programm enthält keine Startdaten</translation>
    </message>
    <message>
        <source>%1: cannot be entered</source>
        <translation>%1: kann nicht geöffnet werden</translation>
    </message>
</context>
</TS>
