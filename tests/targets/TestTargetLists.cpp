// Tests of TargetLists: every command on a plain in-memory list, against the
// data files on disk byte for byte, the status text and the enabled commands.
#include "FakeTargetsHost.h"
#include "errors/UserError.h"
#include "support/DataFolder.h"
#include "targets/TargetLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

#include <sys/stat.h>

// Drives TargetLists through tables of small scripts. For each row init builds a fresh data
// folder, a fake host and the lists under test; run then interprets the script step by step, and
// runCase compares the whole end state: error, status, rows, highlight, commands, view, group,
// questions and files. A case states what differs from the state init leaves. The last tests leave
// this table, as they need prompts, special files in place of data files, or a half-finished save.
// File steps use paths relative to data/, so they depend on the folder init made.
Q_DECLARE_METATYPE(View)
Q_DECLARE_METATYPE(DataFolder::Special)

namespace {

// The data folder every case starts from: three groups, Lab and Spare ticked.
const QList<std::pair<const char*, const char*>> kFixture = {
    {"groups.ini", "Lab,Office,Spare,EOF"},
    {"groupsconfig.ini", "checked,unchecked,checked"},
    {"Lab.ini", "ws-1,ws-2,ws-3,EOF"},
    {"Labconfig.ini", "unchecked,checked,unchecked"},
    {"Office.ini", "EOF"},
    {"Officeconfig.ini", "EOF"},
    {"Spare.ini", "pc-9,EOF"},
    {"Spareconfig.ini", "checked"},
    {"halvern.ini", "checked,unchecked,unchecked,MacMetal (internal)"},
};

// "a,b,EOF" as file bytes: every line ended by CR LF; "" is an empty file.
QByteArray fileBytes(const QString& lines)
{
    QByteArray bytes;
    // Splitting an empty text gives one empty item, so without this return an empty file would
    // come out as a lone CR LF.
    if (lines.isEmpty())
        return bytes;
    // Empty items are kept: "a,,EOF,b" becomes four lines, the second one blank. A comma therefore
    // cannot be part of a line.
    for (const QString& line : lines.split(u','))
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// A file's bytes with CR and LF made visible, so a comparison shows them.
QString visible(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(u'\n', QStringLiteral("\\n"));
    return text;
}

// Both sides of a comparison pass through here. A QMap iterates in key order, so equal folders
// give equal text, and since line ends are escaped each line of the result stands for exactly one
// file.
QString render(const QMap<QString, QByteArray>& files)
{
    QStringList lines;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        lines.append(it.key() + u'=' + visible(it.value()));
    return lines.join(u'\n');
}

// "*b|A": rows b (ticked) and A; "" is no rows.
QList<Row> parseRows(const QString& text)
{
    QList<Row> rows;
    // Needed for the same reason as in fileBytes: without it "" would give one row with an empty
    // name instead of no rows.
    if (text.isEmpty())
        return rows;
    // One leading star is the tick and is cut off. A star alone, as in "a|*", is a ticked row
    // whose text is empty.
    for (const QString& item : text.split(u'|'))
        rows.append(item.startsWith(u'*') ? Row{item.mid(1), true} : Row{item, false});
    return rows;
}

// Writes the list in the notation parseRows reads, so a case can give the rows it sets and the
// rows it expects in the same form.
QString renderRows(const CheckList& list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append((list.ticked(i) ? QStringLiteral("*") : QString()) + list.text(i));
    return items.join(u'|');
}

// The table's state names for the commands' enabled states.
QString stateName(const TargetsHost& host)
{
    // The order here is the order of the words in the joined text below, so it must match the
    // order inside the keys of the states table. A reordered entry would stop those keys from
    // matching.
    static const QList<std::pair<Command, const char*>> names = {
        {Command::AddGroup, "AddGroup"},   {Command::DelGroup, "DelGroup"},
        {Command::ViewGroup, "ViewGroup"}, {Command::AddPc, "AddPc"},
        {Command::DelPc, "DelPc"},         {Command::Done, "Done"},
        {Command::MoveUp, "MoveUp"},       {Command::MoveDown, "MoveDown"},
    };
    QStringList on;
    for (const auto& [command, name] : names) {
        if (host.commandEnabled(command))
            on.append(QLatin1String(name));
    }
    const QString list = on.join(u' ');
    static const QHash<QString, QString> states = {
        {"AddGroup", "G0"},
        {"AddGroup DelGroup ViewGroup MoveUp MoveDown", "G1"},
        {"AddPc Done", "P0"},
        {"AddPc DelPc Done MoveUp MoveDown", "P1"},
    };
    // A set of commands without a short name is returned as its plain list of names. Cases use
    // this for the state in which Move Up and Move Down alone are off: "AddGroup DelGroup
    // ViewGroup".
    return states.value(list, list);
}

// Every word other than yes and no, "neither" among them, stands for a question that was closed
// without an answer.
Answer parseAnswer(const QString& word)
{
    if (word == u"yes")
        return Answer::Yes;
    if (word == u"no")
        return Answer::No;
    return Answer::Neither;
}

// What one script should leave behind. The defaults are the state right after init, so a field
// that a case leaves out is still checked, as "unchanged". Cases fill it with designated
// initializers, which must follow the order of declaration, so a new field has to be placed with
// that in mind.
struct Case {
    QString script;
    // The text init sets last. A case that keeps this default proves that its commands did not
    // touch the status.
    QString status = "Before.";
    QString rows = "*Lab|Office|*Spare";
    // -1 means that no row is highlighted.
    int highlight = -1;
    // A short name from stateName, or the names of the enabled commands separated by blanks where
    // no short name exists.
    QString state = "G0";
    View view = View::Groups;
    QString group = "";
    QString changes = ""; // "file=lines;file=<gone>" against the fixture
    QString error = "";
    QString questions = "";
};

} // namespace

// Qt Test runs every private slot as a test, apart from init, cleanup and the _data slots, and
// calls init and cleanup around each data row. Helpers must therefore stay out of the slots
// section. The five groups that share runCase differ only in their tables.
class TestTargetLists : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listCommands_data();
    void listCommands() { runCase(); }
    void groupCommands_data();
    void groupCommands() { runCase(); }
    void pcCommands_data();
    void pcCommands() { runCase(); }
    void namesAndTicksStayPaired_data();
    void namesAndTicksStayPaired() { runCase(); }
    void fileErrors_data();
    void fileErrors() { runCase(); }

    void promptsOfTheAddCommands();

    void hostileDataFiles_data();
    void hostileDataFiles();
    void delGroupRemovesASpecialFileNotWhatItNames_data();
    void delGroupRemovesASpecialFileNotWhatItNames();
    void interruptedSavesAreCompletedBeforeReading_data();
    void interruptedSavesAreCompletedBeforeReading();

private:
    static void columns();
    static void addCase(const char* name, const Case& c);
    void runCase();
    void run(const QString& script);
    QMap<QString, QByteArray> dataFiles() const;

    // Owns the folder that the relative data/ paths lead to; a new one is made for every row, so
    // no case sees the files of another.
    std::unique_ptr<DataFolder> m_data;
    // The bytes init wrote, by file name. runCase applies a case's changes to a copy of this to
    // get the files it expects.
    QMap<QString, QByteArray> m_fixture;
    // Host and lists are raw pointers made in init and deleted in cleanup. The lists are built on
    // the host, so the host has to outlive them.
    FakeTargetsHost* m_host = nullptr;
    TargetLists* m_lists = nullptr;
};

