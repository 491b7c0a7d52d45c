// The kept fuzzing corpus of hostile inputs, replayed through the fuzzer's own
// entry functions: each file ends as its name says (accept-... or refuse-...),
// and none breaks a rule that the entry functions check (they would abort).
#include "FuzzEntries.h"
#include "support/CorpusReplay.h"

namespace {

// The parsers, each with its folder of the corpus.
const QStringList kParsers = {"arguments", "settings", "macs",  "check",     "in-use",
                              "postpone",  "notices",  "relay", "mac-report"};

} // namespace

class TestFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpusIsKept() { CorpusReplay::verifyKept(HALVERN_CORPUS, kParsers); }
    void replay_data() { CorpusReplay::addRows(HALVERN_CORPUS, kParsers); }
    void replay();
};

void TestFuzzCorpus::replay()
{
    CorpusReplay::replay({"accept", "refuse"}, [](const QString& parser, std::string_view text) {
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
        return verdict == Verdict::Accepted ? QString("accept") : QString("refuse");
    });
}

QTEST_GUILESS_MAIN(TestFuzzCorpus)
#include "TestFuzzCorpus.moc"
