// The windows in the user's language, through the loader the program uses:
// German under a German locale, the English texts unchanged under C. The
// results file keeps its English words in either language. ctest runs this
// test once per language (HALVERN_TEST_LANGUAGE de or C).
#include "ansible/AnsiblePlay.h"
#include "app/ImportWindow.h"
#include "app/ReportWindow.h"
#include "app/ResultsWindow.h"
#include "app/SavingsChart.h"
#include "app/ScheduleWindow.h"
#include "app/StartUp.h"
#include "errors/ErrorReport.h"
#include "errors/UserError.h"
#include "report/SavingsTable.h"
#include "run/AwakeWatch.h"
#include "run/ResultsModel.h"
#include "run/RunLock.h"
#include "run/RunPlan.h"
#include "run/ShutdownTool.h"
#include "run/ToolCommandLine.h"
#include "schedule/ScheduleRuns.h"
#include "schedule/ScheduleSlots.h"
#include "store/DataPaths.h"
#include "store/ResultsFile.h"
#include "store/ToolFiles.h"
#include "store/ToolInput.h"
#include "support/ModalAnswerer.h"
#include "support/ProgramWindows.h"
#include "targets/ImportPlan.h"

#include <QAbstractButton>
#include <QChart>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cerrno>

namespace {

// The letter after a single '&' of a caption, or none.
QChar mnemonic(const QString& caption)
{
    // The loop stops one short of the end, so a '&' that ends the caption counts as no mnemonic
    // and caption[i + 1] stays in range.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        // Lower case, because Alt with a letter takes no notice of case: "&Add" and "De&activate"
        // would clash.
        if (caption[i + 1] != u'&')
            return caption[i + 1].toLower();
        // A doubled '&' is a literal ampersand. Both characters are stepped over, so "Cut &&
        // &Paste" gives 'p' and not the second '&' of the pair.
        ++i;
    }
    // A null QChar stands for no mnemonic; clashes() leaves such captions out.
    return {};
}

// The captions of one menu or window whose mnemonics clash, "Copy &All / &Alle".
QStringList clashes(const QStringList& captions)
{
    QHash<QChar, QString> seen;
    QStringList found;
    for (const QString& caption : captions) {
        const QChar letter = mnemonic(caption);
        if (letter.isNull())
            continue;
        // The earlier caption is named first. With "&Add", "&All" and "&Apply" the result is "&Add
        // / &All" and "&All / &Apply", since the insert below replaces the caption kept for the
        // letter.
        if (seen.contains(letter))
            found << seen.value(letter) + QStringLiteral(" / ") + caption;
        seen.insert(letter, caption);
    }
    return found;
}

// Separators are left out because they have no caption to press. Submenus come in through their
// own action, so their titles are compared with the items beside them.
QStringList actionCaptions(const QList<QAction*>& actions)
{
    QStringList captions;
    for (const QAction* action : actions)
        if (!action->isSeparator())
            captions << action->text();
    return captions;
}

// The buttons and the labels of a window's keyboard: what Alt and a letter reach.
QStringList widgetCaptions(const QWidget& window)
{
    QStringList captions;
    // findChildren searches the whole tree below the window, so buttons inside frames and other
    // nested widgets are included.
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        captions << button->text();
    // Only a label with a buddy hands the focus on when its letter is pressed, so a label without
    // one cannot clash.
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->buddy())
            captions << label->text();
    return captions;
}

} // namespace

// The language is settled once for the whole process in initTestCase(). After that each test gets
// its own data folder and windows, and picks the text it expects through m_german, either directly
// or with expected().
class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void mainWindowTexts_data();
    void mainWindowTexts();
    void resultsTableShowsTheWordsOfTheFile();
    void resultsDatesInTheLocale();
    void resultsDetailOfTheProgramSpeaksTheLanguage();
    void programReasonsSpeakTheLanguageAndLogEnglish_data();
    void programReasonsSpeakTheLanguageAndLogEnglish();
    void resultsSaveProblemSpeaksTheLanguage();
    void resultsOfAStoppedRunSpeakTheLanguage();
    void unreadableResultsSpeakTheLanguage();
    void toolReasonsSpeakTheLanguage_data();
    void toolReasonsSpeakTheLanguage();
    void importRefusesAPcNameInTheLanguage();
    void scheduleTextsSpeakTheLanguage();
    void scheduleWindowSpeaksTheLanguage();
    void unusableGroupSpeaksTheLanguage();
    void reportWindowSpeaksTheLanguage();
    void questionBoxSpeaksTheLanguage();
    void actionQuestionCountsInTheLanguage_data();
    void actionQuestionCountsInTheLanguage();
    void errorBoxSpeaksTheLanguage();
    void mnemonicsAreUniqueInEveryMenuAndWindow();

private:
    // The text this test expects in the language it runs in.
    QString expected(const char* english, const char* german) const
    {
        // Both texts are UTF-8 literals, which the umlauts and the German quotation marks need.
        return QString::fromUtf8(m_german ? german : english);
    }

    // Set in initTestCase(), which Qt Test runs before the _data functions as well, so those can
    // already call expected().
    bool m_german = false;
    std::unique_ptr<DataFolder> m_data;
    // Declared after the folder it works on, so that it would also be destroyed before it.
    std::unique_ptr<ProgramWindows> m_windows;
};

// A check that fails here ends the whole test, so a wrong language setting shows as one clear
// failure instead of one in nearly every function.
void TestTranslations::initTestCase()
{
    const QString language = qEnvironmentVariable("HALVERN_TEST_LANGUAGE");
    QVERIFY2(language == u"de" || language == u"C", "HALVERN_TEST_LANGUAGE must be de or C");
    m_german = language == u"de";
    // The locale comes from LANG and LC_ALL, as the program's does.
    QCOMPARE(QLocale::system().language(), m_german ? QLocale::German : QLocale::C);
    // The translations must be in place before init() makes the first windows, since captions are
    // put into the widgets while they are built.
    StartUp::loadTranslations();
}

void TestTranslations::init()
{
    m_data = std::make_unique<DataFolder>();
    // The group is written before the windows are made, so the program starts with Lab A as the
    // one entry of its list. Several tests rely on it being row 0.
    m_data->addGroup(QStringLiteral("Lab A"), {QStringLiteral("pc1")});
    m_windows = std::make_unique<ProgramWindows>();
}

