// File names carry the moment to the millisecond and the kind, so that the
// names sort as the entries were made and nothing else need be read to list
// them.
#include "store/ResultsHistory.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace ResultsHistory {

namespace {

const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

const QRegularExpression& namePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{8}-\\d{6}-\\d{3})-(run|check|power-on)\\.csv$"));
    return pattern;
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
    // Two entries within one millisecond keep their order.
    QDateTime at = time.toLocalTime();
    if (!kept.isEmpty() && at <= kept.first().time)
        at = kept.first().time.addMSecs(1);
    Entry entry{folder() + u'/' + at.toString(kTimeFormat) + u'-' + kindName(kind) +
                    QStringLiteral(".csv"),
                at, kind};
    LineFile::writeBytes(entry.path, ResultsFile::toBytes(records));
    kept.prepend(entry);
    while (kept.size() > kKept)
        LineFile::deleteFile(kept.takeLast().path);
    return entry;
}

QString save(Kind kind, const QList<ResultsRecord>& records)
{
    try {
        add(kind, records, QDateTime::currentDateTime());
        return {};
    } catch (const UserError& error) {
        return QStringLiteral("The results could not be kept in data/results: ") +
               errorBoxText(error);
    }
}

QList<Entry> entries()
{
    QList<Entry> found;
    const QStringList names =
        QDir(folder()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = namePattern().match(name);
        if (!match.hasMatch())
            continue;
        const QString kind = match.captured(2);
        found.append({folder() + u'/' + name, QDateTime::fromString(match.captured(1), kTimeFormat),
                      kind == QLatin1String("check")      ? Kind::Check
                      : kind == QLatin1String("power-on") ? Kind::PowerOn
                                                          : Kind::Run});
    }
    return found;
}

QList<ResultsRecord> read(const Entry& entry)
{
    return ResultsFile::fromBytes(LineFile::readBytes(entry.path));
}

} // namespace ResultsHistory
