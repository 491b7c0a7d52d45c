// The main window: the check list, the commands, the timers, the status bar
// and the tray icon. It owns every piece of the program's state and is the
// host through which the target commands and the power-down run reach the
// screen.
#pragma once

#include "app/Prompter.h"
#include "app/TrayLogic.h"
#include "errors/Expected.h"
#include "run/PowerDownRun.h"
#include "run/RunController.h"
#include "run/RunHost.h"
#include "run/RunLock.h"
#include "run/RunWorld.h"
#include "store/SwitchesFile.h"
#include "targets/TargetLists.h"
#include "targets/TargetsHost.h"

#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>

#include <map>
#include <optional>
#include <vector>

class CheckListBox;
class ClockWatch;
class ScheduleWatch;
class ScheduleWindow;
struct ScheduleSlot;
class HelpWindow;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;
class TForm5;
class TForm6;
class TForm7;
class PcCheck;
class PowerDownRun;
class ResultsWindow;
class RunResults;
struct RunPlan;

class ToolUse;
class ToolWrite;

class TForm1 : public QMainWindow, public TargetsHost, public RunHost {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The creation handler: skin, show, tray icon, group view, switches.
    void CheckListBox1Fill();
    // Replaces the question boxes (tests answer them through this).
    void setPrompter(Prompter* prompter);

    View view() const;
    QString currentGroup() const;
    RunRequest shownRequest() const;
    bool abortRequested() const { return m_runs.abortRequested(); }
    QString skinName() const { return m_skinName; }
    QSystemTrayIcon* trayIcon() const { return m_trayIcon; }
    ClockWatch* clockWatch() const { return m_clockWatch; }
    QMenu* trayMenu() const { return m_popupMenu1; }
    // The run in progress, or none.
    PowerDownRun* run() const { return m_runs.run(); }
    bool runInProgress() const;
    // The lease on data/poweroff that start-up took for this window.
    void holdTool(std::unique_ptr<ToolUse> tool);
    // The same while start-up still writes the tool: a run or check awaits it.
    void holdTool(std::shared_ptr<ToolWrite> pending);
    // The results of the last run (of this session, or read back from
    // results.csv), or none.
    RunResults* lastResults() const { return m_runs.results(); }
    // The Results window, made when it is first opened.
    ResultsWindow* resultsWindow() const { return m_resultsWindow; }

    // TargetsHost
    CheckList& list() override;
    void setStatus(const QString& text) override;
    QString status() const override;
    void setCommandEnabled(Command command, bool enabled) override;
    bool commandEnabled(Command command) const override;
    QString askText(const QString& caption, const QString& prompt) override;
    Answer askYesNo(const QString& question) override;

    // RunHost
    const CheckList& checkList() const override;
    void stopTriggers() override;
    // Timer5, which starts the run asked for 10 ms after the request.
    void startTrigger() override;
    void setGauge(int position) override;
    bool clockWatchRunning() const override;
    void setClockWatchRunning(bool running) override;

