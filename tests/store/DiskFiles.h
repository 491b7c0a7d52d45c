// Small helpers of the store tests: files set up and looked at byte for byte,
// beside the code under test and without it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

#include "store/LineFile.h"

namespace DiskFiles {

inline void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot set up %s", qPrintable(path));
}

inline QByteArray bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Every entry of a folder, hidden ones included, so that a left-over
// temporary file shows.
inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace DiskFiles

// How QCOMPARE prints a row.
inline char* toString(const Row& row)
{
    return QTest::toString(
        QStringLiteral("%1 (%2)").arg(row.name, row.ticked ? "ticked" : "unticked"));
}
