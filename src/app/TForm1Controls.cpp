// The main window's controls, menus and tray menu, made as the window is:
// their places, captions, pictures and which commands a run turns off.
#include "app/TForm1.h"

#include "app/Artwork.h"
#include "app/CheckListBox.h"
#include "app/ResultsWindow.h"
#include "app/TrayLogic.h"
#include "app/skins/Skins.h"
#include "errors/ErrorReport.h"
#include "schedule/ClockWatch.h"
#include "targets/TargetLists.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

namespace {

// The height covers the central widget and the status bar, while createMenus adds the menu bar's
// height on top. With 20 pixels for the status bar, 357 are left for the controls. The lowest of
// them, the gauge, ends at 336 + 18 = 354, so a taller status bar or a lower control would be cut
// off.
constexpr int kClientWidth = 280;
constexpr int kClientHeight = 377;
constexpr int kStatusBarHeight = 20;

// The name is the picture's path below "buttons/", without an extension: "add-pc" asks Artwork for
// "buttons/add-pc".
QIcon buttonPicture(const char* name)
{
    return Artwork::icon(QStringLiteral("buttons/") + QLatin1String(name));
}

} // namespace

// A picture of the tray menu's image list ImageList1.
QIcon TForm1::trayPicture(int index)
{
    // Results2 and PowerOn2 in createTray pass -1, so imageListName is called with that value as
    // well as with TrayLogic's image constants.
    return Artwork::icon(TrayLogic::imageListName(index));
}

