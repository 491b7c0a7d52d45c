// The main window: its creation and close, the tray, and the commands, which
// hand runs and checks to the run controller. Its controls are made in
// TForm1Controls.cpp.
#include "app/TForm1.h"

#include "app/Artwork.h"
#include "app/CheckListBox.h"
#include "app/HelpWindow.h"
#include "app/ResultsWindow.h"
#include "app/SetMacDialog.h"
#include "app/ShowCentred.h"
#include "app/StartUp.h"
#include "app/TForm5.h"
#include "app/TForm6.h"
#include "app/TForm7.h"
#include "app/TrayLogic.h"
#include "app/skins/Skins.h"
#include "errors/ErrorReport.h"
#include "run/PcCheck.h"
#include "run/PowerDownRun.h"
#include "run/ResultsModel.h"
#include "run/RunLock.h"
#include "run/RunPlan.h"
#include "run/TimeText.h"
#include "run/ToolUse.h"
#include "schedule/ClockWatch.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/ResultsFile.h"
#include "store/TimerFile.h"
#include "store/ToolFiles.h"
#include "store/ToolInput.h"
#include "targets/TargetLists.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDebug>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

// How long creation waits for the window system to show the window.
constexpr int kExposeWaitMs = 200;

Expected<Switches> readSavedSwitches()
{
    try {
        return SwitchesFile::read();
    } catch (const UserError& error) {
        return Expected<Switches>::failure(error.withFile());
    }
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), m_savedSwitches(readSavedSwitches())
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(tr("Halvern - v 3.5"));
    Artwork::load();
    // The control places are measured for the skins' font, which must be in
    // force before the first control exists.
    QApplication::setFont(Skins::font());
    setWindowIcon(Artwork::programIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // data/halvern.ini is read once, before the first control exists (in
    // the member's initialiser), so that the skin is in force and no control
    // is styled twice; the creation handler reports a failure at its first
    // step and restores the switches at its end.
    m_skinName = Skins::resolve(m_savedSwitches ? m_savedSwitches.value().skinName : QString());
    Skins::apply(m_skinName);

    createControls();
    createMenus();
    bindCommands();
}

TForm1::~TForm1() = default;

void TForm1::setPrompter(Prompter* prompter)
{
    m_prompter = prompter ? prompter : &m_dialogPrompter;
}

// Creation -------------------------------------------------------------------

void TForm1::LoadSkinName()
{
    // Read at construction; the skin is already in force.
    if (!m_savedSwitches)
        ErrorReport::show(m_savedSwitches.reason());
}

void TForm1::CheckListBox1Fill()
{
    // The settings file is read once: the skin now, the switches at the end.
    // A missing one shows the error box; creation goes on with the first skin,
    // so the window and its tray icon are always set up.
    LoadSkinName();

    // A normal user may not raise a thread above normal on this platform; the
    // request is made and its refusal does not matter.
    QThread::currentThread()->setPriority(QThread::HighestPriority);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    paintNow();

    createTray();
    QString setTime;
    ErrorReport::run([this, &setTime] {
        setTime = m_clockWatch->timerFile().readSetTimeLine().value_or(QString());
    });
    applyTimerOn1(TrayLogic::timerItem(setTime, false));
    m_trayIcon->show();

    bool groupsRead = false;
    ErrorReport::run([this, &groupsRead] {
        m_targets.fillGroupView();
        groupsRead = true;
    });
    // A first start: an empty list says what to do first.
    if (groupsRead && m_checkListBox1->count() == 0 && status() == TargetLists::tr("Ready."))
        setStatus(tr("No groups yet: Edit → Add Group or Edit → Import PCs."));
    readEarlierResults();
    startScheduleWatch();

    // The switches are restored even when the group list could not be read:
    // the close writes them back, and must not turn off what was saved.
    // One missing settings file is one error box: the switches keep their
    // first states.
    if (!m_savedSwitches)
        return;
    const Switches& saved = m_savedSwitches.value();
    if (saved.shutDownOn)
        m_shutDownOn = true;
    if (saved.cleanProfilesOn)
        m_cleanProfilesOn = true;
    m_checkBox1->setChecked(m_shutDownOn);
    m_checkBox2->setChecked(m_cleanProfilesOn);
    if (saved.timerOn) {
        m_checkBox3->setChecked(true);
        m_timerOn1->setChecked(true);
        m_timerOn1->setIcon(trayPicture(TrayLogic::TimerOnImage));
    }
}

