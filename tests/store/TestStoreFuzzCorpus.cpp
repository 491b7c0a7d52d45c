// The kept fuzzing corpus of the store's readers, replayed through the
// fuzzer's own entry functions: each file ends as its name says (accept-...,
// refuse-... or, for an intent that cannot be completed, fail-...), and none
// breaks a rule that the entry functions check (they would abort).
#include "FuzzEntries.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestStoreFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpusIsKept();
    void replay_data();
    void replay();
};

void TestStoreFuzzCorpus::corpusIsKept()
{
    for (const char* reader : {"intent", "results"})
        QVERIFY(QDir(QString(HALVERN_CORPUS) + "/" + reader).entryList(QDir::Files).size() >= 10);
}

void TestStoreFuzzCorpus::replay_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("path");
    for (const QString reader : {"intent", "results"}) {
        const QDir folder(QString(HALVERN_CORPUS) + "/" + reader);
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            QTest::addRow("%s/%s", qPrintable(reader), qPrintable(name))
                << reader << folder.filePath(name);
    }
}

void TestStoreFuzzCorpus::replay()
{
    QFETCH(QString, reader);
    QFETCH(QString, path);
    const QString name = QFileInfo(path).fileName();
    using StoreFuzz::Verdict;
    const QString expected = name.section(u'-', 0, 0);
    QVERIFY2(expected == "accept" || expected == "refuse" ||
                 (reader == "intent" && expected == "fail"),
             "a corpus file is named accept-..., refuse-... or, for an intent, fail-...");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const std::string_view text(data.constData(), data.size());
    const Verdict verdict =
        reader == "intent" ? StoreFuzz::intentFile(text) : StoreFuzz::resultsFile(text);
    const QString got = verdict == Verdict::Accepted  ? "accept"
                        : verdict == Verdict::Refused ? "refuse"
                                                      : "fail";
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestStoreFuzzCorpus)
#include "TestStoreFuzzCorpus.moc"