// Has to run before bindCommands, which connects the buttons, list, timers and clock watch made
// here. Until then a click on a button reaches no handler. Everything is placed by fixed
// coordinates, with no layout, so a change to one size means checking its neighbours by hand.
void TForm1::createControls()
{
    auto* client = new QWidget(this);
    // The client area paints nothing of its own, so that the window's skin
    // background shows behind the controls.
    client->setObjectName(QStringLiteral("ClientArea"));
    // The main window owns the central widget from here on, and the controls made with client as
    // parent are deleted along with it.
    setCentralWidget(client);

    // The sunken frames come first so that they lie below the controls.
    const QRect frames[] = {{154, 1, 13, 26},    {168, 1, 105, 91},   {168, 97, 105, 73},
                            {168, 178, 105, 77}, {168, 262, 105, 30}, {168, 297, 106, 33}};
    // The rectangles' order gives the names Bevel1 to Bevel6, and the two accessibility loops
    // below find the frames by these names. A rectangle added or moved in the array needs the same
    // change in both text arrays.
    int frameNumber = 1;
    for (const QRect& r : frames) {
        auto* frame = new QFrame(client);
        frame->setObjectName(QStringLiteral("Bevel%1").arg(frameNumber++));
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Each rectangle stands one pixel outside what it surrounds: the button at 169, 2 of 103
        // by 89 sits in the frame at 168, 1 of 105 by 91.
        frame->setGeometry(r);
    }

    m_checkListBox1 = new CheckListBox(client);
    m_checkListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    m_checkListBox1->setGeometry(7, 2, 147, 329);

    // Gives every button the same defaults and returns it, so that the caller can override them,
    // as the arrows do with the icon size and m_speedButton1 with the style. No handler is
    // connected here; bindCommands does that.
    auto makeButton = [client](const char* name, const QString& caption, const char* icon,
                               QRect place) {
        auto* button = new QToolButton(client);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setIcon(buttonPicture(icon));
        button->setIconSize({16, 16});
        button->setAutoRaise(true);
        // An empty caption selects the icon-only style, which the two arrows use. A button with
        // text gets its picture beside it.
        button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly
                                                     : Qt::ToolButtonTextBesideIcon);
        button->setGeometry(place);
        return button;
    };
    auto* speedButton8 = makeButton("SpeedButton8", QString(), "arrow-up", {155, 2, 11, 12});
    speedButton8->setToolTip(tr("Move Up"));
    // The 16 by 16 default would not fit this button of 11 by 12 pixels.
    speedButton8->setIconSize({7, 4});
    // Starts at 14, exactly where the Move Up button ends (2 + 12), so the arrows touch without
    // overlapping.
    auto* speedButton9 = makeButton("SpeedButton9", QString(), "arrow-down", {155, 14, 11, 12});
    speedButton9->setToolTip(tr("Move Down"));
    speedButton9->setIconSize({7, 4});
    // This button and m_speedButton10 are kept in fields because they have no entry in m_commands,
    // through which bindCommands reaches the other buttons.
    m_speedButton1 = makeButton("SpeedButton1", tr("Halvern!"), "halvern", {169, 2, 103, 89});
    m_speedButton1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_speedButton1->setIconSize({48, 48});
    auto* speedButton2 =
        makeButton("SpeedButton2", tr("Add Group"), "add-group", {169, 98, 103, 23});
    auto* speedButton3 =
        makeButton("SpeedButton3", tr(" Del Group"), "del-group", {169, 121, 103, 24});
    auto* speedButton4 =
        makeButton("SpeedButton4", tr("View Group"), "view-group", {169, 145, 103, 24});
    auto* speedButton5 =
        makeButton("SpeedButton5", tr("Add PC    "), "add-pc", {169, 179, 103, 25});
    auto* speedButton6 =
        makeButton("SpeedButton6", tr(" Del PC    "), "del-pc", {169, 204, 103, 25});
    auto* speedButton7 =
        makeButton("SpeedButton7", tr("  Done      "), "done", {169, 229, 103, 25});
    m_speedButton10 = makeButton("SpeedButton10", tr("Abort!"), "abort", {169, 298, 104, 31});

    // Each entry pairs a command's button with its Edit or Tools menu item. The button half is
    // filled here and the item half in createMenus. These locals go out of scope at the end of the
    // method, so the table is how bindCommands finds them.
    m_commands[Command::AddGroup].button = speedButton2;
    m_commands[Command::DelGroup].button = speedButton3;
    m_commands[Command::ViewGroup].button = speedButton4;
    m_commands[Command::AddPc].button = speedButton5;
    m_commands[Command::DelPc].button = speedButton6;
    m_commands[Command::Done].button = speedButton7;
    m_commands[Command::MoveUp].button = speedButton8;
    m_commands[Command::MoveDown].button = speedButton9;

    m_checkBox3 = new QCheckBox(tr("Timer Shutdown"), client);
    m_checkBox3->setObjectName(QStringLiteral("CheckBox3"));
    m_checkBox3->setGeometry(171, 268, 101, 19);

    m_gauge1 = new QProgressBar(client);
    m_gauge1->setObjectName(QStringLiteral("sGauge1"));
    m_gauge1->setGeometry(6, 336, 269, 18);
    // Progress has to be scaled to 0 to 100 before it is set, as QProgressBar ignores a value
    // outside its range.
    m_gauge1->setRange(0, 100);
    m_gauge1->setValue(0);
    m_gauge1->setTextVisible(false);

    // Switches the user never sees; their states are kept in data/halvern.ini.
    m_checkBox1 = new QCheckBox(tr(" Shut  Down"), client);
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Ticked before the toggled connection below exists, so this call does not write m_shutDownOn.
    m_checkBox1->setChecked(true);
    m_checkBox1->hide();
    m_checkBox2 = new QCheckBox(tr(" Clean Profiles"), client);
    m_checkBox2->setObjectName(QStringLiteral("CheckBox2"));
    m_checkBox2->hide();
    // The two switches are data; their hidden boxes only show them, and
    // a tick set on a box (as a test may) is the switch's new state.
    connect(m_checkBox1, &QCheckBox::toggled, this, [this](bool on) { m_shutDownOn = on; });
    // Both connections go one way, from box to field: assigning the field does not move the tick.
    // toggled is sent only on a change, so setting a box to the state it already has leaves the
    // field as it was.
    connect(m_checkBox2, &QCheckBox::toggled, this, [this](bool on) { m_cleanProfilesOn = on; });

    // Out of a screen reader's tree: a window of their own that never shows
    // (the tree of a window holds its child widgets, not other windows).
    for (QCheckBox* hidden : {m_checkBox1, m_checkBox2})
        hidden->setWindowFlags(Qt::Window);

    // What a screen reader says: the captions without their padding, a name
    // for the arrows and the frames, a description where the caption does not
    // say what a control does.
    const auto speak = [](QWidget* control, const QString& name, const QString& description) {
        control->setAccessibleName(name);
        // Passing {} means that the name says enough, and no description is set.
        if (!description.isEmpty())
            control->setAccessibleDescription(description);
    };
    speak(m_checkListBox1, tr("Groups and PCs"),
          tr("The ticked rows are the ones a run powers down"));
    speak(speedButton8, tr("Move Up"), tr("Moves the highlighted row one place up"));
    speak(speedButton9, tr("Move Down"), tr("Moves the highlighted row one place down"));
    speak(m_speedButton1, tr("Halvern!"), tr("Powers down the PCs of the ticked rows"));
    speak(speedButton2, tr("Add Group"), {});
    speak(speedButton3, tr("Del Group"), {});
    speak(speedButton4, tr("View Group"), tr("Shows the PCs of the highlighted group"));
    speak(speedButton5, tr("Add PC"), {});
    speak(speedButton6, tr("Del PC"), {});
    speak(speedButton7, tr("Done"), tr("Back to the list of groups"));
    speak(m_speedButton10, tr("Abort!"),
          tr("Cancels the power-off that the ticked PCs were asked for"));
    speak(m_checkBox3, tr("Timer Shutdown"), tr("Runs Halvern! at the time of Set Timer"));
    speak(m_gauge1, tr("Progress of the run"), {});
    // QT_TR_NOOP only marks the texts for translation; tr() in the loop looks them up when the
    // window is made. Their order is that of the frame rectangles above.
    const char* const frameNames[] = {QT_TR_NOOP("Move buttons"),   QT_TR_NOOP("Halvern!"),
                                      QT_TR_NOOP("Group commands"), QT_TR_NOOP("PC commands"),
                                      QT_TR_NOOP("Timer Shutdown"), QT_TR_NOOP("Abort!")};
    // Indexes count from 0 and frame names from 1: i = 2 finds Bevel3 and names it "Group commands
    // frame". The result of findChild is used directly, so all six names must exist.
    for (int i = 0; i < 6; ++i)
        client->findChild<QFrame*>(QStringLiteral("Bevel%1").arg(i + 1))
            ->setAccessibleName(tr("%1 frame").arg(tr(frameNames[i])));
    // A frame's name says only where it is; its description what it groups.
    const char* const frameDescriptions[] = {
        QT_TR_NOOP("Around the Move Up and Move Down buttons"),
        QT_TR_NOOP("Around the Halvern! button"),
        QT_TR_NOOP("Around the Add Group, Del Group and View Group buttons"),
        QT_TR_NOOP("Around the Add PC, Del PC and Done buttons"),
        QT_TR_NOOP("Around the Timer Shutdown switch"),
        QT_TR_NOOP("Around the Abort! button")};
    // The same numbering as above: i = 5 reaches Bevel6, the frame around Abort!.
    for (int i = 0; i < 6; ++i)
        client->findChild<QFrame*>(QStringLiteral("Bevel%1").arg(i + 1))
            ->setAccessibleDescription(tr(frameDescriptions[i]));

    auto* statusBar1 = new QStatusBar(this);
    statusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The window has a fixed size, so there is nothing for a grip to resize.
    statusBar1->setSizeGripEnabled(false);
    statusBar1->setFixedHeight(kStatusBarHeight);
    // Translated in the context of TargetLists rather than TForm1, so the text's translation is
    // looked up among that class's texts.
    m_statusPanel0 = new QLabel(TargetLists::tr("Ready."), statusBar1);
    m_statusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    m_statusPanel0->setAlignment(Qt::AlignCenter);
    // Names are shown exactly as stored, never read as markup.
    m_statusPanel0->setTextFormat(Qt::PlainText);
    // The stretch of 1 lets the label take the bar's whole width, which is what centres its text
    // in the window.
    statusBar1->addWidget(m_statusPanel0, 1);
    setStatusBar(statusBar1);

    // Sets only the interval; no timer is started here. None is made single-shot either, so once
    // started it repeats until it is stopped.
    auto makeTimer = [this](const char* name, int interval) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(interval);
        return timer;
    };
    // Timer1 is the clock watch's own timer.
    m_clockWatch = new ClockWatch(this);
    m_timer2 = makeTimer("Timer2", 1000);
    // Its timeout is bound to Button1Click, so starting this timer has the event loop run the
    // Halvern! command about a millisecond later instead of within the caller.
    m_timer3 = makeTimer("Timer3", 1);
    m_timer5 = makeTimer("Timer5", 10);
}

