// The program's entry steps: the application title, the carried tool and the
// windows, created in their fixed order.
#pragma once

#include "errors/Expected.h"
#include "store/FileLock.h"

#include <QByteArray>
#include <QString>

#include <QMetaObject>

#include <memory>

class EndSignals;
class TForm1;
class UserError;

class ToolUse;

namespace StartUp {

// The program file's name without folder and extension, every character
// after the first in lower case.
QString applicationTitle(const QString& programPath);

// The translations of the user's language (QLocale::system(), which follows
// LANG, LC_ALL and LC_MESSAGES): the program's own, carried as
// :/i18n/halvern_<language>.qm, and Qt's own for its standard buttons where
// the system has them. Installed before the first window; nothing is loaded
// for a language the program has no translation for. Only the window program
// loads them: the console's output, log.txt and the data files stay English.
void loadTranslations();

// Writes the carried tool to data/poweroff under the working directory when
// no file is there, with its run permission; a file already there is used
// unchanged. Whether this call wrote it, or why it cannot be written.
Expected<bool> writeToolIfMissing();
// The same, and the lease on it for as long as tool holds it.
Expected<Done> writeToolIfMissing(ToolUse& tool);

// The error box: the application title, an error icon, the text and a full
// stop; for a failed file operation, the file's path (relative to the working
// directory) on a second line. Installed as the handler of every window's
// failures.
void installErrorBox();
// The file an error box names, or an empty text for an error about no file.
QString errorBoxFile(const UserError& error);

// The program's windows: the main window, whose creation handler runs to its
// end here. The About box, the Set Timer dialog and the Options dialog are
// the main window's, each made when it is first opened and centred on it.
class Windows {
public:
    Windows();
    // The windows around a main window that is made but not yet shown.
    explicit Windows(std::unique_ptr<TForm1> form1);
    ~Windows();
    TForm1& form1() { return *m_form1; }

private:
    std::unique_ptr<TForm1> m_form1;
};

// The window's lock of the data folder, data/halvern.lock: a FileLock, as
// the run lock is.
class InstanceLock : public FileLock {
public:
    using FileLock::FileLock;
    bool isLocked() const { return held(); }
};

// Takes lock and says whether another program holds it (the lock of a
// process that has ended is taken over). A folder where no lock can be made
// (no data folder, a read-only one) is no reason to refuse: start-up then
// goes as it always has.
bool anotherInstance(InstanceLock& lock);
// "Halvern is already running in this folder." on standard error once the
// running program was reached (and came forward); otherwise "Halvern is
// already running in this folder but cannot be reached." there and in a box.
void showAlreadyRunning(bool runningReached = false);

// Shows the "Application Error" box with its text.
using ApplicationErrorBox = void (*)(const QString& text);
void showApplicationError(const QString& text);

// An end signal while the program starts (the end of a session, Ctrl+C, a
// closed terminal): the box that waits closes as its Cancel or No would, no
// later box is shown, and start() stops at its next step. One watch, from
// before the first box until the main window takes the signals over.
class EndWatch {
public:
    explicit EndWatch(EndSignals& endSignals);
    ~EndWatch();
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    bool ended() const { return m_ended; }

private:
    void end();

    QMetaObject::Connection m_connection;
    bool m_ended = false;
};
// Whether an end signal has come while the watch of start-up is in force.
bool endedBySignal();

// Start-up after the application object exists: the tool, written while the
// windows are made. Returns the windows, or null after showing the
// "Application Error" box when the tool cannot be written (the window is
// then gone unsaved, its own error boxes left out, and the program ends
// with exit code 1). Null
// too, with stoppedBySignal set, when an end signal came before the windows
// were ready: the tool file is gone again, and nothing is written, so no
// file that start-up had not yet read, or not yet shown, is saved over.
std::unique_ptr<Windows> start(ApplicationErrorBox box = showApplicationError,
                               bool* stoppedBySignal = nullptr);

} // namespace StartUp
