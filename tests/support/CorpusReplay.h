#pragma once
// The kept fuzzing corpora, replayed by the ordinary tests of every build
// through the fuzzers' own entry functions. A corpus has a folder per reader
// (or is one folder, reader ""), and each file is named for the verdict the
// reader must reach: accept-..., refuse-..., styled-... An entry function
// aborts when the reader breaks one of the rules it checks.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <functional>
#include <string_view>

namespace CorpusReplay {

inline QDir folderOf(const QString& root, const QString& reader)
{
    return QDir(reader.isEmpty() ? root : root + u'/' + reader);
}

// Each reader's folder keeps at least ten files.
inline void verifyKept(const QString& root, const QStringList& readers)
{
    for (const QString& reader : readers)
        QVERIFY2(folderOf(root, reader).entryList(QDir::Files).size() >= 10, qPrintable(reader));
}

// One row, reader and path, for each file of each reader's folder.
inline void addRows(const QString& root, const QStringList& readers)
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("path");
    for (const QString& reader : readers) {
        const QDir folder = folderOf(root, reader);
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            QTest::addRow("%s%s%s", qPrintable(reader), reader.isEmpty() ? "" : "/",
                          qPrintable(name))
                << reader << folder.filePath(name);
    }
}

// The row's file handed to verdictOf, whose answer must be the word its
// name begins with, one of verdicts.
inline void
replay(const QStringList& verdicts,
       const std::function<QString(const QString& reader, std::string_view bytes)>& verdictOf)
{
    QFETCH(QString, reader);
    QFETCH(QString, path);
    const QString expected = QFileInfo(path).fileName().section(u'-', 0, 0);
    QVERIFY2(verdicts.contains(expected),
             qPrintable("a corpus file is named " + verdicts.join("-..., ") + "-..."));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QCOMPARE(verdictOf(reader, std::string_view(data.constData(), size_t(data.size()))), expected);
}

} // namespace CorpusReplay