// m_skinName must be set before this runs, since the skin menu ticks the entry that matches it.
// The window's size is fixed at the end because the menu bar's height hint depends on the menus
// being there. A second call would add every menu and every m_offDuringRun entry again.
void TForm1::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // The menu and its action in the bar get the same object name, so either can be looked up by
    // it according to its type.
    auto addMenu = [bar](const char* name, const QString& caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        Skins::dressOnFirstShow(menu);
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };
    // Every item says whether a run turns it off: the one table of what a
    // run leaves on is what these calls say.
    auto addItem = [this](QMenu* menu, const char* name, const QString& caption,
                          void (TForm1::*handler)(), DuringRun duringRun,
                          QKeySequence shortcut = {}) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(QLatin1String(name));
        // The list is filled in step with the menus, here and in createTray, so a new item needs
        // only the right DuringRun value and no second list to maintain.
        if (duringRun == DuringRun::Off)
            m_offDuringRun.append(item);
        if (!shortcut.isEmpty())
            item->setShortcut(shortcut);
        // Handlers may throw, as ExportPCs1Click does with IoError when the file can't be written,
        // so they are called through ErrorReport::guarded and not straight from the signal.
        if (handler)
            connect(item, &QAction::triggered, this,
                    ErrorReport::guarded([this, handler] { (this->*handler)(); }));
        // Returned for the callers that keep the item, in m_commands or in m_setMac1.
        return item;
    };

    QMenu* main1 = addMenu("Main1", tr("&Main"));
    // Button1Click has four callers: this item, Halvern2 in the tray menu, m_speedButton1 and the
    // timeout of m_timer3.
    addItem(main1, "Halvern1", tr("&Halvern"), &TForm1::Button1Click, DuringRun::Off);
    addItem(main1, "PowerOn1", tr("&Power On"), &TForm1::PowerOn1Click, DuringRun::Off);
    addItem(main1, "Restart1", tr("Res&tart"), &TForm1::Restart1Click, DuringRun::Off);
    addItem(main1, "Sleep1", tr("S&leep"), &TForm1::Sleep1Click, DuringRun::Off);
    addItem(main1, "LogOff1", tr("Log &Off"), &TForm1::LogOff1Click, DuringRun::Off);
    addItem(main1, "Results1", tr("&Results"), &TForm1::Results1Click, DuringRun::On,
            QKeySequence(Qt::CTRL | Qt::Key_R));
    addItem(main1, "Report1", tr("R&eport"), &TForm1::Report1Click, DuringRun::On);
    addItem(main1, "CheckPCs1", tr("&Check PCs"), &TForm1::CheckPCs1Click, DuringRun::Off);
    main1->addSeparator();
    addItem(main1, "Save1", tr("&Save Config"), &TForm1::Save1Click, DuringRun::Off);
    main1->addSeparator();
    addItem(main1, "Exit2", tr("E&xit"), &TForm1::Exit1Click, DuringRun::On);

    QMenu* edit1 = addMenu("Edit1", tr("&Edit"));
    // The item and the button of a command are connected separately, here and in bindCommands, to
    // the same handler. Changing the handler in one place alone would make the two behave
    // differently.
    m_commands[Command::AddGroup].item =
        addItem(edit1, "AddGroup1", tr("&Add Group"), &TForm1::Button2Click, DuringRun::Off);
    m_commands[Command::DelGroup].item =
        addItem(edit1, "DelGroup1", tr("&Del Group"), &TForm1::Button3Click, DuringRun::Off);
    m_commands[Command::ViewGroup].item =
        addItem(edit1, "EditGroup1", tr("&View Group"), &TForm1::SpeedButton4Click, DuringRun::Off);
    edit1->addSeparator();
    m_commands[Command::AddPc].item =
        addItem(edit1, "AddPC1", tr("Add &PC"), &TForm1::SpeedButton5Click, DuringRun::Off);
    m_commands[Command::DelPc].item =
        addItem(edit1, "DelPC1", tr("Del  P&C"), &TForm1::SpeedButton6Click, DuringRun::Off);
    m_commands[Command::Done].item =
        addItem(edit1, "Done1", tr("D&one"), &TForm1::SpeedButton7Click, DuringRun::Off);
    // A PC's MAC address for Power On; like Del PC, for the highlighted PC.
    m_setMac1 = addItem(edit1, "SetMac1", tr("Set &MAC"), &TForm1::SetMac1Click, DuringRun::Off);
    // Starts disabled. It has no button and so no entry in m_commands, hence a field of its own.
    m_setMac1->setEnabled(false);
    edit1->addSeparator();
    // Import and Export are also offered by the list's context menu. Those actions are not in
    // m_offDuringRun; showListMenu refuses to open during a run instead.
    addItem(edit1, "ImportPCs1", tr("&Import PCs..."), &TForm1::ImportPCs1Click, DuringRun::Off);
    addItem(edit1, "ExportPCs1", tr("&Export PCs..."), &TForm1::ExportPCs1Click, DuringRun::Off);

    QMenu* tools1 = addMenu("Tools1", tr("&Tools"));
    addItem(tools1, "SelectAll2", tr("&Check All"), &TForm1::SelectAll2Click, DuringRun::Off,
            QKeySequence(Qt::CTRL | Qt::Key_A));
    addItem(tools1, "DeselectAll1", tr("&Uncheck All"), &TForm1::DeselectAll1Click, DuringRun::Off,
            QKeySequence(Qt::CTRL | Qt::Key_U));
    tools1->addSeparator();
    addItem(tools1, "SetTimer1", tr("Set &Timer"), &TForm1::SetTimer1Click, DuringRun::Off);
    // On during a run: the window only shows and edits the rules, and a rule
    // made meanwhile waits for the run as every scheduled run does.
    addItem(tools1, "Schedule1", tr("Sc&hedule..."), &TForm1::Schedule1Click, DuringRun::On);
    tools1->addSeparator();
    addItem(tools1, "Sort1", tr("&Sort"), &TForm1::Sort1Click, DuringRun::Off);
    m_commands[Command::MoveUp].item =
        addItem(tools1, "MoveUp1", tr("&Move Up"), &TForm1::MoveUp1Click, DuringRun::Off);
    m_commands[Command::MoveDown].item =
        addItem(tools1, "MoveDown1", tr("Move &Down"), &TForm1::MoveDown1Click, DuringRun::Off);
    tools1->addSeparator();
    addItem(tools1, "Options1", tr("&Options"), &TForm1::Options1Click, DuringRun::Off);
    // The skins, the one in force ticked: a choice redraws every window at
    // once and is saved with the switches, as line 4 of data/halvern.ini.
    tools1->addSeparator();
    // The addMenu helper above puts menus on the bar, so this submenu of Tools repeats its naming
    // and dressing by hand.
    QMenu* skin1 = tools1->addMenu(tr("S&kin"));
    skin1->setObjectName(QStringLiteral("Skin1"));
    skin1->menuAction()->setObjectName(QStringLiteral("Skin1"));
    Skins::dressOnFirstShow(skin1);
    // The submenu's own entry is turned off as well as the skins inside it, which are added one by
    // one below.
    m_offDuringRun.append(skin1->menuAction());
    // An action group is exclusive by default, so choosing one skin clears the tick of the one
    // before.
    auto* skins = new QActionGroup(skin1);
    const QStringList skinNames = Skins::names();
    QString mnemonics; // each skin's the first of its letters not taken yet
    for (const QString& name : skinNames) {
        QString caption = name;
        // Only the caption loses the suffix. The full name is still what is compared with
        // m_skinName and passed to Skins::change.
        caption.replace(QStringLiteral(" (internal)"), QString());
        // Taken before the ampersand goes in, so the object name stays free of it.
        const QString objectName = QStringLiteral("Skin") + caption;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            // Letters are compared in lower case. For names such as Blue and Black, the first
            // takes b and becomes "&Blue"; the second finds b taken, uses l and becomes "B&lack".
            // A caption whose letters are all taken gets no mnemonic.
            if (caption[i].isLetter() && !mnemonics.contains(caption[i].toLower())) {
                mnemonics += caption[i].toLower();
                caption.insert(i, u'&');
                // One mnemonic per caption; the insertion has also shifted the letters that the
                // index counts.
                break;
            }
        }
        QAction* item = skin1->addAction(caption);
        item->setObjectName(objectName);
        item->setCheckable(true);
        // If m_skinName equals none of the names, no entry is ticked.
        item->setChecked(name == m_skinName);
        skins->addAction(item);
        m_offDuringRun.append(item);
        // triggered comes from a choice in the menu and not from setChecked, so the tick set above
        // does not change the skin. The name is captured by value because the lambda outlives the
        // loop. m_skinName is set first, so code run by Skins::change already sees the new name.
        connect(item, &QAction::triggered, this, [this, name] {
            m_skinName = name;
            Skins::change(name);
        });
    }

    QMenu* help1 = addMenu("Help1", tr("&Help"));
    addItem(help1, "Help2", tr("&Help"), &TForm1::Help2Click, DuringRun::On,
            QKeySequence(Qt::Key_F1));
    help1->addSeparator();
    addItem(help1, "About2", tr("&About"), &TForm1::About2Click, DuringRun::On);

    // The client area keeps its size under the menu bar.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
}