// The windows go first, while the files they work on are still there.
void TestTranslations::cleanup()
{
    m_windows.reset();
    m_data.reset();
}

// The first column says where to look, as kind:name. The kind chooses the type of object and the
// property to read in mainWindowTexts(), and the name is the object name passed to findChild.
void TestTranslations::mainWindowTexts_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("menu Main") << "menu:Main1"
                               << "&Main"
                               << "&Programm";
    QTest::newRow("menu item Exit") << "item:Exit2"
                                    << "E&xit"
                                    << "&Beenden";
    QTest::newRow("menu item Check PCs") << "item:CheckPCs1"
                                         << "&Check PCs"
                                         << "PCs &prüfen";
    QTest::newRow("tray item Set Timer") << "item:SetTimer2"
                                         << "S&et Timer"
                                         << "Timer &stellen";
    // The trailing spaces are part of the caption, so the German text must have them too.
    QTest::newRow("button with its padding") << "button:SpeedButton5"
                                             << "Add PC    "
                                             << "Neuer PC    ";
    QTest::newRow("button Abort!") << "button:SpeedButton10"
                                   << "Abort!"
                                   << "Abbrechen!";
    QTest::newRow("status of the list") << "status"
                                        << "Ready."
                                        << "Bereit.";
    QTest::newRow("window title of Options") << "title:Options"
                                             << "Options"
                                             << "Optionen";
    // What a screen reader speaks goes through the translation as well.
    QTest::newRow("spoken name of an arrow") << "spoken:SpeedButton8"
                                             << "Move Up"
                                             << "Nach oben";
    QTest::newRow("spoken name of a frame") << "spoken:Bevel3"
                                            << "Group commands frame"
                                            << "Rahmen Gruppenbefehle";
}

void TestTranslations::mainWindowTexts()
{
    QFETCH(QString, shown);
    QFETCH(QString, english);
    QFETCH(QString, german);
    TForm1& form = m_windows->form();
    // The cut is at the first colon. "item:Exit2" gives "item" and "Exit2", while "status" has no
    // colon and gives an empty name, which its branch does not use.
    const QString kind = shown.section(u':', 0, 0);
    const QString name = shown.section(u':', 1);
    // A kind that no branch knows leaves this empty, so a misspelt row fails the comparison below.
    QString text;
    if (kind == u"menu")
        text = form.findChild<QMenu*>(name)->title();
    else if (kind == u"item")
        text = form.findChild<QAction*>(name)->text();
    else if (kind == u"button")
        text = form.findChild<QToolButton*>(name)->text();
    else if (kind == u"status")
        text = form.status();
    else if (kind == u"title") {
        // The Options dialog is made when it is first opened, so it has to be opened before its
        // title can be read.
        form.Options1Click();
        text = m_windows->options().windowTitle();
    } else if (kind == u"spoken")
        text = form.findChild<QWidget*>(name)->accessibleName();
    // The row carries both texts as QString already, so the choice is made here and not through
    // expected(), which takes literals.
    QCOMPARE(text, m_german ? german : english);
}

// One accepted row is read twice: through the table's model, which speaks the user's language, and
// as the bytes of results.csv, which do not.
void TestTranslations::resultsTableShowsTheWordsOfTheFile()
{
    RunResults results;
    ToolCommandLine::Order order;
    order.delaySeconds = 45;
    // RowAction::of() builds the action from the order, so the table can word it in either
    // language. The returned row number is what arrive() needs to find the row again.
    const int row =
        results.add(QStringLiteral("Lab A"), QStringLiteral("pc1"), RowAction::of(order));
    results.arrive(row, {Outcome::Accepted, QStringLiteral("pc1: yes")}, QDateTime());
    results.endWalk();
    // The window is given a pointer to the results. They are declared before it, so they are
    // destroyed after it.
    ResultsWindow window;
    window.setResults(&results);
    const QAbstractItemModel* table = window.table()->model();
    // Header and cells are read from the model, so the window need not be shown.
    QCOMPARE(table->headerData(ResultsModel::OutcomeColumn, Qt::Horizontal).toString(),
             expected("Outcome", "Ausgang"));
    QCOMPARE(table->index(0, ResultsModel::OutcomeColumn).data().toString(),
             expected("Accepted", "Angenommen"));
    QCOMPARE(table->index(0, ResultsModel::ActionColumn).data().toString(),
             expected("Power off in 45 s", "In 45 s ausschalten"));
    QCOMPARE(window.windowTitle(), expected("Results", "Ergebnisse"));
    // What is written to results.csv keeps the English words.
    const QByteArray file = ResultsFile::toBytes(results.records());
    // Only the beginning of the file is compared, as far as the heading line is known here. A
    // failure prints the whole file.
    QVERIFY2(file.startsWith("Group,PC,Action,Outcome,Detail,Time,Tries"), file.constData());
    QVERIFY2(file.contains("Lab A,pc1,Power off in 45 s,Accepted,"), file.constData());
}

void TestTranslations::resultsDatesInTheLocale()
{
    // A Friday of another year than today: the Time column shows the date.
    const QDateTime at(QDate(2026, 12, 18), QTime(22, 0, 5));
    // The action is given as plain text here; this test is about the times, and the moment of the
    // answer is the one value that matters.
    RunResults results;
    const int row = results.add(QStringLiteral("Lab A"), QStringLiteral("pc1"),
                                QStringLiteral("Power off in 45 s"));
    results.arrive(row, {Outcome::Accepted, QStringLiteral("pc1: yes")}, at);
    results.endWalk();
    // The same moment is the start of the run and the time of the answer. The heading gives
    // weekday and month in words without the seconds, and the Time column gives the date in
    // figures with them.
    QCOMPARE(ResultsWindow::summaryText(&results, ResultsHistory::Kind::Run, at),
             expected("Run of Fri 18 Dec 2026 22:00: 1 accepted",
                      "Lauf vom Fr. 18. Dez. 2026 22:00: 1 angenommen"));
    QCOMPARE(ResultsModel::timeText(at), expected("2026-12-18 22:00:05", "18.12.2026 22:00:05"));
    // results.csv keeps its ISO time.
    const QByteArray file = ResultsFile::toBytes(results.records());
    // The time is written as 2026-12-18T22:00:05 in both languages, so a file saved under one can
    // be read under the other.
    QVERIFY2(file.contains(",Accepted,pc1: yes,2026-12-18T22:00:05"), file.constData());

    // An English locale whose names differ from C's ("Sept") shows C's, as
    // log.txt has them.
    if (!m_german) {
        // This copies the current default locale. The default holds for the whole process, so
        // later tests would see the British one if it were not put back.
        const QLocale before;
        const QDateTime september(QDate(2026, 9, 18), QTime(22, 0));
        // A run without rows is enough, since the heading is what matters; it is then worded as
        // "no PCs".
        RunResults empty;
        empty.endWalk();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        const QString none =
            ResultsWindow::summaryText(&empty, ResultsHistory::Kind::Run, september);
        // Put back before the comparison, because a QCOMPARE that fails returns at once and would
        // skip a line after it.
        QLocale::setDefault(before);
        QCOMPARE(none, QStringLiteral("Run of Fri 18 Sep 2026 22:00: no PCs"));
    }
}

