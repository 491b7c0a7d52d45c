// The program already running in this folder, found by a second start: the
// first listens on a local socket beside its lock, and a second start asks
// it to come forward (shown, raised, out of the tray) before it ends.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

namespace RunningProgram {

// "data/halvern.socket" as an absolute path, or, where that is too long for
// a socket's name, a name in the temporary folder made from it.
QString socketName();

// Asks the program listening on socketName() to come forward; true once it
// said it did, false when nothing answers within timeoutMs.
bool bringForward(int timeoutMs = 3000);

// The running program's side: while it lives, every request that reaches
// the socket runs comeForward and is answered.
class Listener : public QObject {
    Q_OBJECT
public:
    explicit Listener(std::function<void()> comeForward, QObject* parent = nullptr);
    ~Listener() override;
    bool listening() const;

private:
    std::function<void()> m_comeForward;
    QLocalServer* m_server;
};

} // namespace RunningProgram