void TestTargetLists::init()
{
    // This comes first because opening a file for writing creates no folder: data/ must exist
    // before the loop below runs.
    m_data = std::make_unique<DataFolder>(DataFolder::Contents::Empty);
    m_fixture.clear();
    for (const auto& [name, lines] : kFixture) {
        QFile file(QStringLiteral("data/") + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileBytes(QLatin1String(lines)));
        // The same bytes go into the file and the baseline, so a later difference comes from the
        // script and not from how the fixture is encoded.
        m_fixture.insert(QLatin1String(name), fileBytes(QLatin1String(lines)));
    }
    // As the window does at creation.
    m_host = new FakeTargetsHost;
    m_lists = new TargetLists(*m_host);
    m_lists->setInitialAvailability();
    m_lists->fillGroupView();
    // Set after the set-up calls, so that whatever they showed is replaced and a later change of
    // the status belongs to the script.
    m_host->setStatus("Before.");
}

void TestTargetLists::cleanup()
{
    // The lists go before the host they were built on, and the folder goes last, when nothing that
    // works on its files is left.
    delete m_lists;
    delete m_host;
    m_data.reset();
}

QMap<QString, QByteArray> TestTargetLists::dataFiles() const
{
    QMap<QString, QByteArray> files;
    // A nodata step renames the folder to data.away. Reading it there lets those cases still prove
    // that no file changed.
    const QDir folder(QDir("data").exists() ? "data" : "data.away");
    // Hidden files are included, so a temporary file left behind shows up as an extra entry and
    // fails the comparison. A file that cannot be opened is left out and shows up as missing.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

// Steps separated by ";": a verb, then after one blank its argument, taken
// as it stands (trailing blanks included). A failing step ends the script.
void TestTargetLists::run(const QString& script)
{
    CheckList& list = m_host->list();
    // Empty parts are skipped, so an empty script does nothing and leaves the state of init to be
    // checked. A semicolon cannot be part of an argument.
    for (QString step : script.split(u';', Qt::SkipEmptyParts)) {
        // Only leading blanks are removed. Trimming both ends would break "addGroup Lab ", whose
        // trailing blank belongs to the name.
        while (step.startsWith(u' '))
            step.remove(0, 1);
        // The first blank ends the verb and later ones stay in the argument: "addPc ws 4" gives
        // the verb addPc and the name "ws 4".
        const qsizetype blank = step.indexOf(u' ');
        const QString verb = blank < 0 ? step : step.left(blank);
        // A verb without a blank gets a null string. For addGroup and addPc that is the answer of
        // a cancelled prompt, the same one promptsOfTheAddCommands gives.
        const QString arg = blank < 0 ? QString() : step.mid(blank + 1);
        if (verb == u"hl") { // the user highlights a row
            // The in-memory list has no mouse, so the click that comes with a user's highlight is
            // made by hand. The select step leaves it out, to reach states where the highlight
            // changed and the commands were not updated.
            list.setHighlighted(arg.toInt());
            m_lists->click();
        } else if (verb == u"tick") { // the user ticks or unticks a row
            // Toggles the row named by the argument, whatever row is highlighted, and does not
            // move the highlight: "tick 1" on the fixture ticks Office while the highlight stays
            // at -1.
            list.setTicked(arg.toInt(), !list.ticked(arg.toInt()));
            m_lists->click();
        } else if (verb == u"rows") {
            // Replaces the rows on screen and no file, so a script can make the list and the files
            // differ on purpose.
            list.setRows(parseRows(arg));
        } else if (verb == u"select") { // a highlight without a click event
            list.setHighlighted(arg.toInt());
        } else if (verb == u"click") {
            m_lists->click();
        } else if (verb == u"checkAll") {
            m_lists->checkAll();
        } else if (verb == u"uncheckAll") {
            m_lists->uncheckAll();
        } else if (verb == u"sort") {
            m_lists->sort();
        } else if (verb == u"up") {
            m_lists->moveUp();
        } else if (verb == u"down") {
            m_lists->moveDown();
        } else if (verb == u"fill") {
            m_lists->fillGroupView();
        } else if (verb == u"save") {
            m_lists->saveShown();
        } else if (verb == u"addGroup") {
            // Assigning a new list of answers, here and in the other prompting steps, drops an
            // answer that an earlier command did not use, so it cannot reach a later prompt.
            m_host->textAnswers = {arg};
            m_lists->addGroup();
        } else if (verb == u"addPc") {
            m_host->textAnswers = {arg};
            m_lists->addPc();
        } else if (verb == u"delGroup") {
            m_host->yesNoAnswers = {parseAnswer(arg)};
            m_lists->delGroup();
        } else if (verb == u"delPc") {
            m_host->yesNoAnswers = {parseAnswer(arg)};
            m_lists->delPc();
        } else if (verb == u"view") {
            m_lists->viewGroup();
        } else if (verb == u"done") {
            m_lists->done();
        } else if (verb == u"status") {
            m_host->setStatus(arg);
        } else if (verb == u"write") { // a file edited by hand: "name=lines"
            // The first equals sign ends the file name. The list on screen does not follow the
            // file until a later command reads it, which is why many scripts go on with fill.
            const qsizetype eq = arg.indexOf(u'=');
            QFile file(QStringLiteral("data/") + arg.left(eq));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(fileBytes(arg.mid(eq + 1)));
        } else if (verb == u"rm") {
            QVERIFY(QFile::remove(QStringLiteral("data/") + arg));
        } else if (verb == u"ro") {
            // Takes the write permission from everybody but leaves the file readable, so dataFiles
            // can still compare its content afterwards.
            QVERIFY(::chmod(QFile::encodeName(QStringLiteral("data/") + arg).constData(), 0444) ==
                    0);
        } else if (verb == u"nodata") {
            // Renamed and not deleted, so that the files can still be compared once the commands
            // have failed.
            QVERIFY(QDir().rename("data", "data.away"));
        } else {
            // A misspelt verb fails the row; passed over silently, it could leave a case that
            // tests nothing.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

// The columns must have the same order and types as the values addCase streams in. runCase fetches
// them by name, so a renamed column has to be renamed there as well.
void TestTargetLists::columns()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("highlight");
    QTest::addColumn<QString>("state");
    QTest::addColumn<View>("view");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("questions");
}

void TestTargetLists::addCase(const char* name, const Case& c)
{
    // One value for each column, in the order of columns(). Qt Test checks the types while the
    // table is built, not when this is compiled.
    QTest::newRow(name) << c.script << c.status << c.rows << c.highlight << c.state << c.view
                        << c.group << c.changes << c.error << c.questions;
}

void TestTargetLists::runCase()
{
    QFETCH(QString, script);
    QFETCH(QString, status);
    QFETCH(QString, rows);
    QFETCH(int, highlight);
    QFETCH(QString, state);
    QFETCH(View, view);
    QFETCH(QString, group);
    QFETCH(QString, changes);
    QFETCH(QString, error);
    QFETCH(QString, questions);

    QString failure;
    // An error ends the script at the step that raised it, and the state is then compared as that
    // step left it. Without an error the message stays empty, which is what a case expects unless
    // it names one.
    try {
        run(script);
    } catch (const UserError& e) {
        failure = e.message();
    }
    // The check macros return from run alone, so a failed check inside a step comes back here as a
    // normal return. Comparing the rest would only report follow-up failures.
    if (QTest::currentTestFailed())
        return;
    // Compared before everything else, because an unexpected error explains any difference in the
    // state after it.
    QCOMPARE(failure, error);
    QCOMPARE(m_host->status(), status);
    QCOMPARE(renderRows(m_host->list()), rows);
    QCOMPARE(m_host->list().highlighted(), highlight);
    QCOMPARE(stateName(*m_host), state);
    QCOMPARE(m_lists->view(), view);
    QCOMPARE(m_lists->currentGroup(), group);
    // An empty expectation matters too: it proves that a refused command did not ask the user
    // first.
    QCOMPARE(m_host->questions.join(u'|'), questions);

    // Starts from the complete fixture, so a file that the case does not mention must still hold
    // its first bytes.
    QMap<QString, QByteArray> expected = m_fixture;
    if (!changes.isEmpty()) {
        for (const QString& change : changes.split(u';')) {
            // "Spareconfig.ini=" expects an empty file, while "Spareconfig.ini=<gone>" expects
            // none. A name that is not in the fixture adds a new file to the expectation.
            const qsizetype eq = change.indexOf(u'=');
            const QString file = change.left(eq);
            const QString lines = change.mid(eq + 1);
            if (lines == u"<gone>")
                expected.remove(file);
            else
                expected.insert(file, fileBytes(lines));
        }
    }
    // The whole folder is compared, so a file written, created or removed by mistake fails the
    // case even if nobody thought of listing it.
    QCOMPARE(render(dataFiles()), render(expected));
}

void TestTargetLists::listCommands_data()
{
    columns();
    addCase("the window starts with the group view and only Add Group on", {.script = ""});
    addCase("a click in the group view turns the row commands on",
            {.script = "hl 1", .status = "Ready.", .highlight = 1, .state = "G1"});
    // The highlight stays at -1 and still the row commands come on: the click turns them on, not
    // the highlight. No changes are listed, so the new tick must not have reached
    // groupsconfig.ini.
    addCase("a tick in the group view does the same and saves nothing",
            {.script = "tick 1", .status = "Ready.", .rows = "*Lab|*Office|*Spare", .state = "G1"});
    addCase("a click in the PC view shows the group's name", {.script = "hl 0; view; hl 2",
                                                              .status = "Viewing Group : Lab",
                                                              .rows = "ws-1|*ws-2|ws-3",
                                                              .highlight = 2,
                                                              .state = "P1",
                                                              .view = View::Pcs,
                                                              .group = "Lab"});
    // The status stays "Before." and the state G0, so Check All, unlike a tick by the user, does
    // not count as a click.
    addCase("Check All ticks every row and leaves status and commands",
            {.script = "checkAll", .rows = "*Lab|*Office|*Spare"});
    addCase("Uncheck All unticks every row", {.script = "hl 2; uncheckAll",
                                              .status = "Ready.",
                                              .rows = "Lab|Office|Spare",
                                              .highlight = 2,
                                              .state = "G1"});
    addCase("Check All on an empty list does nothing", {.script = "rows ; checkAll", .rows = ""});
    addCase("Sort orders without regard to case, ticks travel with their rows",
            {.script = "rows *b|A; sort", .rows = "A|*b"});
    addCase("Sort puts Alpha before beta and gamma",
            {.script = "rows beta|Alpha|gamma; sort", .rows = "Alpha|beta|gamma"});
    // The highlight is a position and does not follow the text: c was highlighted at 0 and moves
    // to 2, while 0 stays highlighted and now holds a.
    addCase("Sort keeps the highlight on its position",
            {.script = "rows c|*b|a; select 0; sort", .rows = "a|*b|c", .highlight = 0});
    // By code point É and é come after Z, so a plain comparison would put both behind Zulu. The
    // expected order treats them as forms of e, with ÉCOLE before élan because c comes before l.
    addCase("Sort puts accented letters beside their plain ones",
            {.script = "rows Zulu|élan|ÉCOLE|apple|Ωmega; sort",
             .rows = "apple|ÉCOLE|élan|Zulu|Ωmega"});
    // A comparison by code would give A, B, a, b. With case ignored, a equals A and B equals b,
    // and each pair must keep its old order, so the sort has to be stable: a, A, then the ticked
    // B, b.
    addCase("Sort keeps the order of texts equal but for case",
            {.script = "rows *B|a|b|A; sort", .rows = "a|A|*B|b"});
    addCase("Move Up swaps the highlighted row with the one above, ticks and highlight travel",
            {.script = "rows a|*b|c; select 1; up", .rows = "*b|a|c", .highlight = 0});
    addCase("Move Up twice stops at the first row",
            {.script = "rows a|*b|c; select 1; up; up", .rows = "*b|a|c", .highlight = 0});
    addCase("Move Down moves the highlighted row down",
            {.script = "rows *a|b|c; select 0; down", .rows = "b|*a|c", .highlight = 1});
    // The row goes from 0 to 1 to 2 and the highlight goes with it; the third step finds it at the
    // end and changes nothing.
    addCase(
        "Move Down keeps following the same row to the end",
        {.script = "rows *a|b|c; select 0; down; down; down", .rows = "b|c|*a", .highlight = 2});
    addCase("Move Up or Down without a highlight changes nothing",
            {.script = "rows a|b; up; down", .rows = "a|b"});
    // The fixture's rows are already in sorted order and the two moves cancel out, so the rows end
    // as they began. What is tested is that the status X and the state G1 survive all three
    // commands.
    addCase(
        "moves leave the status text and the commands",
        {.script = "hl 1; status X; down; up; sort", .status = "X", .highlight = 1, .state = "G1"});
    // After the move the rows are Office, Lab, Spare, and tick 0 then ticks Office. The names file
    // gets the new order and a closing EOF; the states file gets one line for each row and no EOF.
    addCase(
        "Save Config in the group view writes the list as shown",
        {.script = "hl 0; down; tick 0; save",
         .status = "Ready.",
         .rows = "*Office|*Lab|*Spare",
         .highlight = 1,
         .state = "G1",
         .changes = "groups.ini=Office,Lab,Spare,EOF;groupsconfig.ini=checked,checked,checked"});
    // Moving ws-3 up gives ws-1, ws-3, ws-2, and ws-2 keeps its tick; tick 0 adds the one on ws-1.
    // The group list and its ticks are not among the changes, so they must stay as they were.
    addCase("Save Config in the PC view writes only the group's two files",
            {.script = "hl 0; view; hl 2; up; tick 0; save",
             .status = "Viewing Group : Lab",
             .rows = "*ws-1|ws-3|*ws-2",
             .highlight = 1,
             .state = "P1",
             .view = View::Pcs,
             .group = "Lab",
             .changes = "Lab.ini=ws-1,ws-3,ws-2,EOF;Labconfig.ini=checked,unchecked,checked"});
    // "Checked" differs in case and leaves a unticked; the blank second name takes the second
    // state, which is exact, and gives a ticked empty row. EOF ends the list, so b and the third
    // state are not shown.
    addCase(
        "filling stops at EOF and ticks only exact checked lines",
        {.script = "write groups.ini=a,,EOF,b;write groupsconfig.ini=Checked,checked,checked;fill",
         .rows = "a|*",
         .changes = "groups.ini=a,,EOF,b;groupsconfig.ini=Checked,checked,checked"});
    addCase("filling reads to the end of a list without EOF, short states untick",
            {.script = "write groups.ini=a,b,c;write groupsconfig.ini=checked;fill",
             .rows = "*a|b|c",
             .changes = "groups.ini=a,b,c;groupsconfig.ini=checked"});
}

void TestTargetLists::groupCommands_data()
{
    columns();
    addCase("Add Group cancelled changes nothing, not even the status", {.script = "addGroup"});
    // groupsconfig.ini is not among the changes: it keeps three lines for four groups. That is
    // enough, since a name without a state line is shown unticked. The new group's files start
    // with EOF alone.
    addCase("Add Group appends the group unticked and creates its two files",
            {.script = "hl 1; addGroup Net",
             .status = "Group Added : Net",
             .rows = "*Lab|Office|*Spare|Net",
             .highlight = 1,
             .state = "G1",
             .changes = "groups.ini=Lab,Office,Spare,Net,EOF;Net.ini=EOF;Netconfig.ini=EOF"});
    addCase("Add Group takes a trailing blank as part of a new name",
            {.script = "addGroup Lab ",
             .status = "Group Added : Lab ",
             .rows = "*Lab|Office|*Spare|Lab ",
             .changes = "groups.ini=Lab,Office,Spare,Lab ,EOF;Lab .ini=EOF;Lab config.ini=EOF"});
    // The new list is made from the names in the file plus Net, not from the rows. Zeta exists
    // only on screen and is not written, and the sorted order does not reach the file.
    addCase("Add Group after Sort appends after the sorted rows and keeps the file's order",
            {.script = "rows *Zeta|Lab|Office|*Spare; sort; addGroup Net",
             .status = "Group Added : Net",
             .rows = "Lab|Office|*Spare|*Zeta|Net",
             .changes = "groups.ini=Lab,Office,Spare,Net,EOF;Net.ini=EOF;Netconfig.ini=EOF"});
    addCase("Add Group refuses a name that differs only in case",
            {.script = "addGroup LAB", .status = "Cancelled. Group Already Exists."});
    // Lower-casing letter by letter is not enough here: the typed word ends in the final sigma ς,
    // while a capital Σ becomes σ. The two match only under Unicode case folding, where both forms
    // of the letter are the same.
    addCase("Add Group folds case beyond A to Z",
            {.script = "rows Lab|Office|Spare|ΣΑΣ; addGroup σας",
             .status = "Cancelled. Group Already Exists.",
             .rows = "Lab|Office|Spare|ΣΑΣ"});
    // The group's list file would be labConfig.ini, which is Lab's Labconfig.ini once case is
    // ignored. Each group takes two file names, so comparing group names alone would miss the
    // clash.
    addCase("Add Group refuses a name whose list file is another group's check marks",
            {.script = "addGroup labConfig",
             .status = "Cancelled. The files of group labConfig would be those of group Lab."});
    // The reverse of the clash above: group Netconfig owns Netconfig.ini, and NET would need that
    // name for its check marks. Spa is accepted on the way, so merely being the beginning of Spare
    // is no reason to refuse.
    addCase("Add Group refuses a name whose check marks are another group's list file",
            {.script = "addGroup Spa; addGroup Netconfig; addGroup NET",
             .status = "Cancelled. The files of group NET would be those of group Netconfig.",
             .rows = "*Lab|Office|*Spare|Spa|Netconfig",
             .changes =
                 "groups.ini=Lab,Office,Spare,Spa,Netconfig,EOF;Spa.ini=EOF;Spaconfig.ini=EOF;"
                 "Netconfig.ini=EOF;Netconfigconfig.ini=EOF"});
    // There is no fill after the write, so Printers is in the file and not among the rows.
    // Checking the rows alone would add the group a second time.
    addCase("Add Group checks the group list on disk as well as the rows",
            {.script = "write groups.ini=Lab,Office,Spare,Printers,EOF; addGroup printers",
             .status = "Cancelled. Group Already Exists.",
             .changes = "groups.ini=Lab,Office,Spare,Printers,EOF"});
    addCase("Add Group refuses EOF",
            {.script = "addGroup EOF", .status = "Cancelled. A group cannot be named EOF."});
    addCase("Add Group refuses a backslash",
            {.script = "addGroup a\\b",
             .status = "Cancelled. A group name cannot hold any of \\ / : * ? \" < > |."});
    addCase("Add Group refuses a slash",
            {.script = "addGroup ../x",
             .status = "Cancelled. A group name cannot hold any of \\ / : * ? \" < > |."});
    addCase("Add Group refuses a control character",
            {.script = "addGroup a\tb",
             .status = "Cancelled. A group name cannot hold control characters."});
    // The group's list file would be Groups.ini, which equals groups.ini when case is ignored.
    addCase("Add Group refuses the name of the program's own files",
            {.script = "addGroup Groups",
             .status = "Cancelled. The group name is taken by one of the program's own files."});
    addCase("Add Group refuses a name too long for a file name",
            {.script =
                 "addGroup 0123456789012345678901234567890123456789012345678901234567890123456789"
                 "0123456789012345678901234567890123456789012345678901234567890123456789"
                 "0123456789012345678901234567890123456789012345678901234567890123456789"
                 "0123456789012345678901234567890123456",
             .status = "Cancelled. The group name is too long for a file name."});
    addCase("Del Group without a highlighted row asks nothing",
            {.script = "delGroup yes", .status = "Highlight a Group Then Click Delete."});
    // The fourth row exists only on screen, while the file names three groups. Index 3 therefore
    // has no name behind it, and the command ends as if no row were highlighted.
    addCase("Del Group on a row beyond the group list's names asks nothing",
            {.script = "rows Lab|Office|Spare|Extra; hl 3; delGroup yes",
             .status = "Highlight a Group Then Click Delete.",
             .rows = "Lab|Office|Spare|Extra",
             .highlight = 3,
             .state = "G1"});
    addCase("Del Group answered No changes nothing and stays available",
            {.script = "hl 0; delGroup no",
             .status = "Delete Cancelled.",
             .highlight = 0,
             .state = "G1",
             .questions = "Delete Lab?"});
    addCase("Del Group question closed without an answer counts as No",
            {.script = "hl 0; delGroup neither",
             .status = "Delete Cancelled.",
             .highlight = 0,
             .state = "G1",
             .questions = "Delete Lab?"});
    // The unsaved tick on Office is saved along with the deletion, so both remaining groups are
    // written as checked. Afterwards no row is highlighted and the state is back at G0.
    addCase("Del Group answered Yes removes the group, its files and its tick line",
            {.script = "hl 0; tick 1; delGroup yes",
             .status = "Group Deleted : Lab",
             .rows = "*Office|*Spare",
             .changes = "groups.ini=Office,Spare,EOF;Lab.ini=<gone>;Labconfig.ini=<gone>;"
                        "groupsconfig.ini=checked,checked",
             .questions = "Delete Lab?"});
    addCase("Del Group of a group without files deletes it without complaint",
            {.script = "rm Office.ini; rm Officeconfig.ini; hl 1; delGroup yes",
             .status = "Group Deleted : Office",
             .rows = "*Lab|*Spare",
             .changes = "groups.ini=Lab,Spare,EOF;Office.ini=<gone>;Officeconfig.ini=<gone>;"
                        "groupsconfig.ini=checked,checked",
             .questions = "Delete Office?"});
    // Joined to the data folder, ../Lab.ini would name a file outside it. The name is checked
    // before the question, so nothing is asked and no file is touched.
    addCase("Del Group of a hand-edited name that cannot be a file name forms no path",
            {.script = "write groups.ini=../Lab,Office,Spare,EOF; fill; hl 0; delGroup yes",
             .status =
                 "Cannot Use Group : ../Lab. A group name cannot hold any of \\ / : * ? \" < > |.",
             .rows = "*../Lab|Office|*Spare",
             .highlight = 0,
             .state = "G1",
             .changes = "groups.ini=../Lab,Office,Spare,EOF"});
    addCase("View Group shows the group's PCs with their stored ticks",
            {.script = "hl 0; view",
             .status = "Viewing Group : Lab",
             .rows = "ws-1|*ws-2|ws-3",
             .state = "P0",
             .view = View::Pcs,
             .group = "Lab"});
    addCase("View Group of an empty group shows an empty list", {.script = "hl 1; view",
                                                                 .status = "Viewing Group : Office",
                                                                 .rows = "",
                                                                 .state = "P0",
                                                                 .view = View::Pcs,
                                                                 .group = "Office"});
    // The highlight is taken away without a click, so the commands are still those of G1 when View
    // Group runs. It then turns the two move commands off and leaves the other three on.
    addCase("View Group without a highlighted row turns Move Up and Down off only",
            {.script = "hl 0; select -1; view",
             .status = "Highlight a Group Then Click View.",
             .state = "AddGroup DelGroup ViewGroup"});
    addCase("View Group in the PC view does nothing, as a double-click there",
            {.script = "hl 0; view; hl 1; view",
             .status = "Viewing Group : Lab",
             .rows = "ws-1|*ws-2|ws-3",
             .highlight = 1,
             .state = "P1",
             .view = View::Pcs,
             .group = "Lab"});
    // Unlike Del Group with such a name, View Group leaves Move Up and Move Down off when it
    // refuses. The third row is ticked because it takes the third line of groupsconfig.ini.
    addCase(
        "View Group of a hand-edited name that cannot be a file name forms no path",
        {.script = "write groups.ini=Lab,Office,..\\x,EOF; fill; hl 2; view",
         .status = "Cannot Use Group : ..\\x. A group name cannot hold any of \\ / : * ? \" < > |.",
         .rows = "*Lab|Office|*..\\x",
         .highlight = 2,
         .state = "AddGroup DelGroup ViewGroup",
         .changes = "groups.ini=Lab,Office,..\\x,EOF"});
    // Office's tick was not saved, so Done fills the list from the files and it is gone. The
    // current group stays Lab although the group view is back.
    addCase("View Group and Done lose unsaved ticks of the group view",
            {.script = "tick 1; hl 0; view; done", .status = "Ready.", .group = "Lab"});
    // The second hl 0 clicks a PC, which gives P1. Both commands have an answer ready, so a prompt
    // or question shown by mistake would go through and change the files.
    addCase("Group commands do nothing in the PC view",
            {.script = "hl 0; view; hl 0; addGroup Net; delGroup yes",
             .status = "Viewing Group : Lab",
             .rows = "ws-1|*ws-2|ws-3",
             .highlight = 0,
             .state = "P1",
             .view = View::Pcs,
             .group = "Lab"});
}

void TestTargetLists::pcCommands_data()
{
    columns();
    // Most cases start in the PC view of Lab.
    const auto script = [](const char* rest) {
        return QStringLiteral("hl 0; view; ") + QString::fromUtf8(rest);
    };
    addCase("Add PC cancelled changes nothing, not even the status",
            {.script = script("status X; addPc"),
             .status = "X",
             .rows = "ws-1|*ws-2|ws-3",
             .state = "P0",
             .view = View::Pcs,
             .group = "Lab"});
    // Saving the new PC saves the whole list: the unsaved tick on ws-1 is written too, and ws-4
    // gets its own unchecked line. Highlight and commands stay as they were.
    addCase(
        "Add PC appends the PC unticked and saves the ticks shown",
        {.script = script("hl 0; tick 0; addPc ws-4"),
         .status = "PC Added : ws-4",
         .rows = "*ws-1|*ws-2|ws-3|ws-4",
         .highlight = 0,
         .state = "P1",
         .view = View::Pcs,
         .group = "Lab",
         .changes =
             "Lab.ini=ws-1,ws-2,ws-3,ws-4,EOF;Labconfig.ini=checked,checked,unchecked,unchecked"});
    // A new group's check-mark file holds EOF alone. The first PC's state must replace that line;
    // appended after it, the state would belong to the second name and not to the first.
    addCase(
        "Add PC to a new group replaces its EOF state line",
        {.script = "addGroup Net; hl 3; view; addPc pc.lab-1",
         .status = "PC Added : pc.lab-1",
         .rows = "pc.lab-1",
         .state = "P0",
         .view = View::Pcs,
         .group = "Net",
         .changes =
             "groups.ini=Lab,Office,Spare,Net,EOF;Net.ini=pc.lab-1,EOF;Netconfig.ini=unchecked"});
    addCase("Add PC refuses a name that differs only in case",
            {.script = script("addPc WS-2"),
             .status = "Cancelled. PC Already Exists.",
             .rows = "ws-1|*ws-2|ws-3",
             .state = "P0",
             .view = View::Pcs,
             .group = "Lab"});
    // Names that Add PC must turn down, each with its reason. "wü-4" shows that letters outside
    // ASCII count as forbidden characters, though they are letters.
    const QList<std::pair<const char*, const char*>> refused = {
        {"EOF", "Cancelled. A PC cannot be named EOF."},
        {"ws 4", "Cancelled. A PC name cannot hold a blank, a tab or a double quote."},
        {"ws\t4", "Cancelled. A PC name cannot hold a blank, a tab or a double quote."},
        {"ws\"4", "Cancelled. A PC name cannot hold a blank, a tab or a double quote."},
        {"-oProxyCommand=x", "Cancelled. PC name starts with '-'."},
        {"wü-4",
         "Cancelled. PC name holds a character other than letters, digits, '.', '-', '_' and ':'."},
        {"ws/4",
         "Cancelled. PC name holds a character other than letters, digits, '.', '-', '_' and ':'."},
    };
    for (const auto& [typed, why] : refused) {
        const QByteArray name = QByteArray("Add PC refuses ") + typed;
        addCase(name.constData(),
                {.script = script("addPc ") + QString::fromUtf8(typed).replace("\\t", "\t"),
                 .status = why,
                 .rows = "ws-1|*ws-2|ws-3",
                 .state = "P0",
                 .view = View::Pcs,
                 .group = "Lab"});
    }
    // 256 characters, one more than the limit named in the message.
    addCase("Add PC refuses a name longer than the shutdown tool takes",
            {.script = script("addPc ") + QString(256, u'w'),
             .status = "Cancelled. PC name longer than 255 characters.",
             .rows = "ws-1|*ws-2|ws-3",
             .state = "P0",
             .view = View::Pcs,
             .group = "Lab"});
    addCase("Del PC without a highlighted row asks nothing",
            {.script = script("delPc yes"),
             .status = "Highlight a PC Then Click Delete.",
             .rows = "ws-1|*ws-2|ws-3",
             .state = "P0",
             .view = View::Pcs,
             .group = "Lab"});
    addCase("Del PC answered No changes nothing", {.script = script("hl 1; delPc no"),
                                                   .status = "Delete Cancelled.",
                                                   .rows = "ws-1|*ws-2|ws-3",
                                                   .highlight = 1,
                                                   .state = "P1",
                                                   .view = View::Pcs,
                                                   .group = "Lab",
                                                   .questions = "Delete ws-2?"});
    addCase("Del PC question closed without an answer counts as No",
            {.script = script("hl 1; delPc neither"),
             .status = "Delete Cancelled.",
             .rows = "ws-1|*ws-2|ws-3",
             .highlight = 1,
             .state = "P1",
             .view = View::Pcs,
             .group = "Lab",
             .questions = "Delete ws-2?"});
    // ws-3 loses its name and its state line together, and the unsaved tick on ws-1 is written on
    // the way, so both remaining lines are checked.
    addCase("Del PC answered Yes removes the PC and its tick line",
            {.script = script("hl 2; tick 0; delPc yes"),
             .status = "PC Deleted : ws-3",
             .rows = "*ws-1|*ws-2",
             .state = "P0",
             .view = View::Pcs,
             .group = "Lab",
             .changes = "Lab.ini=ws-1,ws-2,EOF;Labconfig.ini=checked,checked",
             .questions = "Delete ws-3?"});
    // Without PCs the names file still ends in EOF, but the check-mark file has no lines at all.
    // This differs from a newly added group, whose check-mark file holds EOF.
    addCase("Del PC of the only PC leaves EOF and an empty check-mark file",
            {.script = "hl 2; view; hl 0; delPc yes",
             .status = "PC Deleted : pc-9",
             .rows = "",
             .state = "P0",
             .view = View::Pcs,
             .group = "Spare",
             .changes = "Spare.ini=EOF;Spareconfig.ini=",
             .questions = "Delete pc-9?"});
    // Only the highlighted row leaves the screen, while both ws-1 lines leave the file. The states
    // are written for the names that stay in the file, so there is a single checked line, for
    // ws-2, although two rows are still shown.
    addCase("Del PC leaves out every line of the file with that name",
            {.script = "write Lab.ini=ws-1,ws-2,ws-1,EOF; hl 0; view; hl 0; delPc yes",
             .status = "PC Deleted : ws-1",
             .rows = "*ws-2|ws-1",
             .state = "P0",
             .view = View::Pcs,
             .group = "Lab",
             .changes = "Lab.ini=ws-2,EOF;Labconfig.ini=checked",
             .questions = "Delete ws-1?"});
    addCase("Done returns to the stored group view and keeps the group's name",
            {.script = script("hl 1; tick 1; checkAll; done"), .status = "Ready.", .group = "Lab"});
    addCase("Done loses unsaved PC ticks", {.script = script("tick 0; done; hl 0; view"),
                                            .status = "Viewing Group : Lab",
                                            .rows = "ws-1|*ws-2|ws-3",
                                            .state = "P0",
                                            .view = View::Pcs,
                                            .group = "Lab"});
    addCase("PC commands do nothing in the group view",
            {.script = "hl 0; status X; addPc ws-4; delPc yes",
             .status = "X",
             .highlight = 0,
             .state = "G1"});
}

void TestTargetLists::namesAndTicksStayPaired_data()
{
    columns();
    // On screen the order is ws-2, ws-1, ws-3, in the file ws-1, ws-2, ws-3. Ticks are matched by
    // name, giving unchecked, checked, unchecked and a last unchecked for ws-4. Written in screen
    // order, the tick would pass to ws-1.
    addCase("Add PC after Move Up writes the ticks in the file's order",
            {.script = "hl 0; view; hl 1; up; addPc ws-4",
             .status = "PC Added : ws-4",
             .rows = "*ws-2|ws-1|ws-3|ws-4",
             .highlight = 0,
             .state = "P1",
             .view = View::Pcs,
             .group = "Lab",
             .changes = "Lab.ini=ws-1,ws-2,ws-3,ws-4,EOF;Labconfig.ini=unchecked,checked,unchecked,"
                        "unchecked"});
    addCase("Del PC after Move Up writes the ticks in the file's order",
            {.script = "hl 0; view; hl 1; up; hl 2; delPc yes",
             .status = "PC Deleted : ws-3",
             .rows = "*ws-2|ws-1",
             .state = "P0",
             .view = View::Pcs,
             .group = "Lab",
             .changes = "Lab.ini=ws-1,ws-2,EOF;Labconfig.ini=unchecked,checked",
             .questions = "Delete ws-3?"});
    // The move gives Office, Lab, Spare on screen, but the file keeps Lab before Office. Lab's
    // tick must therefore be written first, although Lab is the second row.
    addCase("Del Group after Move Down writes the ticks in the file's order",
            {.script = "hl 0; down; hl 2; delGroup yes",
             .status = "Group Deleted : Spare",
             .rows = "Office|*Lab",
             .changes = "groups.ini=Lab,Office,EOF;Spare.ini=<gone>;Spareconfig.ini=<gone>;"
                        "groupsconfig.ini=checked,unchecked",
             .questions = "Delete Spare?"});
    // After the move the rows are ws-1 ticked, ws-1, ws-2. The first ws-1 line of the file takes
    // the first such row and is checked; the second one takes the next row and is unchecked.
    // Looking up the same row twice would tick both.
    addCase(
        "a name listed twice takes its rows' ticks in turn",
        {.script =
             "write Lab.ini=ws-1,ws-2,ws-1,EOF; write Labconfig.ini=checked,unchecked,unchecked; "
             "hl 0; view; hl 2; up; addPc ws-4",
         .status = "PC Added : ws-4",
         .rows = "*ws-1|ws-1|ws-2|ws-4",
         .highlight = 1,
         .state = "P1",
         .view = View::Pcs,
         .group = "Lab",
         .changes = "Lab.ini=ws-1,ws-2,ws-1,ws-4,EOF;Labconfig.ini=checked,unchecked,unchecked,"
                    "unchecked"});
    // ws-0 entered the file after the list was shown, so no row carries its tick. Matching by
    // position would give it the tick of ws-1 and shift all the others; matching by name leaves it
    // unchecked.
    addCase("a name of the file without a row is written unticked",
            {.script = "hl 0; view; checkAll; write Lab.ini=ws-0,ws-1,ws-2,ws-3,EOF; addPc ws-4",
             .status = "PC Added : ws-4",
             .rows = "*ws-1|*ws-2|*ws-3|ws-4",
             .state = "P0",
             .view = View::Pcs,
             .group = "Lab",
             .changes = "Lab.ini=ws-0,ws-1,ws-2,ws-3,ws-4,EOF;Labconfig.ini=unchecked,checked,"
                        "checked,checked,unchecked"});
}

void TestTargetLists::fileErrors_data()
{
    columns();
    // The state right after Lab was opened, with an error expected. Cases copy it and change what
    // differs, and assigning it again drops the changes made for the case before.
    const Case labView{.script = "",
                       .status = "Viewing Group : Lab",
                       .rows = "ws-1|*ws-2|ws-3",
                       .state = "P0",
                       .view = View::Pcs,
                       .group = "Lab",
                       .error = "File not found"};
    // The case is taken by value, so setting the script does not alter labView or the caller's
    // copy.
    const auto inLab = [&labView](const char* script, Case c) {
        c.script = QStringLiteral("hl 0; view; ") + QString::fromUtf8(script);
        return c;
    };
    addCase("Add Group without the group list changes nothing",
            {.script = "rm groups.ini; addGroup Net",
             .changes = "groups.ini=<gone>",
             .error = "File not found"});
    addCase("Add Group with a read-only group list changes nothing",
            {.script = "ro groups.ini; addGroup Net", .error = "File access denied"});
    // The group list is saved before the group's own files, so Net stays in it when Netconfig.ini
    // refuses. Net.ini is not among the changes: it must not appear while its partner cannot be
    // written.
    addCase("Add Group stops at the new group's read-only check-mark file",
            {.script = "write Netconfig.ini=old; ro Netconfig.ini; addGroup Net",
             .status = "Group Added : Net",
             .rows = "*Lab|Office|*Spare|Net",
             .changes = "groups.ini=Lab,Office,Spare,Net,EOF;Netconfig.ini=old",
             .error = "File access denied"});
    addCase("Del Group without the group list stops before asking",
            {.script = "rm groups.ini; hl 0; delGroup yes",
             .status = "Ready.",
             .highlight = 0,
             .state = "G1",
             .changes = "groups.ini=<gone>",
             .error = "File not found"});
    // The group list, its ticks and the group's files are one commit: a file
    // that refuses its part changes none of them.
    addCase("Del Group stops at the group's read-only list file",
            {.script = "ro Lab.ini; hl 0; delGroup yes",
             .status = "Group Deleted : Lab",
             .rows = "Office|*Spare",
             .error = "File access denied",
             .questions = "Delete Lab?"});
    // The row and the status change before the files are saved. When the save fails, the screen
    // shows Lab as deleted while all the files still hold it, and nothing puts the row back.
    addCase("Del Group stops at a read-only group check-mark file",
            {.script = "ro groupsconfig.ini; hl 0; delGroup yes",
             .status = "Group Deleted : Lab",
             .rows = "Office|*Spare",
             .error = "File access denied",
             .questions = "Delete Lab?"});
    // The two move commands are turned off before the group list is read, so they stay off when
    // that read fails.
    addCase("View Group without the group list stops with Move Up and Down off",
            {.script = "hl 0; rm groups.ini; view",
             .status = "Ready.",
             .highlight = 0,
             .state = "AddGroup DelGroup ViewGroup",
             .changes = "groups.ini=<gone>",
             .error = "File not found"});
    // Here the group's name could be read and used, and all the group commands end up on, unlike
    // when the group list itself is missing. The rows stay, so the PC view is not entered before
    // its files are read.
    addCase("View Group without the group's list file leaves the group view",
            {.script = "rm Lab.ini; hl 0; view",
             .status = "Ready.",
             .highlight = 0,
             .state = "G1",
             .changes = "Lab.ini=<gone>",
             .error = "File not found"});
    addCase("View Group without the group's check-mark file leaves the group view",
            {.script = "rm Labconfig.ini; hl 0; view",
             .status = "Ready.",
             .highlight = 0,
             .state = "G1",
             .changes = "Labconfig.ini=<gone>",
             .error = "File not found"});
    Case c = labView;
    c.changes = "Lab.ini=<gone>";
    addCase("Add PC without the group's list file changes nothing",
            inLab("rm Lab.ini; addPc ws-4", c));
    // No row is highlighted, and yet the missing file is reported and not the request to highlight
    // a PC. This fixes the order: first the read, then the check of the highlight.
    addCase("Del PC reads the list file first, also without a highlight",
            inLab("rm Lab.ini; delPc yes", c));
    // The PC rows and the view must stay as they are: Done reads both group files before it gives
    // up the list shown.
    c = labView;
    c.changes = "groupsconfig.ini=<gone>";
    addCase("Done without the group check marks leaves the PC view",
            inLab("rm groupsconfig.ini; done", c));
    // A list file and its check marks are saved together or not at all.
    c = labView;
    // Status and rows are those of labView, so Add PC must save before it shows the new PC.
    // Lab.ini is not among the changes although it could be written.
    c.error = "File access denied";
    addCase("Add PC stops at a read-only check-mark file without reporting the PC added",
            inLab("ro Labconfig.ini; addPc ws-4", c));
    // The other way round from Add PC: the row is removed and the status set before the save, so
    // both show the deletion although the files keep ws-2.
    c = labView;
    c.status = "PC Deleted : ws-2";
    c.rows = "ws-1|ws-3";
    c.error = "File access denied";
    c.questions = "Delete ws-2?";
    addCase("Del PC stops at a read-only check-mark file",
            inLab("ro Labconfig.ini; hl 1; delPc yes", c));
    addCase("Save Config stops at a read-only check-mark file",
            {.script = "ro groupsconfig.ini; hl 0; down; save",
             .status = "Ready.",
             .rows = "Office|*Lab|*Spare",
             .highlight = 1,
             .state = "G1",
             .error = "File access denied"});
    // The row x is still there afterwards, which shows that the list is replaced only once both
    // files have been read.
    addCase("filling without the group check marks leaves the list",
            {.script = "rows x; rm groupsconfig.ini; fill",
             .rows = "x",
             .changes = "groupsconfig.ini=<gone>",
             .error = "File not found"});
    // Without the data folder every file step fails the same way.
    for (const char* script : {"nodata; addGroup Net", "hl 0; nodata; delGroup yes",
                               "hl 0; nodata; view", "nodata; save", "nodata; fill"}) {
        // Scripts that begin with hl have clicked row 0, so their status is "Ready." and their row
        // commands are on. Of these, the one ending in view has also turned the move commands off
        // before it failed.
        const bool clicked = QByteArray(script).startsWith("hl");
        addCase((QByteArray("no data folder: ") + script).constData(),
                {.script = script,
                 .status = clicked ? "Ready." : "Before.",
                 .highlight = clicked ? 0 : -1,
                 .state = clicked && QByteArray(script).endsWith("view")
                              ? "AddGroup DelGroup ViewGroup"
                          : clicked ? "G1"
                                    : "G0",
                 .error = "Invalid filename"});
    }
    c = labView;
    c.error = "Invalid filename";
    // inLab opens Lab before the folder goes away. Only the script that begins with hl clicks a
    // PC, so it alone expects highlight 1 and state P1.
    for (const char* script : {"nodata; addPc ws-4", "hl 1; nodata; delPc yes", "nodata; done"}) {
        Case d = c;
        if (QByteArray(script).startsWith("hl")) {
            d.highlight = 1;
            d.state = "P1";
        }
        addCase((QByteArray("no data folder in the PC view: ") + script).constData(),
                inLab(script, d));
    }
}

void TestTargetLists::promptsOfTheAddCommands()
{
    // The null answer cancels both commands, so the prompts can be read without a group or a PC
    // being added.
    m_host->textAnswers = {QString()};
    m_lists->addGroup();
    m_host->list().setHighlighted(0);
    // Add PC does nothing in the group view and would not prompt there, so a group has to be
    // opened first.
    m_lists->viewGroup();
    m_host->textAnswers = {QString()};
    m_lists->addPc();
    QCOMPARE(m_host->prompts,
             QStringList({"Add New Group / Enter Group Name :", "Add New PC / Enter PC Name :"}));
}

void TestTargetLists::hostileDataFiles_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("file");
    QTest::addColumn<DataFolder::Special>("kind");
    QTest::addColumn<QString>("command");

    // The steps that lead to the command, the file put in place of a data
    // file, the command, and whether it reads that file (an oversized file
    // is refused only by a read; a save replaces it).
    const struct {
        const char* before;
        const char* file;
        const char* command;
        // False where the command replaces the file without looking at it. Del Group takes the
        // ticks of groupsconfig.ini from the rows on screen, and Add PC and Del PC do the same for
        // Labconfig.ini.
        bool reads;
    } commands[] = {
        {"", "groups.ini", "fill", true},
        {"", "groups.ini", "addGroup Net", true},
        {"hl 0", "groups.ini", "delGroup yes", true},
        {"hl 0", "groups.ini", "view", true},
        {"hl 0; view", "groups.ini", "done", true},
        {"", "groups.ini", "save", false},
        {"", "groupsconfig.ini", "fill", true},
        {"hl 0", "groupsconfig.ini", "delGroup yes", false},
        {"hl 0; view", "groupsconfig.ini", "done", true},
        {"", "groupsconfig.ini", "save", false},
        {"hl 0", "Lab.ini", "view", true},
        {"hl 0; view", "Lab.ini", "addPc ws-4", true},
        {"hl 0; view; hl 1", "Lab.ini", "delPc yes", true},
        {"hl 0; view", "Lab.ini", "save", false},
        {"hl 0", "Labconfig.ini", "view", true},
        {"hl 0; view", "Labconfig.ini", "addPc ws-4", false},
        {"hl 0; view; hl 1", "Labconfig.ini", "delPc yes", false},
        {"hl 0; view", "Labconfig.ini", "save", false},
    };
    // Each kind of special file is paired with each command. For the oversized file the rows that
    // only save are left out, since there the command succeeds and no error could be expected.
    for (const DataFolder::Special kind : DataFolder::specials()) {
        for (const auto& c : commands) {
            if (kind == DataFolder::Special::Oversize && !c.reads)
                continue;
            const QString name = DataFolder::specialName(kind) + QStringLiteral(" as ") +
                                 QLatin1String(c.file) + QStringLiteral(": ") +
                                 QLatin1String(c.command);
            QTest::newRow(qPrintable(name))
                << QString(c.before) << QString(c.file) << kind << QString(c.command);
        }
    }
}

// Whatever stands in place of a data file, a command that reads or saves it
// ends in "File access denied" and changes no file: none of the working
// folder, and not the one a link leads to.
void TestTargetLists::hostileDataFiles()
{
    QFETCH(QString, before);
    QFETCH(QString, file);
    QFETCH(DataFolder::Special, kind);
    QFETCH(QString, command);

    // Runs while all the files are still ordinary, so the command under test is the first one to
    // meet the special file.
    run(before);
    if (QTest::currentTestFailed())
        return;
    if (!m_data->makeSpecial(QStringLiteral("data/") + file, kind))
        QSKIP("this kind of file cannot be made here");
    // Taken after the special file was put in place, so that file belongs to the state that must
    // not change.
    const QMap<QString, QString> files = m_data->snapshot();
    QString failure;
    QString failed;
    try {
        run(command);
    } catch (const IoError& e) {
        failure = e.message();
        // The error must name the very file that was replaced, not its partner in the pair and not
        // a temporary file.
        failed = e.path();
    }
    QCOMPARE(failure, QStringLiteral("File access denied"));
    QCOMPARE(failed, QStringLiteral("data/") + file);
    QCOMPARE(m_data->snapshot(), files);
}

void TestTargetLists::delGroupRemovesASpecialFileNotWhatItNames_data()
{
    QTest::addColumn<DataFolder::Special>("kind");
    for (const DataFolder::Special kind : DataFolder::specials())
        QTest::newRow(qPrintable(DataFolder::specialName(kind) + QStringLiteral(" as Lab.ini")))
            << kind;
}

// Del Group deletes the group's files by name: whatever stands there goes
// (a folder is refused, as ever) and nothing a link names changes.
void TestTargetLists::delGroupRemovesASpecialFileNotWhatItNames()
{
    QFETCH(DataFolder::Special, kind);
    if (!m_data->makeSpecial(QStringLiteral("data/Lab.ini"), kind))
        QSKIP("this kind of file cannot be made here");
    const QString outside = m_data->outsideFile();
    // Read before the command runs, so that a deletion which follows a link to this file can be
    // noticed at the end.
    const QByteArray outsideBytes = m_data->read(outside);
    QString failure;
    try {
        run("hl 0; delGroup yes");
    } catch (const IoError& e) {
        failure = e.message();
    }
    // A folder is the one kind that Del Group refuses. The deletion is all or nothing, so in that
    // case Lab.ini, Labconfig.ini and the full group list must all still be there.
    const bool folder = kind == DataFolder::Special::Directory;
    QCOMPARE(failure, folder ? QStringLiteral("File access denied") : QString());
    // exists() follows a link and is false when its target is missing, so isSymLink() is asked as
    // well. Otherwise a dangling link left behind would pass as deleted.
    QCOMPARE(QFileInfo(m_data->path("data/Lab.ini")).exists() ||
                 QFileInfo(m_data->path("data/Lab.ini")).isSymLink(),
             folder);
    QCOMPARE(m_data->exists("data/Labconfig.ini"), folder);
    QCOMPARE(m_data->read("data/groups.ini"),
             folder ? fileBytes("Lab,Office,Spare,EOF") : fileBytes("Office,Spare,EOF"));
    QCOMPARE(m_data->read(outside), outsideBytes);
}

void TestTargetLists::interruptedSavesAreCompletedBeforeReading_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("rows");

    // The interrupted save holds two rows in a new order, with Lab ticked and Spare not, so rows
    // read from the old fixture files cannot be mistaken for it.
    QTest::newRow("filling the group view completes a save of the group list") << "fill"
                                                                               << "groups.ini"
                                                                               << "groupsconfig.ini"
                                                                               << "Spare|*Lab";
    QTest::newRow("Done completes a save of the group list") << "hl 0; view; done"
                                                             << "groups.ini"
                                                             << "groupsconfig.ini"
                                                             << "Spare|*Lab";
    QTest::newRow("View Group completes a save of the group's PCs") << "hl 0; view"
                                                                    << "Lab.ini"
                                                                    << "Labconfig.ini"
                                                                    << "ws-3|*ws-1";
}

// A save that a kill interrupted after its intent was written is completed
// by the command that reads the pair next: its rows are the new save's, and
// no temporary file or intent is left.
void TestTargetLists::interruptedSavesAreCompletedBeforeReading()
{
    QFETCH(QString, script);
    QFETCH(QString, list);
    QFETCH(QString, states);
    QFETCH(QString, rows);

    QStringList names;
    QStringList ticks;
    // The lines of the interrupted save are made from the rows expected at the end, so the two
    // cannot drift apart.
    for (const Row& row : parseRows(rows)) {
        names << row.name;
        ticks << (row.ticked ? kChecked : kUnchecked);
    }
    // Added to the names after the loop, so the ticks get no such line: a states file holds one
    // line for each row and nothing more.
    names << kEofLine;
    // Both files belong to one commit that stops at its FileRenamed step, so the pair on disk is
    // unfinished when the script starts.
    DataFolder::interruptedCommit({{"data/" + list, names}, {"data/" + states, ticks}}, {},
                                  LineFile::CommitStep::FileRenamed, 0);
    // The helper reports its own failures as test failures and then returns normally, so this has
    // to be asked before the script runs on an incomplete set-up.
    if (QTest::currentTestFailed())
        return;
    run(script);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(renderRows(m_host->list()), rows);
    // Rows on screen are not enough, because they could be right while the file is still the old
    // one. The ticks must have reached the disk too.
    QCOMPARE(m_data->read("data/" + states), DataFolder::crlf(ticks));
    // Hidden entries are listed because the names looked for begin with a dot. The filter matches
    // part of a name, and the fixture's halvern.ini has no dot before halvern, so it is not taken
    // for a leftover.
    QCOMPARE(QDir("data")
                 .entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral(".halvern")),
             QStringList());
}

// Starts a core application without a display, which is enough because the host is a fake and the
// list is plain memory. The moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestTargetLists)
#include "TestTargetLists.moc"