// What decides is the type of the detail and not its words. A Reason can be shown in the user's
// language, while a plain QString is a PC's own answer and is left alone.
void TestTranslations::resultsDetailOfTheProgramSpeaksTheLanguage()
{
    // The reason a Power On gives a PC without a MAC address, and PCs' own
    // answers, which are shown as they came, however much they look like
    // the program's words.
    const Reason noMac = ToolFiles::checkWakeable(QStringLiteral("pc1")).reason();
    QCOMPARE(
        noMac.english(),
        QStringLiteral("no MAC address: set one with Set MAC, or power the PC off once over ssh"));
    RunResults results;
    ToolCommandLine::Order powerOn;
    // wakeUp makes this an order to power on, which the Action column then names.
    powerOn.wakeUp = true;
    const int first =
        results.add(QStringLiteral("Lab A"), QStringLiteral("pc1"), RowAction::of(powerOn));
    const int second =
        results.add(QStringLiteral("Lab A"), QStringLiteral("pc2"), RowAction::of(powerOn));
    const int third =
        results.add(QStringLiteral("Lab A"), QStringLiteral("pc3"), RowAction::of(powerOn));
    // The only one of the three rows that gets a Reason. The other two get texts that match
    // reasons of the program after the PC's name, and must still come out in English under German.
    results.arrive(first, {Outcome::NotStarted, noMac}, QDateTime());
    results.arrive(second,
                   {Outcome::Failed, QStringLiteral("pc2: the shutdown tool could not be started")},
                   QDateTime());
    results.arrive(third,
                   {Outcome::Failed, QStringLiteral("pc3: data/poweroff is a symbolic link")},
                   QDateTime());
    results.endWalk();
    ResultsWindow window;
    window.setResults(&results);
    const QAbstractItemModel* table = window.table()->model();
    QCOMPARE(
        table->index(first, ResultsModel::DetailColumn).data().toString(),
        expected("no MAC address: set one with Set MAC, or power the PC off once over ssh",
                 "keine MAC-Adresse: eine mit „MAC festlegen“ eintragen oder den PC einmal über "
                 "ssh ausschalten"));
    QCOMPARE(table->index(second, ResultsModel::DetailColumn).data().toString(),
             QStringLiteral("pc2: the shutdown tool could not be started"));
    QCOMPARE(table->index(third, ResultsModel::DetailColumn).data().toString(),
             QStringLiteral("pc3: data/poweroff is a symbolic link"));
    QCOMPARE(table->index(first, ResultsModel::ActionColumn).data().toString(),
             expected("Power on", "Einschalten"));
    const QByteArray file = ResultsFile::toBytes(results.records());
    // The reason contains a comma, so the CSV field is put in quotes. The search text includes the
    // opening quote to check this too.
    QVERIFY2(file.contains(",Not started,\"no MAC address: set one with Set MAC, or power"),
             file.constData());
}

// The program's own reasons, where the failure happens: a window shows them
// in the user's language, log.txt, results.csv and the console in English.
void TestTranslations::programReasonsSpeakTheLanguageAndLogEnglish_data()
{
    // The first column is a key for the chain in the test function, which brings about or builds
    // the failure. The other two are the whole texts expected from it.
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("a PC without a MAC address")
        << "no mac"
        << "no MAC address: set one with Set MAC, or power the PC off once over ssh"
        << "keine MAC-Adresse: eine mit „MAC festlegen“ eintragen oder den PC einmal über ssh "
           "ausschalten";
    QTest::newRow("a tool that could not be started")
        << "not started"
        << "the shutdown tool could not be started"
        << "das Abschaltwerkzeug konnte nicht gestartet werden";
    QTest::newRow("a countdown below zero") << "countdown"
                                            << "countdown below 0 seconds"
                                            << "Countdown unter 0 Sekunden";
    QTest::newRow("a tool file that is a link") << "link"
                                                << "data/poweroff is a symbolic link"
                                                << "data/poweroff ist ein symbolischer Link";
    QTest::newRow("a tool file that is missing") << "missing"
                                                 << "data/poweroff is missing"
                                                 << "data/poweroff fehlt";
    // The number of the signal or status is put into the sentence in both languages, so these rows
    // also check that the translation keeps its placeholder.
    QTest::newRow("a tool that a signal ended") << "signal"
                                                << "the tool ended with signal 9"
                                                << "das Werkzeug endete mit Signal 9";
    QTest::newRow("a tool that ended without a line") << "status"
                                                      << "the tool ended with status 1"
                                                      << "das Werkzeug endete mit Status 1";
    // The tool's own line is German in the English text as well: it is added after the colon as
    // the tool printed it and is not translated.
    QTest::newRow("a tool that ended with a status of no meaning, and its line as it came")
        << "odd status"
        << "the tool ended with status 7: pc1: Zugriff verweigert"
        << "das Werkzeug endete mit Status 7: pc1: Zugriff verweigert";
    QTest::newRow("a run stopped while the tool ran")
        << "stopped"
        << "the run was stopped while its tool ran"
        << "der Lauf wurde angehalten, während sein Werkzeug lief";
    QTest::newRow("a PC of Power On that was on") << "already on"
                                                  << "Already on"
                                                  << "Bereits an";
    QTest::newRow("a log that the disk cannot take")
        << "log"
        << "log.txt could not be written: Disk full."
        << "log.txt konnte nicht geschrieben werden: Datenträger voll.";
    QTest::newRow("a log that another run writes") << "lock"
                                                   << "Another run is writing log.txt."
                                                   << "Ein anderer Lauf schreibt log.txt.";
    QTest::newRow("a group whose files cannot be named")
        << "group"
        << "Cannot Use Group : ../Lab. A group name cannot hold any of \\ / : * ? \" < > |."
        << "Gruppe nicht verwendbar: ../Lab. Ein Gruppenname kann keines der Zeichen \\ / : * ? \" "
           "< > | enthalten.";
}

