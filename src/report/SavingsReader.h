// The savings report made in a thread of its own: a year of a large lab's
// history takes about half a second to read, and the window that asks goes
// on meanwhile. One report is made at a time; a request made while one is
// under way waits for it and replaces any request waiting before it, and
// only the newest request's report comes back.
#pragma once

#include "report/SavingsReport.h"

#include <QObject>

#include <memory>

class SavingsReader : public QObject {
    Q_OBJECT
public:
    explicit SavingsReader(QObject* parent = nullptr);
    // Waits for the report under way; its result never comes.
    ~SavingsReader() override;

    // SavingsReport::make(request, now) in the working directory's data
    // folder, in the reader's thread.
    void start(const SavingsRequest& request, const QDateTime& now);
    // A report is under way or waiting.
    bool busy() const { return m_running != nullptr; }

signals:
    // The report of the newest request, in the reader's thread.
    void finished(const SavingsRequest& request, const Expected<Savings>& made);

private:
    struct Job;
    void launch(std::shared_ptr<Job> job);

    std::shared_ptr<Job> m_running;
    std::shared_ptr<Job> m_waiting;
};