    // Handlers, named after the controls they were first written for.
    void Button1Click();
    void SpeedButton10Click();
    void Timer5Timer();
    void Timer2Timer();
    void Results1Click();
    // Report: what the lab saved, per group and per day.
    void Report1Click();
    void RetryFailedClick();
    // Check PCs: the tool's check of every PC a run would reach now, into the
    // Results window; nothing is powered down and log.txt stays as it is.
    void CheckPCs1Click();
    // Power On: Wake-on-LAN for the PCs a run would reach, then a check of
    // each until it answers.
    void PowerOn1Click();
    // Restart, Sleep, Log Off: a run like Halvern! over the same PCs, with
    // that action in place of the power-off.
    void Restart1Click();
    void Sleep1Click();
    void LogOff1Click();
    // "Log off 24 PCs of Lab A in 15 min?", "Restart 5 PCs in 2 groups now?":
    // the question before Log Off (or else Restart) over the PCs of plan.
    static QString actionQuestion(PowerAction action, const RunPlan& plan);
    // Set MAC (PC view): the highlighted PC's MAC address, as typed.
    void SetMac1Click();
    // Import PCs: the "Import PCs" window, then the list read again.
    void ImportPCs1Click();
    // Export PCs: the ticked groups (the group in view) to a CSV file.
    void ExportPCs1Click();
    // The list's context menu at a place of its viewport.
    void showListMenu(const QPoint& at);
    // How long a woken PC waits between two checks (15 s; a test makes it short).
    void setWakeCheckInterval(int milliseconds) { m_runs.setWakeCheckInterval(milliseconds); }
    // SIGTERM, SIGINT or SIGHUP: the program closes as Exit closes it; a run
    // in progress stops before its next PC without a question.
    void endBySignal();
    void Save1Click();
    void Exit1Click();
    void Button4Click();
    void SelectAll2Click();
    void DeselectAll1Click();
    void Sort1Click();
    void MoveUp1Click();
    void MoveDown1Click();
    void Button2Click();
    void Button3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void CheckBox3Click();
    void TimerOn1Click();
    void Timer1Timer();
    void SetTimer1Click();
    void Options1Click();
    void About2Click();
    void Help2Click();
    void Schedule1Click();
    void Show1Click();
    void MinimizeToTray();
    void TrayIconMessage(QSystemTrayIcon::ActivationReason reason);

signals:
    // The window has closed; the program ends.
    void closed();
    // The tray showed this message (nobody was watching when a run ended).
    void trayMessageShown(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    // The menu bar, and then the window's fixed size.
    void createMenus();
    static QIcon trayPicture(int index);
    void createTray();
    void bindCommands();
    // The first step of creation: reports a data/halvern.ini that could not
    // be read (it was read, and its skin applied, when the window was made).
    void LoadSkinName();
    void FormClose();
    void logUnsaved(const QString& line);
    Switches shownSwitches() const;
    void paintNow();
    void applyTimerOn1(const TrayLogic::TimerItem& item);
    void startClockTrigger();
    // Every command that would change the lists or the files a run reads, or
    // start another run, is off while a run is in progress, and comes back as
    // it was when the run ends.
    void setRunInProgress(bool inProgress);
    void runFinished();
    // The status of a run that the controller could not start.
    void showRefusal(const Reason& refusal);
    void showResults(RunResults* results);
    void showResultsSummary();
    void resultsCompleted();
    void readEarlierResults();
    // The schedule's watch, started with the window (TForm1Schedule.cpp).
    void startScheduleWatch();
    void showMissedSlots(const QList<ScheduleSlot>& missed);
    // "Not started: data/Lab A.ini: File not found.", the status of a run
    // that a file ended at its first step (failure: UserError::withFile()).
    static QString notStartedText(const Reason& failure);

    struct CommandControls {
        QToolButton* button = nullptr;
        QAction* item = nullptr;
    };
    std::map<Command, CommandControls> m_commands;
    // Whether a run turns a menu item off, said where each item is made.
    enum class DuringRun { Off, On };
    // The menu and tray items that a run turns off.
    QList<QPointer<QAction>> m_offDuringRun;
    QMenu* m_listMenu = nullptr; // made at its first opening

    CheckListBox* m_checkListBox1 = nullptr;
    QToolButton* m_speedButton1 = nullptr;
    QToolButton* m_speedButton10 = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QCheckBox* m_checkBox2 = nullptr;
    // The switches " Shut  Down" and " Clean Profiles", which the hidden
    // CheckBox1 and CheckBox2 show.
    bool m_shutDownOn = true;
    bool m_cleanProfilesOn = false;
    QCheckBox* m_checkBox3 = nullptr;
    QProgressBar* m_gauge1 = nullptr;
    QLabel* m_statusPanel0 = nullptr;
    ClockWatch* m_clockWatch = nullptr;
    QTimer* m_timer2 = nullptr;
    QTimer* m_timer3 = nullptr;
    QTimer* m_timer5 = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QMenu* m_popupMenu1 = nullptr;
    QAction* m_timerOn1 = nullptr;

    // The About box, Set Timer and Options, each made when first opened.
    TForm5* m_form5 = nullptr;
    TForm6* m_form6 = nullptr;
    TForm7* m_form7 = nullptr;
    HelpWindow* m_helpWindow = nullptr; // made at the first Help
    ScheduleWatch* m_scheduleWatch = nullptr;
    ScheduleWindow* m_scheduleWindow = nullptr; // made at the first Schedule...

    DialogPrompter m_dialogPrompter;
    Prompter* m_prompter = &m_dialogPrompter;

    QString m_skinName;
    // data/halvern.ini as the window was made, or why it could not be read.
    Expected<Switches> m_savedSwitches;
    bool m_closing = false;
    // The window is closing: no run or check starts any more.
    bool m_ending = false;
    bool m_endingBySignal = false;
    void requestAction(PowerAction action);
    // Restart and Log Off end the work of the people at the PCs: Yes to the
    // question that names the action, the PCs and when, or no start.
    bool actionConfirmed(PowerAction action);
    QAction* m_setMac1 = nullptr;

    // The runs, checks and results of this window; it holds the tool's
    // lease from start to close.
    RunController m_runs{*this, RunWorld::real(), ToolUse::Holder::Window};
    ResultsWindow* m_resultsWindow = nullptr;
    Reason m_resultsLoadProblem;
    // The last summary this window showed, which later outcomes may update.
    QString m_summaryShown;
    // What the commands were before a run turned them off.
    std::vector<std::pair<QPointer<QObject>, bool>> m_enabledBeforeRun;

    // The target commands' logic, which reaches the screen through this window.
    TargetLists m_targets{*this};
};
