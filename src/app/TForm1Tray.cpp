// The main window's life in the system tray: minimised into it, shown from
// it, the tray icon's clicks and the timer item of its menu.
#include "app/TForm1.h"

#include "app/TrayLogic.h"
#include "errors/ErrorReport.h"
#include "schedule/ClockWatch.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QTimer>

void TForm1::applyTimerOn1(const TrayLogic::TimerItem& item)
{
    m_timerOn1->setText(item.caption);
    m_timerOn1->setChecked(item.checked);
    m_timerOn1->setIcon(trayPicture(item.image));
}

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] { MinimizeToTray(); });
}

void TForm1::MinimizeToTray()
{
    if (!(windowState() & Qt::WindowMinimized))
        return;
    // Without a tray to come back from, the window stays minimised normally.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
}

void TForm1::Show1Click()
{
    // A closing window, which waits for its tools, stays hidden.
    if (m_ending)
        return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TForm1::TrayIconMessage(QSystemTrayIcon::ActivationReason reason)
{
    // An unreadable timer file is reported once, not at every mouse event nor
    // again for the watch, and never keeps the user from the window or the menu.
    std::optional<QString> setTime;
    ErrorReport::run([this, &setTime] { setTime = m_clockWatch->timerFile().readSetTimeLine(); });
    const TrayLogic::TrayDecision decision =
        TrayLogic::decide(TrayLogic::trayEventOf(reason), setTime, clockWatchRunning());
    if (decision.checkTime && m_clockWatch->trayCheck(*setTime))
        startClockTrigger();
    if (decision.showWindow)
        Show1Click();
    if (decision.openMenu) {
        applyTimerOn1(decision.timerItem);
        activateWindow();
        m_popupMenu1->popup(QCursor::pos());
    }
}

void TForm1::TimerOn1Click()
{
    // The check box, the tray item and the watch always show one state;
    // ticking the box runs CheckBox3Click, which sets the watch.
    const bool on = !clockWatchRunning();
    m_checkBox3->setChecked(on);
    if (clockWatchRunning() != on) {
        if (on)
            m_clockWatch->start();
        else
            m_clockWatch->stop();
    }
    m_timerOn1->setChecked(on);
    m_timerOn1->setIcon(trayPicture(on ? TrayLogic::TimerOnImage : TrayLogic::TimerOffImage));
}
