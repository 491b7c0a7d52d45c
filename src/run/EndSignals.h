// SIGTERM, SIGINT and SIGHUP (the end of a session, Ctrl+C, a closed
// terminal) turned into a Qt signal on the event loop, so that the program
// ends through its own close: a run stops before its next PC, the settings
// are saved, the tool file goes.
#pragma once

#include <QObject>

class QSocketNotifier;

class EndSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per process.
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

    // The signal that arrived last, 0 before any.
    int lastSignal() const { return m_last; }

signals:
    void endRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    int m_last = 0;
};