// Each reason is checked at four places: its English text, its shown text, the Detail column and
// the stored record. The two English ones must hold under German too.
void TestTranslations::programReasonsSpeakTheLanguageAndLogEnglish()
{
    QFETCH(QString, which);
    QFETCH(QString, english);
    QFETCH(QString, german);
    // A key that no branch below knows leaves the reason empty, which then fails the first
    // comparison.
    Reason reason;
    if (which == u"no mac") {
        reason = ToolFiles::checkWakeable(QStringLiteral("pc1")).reason();
    } else if (which == u"not started") {
        reason = toolNotStarted();
    } else if (which == u"countdown") {
        ToolCommandLine::Order order;
        // -1 is the nearest value below the limit; 0 is allowed and means without a delay.
        order.delaySeconds = -1;
        reason = ToolCommandLine::build(order, QStringLiteral("pc1")).reason();
    } else if (which == u"link") {
        // The link is made at the place of the tool file in the fresh folder. That it is a link is
        // enough for the refusal, whatever it points to.
        QVERIFY(QFile::link(QStringLiteral("halvern.ini"), m_data->path("data/poweroff")));
        reason = checkToolTrusted().reason();
    } else if (which == u"missing") {
        // Nothing is prepared here: init() puts no tool into the data folder, so the check finds
        // none.
        reason = checkToolTrusted().reason();
    } else if (which == u"signal") {
        // The first member of ToolEnd tells the two ways of ending apart. With true the number is
        // a signal, with false it is an exit status; the last member is the line the tool printed,
        // here none.
        reason = outcomeOf(ToolEnd{true, 9, {}}).detail;
    } else if (which == u"status") {
        reason = outcomeOf(ToolEnd{false, 1, {}}).detail;
    } else if (which == u"odd status") {
        // With a printed line the detail gets a colon and that line after the status. The row
        // before it, with an empty line, ends at the number.
        reason = outcomeOf(ToolEnd{false, 7, QStringLiteral("pc1: Zugriff verweigert")}).detail;
    } else if (which == u"stopped") {
        reason = StoppedDetail::whileToolRan();
    } else if (which == u"already on") {
        reason = AwakeWatch::alreadyOnDetail();
    } else if (which == u"log") {
        // The error is built from its code, so no full disk is needed: ENOSPC gives the words
        // "Disk full.", which must be translated inside the longer sentence.
        reason = RunResults::logNotWritten(IoError(ENOSPC, QStringLiteral("log.txt")));
    } else if (which == u"lock") {
        reason = RunLock::heldStatus();
    } else if (which == u"group") {
        reason = DataPaths::checkUsableGroup(QStringLiteral("../Lab")).reason();
    }
    QCOMPARE(reason.english(), english);
    QCOMPARE(reason.shown(), m_german ? german : english);
    // A row of Results shows it as the window does, and keeps it as log.txt and
    // results.csv do.
    RunResults results;
    const int row = results.add(QStringLiteral("Lab A"), QStringLiteral("pc1"), RowAction::check());
    // The reason goes in as the detail of a row, the way a run would deliver it, so the row has to
    // keep both of its texts.
    results.arrive(row, {Outcome::NotStarted, reason}, QDateTime());
    ResultsWindow window;
    window.setResults(&results);
    QCOMPARE(window.table()->model()->index(row, ResultsModel::DetailColumn).data().toString(),
             m_german ? german : english);
    // The record holds the English text alone, and the record is what the file is made from.
    QCOMPARE(results.records().value(row).detail, english);
}

// Covers rows that got no answer before the run was stopped, and the wording of the different
// moments at which that can happen.
void TestTranslations::resultsOfAStoppedRunSpeakTheLanguage()
{
    RunResults results;
    // No arrive() follows for this row, so it is still open when settle() is called.
    results.add(QStringLiteral("Lab A"), QStringLiteral("pc1"), QStringLiteral("Power off now"));
    results.endWalk();
    // settle() closes the open row: its outcome becomes Unknown, and the reason given here becomes
    // its detail.
    results.settle(StoppedDetail::whileToolRan());
    ResultsWindow window;
    window.setResults(&results);
    const QAbstractItemModel* table = window.table()->model();
    QCOMPARE(table->index(0, ResultsModel::OutcomeColumn).data().toString(),
             expected("Unknown", "Unbekannt"));
    QCOMPARE(table->index(0, ResultsModel::DetailColumn).data().toString(),
             expected("the run was stopped while its tool ran",
                      "der Lauf wurde angehalten, während sein Werkzeug lief"));
    // These reasons are compared directly, without a row, since the way from a reason to the table
    // has been checked above.
    QCOMPARE(StoppedDetail::beforeWokenPcAnswered().shown(),
             expected("the run was stopped before the PC answered its check",
                      "der Lauf wurde angehalten, bevor der PC auf seine Prüfung antwortete"));
    QCOMPARE(StoppedDetail::beforeCheckRan().shown(),
             expected("the check was stopped before its tool ran",
                      "die Prüfung wurde angehalten, bevor ihr Werkzeug lief"));
    // The PCs handed to Ansible.
    QCOMPARE(Reason(AnsiblePlay::kStopped).shown(),
             expected("the run was stopped before Ansible reported on the PC",
                      "der Lauf wurde angehalten, bevor Ansible über den PC berichtete"));
    // The setting and the package command must stay as they are in German, because the user has to
    // type them.
    QCOMPARE(Reason(AnsiblePlay::kMissingProgram).shown(),
             expected("engine = ansible needs ansible-playbook (apt install ansible)",
                      "engine = ansible braucht ansible-playbook (apt install ansible)"));
    // The one row counts towards the total but not as accepted, hence "0 of 1 accepted, 1
    // unknown". The German text names the window by its German title.
    QCOMPARE(results.summaryText(), expected("Complete. 0 of 1 accepted, 1 unknown: see Results.",
                                             "Fertig. 0 von 1 angenommen, 1 unbekannt: siehe "
                                             "Ergebnisse."));
    // The file keeps the English words.
    QVERIFY(ResultsFile::toBytes(results.records())
                .contains(",Unknown,the run was stopped while its tool ran,"));
}

