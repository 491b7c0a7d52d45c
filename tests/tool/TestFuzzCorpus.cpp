// The kept fuzzing corpus of hostile inputs, replayed through the fuzzer's own
// entry functions: each file ends as its name says (accept-... or refuse-...),
// and none breaks a rule that the entry functions check (they would abort).
#include "FuzzEntries.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// The parsers, each with its folder of the corpus.
const char* const kParsers[] = {"arguments", "settings", "macs",  "check",     "in-use",
                                "postpone",  "notices",  "relay", "mac-report"};

} // namespace

class TestFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpusIsKept();
    void replay_data();
    void replay();
};

void TestFuzzCorpus::corpusIsKept()
{
    for (const char* parser : kParsers)
        QVERIFY(QDir(QString(HALVERN_CORPUS) + "/" + parser).entryList(QDir::Files).size() >= 10);
}

void TestFuzzCorpus::replay_data()
{
    QTest::addColumn<QString>("parser");
    QTest::addColumn<QString>("path");
    for (const QString parser : kParsers) {
        const QDir folder(QString(HALVERN_CORPUS) + "/" + parser);
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            QTest::addRow("%s/%s", qPrintable(parser), qPrintable(name))
                << parser << folder.filePath(name);
    }
}

void TestFuzzCorpus::replay()
{
    QFETCH(QString, parser);
    QFETCH(QString, path);
    const QString name = QFileInfo(path).fileName();
    QVERIFY2(name.startsWith("accept-") || name.startsWith("refuse-"),
             "a corpus file is named accept-... or refuse-...");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const std::string_view text(data.constData(), data.size());
    using poweroff::fuzz::Verdict;
    const Verdict verdict = parser == "arguments"  ? poweroff::fuzz::commandLine(text)
                            : parser == "settings" ? poweroff::fuzz::settingsFile(text)
                            : parser == "macs"     ? poweroff::fuzz::macsFile(text)
                            : parser == "check"    ? poweroff::fuzz::checkAnswer(text)
                            : parser == "in-use"   ? poweroff::fuzz::inUseAnswer(text)
                            : parser == "postpone" ? poweroff::fuzz::postponeAnswer(text)
                            : parser == "notices"  ? poweroff::fuzz::noticeAnswer(text)
                            : parser == "relay"    ? poweroff::fuzz::relayAnswer(text)
                                                   : poweroff::fuzz::macAnswer(text);
    QCOMPARE(verdict == Verdict::Accepted, name.startsWith("accept-"));
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "TestFuzzCorpus.moc"
