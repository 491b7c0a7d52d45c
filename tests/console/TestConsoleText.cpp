// Tests of the console's lines: command lines that a POSIX shell reads back
// word for word, per-PC lines that keep their four fields, and the error
// box's two lines, and a run's status in English.
#include "console/ConsoleHost.h"
#include "console/ConsoleText.h"
#include "run/PowerDownRun.h"
#include "support/DataFolder.h"
#include "support/ShellWords.h"
#include "support/TestWorld.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QTranslator>

#include <cerrno>

namespace {

// A translation of every text of the program, without a .qm file: the
// English in capitals.
class Capitals : public QTranslator {
public:
    // QTranslator's own version answers true while no .qm file is loaded; the texts here come from
    // code.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        // The context is ignored, so a text from anywhere in the program shows by its capitals
        // that it went through translation. Places such as %1 hold no letters and survive
        // unchanged.
        return QString::fromUtf8(source).toUpper();
    }
};

} // namespace

// Three of the tests have a _data twin, which Qt Test calls first; the test then runs once for
// each row, fetching the columns by name. The last test stands alone and drives a whole run
// through a ConsoleHost.
class TestConsoleText : public QObject {
    Q_OBJECT
private slots:
    void shellReadsEveryWordBack_data();
    void shellReadsEveryWordBack();
    void resultLineKeepsItsFourFields_data();
    void resultLineKeepsItsFourFields();
    void errorLinesNameTheFile_data();
    void errorLinesNameTheFile();
    void aRunsStatusOfAReasonIsEnglish();
};

void TestConsoleText::shellReadsEveryWordBack_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("quoted");
    QTest::newRow("a plain word stays as it is") << "-t" << false;
    QTest::newRow("a path stays as it is") << "data/poweroff" << false;
    // The word itself is \\lab01; left bare, a shell would read each pair of backslashes as one.
    QTest::newRow("the PC's backslashes") << "\\\\lab01" << true;
    // Without quotes an empty word would vanish from the command line.
    QTest::newRow("an empty word") << "" << true;
    QTest::newRow("blanks") << "Save your work" << true;
    QTest::newRow("a single quote") << "it's" << true;
    QTest::newRow("command substitution") << "$(reboot) `id`" << true;
    QTest::newRow("glob and redirection") << "* > /etc/x; & |" << true;
    QTest::newRow("a tilde, a hash, a bang") << "~root #x !1" << true;
    // The word is '"'\'' and so contains the very sequence commonly used to put a single quote
    // into single-quoted text.
    QTest::newRow("quotes of every kind") << "'\"'\\''" << true;
    QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Grüße, 電源") << true;
}

void TestConsoleText::shellReadsEveryWordBack()
{
    QFETCH(QString, word);
    QFETCH(bool, quoted);
    const QString shown = ConsoleText::shellWord(word);
    QCOMPARE(shown != word, quoted);
    // The extra word shows that the quoting closes where it should: an open quote would swallow "
    // end", and a lost empty word would leave one word instead of two.
    QCOMPARE(shellWords(shown + QStringLiteral(" end")), (QStringList{word, "end"}));
}

void TestConsoleText::resultLineKeepsItsFourFields_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << "Lab A"
                           << "lab01: ready"
                           << "Lab A\tlab01\tReady\tlab01: ready";
    QTest::newRow("a tab and a line end in the detail")
        << "Lab A"
        << "lab01: refused: a\tb\r\nc"
        << "Lab A\tlab01\tReady\tlab01: refused: a\\tb\\r\\nc";
    QTest::newRow("escape and C1 controls")
        << QString("Lab\x1b[2J") << QString("x") + QChar(0x85) + QChar(0x7f)
        << "Lab\\x1b[2J\tlab01\tReady\tx\\u0085\\x7f";
    // Unicode classes these two as separators, not controls, so a check for control characters
    // alone would miss them.
    QTest::newRow("a line or paragraph separator, which some terminals end a line at")
        << "Lab A" << QString("a") + QChar(0x2028) + u'b' + QChar(0x2029)
        << "Lab A\tlab01\tReady\ta\\u2028b\\u2029";
}

void TestConsoleText::resultLineKeepsItsFourFields()
{
    QFETCH(QString, group);
    QFETCH(QString, detail);
    QFETCH(QString, line);
    ResultRow row;
    row.group = group;
    row.pc = QStringLiteral("lab01");
    // The action is set but is not part of the line, whose fields are group, PC, outcome and
    // detail.
    row.action = Reason::verbatim(QStringLiteral("Check"));
    row.outcome = Outcome::Ready;
    row.detail = Reason::verbatim(detail);
    const QString shown = ConsoleText::resultLine(row);
    QCOMPARE(shown, line);
    // A raw tab left in the detail would make five fields out of four.
    QCOMPARE(shown.split(u'\t').size(), 4);
}

void TestConsoleText::errorLinesNameTheFile_data()
{
    QTest::addColumn<int>("kind"); // 0 a file error, 1 the same with its full path, 2 a number
    QTest::addColumn<QString>("lines");
    QTest::newRow("a file of the data folder") << 0 << "File not found.\ndata/groups.ini\n";
    QTest::newRow("the same file by its full path") << 1 << "File not found.\ndata/groups.ini\n";
    QTest::newRow("no file") << 2 << "'ten' is not a valid integer value.\n";
}

void TestConsoleText::errorLinesNameTheFile()
{
    QFETCH(int, kind);
    QFETCH(QString, lines);
    // Kind 1 names the file by its full path inside this folder, yet expects the same two lines as
    // kind 0, so errorLines has to reduce the path to data/groups.ini.
    DataFolder data;
    if (kind == 0)
        QCOMPARE(ConsoleText::errorLines(IoError(ENOENT, QStringLiteral("data/groups.ini"))),
                 lines);
    else if (kind == 1)
        QCOMPARE(
            ConsoleText::errorLines(IoError(ENOENT, data.path(QStringLiteral("data/groups.ini")))),
            lines);
    else
        QCOMPARE(ConsoleText::errorLines(ConvertError(QStringLiteral("ten"))), lines);
}

// The status a console command prints at a run's end stays English where a
// translation is loaded, as log.txt does; the window's is the translation.
void TestConsoleText::aRunsStatusOfAReasonIsEnglish()
{
    const DataFolder data;
    // The '*' makes the group name unusable, which is what ends this run with a reason.
    data.write(QStringLiteral("data/groups.ini"), {"Lab*A", "EOF"});
    Capitals capitals;
    // Installed before the run is created, so a text translated at any point of the run would come
    // out in capitals.
    QCoreApplication::installTranslator(&capitals);
    ConsoleHost host({{QStringLiteral("Lab*A"), true}});
    TestWorld world;
    RunRequest request;
    request.view = View::Groups;
    request.writesLog = false;
    PowerDownRun run(host, world, request);
    // The caller owns the results; declared after the run, they are also destroyed before it.
    const std::unique_ptr<RunResults> results(run.results());
    run.start();
    world.drain();
    QCoreApplication::removeTranslator(&capitals);
    QCOMPARE(run.unusableGroup().english(),
             QStringLiteral("Cannot Use Group : Lab*A. A group name cannot hold any of "
                            "\\ / : * ? \" < > |."));
    // A translated status would begin with CANNOT USE GROUP and fail here.
    QCOMPARE(host.status(), run.unusableGroup().english());
}

QTEST_GUILESS_MAIN(TestConsoleText)
#include "TestConsoleText.moc"