// Builds the menu and the icon but does not show the icon. These are separate actions from the
// main menu's, even where they share a handler, so each carries its own DuringRun value.
void TForm1::createTray()
{
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Skins::dressOnFirstShow(m_popupMenu1);
    // Unlike the helper in createMenus, this one connects the handler without a null test, so
    // every entry must have one.
    auto addItem = [this](const char* name, const QString& caption, int image,
                          void (TForm1::*handler)(), DuringRun duringRun) {
        QAction* item = m_popupMenu1->addAction(trayPicture(image), caption);
        item->setObjectName(QLatin1String(name));
        if (duringRun == DuringRun::Off)
            m_offDuringRun.append(item);
        // Set on the item itself, so the picture shows even where the application turns menu icons
        // off.
        item->setIconVisibleInMenu(true);
        connect(item, &QAction::triggered, this,
                ErrorReport::guarded([this, handler] { (this->*handler)(); }));
        return item;
    };
    addItem("Show1", tr("&Show"), TrayLogic::ShowImage, &TForm1::Show1Click, DuringRun::On);
    m_popupMenu1->addSeparator();
    addItem("SetTimer2", tr("S&et Timer"), TrayLogic::SetTimerImage, &TForm1::SetTimer1Click,
            DuringRun::Off);
    m_timerOn1 = addItem("TimerOn1", tr("&Timer"), TrayLogic::TimerOnImage, &TForm1::TimerOn1Click,
                         DuringRun::Off);
    // Qt flips the tick of a checkable item before it sends triggered, so TimerOn1Click already
    // finds the new state.
    m_timerOn1->setCheckable(true);
    m_popupMenu1->addSeparator();
    addItem("Options", tr("&Options"), TrayLogic::OptionsImage, &TForm1::Options1Click,
            DuringRun::Off);
    m_popupMenu1->addSeparator();
    addItem("Results2", tr("&Results"), -1, &TForm1::Results1Click, DuringRun::On);
    addItem("Halvern2", tr("&Halvern!"), TrayLogic::HalvernImage, &TForm1::Button1Click,
            DuringRun::Off);
    addItem("PowerOn2", tr("&Power On"), -1, &TForm1::PowerOn1Click, DuringRun::Off);
    m_popupMenu1->addSeparator();
    addItem("Exit1", tr("E&xit"), TrayLogic::ExitImage, &TForm1::Exit1Click, DuringRun::On);

    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setObjectName(QStringLiteral("TrayIcon"));
    // Copies the window's icon as it is now, so that has to be set first; a later change of the
    // window icon does not reach the tray.
    m_trayIcon->setIcon(windowIcon());
    // A longer name is cut: of 70 characters the last 7 are dropped.
    m_trayIcon->setToolTip(QApplication::applicationName().left(63));
    // The menu is opened by TrayIconMessage, after the timer item has been
    // brought up to date.
    // The message about a run that did not go as asked opens Results.
    connect(m_trayIcon, &QSystemTrayIcon::messageClicked, this,
            ErrorReport::guarded([this] { Results1Click(); }));
    // TrayIconMessage needs the reason for the activation, so it is captured and passed on inside
    // ErrorReport::run. The other slots take no argument and use guarded.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                ErrorReport::run([this, reason] { TrayIconMessage(reason); });
            });
}

