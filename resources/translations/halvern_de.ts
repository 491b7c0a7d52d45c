<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DialogPrompter</name>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Halvern Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter finds the next place</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source># Halvern Help

The guide is missing from this program.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImportPlan</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already in </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC learned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC changes from </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refused: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no PC name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>group %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>duplicate of line %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the MAC address of line %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No group chosen.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imported %1 PC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Imported %1 PCs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> into %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> into %1 groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 MAC address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 MAC addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; %1 refused</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImportWindow</name>
    <message>
        <source>Import PCs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One PC a line, optionally followed by a MAC address and a group:
lab01 00:11:22:33:44:55 Lab A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From &amp;file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Scan a subnet...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install nmap to scan a subnet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pre&amp;view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing is written until Import is pressed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Group:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type a subnet as address/length, for example 192.168.1.0/24.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is no IPv4 subnet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A scan covers at most a /20 (4,096 addresses).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pasted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import PCs from a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC lists and leases (*.csv *.tsv *.txt *.leases *.xml);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan a subnet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subnet to scan (for example 192.168.1.0/24):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scanning %1: %2 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The scan failed: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scan cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel &amp;scan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC to add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PCs to add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power On refuses %1; mend it by hand.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What happens</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PcCheck</name>
    <message>
        <source>Checked.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %1 of %2 ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 reachable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 waiting</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PowerDownRun</name>
    <message>
        <source>Complete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Powering On..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aborting Halvern..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Powering Down..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select PC(s) Then Click Halvern.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Group(s) Then Click Halvern.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restarting..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Going to Sleep..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logging Off..</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultsModel</name>
    <message>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Detail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tries</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accepted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Awake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Did not wake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reachable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power off now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power off in %1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power off in %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart in %1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart in %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sleep now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sleep in %1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sleep in %1 s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log off now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log off in %1 min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log off in %1 s</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResultsWindow</name>
    <message>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Results of:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All outcomes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Outcome:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group or PC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Find:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R&amp;etry Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> of </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no PCs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No run yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Earlier results could not be read: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kept results: they cannot be retried.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The check before a run: nothing was powered down.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last run before this start of the program.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Results As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Run</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power On</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunLock</name>
    <message>
        <source>Another run is writing log.txt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Another run is writing log.txt (process %1 on %2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot lock log.txt: %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot lock log.txt: %1 cannot be made.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RunResults</name>
    <message>
        <source>Complete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Powering On..</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %1 of %2 awake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %1 of %2 accepted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 did not wake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 not started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 skipped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 waiting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: see Results.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScheduleWindow</name>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines that are no rule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Action</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add Rule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Remove Rule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Days without runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A&amp;dd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R&amp;emove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import calendar...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next runs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 line %2: %3 (%4)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not added: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Added: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import calendar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>iCalendar files (*.ics);;All files (*)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not imported: %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Imported %n day(s) or range(s) without runs.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n event(s) with a time of day left out.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Mon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sun</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetMacDialog</name>
    <message>
        <source>Set MAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC address of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address/prefix of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;MAC address of %1 :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Address/prefix :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not known yet: a power-off over ssh learns both.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Learned from the PC; what you set here takes its place.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set by hand.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The address and prefix are for a wake-up across subnets: the directed and unicast ways. Leave it empty otherwise.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StartUp</name>
    <message>
        <source>Halvern is already running in this folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the shutdown tool %1: %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Halvern - v 3.5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No groups yet: Edit → Add Group or Edit → Import PCs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A power-down run is in progress. Stop it and exit?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight a PC Then Click Set MAC.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC Set : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write the shutdown tool: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Halvern!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Del Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add PC    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Del PC    </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  Done      </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abort!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timer Shutdown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Shut  Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Clean Profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Main</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Halvern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Power On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Res&amp;tart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;leep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log &amp;Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Check PCs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Save Config</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Del Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add &amp;PC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Del  P&amp;C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>D&amp;one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set &amp;MAC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Import PCs...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Export PCs...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Check All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Uncheck All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set &amp;Timer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sc&amp;hedule...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Sort</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Move Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;kin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S&amp;et Timer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Timer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Halvern!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export PCs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exported %1 PCs of %2 groups to %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 PCs did not wake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 PCs did not power down</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm5</name>
    <message>
        <source>About Halvern</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote PC Shutdown Utility</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version 3.5 Build 26</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free software, no warranty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm6</name>
    <message>
        <source>Set Timer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Halvern At :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TForm7</name>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delay </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delay Shut Down for : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display Shut Down Message </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The message cannot be sent to the PCs (%1). Change it and press OK again.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TargetLists</name>
    <message>
        <source>Ready.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled. A PC cannot be named EOF.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled. A PC name cannot hold a blank, a tab or a double quote.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled. Group Already Exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled. The files of group %1 would be those of group %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Viewing Group : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add New Group</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Group Name :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled. A group cannot be named EOF.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group Added : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight a Group Then Click Delete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Cancelled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group Deleted : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight a Group Then Click View.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add New PC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter PC Name :</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancelled. PC Already Exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC Added : </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight a PC Then Click Delete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC Deleted : </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TrayLogic</name>
    <message>
        <source>Timer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timer - </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserError</name>
    <message>
        <source>File not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File access denied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