// The window shows at once, before any list is loaded: it is painted here,
// not only when creation has ended. Only the window system's own events are
// handled meanwhile (no input, and no timer runs yet).
void TForm1::paintNow()
{
    QWindow* window = windowHandle();
    QElapsedTimer waited;
    waited.start();
    while (window && !window->isExposed() && waited.elapsed() < kExposeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    // The expose paints the window; what it drew goes to the screen now.
    if (window && window->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Save Config, Exit and close -------------------------------------------------

Switches TForm1::shownSwitches() const
{
    return {m_shutDownOn, m_cleanProfilesOn, m_checkBox3->isChecked(), m_skinName};
}

void TForm1::Save1Click()
{
    // The shown list first, then the switches.
    m_targets.saveShown();
    SwitchesFile::write(shownSwitches());
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::endBySignal()
{
    m_endingBySignal = true;
    // A question or error box open at this moment must not hold the end.
    if (QWidget* modal = QApplication::activeModalWidget())
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    // A second signal while the close waits for the tools: they are ended now.
    if (m_ending) {
        m_runs.cutWaitShort();
        return;
    }
    close();
}

void TForm1::FormClose()
{
    // The program can always be left: a settings file that cannot be written
    // shows the error box and the close goes on. An end signal waits on no
    // box: standard error and log.txt say which file was not saved.
    QString unsaved;
    if (m_endingBySignal) {
        try {
            SwitchesFile::write(shownSwitches());
        } catch (const UserError& error) {
            unsaved = QStringLiteral("%1 could not be saved: %2")
                          .arg(error.file().isEmpty() ? DataPaths::halvernIni() : error.file(),
                               Reason(error.reason()).endSentence().english());
            qWarning().noquote() << unsaved;
        }
    } else {
        ErrorReport::run([this] { SwitchesFile::write(shownSwitches()); });
    }
    if (m_trayIcon)
        m_trayIcon->hide();
    // The tools still running are awaited, with nothing left to click.
    if (m_resultsWindow)
        m_resultsWindow->hide();
    hide();
    m_runs.finish();
    if (!unsaved.isEmpty())
        logUnsaved(unsaved);
}

// A line of the program's end added to log.txt, unless another run writes
// it now; a log that cannot take it changes nothing (standard error has it).
void TForm1::logUnsaved(const QString& line)
{
    RunLock lock;
    if (!lock.take())
        return;
    try {
        const QString log = DataPaths::runLog();
        QStringList lines = QFileInfo::exists(log) ? LineFile::readLines(log) : QStringList();
        lines << line + QStringLiteral(" - ") + TimeText::dateTimeText(RunWorld::real().now());
        LineFile::writeLines(log, lines);
    } catch (const UserError& error) {
        qWarning().noquote() << RunResults::logNotWritten(error).english();
    }
}

void TForm1::holdTool(std::unique_ptr<ToolUse> tool)
{
    m_runs.holdTool(std::move(tool));
}

void TForm1::holdTool(std::shared_ptr<ToolWrite> pending)
{
    m_runs.holdTool(std::move(pending));
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!m_closing && runInProgress()) {
        // The run stops before its next PC and logs what it did; No keeps
        // it going.
        if (!m_endingBySignal &&
            m_prompter->askStopRun(this, tr("A power-down run is in progress. Stop it and "
                                            "exit?")) != Answer::Yes) {
            event->ignore();
            return;
        }
        m_ending = true;
        m_runs.close();
        m_runs.stop();
    }
    if (!m_closing) {
        m_ending = true;
        m_runs.close();
        m_closing = true;
        FormClose();
        emit closed();
    }
    event->accept();
}

// Host operations ------------------------------------------------------------

View TForm1::view() const
{
    return m_targets.view();
}
QString TForm1::currentGroup() const
{
    return m_targets.currentGroup();
}

CheckList& TForm1::list()
{
    return *m_checkListBox1;
}

void TForm1::setStatus(const QString& text)
{
    m_statusPanel0->setText(text);
    m_statusPanel0->repaint();
}

QString TForm1::status() const
{
    return m_statusPanel0->text();
}

void TForm1::setCommandEnabled(Command command, bool enabled)
{
    const CommandControls& controls = m_commands.at(command);
    controls.button->setEnabled(enabled);
    controls.item->setEnabled(enabled);
    // Set MAC acts on the highlighted PC, as Del PC does.
    if (command == Command::DelPc && m_setMac1)
        m_setMac1->setEnabled(enabled);
}

bool TForm1::commandEnabled(Command command) const
{
    const CommandControls& controls = m_commands.at(command);
    return controls.button->isEnabled() && controls.item->isEnabled();
}

QString TForm1::askText(const QString& caption, const QString& prompt)
{
    return m_prompter->askText(this, caption, prompt);
}

Answer TForm1::askYesNo(const QString& question)
{
    return m_prompter->askYesNo(this, question);
}

const CheckList& TForm1::checkList() const
{
    return *m_checkListBox1;
}

void TForm1::setGauge(int position)
{
    m_gauge1->setValue(qBound(0, position, 100));
    m_gauge1->repaint();
}

bool TForm1::clockWatchRunning() const
{
    return m_clockWatch->isRunning();
}

// The run pauses the watch and resumes it, keeping its look-back.
void TForm1::setClockWatchRunning(bool running)
{
    if (running)
        m_clockWatch->resume();
    else
        m_clockWatch->stop();
}

void TForm1::stopTriggers()
{
    m_timer5->stop();
    m_timer2->stop();
    m_timer3->stop();
}

// Handlers of other subsystems ----------------------------------------------

void TForm1::Button1Click()
{
    m_runs.request();
}

void TForm1::startTrigger()
{
    // Restarting a running timer would push the run back with every request.
    if (!m_timer5->isActive())
        m_timer5->start();
}

void TForm1::PowerOn1Click()
{
    m_runs.requestWakeUp();
}

void TForm1::requestAction(PowerAction action)
{
    m_runs.requestAction(action);
}

void TForm1::Restart1Click()
{
    if (actionConfirmed(PowerAction::Restart))
        requestAction(PowerAction::Restart);
}

void TForm1::Sleep1Click()
{
    requestAction(PowerAction::Sleep);
}

void TForm1::LogOff1Click()
{
    if (actionConfirmed(PowerAction::LogOff))
        requestAction(PowerAction::LogOff);
}

bool TForm1::actionConfirmed(PowerAction action)
{
    if (runInProgress())
        return false;
    RunRequest request = shownRequest();
    request.action = action;
    const RunPlan plan = planRun(checkList(), request);
    // Nothing to ask about: the run itself says why it starts nothing.
    if (plan.error || plan.pcs.isEmpty())
        return true;
    return m_prompter->askAction(this, actionQuestion(action, plan)) == Answer::Yes;
}

QString TForm1::actionQuestion(PowerAction action, const RunPlan& plan)
{
    QStringList groups;
    for (const PlannedPc& pc : plan.pcs)
        if (!groups.contains(pc.group))
            groups.append(pc.group);
    const int pcs = int(plan.pcs.size());
    // English counts one PC apart; the translations count by their own
    // plural rules.
    QString who;
    if (groups.size() > 1)
        who = tr("%n PCs in %1 groups", "more than one PC, in several groups", pcs)
                  .arg(groups.size());
    else if (pcs == 1)
        who = tr("1 PC of %1").arg(groups.value(0));
    else
        who = tr("%n PCs of %1", "more than one PC, of one group", pcs).arg(groups.value(0));
    const qint64 seconds = plan.order.delaySeconds;
    const QString when = seconds == 0 ? tr("now", "an action at once")
                         : seconds % 60 == 0
                             ? tr("in %1 min", "an action's countdown").arg(seconds / 60)
                             : tr("in %1 s", "an action's countdown").arg(seconds);
    return action == PowerAction::LogOff
               ? tr("Log off %1 %2?", "the PCs, then when").arg(who, when)
               : tr("Restart %1 %2?", "the PCs, then when").arg(who, when);
}

void TForm1::SetMac1Click()
{
    if (view() != View::Pcs)
        return;
    const int row = m_checkListBox1->highlighted();
    if (row < 0) {
        setStatus(tr("Highlight a PC Then Click Set MAC."));
        return;
    }
    const QString pc = m_checkListBox1->text(row);
    const std::optional<ToolFiles::MacLine> known = ToolFiles::knownMacLine(pc);
    const std::optional<SetMacDialog::Values> values = SetMacDialog::ask(
        this, pc, known ? SetMacDialog::Values{known->mac, known->net} : SetMacDialog::Values{},
        known && known->learned);
    if (!values || values->mac.isEmpty())
        return;
    const QString& text = values->mac;
    Expected<Done> checked = ToolFiles::checkMac(text);
    if (checked && !values->net.isEmpty())
        checked = ToolFiles::checkNet(values->net);
    if (!checked) {
        setStatus(tr("Cancelled. ") +
                  Reason(checked.reason()).startSentence().endSentence().shown());
        return;
    }
    ToolFiles::setMacByHand(pc, text, values->net);
    setStatus(tr("MAC Set : ") + pc);
}

void TForm1::SpeedButton10Click()
{
    if (!m_timer3->isActive())
        m_timer3->start();
    m_runs.requestAbort();
}

void TForm1::Timer5Timer()
{
    m_runs.startRequested(shownRequest());
}

void TForm1::showRefusal(const Reason& refusal)
{
    if (refusal.is(RunController::kLockNotTaken))
        // Another run (Halvern --run, another window) writing the folder's
        // log.txt: this trigger starts nothing.
        setStatus(RunLock::heldStatus().shown());
    else if (refusal.is(RunController::kNoTool))
        setStatus(tr("Cannot write the shutdown tool: ") + refusal.argumentReason(0).shown());
    else if (refusal.is(RunController::kFailedAtStart))
        setStatus(notStartedText(refusal.argumentReason(0)));
    // (A group whose name cannot form a file name: the run's status names it.)
}

QString TForm1::notStartedText(const Reason& withFile)
{
    const HandedOnError failure(withFile);
    const QString file = StartUp::errorBoxFile(failure);
    return tr("Not started: %1")
        .arg(file.isEmpty() ? errorBoxText(failure)
                            : file + QStringLiteral(": ") + errorBoxText(failure));
}

void TForm1::Timer2Timer()
{
    m_runs.timedRunDue();
}

bool TForm1::runInProgress() const
{
    return m_runs.running();
}
void TForm1::runFinished()
{
    setRunInProgress(false);
    showResultsSummary();
}
void TForm1::setRunInProgress(bool inProgress)
{
    if (inProgress) {
        m_enabledBeforeRun.clear();
        QList<QObject*> controls{m_speedButton1, m_speedButton10, m_checkListBox1, m_checkBox3};
        for (const auto& [command, pair] : m_commands)
            controls << pair.button;
        for (QAction* item : m_offDuringRun)
            controls << item;
        for (QObject* control : controls) {
            if (auto* widget = qobject_cast<QWidget*>(control)) {
                m_enabledBeforeRun.emplace_back(widget, widget->isEnabled());
                widget->setEnabled(false);
            } else if (auto* action = qobject_cast<QAction*>(control)) {
                m_enabledBeforeRun.emplace_back(action, action->isEnabled());
                action->setEnabled(false);
            }
        }
    } else {
        for (const auto& [control, enabled] : std::exchange(m_enabledBeforeRun, {})) {
            if (auto* widget = qobject_cast<QWidget*>(control.data()))
                widget->setEnabled(enabled);
            else if (auto* action = qobject_cast<QAction*>(control.data()))
                action->setEnabled(enabled);
        }
    }
    if (m_resultsWindow)
        m_resultsWindow->setRetryAllowed(!inProgress);
}

// What the window shows: the view, its group and the switches.
RunRequest TForm1::shownRequest() const
{
    RunRequest request;
    request.view = view();
    request.currentGroup = currentGroup();
    request.shutDownOn = m_shutDownOn;
    request.cleanProfilesOn = m_cleanProfilesOn;
    return request;
}

void TForm1::CheckPCs1Click()
{
    if (runInProgress() || m_ending)
        return;
    const RunPlan plan = planRun(checkList(), shownRequest());
    if (plan.error) {
        ErrorReport::show(plan.error);
        setStatus(notStartedText(plan.error));
        return;
    }
    if (plan.pcs.isEmpty()) {
        setStatus(plan.status);
        return;
    }
    const Expected<PcCheck*> prepared = m_runs.prepareCheck();
    if (!prepared) {
        setStatus(tr("Cannot write the shutdown tool: ") +
                  prepared.reason().argumentReason(0).shown());
        return;
    }
    PcCheck* check = prepared.value();
    const auto showSummary = [this, check = QPointer<PcCheck>(check)] {
        if (check && m_runs.check() == check)
            setStatus(check->summaryText());
    };
    connect(check->results(), &RunResults::rowChanged, this, showSummary);
    connect(check, &PcCheck::finished, this, showSummary);
    Results1Click();
    m_resultsWindow->setResults(check->results());
    check->start(plan.pcs, plan.order);
    showSummary();
}
void TForm1::RetryFailedClick()
{
    m_runs.requestRetry();
}
void TForm1::Button4Click()
{
    m_targets.click();
}
void TForm1::SelectAll2Click()
{
    m_targets.checkAll();
}
void TForm1::DeselectAll1Click()
{
    m_targets.uncheckAll();
}
void TForm1::Sort1Click()
{
    m_targets.sort();
}
void TForm1::MoveUp1Click()
{
    m_targets.moveUp();
}
void TForm1::MoveDown1Click()
{
    m_targets.moveDown();
}
void TForm1::Button2Click()
{
    m_targets.addGroup();
}
void TForm1::Button3Click()
{
    m_targets.delGroup();
}
void TForm1::SpeedButton4Click()
{
    m_targets.viewGroup();
}
void TForm1::SpeedButton5Click()
{
    m_targets.addPc();
}
void TForm1::SpeedButton6Click()
{
    m_targets.delPc();
}
void TForm1::SpeedButton7Click()
{
    m_targets.done();
}

// Timer2 goes on once; a second match while it is on adds nothing.
void TForm1::startClockTrigger()
{
    if (!m_timer2->isActive())
        m_timer2->start();
}

// The user's switch starts the watch afresh: a set second that passed while
// the timer was off starts nothing.
void TForm1::CheckBox3Click()
{
    if (m_checkBox3->isChecked())
        m_clockWatch->start();
    else
        m_clockWatch->stop();
}

void TForm1::Timer1Timer()
{
    m_clockWatch->onTimer();
}

void TForm1::SetTimer1Click()
{
    // The watch stops while the dialog is filled and goes on again after,
    // also when the timer file cannot be read.
    ClockWatch::Pause pause(*m_clockWatch);
    if (!m_form6)
        m_form6 = new TForm6(this);
    m_form6->Open();
}

void TForm1::Options1Click()
{
    if (!m_form7)
        m_form7 = new TForm7(this);
    m_form7->Open();
}
void TForm1::About2Click()
{
    if (!m_form5)
        m_form5 = new TForm5(this);
    m_form5->showBox();
}

void TForm1::Help2Click()
{
    if (!m_helpWindow) {
        m_helpWindow = new HelpWindow(this);
        Skins::dress(m_helpWindow);
    }
    m_helpWindow->showGuide();
}
