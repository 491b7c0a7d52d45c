// The savings report's thread.
#include "report/SavingsReader.h"

#include <QThread>

#include <optional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

struct SavingsReader::Job {
    SavingsRequest request;
    QDateTime now;
    std::optional<Expected<Savings>> made;
};

SavingsReader::SavingsReader(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("SavingsReader"));
}

SavingsReader::~SavingsReader()
{
    m_waiting.reset();
    m_running.reset();
    for (QThread* thread : findChildren<QThread*>(QString(), Qt::FindDirectChildrenOnly))
        thread->wait();
}

void SavingsReader::start(const SavingsRequest& request, const QDateTime& now)
{
    auto job = std::make_shared<Job>();
    job->request = request;
    job->now = now;
    if (m_running)
        m_waiting = job;
    else
        launch(job);
}

void SavingsReader::launch(std::shared_ptr<Job> job)
{
    QThread* thread =
        QThread::create([job] { job->made.emplace(SavingsReport::make(job->request, job->now)); });
    thread->setObjectName(QStringLiteral("SavingsReportThread"));
    thread->setParent(this);
    connect(thread, &QThread::finished, this, [this, thread, job] {
        thread->deleteLater();
#ifdef __GLIBC__
        // A year of a large lab is read into tens of megabytes that the
        // thread's heap would otherwise keep for the life of the program.
        malloc_trim(0);
#endif
        if (m_running != job)
            return; // the reader is going
        m_running.reset();
        if (m_waiting) {
            // A newer request came meanwhile: this report is out of date.
            launch(std::exchange(m_waiting, nullptr));
            return;
        }
        emit finished(job->request, *job->made);
    });
    m_running = job;
    thread->start();
}
