// The kept fuzzing corpus of skin sheets, replayed through the fuzzer's own
// entry function: the built-in sheets and hostile ones, each named styled-...
// when it gives the main window a background and plain-... when not; none
// breaks a rule that the entry function checks (it would abort).
#include "FuzzEntries.h"
#include "support/CorpusReplay.h"

class TestSkinFuzzCorpus : public QObject {
    Q_OBJECT
private slots:
    void corpusIsKept() { CorpusReplay::verifyKept(HALVERN_CORPUS, {""}); }
    void replay_data() { CorpusReplay::addRows(HALVERN_CORPUS, {""}); }
    void replay();
};

void TestSkinFuzzCorpus::replay()
{
    CorpusReplay::replay({"styled", "plain"}, [](const QString&, std::string_view sheet) {
        return AppFuzz::skinSheet(sheet) == AppFuzz::Verdict::Styled ? QString("styled")
                                                                     : QString("plain");
    });
}

QTEST_MAIN(TestSkinFuzzCorpus)
#include "TestSkinFuzzCorpus.moc"