void TestTranslations::resultsSaveProblemSpeaksTheLanguage()
{
    RunResults results;
    const int row = results.add(QStringLiteral("Lab A"), QStringLiteral("pc1"),
                                QStringLiteral("Power off now"));
    // The run itself went well; the note about saving must appear although the row has nothing to
    // complain of.
    results.arrive(row, {Outcome::Accepted, QStringLiteral("pc1: yes")}, QDateTime());
    results.endWalk();
    ResultsWindow window;
    window.setResults(&results);
    // As RunController gives them: the log's failure, and results.csv's
    // when a folder stands in its place.
    QVERIFY(QDir(m_data->folder()).mkdir(QStringLiteral("results.csv")));
    // A folder of that name stops the write on every account, while missing write permission would
    // not stop root.
    const Expected<Done> saved = ResultsFile::save(results.records());
    QVERIFY(!saved);
    // The first problem is built from its error code and the second comes from the real attempt.
    // Their order here is the order of the lines in the note.
    const QList<Reason> problems{
        RunResults::logNotWritten(IoError(ENOSPC, QStringLiteral("log.txt"))), saved.reason()};
    // log.txt and the console keep the English.
    QCOMPARE(problems.at(1).english(),
             QStringLiteral("results.csv could not be written: File access denied."));
    // The window gets reasons and not finished texts, so it can word them in the user's language
    // itself.
    window.setSaveProblems(problems);
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Note"))->text(),
             expected("log.txt could not be written: Disk full.\n"
                      "results.csv could not be written: File access denied.",
                      "log.txt konnte nicht geschrieben werden: Datenträger voll.\n"
                      "results.csv konnte nicht geschrieben werden: Dateizugriff verweigert."));
}

void TestTranslations::unreadableResultsSpeakTheLanguage()
{
    m_data->writeBytes(QStringLiteral("results.csv"), "not a results file\r\n");
    // init() started the program before this file was written, so it has to start again to meet
    // it.
    m_windows->restart();
    // The window is opened the way its menu item does it, and the note must be there from that
    // first opening.
    m_windows->form().Results1Click();
    QCOMPARE(m_windows->form().resultsWindow()->findChild<QLabel*>(QStringLiteral("Note"))->text(),
             expected("Earlier results could not be read: it does not start with the heading line.",
                      "Frühere Ergebnisse konnten nicht gelesen werden: sie beginnt nicht mit der "
                      "Kopfzeile."));
    // The file is left as it was.
    QCOMPARE(m_data->read(QStringLiteral("results.csv")), QByteArray("not a results file\r\n"));
}

// The first word of a key chooses the check and the rest is the text given to it. The rows cover
// reasons with and without a part taken from the input.
void TestTranslations::toolReasonsSpeakTheLanguage_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("english"); // what the tool prints, in either language
    QTest::addColumn<QString>("german");
    // Only two of the six bytes are there, so the length is what is refused.
    QTest::newRow("short MAC address") << "mac 02:00"
                                       << "MAC address is not 6 bytes long"
                                       << "die MAC-Adresse ist nicht 6 Bytes lang";
    // The import names the address that the tool's words do not.
    QTest::newRow("with what it is about") << "import 02:00"
                                           << "MAC address is not 6 bytes long: 02:00"
                                           << "die MAC-Adresse ist nicht 6 Bytes lang: 02:00";
    // The lowest bit of the first byte marks a group address. In 03 (binary 11) it is set, so the
    // address has its full six bytes and is refused all the same.
    QTest::newRow("an address in the reason")
        << "mac 03:00:00:00:00:01"
        << "MAC address 03:00:00:00:00:01 is a group (multicast) address, no PC's"
        << "die MAC-Adresse 03:00:00:00:00:01 ist eine Gruppenadresse (Multicast), keine eines "
           "PCs";
    QTest::newRow("PC name") << "pc -lab"
                             << "PC name starts with '-'"
                             << "PC-Name beginnt mit „-“";
    // 31 is one above the highest prefix allowed.
    QTest::newRow("network") << "net 10.1.2.0/31"
                             << "the prefix must be 1 to 30"
                             << "das Präfix muss 1 bis 30 sein";
}

void TestTranslations::toolReasonsSpeakTheLanguage()
{
    QFETCH(QString, which);
    QFETCH(QString, english);
    QFETCH(QString, german);
    const QString check = which.section(u' ', 0, 0);
    // Everything after the first space, so "mac 03:00:00:00:00:01" gives the whole address and "pc
    // -lab" gives "-lab".
    const QString text = which.section(u' ', 1);
    // A key that is neither mac, pc nor net goes through the import, with lab07 as the PC name and
    // the text as its MAC address. value(0) gives an empty row if the preview has none, so the
    // comparison fails instead of reading past the end.
    const Reason reason =
        check == u"mac"  ? ToolFiles::checkMac(text).reason()
        : check == u"pc" ? ToolInput::checkPc(text).reason()
        : check == u"net"
            ? ToolFiles::checkNet(text).reason()
            : ImportPlanner::preview({ImportLine{1, QStringLiteral("lab07"), text, {}}},
                                     QStringLiteral("Lab A"))
                  .rows.value(0)
                  .detail;
    QCOMPARE(reason.english(), english);
    QCOMPARE(reason.shown(), m_german ? german : english);
    // The Import PCs preview shows a refused line's reason the same way.
    ImportRow row;
    // The row is built by hand, so the wording of a refusal is checked for every reason above and
    // not just for the one that came through the import.
    row.action = ImportAction::Refused;
    row.detail = reason;
    QCOMPARE(row.actionText(),
             expected("Refused: ", "Abgelehnt: ") + (m_german ? german : english));
}

void TestTranslations::importRefusesAPcNameInTheLanguage()
{
    // The refusal of Add PC, which the import takes over.
    const ImportPlan plan = ImportPlanner::preview({ImportLine{1, QStringLiteral("-bad"), {}, {}}},
                                                   QStringLiteral("Lab A"));
    // Checked before rows[0] is read, because QCOMPARE leaves the function when it fails and an
    // empty list must not be indexed.
    QCOMPARE(plan.rows.size(), 1);
    // This sentence ends with a full stop, unlike the bare reason in the table above: it is the
    // message of Add PC taken over whole.
    QCOMPARE(plan.rows[0].actionText(),
             expected("Refused: PC name starts with '-'.", "Abgelehnt: PC-Name beginnt mit „-“."));
}

