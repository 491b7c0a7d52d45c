// The program already running in this folder, found by a second start: the
// first listens on a local socket of its own user, and a second start asks
// it to come forward (shown, raised, out of the tray) before it ends.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

namespace RunningProgram {

// Where the socket lives: data/halvern.socket when the data folder is this
// user's own and no one else may make files in it; otherwise the user's
// runtime folder ($XDG_RUNTIME_DIR, trusted only as an absolute path to a
// folder of this user with mode 0700), under a name made from the data
// folder's path. Never a folder that other users share.

// Asks the program listening for this folder to come forward; true once it
// said it did. False when nothing answers within timeoutMs, and when every
// socket found is another user's: such a listener is told nothing at all.
bool bringForward(int timeoutMs = 3000);

// The running program's side: while it lives, every request of a program of
// the same user runs comeForward and is answered; a caller of another user
// is hung up on unheard. Made by the holder of the folder's lock only, so a
// socket file of this user found in its place was left by a program that
// ended, and goes.
class Listener : public QObject {
public:
    explicit Listener(std::function<void()> comeForward, QObject* parent = nullptr);
    ~Listener() override;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool listening() const { return m_socket >= 0; }
    // The socket's file ("data/halvern.socket", or one in the runtime
    // folder), or an empty text when no place would take it.
    QString socketPath() const { return m_path; }

private:
    bool listenAt(struct Place& place);
    void acceptCallers();

    std::function<void()> m_comeForward;
    int m_folder = -1; // the folder the socket lies in, held open
    QByteArray m_name;
    QString m_path;
    int m_socket = -1;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace RunningProgram
