// The kept fuzzing corpus of the store's readers, replayed through the
// fuzzer's own entry functions: each file ends as its name says (accept-...,
// refuse-... or, for an intent that cannot be completed, fail-...), and none
// breaks a rule that the entry functions check (they would abort).
#include "FuzzEntries.h"
#include "support/CorpusReplay.h"

class TestStoreFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpusIsKept() { CorpusReplay::verifyKept(HALVERN_CORPUS, {"intent", "results"}); }
    void replay_data() { CorpusReplay::addRows(HALVERN_CORPUS, {"intent", "results"}); }
    void replay();
};

void TestStoreFuzzCorpus::replay()
{
    CorpusReplay::replay(
        {"accept", "refuse", "fail"}, [](const QString& reader, std::string_view text) {
            using StoreFuzz::Verdict;
            const Verdict verdict =
                reader == "intent" ? StoreFuzz::intentFile(text) : StoreFuzz::resultsFile(text);
            // Only an intent can fail to be completed.
            return verdict == Verdict::Accepted  ? QString("accept")
                   : verdict == Verdict::Refused ? QString("refuse")
                   : reader == "intent"          ? QString("fail")
                                                 : QString("fail (a results file)");
        });
}

QTEST_GUILESS_MAIN(TestStoreFuzzCorpus)
#include "TestStoreFuzzCorpus.moc"