// Goes through the texts of the schedule from reading a rule to reporting a missed slot. Each has
// an English form for log and console and a shown form for the windows.
void TestTranslations::scheduleTextsSpeakTheLanguage()
{
    // What the console prints and log.txt holds stays English; the windows
    // show it in the user's language.
    const Reason notADay =
        ScheduleRules::parseRule(QStringLiteral("Lab A = Mon-Fry 22:00 off")).reason();
    QCOMPARE(notADay.english(),
             QStringLiteral("'Fry' is not a day (Mon, Tue, Wed, Thu, Fri, Sat, Sun)"));
    // The day names stay English inside the German sentence, because those are the words a rule in
    // data/schedule.ini must use.
    QCOMPARE(notADay.shown(), expected("'Fry' is not a day (Mon, Tue, Wed, Thu, Fri, Sat, Sun)",
                                       "„Fry“ ist kein Tag (Mon, Tue, Wed, Thu, Fri, Sat, Sun)"));
    // The range runs from 6 January 2027 back to 21 December 2026, so its end lies before its
    // start.
    QCOMPARE(ScheduleRules::parseNoRun(QStringLiteral("2027-01-06..2026-12-21")).reason().shown(),
             expected("the range ends before it begins", "die Spanne endet, bevor sie beginnt"));
    // 16 MiB are 16,777,216 bytes, so 50,000,000 is well over. The size is put into the text as it
    // is, without separators, in both languages.
    QCOMPARE(ScheduleRules::calendarTooLargeReason(50000000).shown(),
             expected("the file has 50000000 bytes, more than the 16 MiB a calendar may have",
                      "die Datei hat 50000000 Bytes, mehr als die 16 MiB, die ein Kalender haben "
                      "darf"));
    QCOMPARE(ScheduleRules::repeatsTooOftenReason(ScheduleRules::RepeatUnit::Second).shown(),
             expected("the event repeats by the second", "der Termin wiederholt sich sekündlich"));
    // Two functions give this sentence: this one stays English under either locale, and the one
    // below follows the language.
    QCOMPARE(ScheduleState::clockWasLaterText(),
             QStringLiteral("The clock was later than now: the schedule goes on from now."));
    QCOMPARE(ScheduleState::shownClockWasLaterText(),
             expected("The clock was later than now: the schedule goes on from now.",
                      "Die Uhr ging vor: Der Zeitplan geht ab jetzt weiter."));

    const ScheduleSlot slot{QDate(2026, 12, 18), QTime(22, 0), QStringLiteral("Lab A"),
                            ScheduleAction::PowerOff, QDateTime()};
    const QString english = QStringLiteral("Missed: Lab A power-off of Fri 18 Dec 22:00.");
    // missedText() gives the words for the log and missedReason() the same event for the windows.
    // The weekday and the month must also be German in the second.
    QCOMPARE(ScheduleSlots::missedText(slot), english);
    QCOMPARE(ScheduleSlots::missedReason(slot).shown(),
             expected("Missed: Lab A power-off of Fri 18 Dec 22:00.",
                      "Verpasst: Lab A, Ausschalten am Fr. 18. Dez. um 22:00."));
    // Writes the line to log.txt in the data folder. The line end is trimmed off before the
    // comparison.
    ScheduleRuns::logMissed({slot});
    QCOMPARE(m_data->read(QStringLiteral("log.txt")).trimmed(), english.toUtf8());
    // The name of the action stays English here under German as well; the Action column of
    // Results, further down, shows it translated.
    QCOMPARE(ScheduleSlots::actionName(slot.action), QStringLiteral("power-off"));

    // The missed slot in Results: its words as the status says them, the
    // records (what Save As writes) in English.
    std::unique_ptr<RunResults> missed(ScheduleRuns::missedResults({slot}));
    // The results stay with the unique_ptr declared above, and the window only gets the bare
    // pointer. Being declared later, the window is destroyed first.
    ResultsWindow window;
    window.setResults(missed.get());
    const QAbstractItemModel* table = window.table()->model();
    QCOMPARE(table->index(0, ResultsModel::DetailColumn).data().toString(),
             ScheduleSlots::missedReason(slot).shown());
    QCOMPARE(table->index(0, ResultsModel::ActionColumn).data().toString(),
             expected("power-off", "Ausschalten"));
    QCOMPARE(missed->records().value(0).detail, english);
}

void TestTranslations::scheduleWindowSpeaksTheLanguage()
{
    // The second rule has an impossible hour, so it must end up in the list of problems while the
    // first one still fills the grid.
    m_data->write(QStringLiteral("data/schedule.ini"), {QStringLiteral("Lab A = Mon-Fri 22:00 off"),
                                                        QStringLiteral("Lab A = Sat 25:00 on")});
    // 2027-03-01 is a Monday.
    ScheduleWindow window([] { return QDateTime(QDate(2027, 3, 1), QTime(8, 0)); });
    // The window gets its time from the function passed to it, so "now" is fixed at Monday 08:00
    // and the next runs do not depend on the day of the test.
    window.refresh();
    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("ScheduleGrid"));
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), expected("Mon", "Mo"));
    // Mon-Fri covers the first column, so the one valid rule appears there. Its word "off" is
    // translated in the grid, while the rules list keeps the line of the file.
    QCOMPARE(grid->item(0, 0)->text(), expected("22:00 off", "22:00 aus"));
    auto* next = window.findChild<QTableWidget*>(QStringLiteral("NextRuns"));
    // A table without rows has no item at 0, 0, so this comes before the cells are used.
    QVERIFY(next->rowCount() > 0);
    // At Monday 08:00 the rule's 22:00 is still to come, so the first run is on the same day. Only
    // the weekday is translated; the date keeps its ISO form.
    QCOMPARE(next->item(0, 0)->text(), expected("Mon 2027-03-01", "Mo 2027-03-01"));
    QCOMPARE(next->item(0, 3)->text(), expected("power-off", "Ausschalten"));
    auto* problems = window.findChild<QListWidget*>(QStringLiteral("ProblemsList"));
    QCOMPARE(problems->count(), 1);
    // Only the end is compared, which is the translated reason in brackets. What stands before it
    // is left open, and a failure prints the whole entry.
    QVERIFY2(problems->item(0)->text().endsWith(expected("('25:00' is not a time of day (HH:MM))",
                                                         "(„25:00“ ist keine Uhrzeit (HH:MM))")),
             qPrintable(problems->item(0)->text()));
    // The rules list shows the lines of data/schedule.ini as they are.
    auto* rules = window.findChild<QListWidget*>(QStringLiteral("RulesList"));
    QCOMPARE(rules->item(0)->text(), QStringLiteral("Lab A = Mon-Fri 22:00 off"));
}

