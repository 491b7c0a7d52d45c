// The program's windows as start-up creates them, in the current data folder,
// with a clock held by the test and a stand-in shutdown tool that records
// every start; for the tests that drive the main window and its dialogs.
#pragma once

#include "app/Artwork.h"
#include "app/StartUp.h"
#include "app/TForm1.h"
#include "app/TForm5.h"
#include "app/TForm6.h"
#include "app/TForm7.h"
#include "app/TrayLogic.h"
#include "schedule/ClockWatch.h"
#include "support/DataFolder.h"
#include "support/DrivenTimers.h"
#include "support/FakeClock.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

class ProgramWindows {
public:
    // A day on which the held clock stands; its date matters to nobody.
    static QDate day() { return QDate(2027, 3, 1); }

    ProgramWindows() { create(); }

    TForm1& form() { return m_windows->form1(); }
    // The About box, Set Timer and Options, which the main window makes
    // when each is first opened: null until then.
    template <class Dialog> Dialog* made()
    {
        return form().findChild<Dialog*>(QString(), Qt::FindDirectChildrenOnly);
    }
    // The same, opened before.
    TForm5& about() { return opened<TForm5>(); }
    TForm6& setTimer() { return opened<TForm6>(); }
    TForm7& options() { return opened<TForm7>(); }

    // Closes the main window as the user does and creates all windows anew,
    // as the next start of the program would.
    void restart()
    {
        form().close();
        m_windows.reset();
        create();
    }

    // The time of day the clock watch (and the tray's time check) sees.
    void setTime(const QTime& time) { m_clock.set(QDateTime(day(), time)); }
    // Another day and time, for a clock set wrongly.
    void setDateTime(const QDateTime& moment) { m_clock.set(moment); }

    QAction* item(const char* name) { return form().findChild<QAction*>(QLatin1String(name)); }
    QTimer* timer(const char* name) { return form().findChild<QTimer*>(QLatin1String(name)); }
    QCheckBox* checkBox3() { return form().findChild<QCheckBox*>(QStringLiteral("CheckBox3")); }
    bool watchRunning() { return form().clockWatch()->isRunning(); }

    // One tick of the clock watch's own timer (Timer1), through the window's
    // wiring; false when the watch is off.
    [[nodiscard]] bool tick() { return DrivenTimers::fire(form().clockWatch()->timer()); }
    // No run in progress and none on its way: Timer2, Timer3 and Timer5,
    // which alone start one, are all off, so nothing starts until the test
    // does something.
    bool triggersIdle()
    {
        return !form().runInProgress() && !timer("Timer2")->isActive() &&
               !timer("Timer3")->isActive() && !timer("Timer5")->isActive();
    }

    // Whether the tray item TimerOn1 shows picture index of ImageList1.
    bool timerOn1Shows(int index)
    {
        const QSize size(16, 16);
        return item("TimerOn1")->icon().pixmap(size).toImage() ==
               Artwork::icon(TrayLogic::imageListName(index)).pixmap(size).toImage();
    }

    // A tray message, as the tray icon sends it.
    void trayMessage(QSystemTrayIcon::ActivationReason reason)
    {
        emit form().trayIcon()->activated(reason);
    }
    void closeTrayMenu() { form().trayMenu()->hide(); }

    // Every named control and menu item of the main window with whether it
    // is enabled: what a run turns off, and what must come back as it was.
    static QMap<QString, bool> controlStates(TForm1& form)
    {
        QMap<QString, bool> states;
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QListWidget*>(widget))
                if (!widget->objectName().isEmpty())
                    states.insert(widget->objectName(), widget->isEnabled());
        }
        for (QAction* action : form.findChildren<QAction*>()) {
            if (!action->objectName().isEmpty() && !action->isSeparator())
                states.insert(action->objectName(), action->isEnabled());
        }
        return states;
    }

    // Writes data/poweroff as a shell script that appends its arguments, one
    // line per start, to tool-calls.txt.
    static void writeStandInTool(DataFolder& data)
    {
        data.writeBytes(QStringLiteral("data/poweroff"),
                        "#!/bin/sh\nprintf '%s\\n' \"$*\" >> tool-calls.txt\n");
        QFile::setPermissions(data.path(QStringLiteral("data/poweroff")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The starts the stand-in tool has recorded, one argument line each.
    static QStringList toolCalls(DataFolder& data)
    {
        if (!data.exists(QStringLiteral("tool-calls.txt")))
            return {};
        return QString::fromUtf8(data.read(QStringLiteral("tool-calls.txt")))
            .split(u'\n', Qt::SkipEmptyParts);
    }

private:
    template <class Dialog> Dialog& opened()
    {
        Dialog* dialog = made<Dialog>();
        if (!dialog)
            qFatal("%s is made when it is first opened", Dialog::staticMetaObject.className());
        return *dialog;
    }

    void create()
    {
        m_windows = std::make_unique<StartUp::Windows>();
        form().clockWatch()->setClock(m_clock.clock());
        // A watch that creation started began its period with the real clock.
        if (form().clockWatch()->isRunning())
            form().clockWatch()->start();
    }

    FakeClock m_clock{QDateTime(day(), QTime(8, 0))};
    std::unique_ptr<StartUp::Windows> m_windows;
};
