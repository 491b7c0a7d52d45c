// The kept fuzzing corpus of skin sheets, replayed through the fuzzer's own
// entry function: the built-in sheets and hostile ones, each named styled-...
// when it gives the main window a background and plain-... when not; none
// breaks a rule that the entry function checks (it would abort).
#include "FuzzEntries.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TestSkinFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpusIsKept();
    void replay_data();
    void replay();
};

void TestSkinFuzzCorpus::corpusIsKept()
{
    QVERIFY(QDir(HALVERN_CORPUS).entryList(QDir::Files).size() >= 10);
}

void TestSkinFuzzCorpus::replay_data()
{
    QTest::addColumn<QString>("path");
    const QDir folder(HALVERN_CORPUS);
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        QTest::addRow("%s", qPrintable(name)) << folder.filePath(name);
}

void TestSkinFuzzCorpus::replay()
{
    QFETCH(QString, path);
    const QString name = QFileInfo(path).fileName();
    QVERIFY2(name.startsWith("styled-") || name.startsWith("plain-"),
             "a corpus file is named styled-... or plain-...");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const AppFuzz::Verdict verdict =
        AppFuzz::skinSheet(std::string_view(data.constData(), data.size()));
    QCOMPARE(verdict == AppFuzz::Verdict::Styled, name.startsWith("styled-"));
}

QTEST_MAIN(TestSkinFuzzCorpus)
#include "TestSkinFuzzCorpus.moc"