// Comes after createControls, whose controls and m_commands buttons it uses; the menu items were
// already connected as they were made. Call it once only: a second call would connect the lambdas
// again and run each handler twice per click.
void TForm1::bindCommands()
{
    auto bind = [this](QToolButton* button, void (TForm1::*handler)()) {
        connect(button, &QToolButton::clicked, this,
                ErrorReport::guarded([this, handler] { (this->*handler)(); }));
    };
    // The same handler as the Halvern item in the Main menu and in the tray menu.
    bind(m_speedButton1, &TForm1::Button1Click);
    bind(m_speedButton10, &TForm1::SpeedButton10Click);
    bind(m_commands[Command::AddGroup].button, &TForm1::Button2Click);
    bind(m_commands[Command::DelGroup].button, &TForm1::Button3Click);
    bind(m_commands[Command::ViewGroup].button, &TForm1::SpeedButton4Click);
    bind(m_commands[Command::AddPc].button, &TForm1::SpeedButton5Click);
    bind(m_commands[Command::DelPc].button, &TForm1::SpeedButton6Click);
    bind(m_commands[Command::Done].button, &TForm1::SpeedButton7Click);
    bind(m_commands[Command::MoveUp].button, &TForm1::MoveUp1Click);
    bind(m_commands[Command::MoveDown].button, &TForm1::MoveDown1Click);

    connect(m_checkListBox1, &CheckListBox::clickedOrTicked, this,
            ErrorReport::guarded([this] { Button4Click(); }));
    // Double-clicking a row does the same as the View Group button and menu item.
    connect(m_checkListBox1, &CheckListBox::doubleClicked, this,
            ErrorReport::guarded([this] { SpeedButton4Click(); }));
    // Without this policy Qt would not send customContextMenuRequested, and the list's menu would
    // not open. The position arrives in the list's own coordinates, and showListMenu maps it to
    // the screen.
    m_checkListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_checkListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showListMenu(at); });
    // A tick set by the program runs the click handler as the user's does.
    connect(m_checkBox3, &QCheckBox::toggled, this,
            ErrorReport::guarded([this] { CheckBox3Click(); }));

    // The watch's ticks run through the error report themselves.
    connect(m_clockWatch, &ClockWatch::matched, this, [this] { startClockTrigger(); });
    connect(m_timer2, &QTimer::timeout, this, ErrorReport::guarded([this] { Timer2Timer(); }));
    connect(m_timer3, &QTimer::timeout, this, ErrorReport::guarded([this] { Button1Click(); }));
    connect(m_timer5, &QTimer::timeout, this, ErrorReport::guarded([this] { Timer5Timer(); }));
    // The window follows a run only through these signals of m_runs, whichever command, timer or
    // schedule began it. With this window as the context object, the connections end when it is
    // destroyed.
    connect(&m_runs, &RunController::runStarted, this, [this] { setRunInProgress(true); });
    connect(&m_runs, &RunController::startRefused, this, &TForm1::showRefusal);
    connect(&m_runs, &RunController::runFinished, this, &TForm1::runFinished);
    connect(&m_runs, &RunController::resultsReplaced, this, &TForm1::showResults);
    connect(&m_runs, &RunController::resultsChanged, this, &TForm1::showResultsSummary);
    connect(&m_runs, &RunController::resultsCompleted, this, &TForm1::resultsCompleted);
    // Until there is a Results window there is no history on show to reload, so the signal is
    // ignored.
    connect(&m_runs, &RunController::earlierResultsKept, this, [this] {
        if (m_resultsWindow)
            ErrorReport::run([this] { m_resultsWindow->reloadHistory(); });
    });

    // Kept last, so that any signal this call raises from the controls already finds its handler
    // connected.
    m_targets.setInitialAvailability();
}
