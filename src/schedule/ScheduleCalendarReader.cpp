// The calendar import's thread.
#include "schedule/ScheduleCalendarReader.h"

#include <QThread>

struct ScheduleCalendarReader::Job {
    QString path;
    QDate from;
    QDate to;
    std::atomic<bool> stop{false};
    CalendarImport imported;
};

ScheduleCalendarReader::ScheduleCalendarReader(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ScheduleCalendarReader"));
}

ScheduleCalendarReader::~ScheduleCalendarReader()
{
    stop();
    // A stopped read ends at its next look at the flag; libical's parse of
    // the file itself (at most ScheduleCalendar::kMaxFileBytes) is waited for.
    for (QThread* thread : findChildren<QThread*>(QString(), Qt::FindDirectChildrenOnly))
        thread->wait();
}

void ScheduleCalendarReader::start(const QString& path, const QDate& from, const QDate& to)
{
    stop();
    auto job = std::make_shared<Job>();
    job->path = path;
    job->from = from;
    job->to = to;
    QThread* thread = QThread::create([job] {
        job->imported = ScheduleCalendar::readFile(job->path, job->from, job->to, &job->stop);
    });
    thread->setObjectName(QStringLiteral("ScheduleCalendarThread"));
    thread->setParent(this);
    connect(thread, &QThread::finished, this, [this, thread, job] {
        thread->deleteLater();
        if (m_job != job)
            return; // stopped
        m_job.reset();
        emit finished(job->path, job->imported);
    });
    m_job = job;
    thread->start();
}

void ScheduleCalendarReader::stop()
{
    if (!m_job)
        return;
    m_job->stop = true;
    m_job.reset();
}