void TestTranslations::unusableGroupSpeaksTheLanguage()
{
    // A hand-edited group list with a name that forms no file name.
    m_data->write(QStringLiteral("data/groups.ini"),
                  {QStringLiteral("../Lab"), QStringLiteral("Lab A"), QStringLiteral("EOF")});
    // The group list was read when init() started the program, so the edited file needs a new
    // start.
    m_windows->restart();
    TForm1& form = m_windows->form();
    // Row 0 is the first line of the file, ../Lab.
    form.list().setHighlighted(0);
    // The same handler asks "Delete Lab A?" for a usable group. No answerer is set up here, so the
    // refusal has to come before a question box opens.
    form.Button3Click();
    QCOMPARE(
        form.status(),
        expected("Cannot Use Group : ../Lab. A group name cannot hold any of \\ / : * ? \" < > |.",
                 "Gruppe nicht verwendbar: ../Lab. Ein Gruppenname kann keines der Zeichen "
                 "\\ / : * ? \" < > | enthalten."));
    // What the console checks for and prints stays English.
    QCOMPARE(DataPaths::checkUsableGroup(QStringLiteral("../Lab")).reason().english(),
             QStringLiteral("Cannot Use Group : ../Lab. A group name cannot hold any of "
                            "\\ / : * ? \" < > |."));
}

void TestTranslations::reportWindowSpeaksTheLanguage()
{
    // pc1 off for 33 hours; a line of energy.ini for a group that is not
    // there; the history's last line cut short.
    m_data->writeBytes(
        QStringLiteral("data/power-history.csv"),
        DataFolder::crlf({"Time,Group,PC,State,Seen", "2027-02-20T08:00:00Z,Lab A,pc1,on,look",
                          "2027-02-20T21:00:00Z,Lab A,pc1,off,confirmed",
                          "2027-02-22T06:00:00Z,Lab A,pc1,on,power-on"}) +
            "2027-02-22T07:0");
    // The price is needed for the cost. The second line names a group that does not exist, so it
    // must be reported with its line number and must not disturb the figures for Lab A.
    m_data->write(QStringLiteral("data/energy.ini"),
                  {QStringLiteral("price = 0.30 EUR"), QStringLiteral("Lab Media = 60 2")});
    // The report gets its time from this function. 1 March 2027 puts all of February in the past.
    ReportWindow window([] { return QDateTime(QDate(2027, 3, 1), QTime(8, 0)); });
    window.refresh();
    auto* from = window.findChild<QDateEdit*>(QStringLiteral("FromDate"));
    auto* to = window.findChild<QDateEdit*>(QStringLiteral("ToDate"));
    // The period is set to February, well before the first entry of 20 February, which is what
    // brings up the note about the beginning of the history.
    from->setDate(QDate(2027, 2, 1));
    to->setDate(QDate(2027, 2, 28));
    // The report is made in the background after the dates change, so the cells must not be read
    // until the window says it is done.
    QTRY_VERIFY(!window.reading());
    QCOMPARE(window.windowTitle(), expected("What the lab saved", "Was das Labor eingespart hat"));
    const auto* table = window.findChild<QTableWidget*>(QStringLiteral("SavingsTable"));
    // Column 2 holds the hours off and column 5 the cost. Row 0 is Lab A, and row 1 is the total
    // below the one group.
    QCOMPARE(table->horizontalHeaderItem(2)->text(), expected("Hours off", "Stunden aus"));
    QCOMPARE(table->item(1, 0)->text(), expected("Total", "Summe"));
    // The user's decimal mark: 33 hours at 48 W, 1.58 kWh, 0.48 EUR.
    QCOMPARE(table->item(0, 2)->text(), expected("33.0", "33,0"));
    QCOMPARE(table->item(0, 5)->text(), expected("0.48 EUR", "0,48 EUR"));
    QCOMPARE(window.chart()->chart()->title(),
             expected("kWh saved per day: 1.58 kWh in all",
                      "Eingesparte kWh pro Tag: 1,58 kWh insgesamt"));
    // The report's notes and energy.ini's reasons, made in the report room.
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("ReportNotes"))->text(),
             expected("The history begins on 2027-02-20: earlier hours are not counted.\n"
                      "1 line of the power history is no entry (cut short or damaged) and is "
                      "left out.",
                      "Der Verlauf beginnt am 2027-02-20: frühere Stunden werden nicht gezählt.\n"
                      "1 Zeile des Betriebsverlaufs ist kein Eintrag (abgeschnitten oder "
                      "beschädigt) und wird ausgelassen."));
    // The line of the file is quoted as it stands, and only the words around it and the reason in
    // brackets are translated.
    QCOMPARE(window.findChild<QListWidget*>(QStringLiteral("EnergyProblems"))->item(0)->text(),
             expected("data/energy.ini line 2: Lab Media = 60 2 (there is no group 'Lab Media')",
                      "data/energy.ini Zeile 2: Lab Media = 60 2 (es gibt keine Gruppe „Lab "
                      "Media“)"));
    // The start now lies after the end of 28 February. This is answered without a background run,
    // so the message is read at once. The February figures stay available through shownSavings(),
    // which the check of the saved file relies on.
    from->setDate(QDate(2027, 3, 2));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("ReportMessage"))->text(),
             expected("No report: the period ends before it begins.",
                      "Kein Bericht: der Zeitraum endet, bevor er beginnt."));
    // What Save As writes keeps the English words and the point.
    QCOMPARE(SavingsTable::csv(*window.shownSavings()),
             DataFolder::crlf({"Group,PC,PCs,Hours off,Nights left on,kWh saved,Cost,Currency",
                               "Lab A,,1,33.0,7,1.58,0.48,EUR"}));
}

