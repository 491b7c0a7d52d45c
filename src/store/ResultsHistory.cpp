// File names carry the entry's number, the moment to the millisecond and the
// kind, so that nothing else need be read to list them:
// "000042-20261218-220000-123-run.csv". Names of an earlier version have no
// number: "20261218-220000-123-run.csv".
#include "store/ResultsHistory.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <cerrno>

namespace ResultsHistory {

namespace {

const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

// The number, the date (a year of four digits or more), the time of day, the
// milliseconds and the kind.
const QRegularExpression& namePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:(\\d{1,15})-)?(\\d{8,12})-(\\d{6})-(\\d{3})-(run|check|power-on)\\.csv$"));
    return pattern;
}

QDateTime timeOf(const QString& date, const QString& time, const QString& milliseconds)
{
    const qsizetype year = date.size() - 4;
    return QDateTime(
        QDate(date.left(year).toInt(), date.mid(year, 2).toInt(), date.mid(year + 2).toInt()),
        QTime(time.left(2).toInt(), time.mid(2, 2).toInt(), time.mid(4).toInt(),
              milliseconds.toInt()));
}

void makeFolder()
{
    const QFileInfo info(folder());
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        throw IoError(ENOTDIR, folder());
    if (!info.exists() && !QDir().mkdir(folder()))
        throw IoError(QFileInfo(DataPaths::dataFolder()).isWritable() ? ENOENT : EACCES, folder());
}

} // namespace

QString folder()
{
    return DataPaths::dataFolder() + QStringLiteral("/results");
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Check:
        return QStringLiteral("check");
    case Kind::PowerOn:
        return QStringLiteral("power-on");
    case Kind::Run:
        break;
    }
    return QStringLiteral("run");
}

QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::Check:
        return QStringLiteral("Check");
    case Kind::PowerOn:
        return QStringLiteral("Power On");
    case Kind::Run:
        break;
    }
    return QStringLiteral("Run");
}

Entry add(Kind kind, const QList<ResultsRecord>& records, const QDateTime& time)
{
    makeFolder();
    QList<Entry> kept = entries();
    QDateTime at = time.toLocalTime();
    // Only said in the name, which must still read back as one.
    if (!at.isValid() || at.date().year() < 1 || at.date().year() > 99999999)
        at = QDateTime::fromMSecsSinceEpoch(0);
    Entry entry{{}, at, kind, kept.isEmpty() ? 1 : kept.first().number + 1};
    // A number taken meanwhile by another program of the folder is not
    // written over.
    for (;;) {
        entry.path = folder() + u'/' +
                     QStringLiteral("%1").arg(entry.number, 6, 10, QLatin1Char('0')) + u'-' +
                     at.toString(kTimeFormat) + u'-' + kindName(kind) + QStringLiteral(".csv");
        if (!QFileInfo(entry.path).exists() && !QFileInfo(entry.path).isSymLink())
            break;
        ++entry.number;
    }
    // The new entry and the going of the oldest are one commit: a kill
    // leaves either the history before or the one after.
    kept.prepend(entry);
    QStringList oldest;
    while (kept.size() > kKept)
        oldest << kept.takeLast().path;
    LineFile::commitBytes({{entry.path, ResultsFile::toBytes(records)}}, oldest);
    return entry;
}

Expected<Done> save(Kind kind, const QList<ResultsRecord>& records, const QDateTime& time)
{
    // %1 the system's words and a full stop.
    static constexpr ReasonKind kNotKept{
        "ResultsHistory",
        QT_TRANSLATE_NOOP("ResultsHistory", "The results could not be kept in data/results: %1")};
    try {
        add(kind, records, time);
        return Done{};
    } catch (const UserError& error) {
        return Expected<Done>::failure(Reason(kNotKept).with(error.reason().endSentence()));
    }
}

QList<Entry> entries()
{
    QList<Entry> found;
    const QStringList names = QDir(folder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = namePattern().match(name);
        if (!match.hasMatch())
            continue;
        const QString kind = match.captured(5);
        found.append({folder() + u'/' + name,
                      timeOf(match.captured(2), match.captured(3), match.captured(4)),
                      kind == QLatin1String("check")      ? Kind::Check
                      : kind == QLatin1String("power-on") ? Kind::PowerOn
                                                          : Kind::Run,
                      match.captured(1).toLongLong()});
    }
    // Newest first: by number, and the unnumbered ones of earlier versions by
    // their names, which sort as they were made.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        if (a.number != b.number)
            return a.number > b.number;
        return a.path > b.path;
    });
    return found;
}

void recoverInterruptedWrites()
{
    const QFileInfo info(folder());
    if (info.isSymLink() || !info.isDir())
        return;
    try {
        LineFile::recoverPendingWrites(folder());
    } catch (const UserError&) {
    }
}

QList<ResultsRecord> read(const Entry& entry)
{
    return ResultsFile::fromBytes(LineFile::readBytes(entry.path));
}

} // namespace ResultsHistory