// Collects the texts of the box from inside the answerer and compares them after the box has
// closed, when a failing check can return from the test in the normal way.
void TestTranslations::questionBoxSpeaksTheLanguage()
{
    TForm1& form = m_windows->form();
    form.list().setHighlighted(0);
    QString title;
    QString text;
    QString yes;
    // In place before Button3Click(), which does not return until its question has been answered.
    ModalAnswerer answerer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A box that is not yet visible is passed over with false, so the texts are taken from one
        // the user could see.
        if (!box || !box->isVisible())
            return false;
        title = box->windowTitle();
        text = box->text();
        yes = box->button(QMessageBox::Yes)->text();
        // Answered with No, so Lab A is kept and the status reports the cancelled deletion. The
        // caption of Yes had to be read before this closes the box.
        box->button(QMessageBox::No)->click();
        return true;
    });
    form.Button3Click();
    QVERIFY(answerer.answered());
    QCOMPARE(title, expected("Confirm", "Bestätigen"));
    QCOMPARE(text, expected("Delete Lab A?", "Lab A löschen?"));
    QCOMPARE(form.status(), expected("Delete Cancelled.", "Löschen abgebrochen."));
    // Qt's own buttons speak German where the system has Qt's translations.
    if (m_german && QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                  QStringLiteral("/qtbase_de.qm")))
        QCOMPARE(yes, QStringLiteral("&Ja"));
    else if (!m_german)
        QCOMPARE(yes, QStringLiteral("&Yes"));
}

// The last column holds the text for the current language already. The rows cover singular and
// plural, one and several groups, and the three ways of saying when.
void TestTranslations::actionQuestionCountsInTheLanguage_data()
{
    QTest::addColumn<bool>("logOff");
    QTest::addColumn<int>("labA");
    QTest::addColumn<int>("labB");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("question");
    // 900 seconds are a whole 15 minutes and are given in minutes. The 45 seconds of the last row
    // stay in seconds, and 0 becomes "now".
    QTest::newRow("many PCs of one group")
        << true << 24 << 0 << 900
        << expected("Log off 24 PCs of Lab A in 15 min?", "24 PCs von Lab A in 15 min abmelden?");
    QTest::newRow("one PC") << false << 1 << 0 << 0
                            << expected("Restart 1 PC of Lab A now?",
                                        "1 PC von Lab A jetzt neu starten?");
    // 3 + 2 PCs in two groups: the sentence then counts the groups instead of naming one.
    QTest::newRow("several groups") << false << 3 << 2 << 45
                                    << expected("Restart 5 PCs in 2 groups in 45 s?",
                                                "5 PCs in 2 Gruppen in 45 s neu starten?");
}

void TestTranslations::actionQuestionCountsInTheLanguage()
{
    QFETCH(bool, logOff);
    QFETCH(int, labA);
    QFETCH(int, labB);
    QFETCH(int, seconds);
    QFETCH(QString, question);
    RunPlan plan;
    // The first labA PCs go to Lab A and the rest to Lab B. With 3 and 2, pc0 to pc2 are in Lab A
    // and pc3 and pc4 in Lab B, and the question has to work out both counts from this list.
    for (int i = 0; i < labA + labB; ++i)
        plan.pcs.append({i < labA ? QStringLiteral("Lab A") : QStringLiteral("Lab B"),
                         QStringLiteral("pc%1").arg(i),
                         QString(),
                         {QStringLiteral("-f")},
                         {}});
    plan.order.delaySeconds = seconds;
    // The question is built from the plan alone, so no box has to be opened for these rows.
    QCOMPARE(TForm1::actionQuestion(logOff ? PowerAction::LogOff : PowerAction::Restart, plan),
             question);
}

void TestTranslations::errorBoxSpeaksTheLanguage()
{
    // Makes the program's message box the handler for reported errors, as at a real start.
    StartUp::installErrorBox();
    QString text;
    ModalAnswerer answerer([&text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || !box->isVisible())
            return false;
        text = box->text();
        box->accept();
        return true;
    });
    // ENOENT is worded as "File not found."; the file name given with it does not appear in the
    // box.
    ErrorReport::show(IoError(ENOENT, QStringLiteral("data/groups.ini")));
    // The handler is shared by the whole process. It is removed before the checks, since a failing
    // one returns at once and would leave the box switched on for the tests after this.
    ErrorReport::setHandler({});
    QVERIFY(answerer.answered());
    QCOMPARE(text, expected("File not found.", "Datei nicht gefunden."));
}

void TestTranslations::mnemonicsAreUniqueInEveryMenuAndWindow()
{
    TForm1& form = m_windows->form();
    // One entry for each menu or window. Letters have to differ within an entry but may repeat
    // between entries, since one menu or window is open to the keyboard at a time. The key names
    // the place in a failure.
    QMap<QString, QStringList> captions;
    captions.insert(QStringLiteral("menu bar"), actionCaptions(form.menuBar()->actions()));
    // Takes in the menus below the main window at any depth, so a menu added there later is
    // checked without a change here.
    for (const QMenu* menu : form.findChildren<QMenu*>())
        captions.insert(menu->objectName(), actionCaptions(menu->actions()));
    // Makes sure that PopupMenu1 was found too; if it no longer belonged to the main window, the
    // loop would pass it by without a failure.
    QVERIFY(captions.contains(QStringLiteral("PopupMenu1")));
    // These windows are built directly and not opened through the program. Their captions are set
    // when they are made, so they need not be shown.
    ResultsWindow results;
    captions.insert(QStringLiteral("Results"), widgetCaptions(results));
    // The time has no bearing on the captions; the window just needs a source for it.
    ScheduleWindow schedule([] { return QDateTime(ProgramWindows::day(), QTime(8, 0)); });
    captions.insert(QStringLiteral("Schedule"), widgetCaptions(schedule));
    ImportWindow import(nullptr, QStringLiteral("Lab A"));
    captions.insert(QStringLiteral("Import PCs"), widgetCaptions(import));
    ReportWindow report([] { return QDateTime(ProgramWindows::day(), QTime(8, 0)); });
    captions.insert(QStringLiteral("Report"), widgetCaptions(report));
    for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
        // An empty list has no clashes, so without this check a window whose captions were not
        // found would pass.
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        // The message names the place and the pairs, such as "Report: &Save / &Show", because the
        // clashing captions differ between the two languages.
        QVERIFY2(clashes(it.value()).isEmpty(),
                 qPrintable(it.key() + QStringLiteral(": ") + clashes(it.value()).join(u',')));
    }
}

// As the class is defined in this .cpp file, its moc output is included after it.
QTEST_MAIN(TestTranslations)
#include "TestTranslations.moc"
