// Reasons: English for files and the console, the user's language for a
// window, kinds compared by identity, never by words.
#include "errors/Expected.h"
#include "errors/Reason.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

namespace {

inline constexpr ReasonKind kMissing{"TestReason", "%1 is missing"};
// Context and words equal those of kMissing, so only the identity of the object tells the two
// apart.
inline constexpr ReasonKind kSameWords{"TestReason", "%1 is missing"};
inline constexpr ReasonKind kCannotWrite{"TestReason", "Cannot write %1: %2"};
// The second argument comes first in the text, so filling places by position in the sentence would
// give the wrong order.
inline constexpr ReasonKind kOrder{"TestReason", "%2 before %1"};

// German for the kinds above, without a .qm file.
class German : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string tells Qt that this translator has no such text, and the English source is
        // used in the end.
        if (qstrcmp(context, "TestReason") != 0)
            return {};
        if (qstrcmp(source, "%1 is missing") == 0)
            return QStringLiteral("%1 fehlt");
        if (qstrcmp(source, "Cannot write %1: %2") == 0)
            return QStringLiteral("%1 kann nicht geschrieben werden: %2");
        // kOrder ends up here, which is why its row expects the same words in both languages.
        return {};
    }
};

} // namespace

class TestReason : public QObject {
    Q_OBJECT
private slots:
    void wordsInEachLanguage_data();
    void wordsInEachLanguage();
    void kindsAreComparedByIdentity();
    void expectedCarriesItsReason();
};

void TestReason::wordsInEachLanguage_data()
{
    QTest::addColumn<Reason>("reason");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("german");
    QTest::newRow("an argument is data in both languages")
        << Reason(kMissing, QStringLiteral("data/Lab A.ini")) << "data/Lab A.ini is missing"
        << "data/Lab A.ini fehlt";
    // The inner reason is worded along with the outer one: "data is missing" inside the English
    // sentence, "data fehlt" inside the German.
    QTest::newRow("a reason inside a reason takes the same language")
        << Reason(kCannotWrite, QStringLiteral("data/poweroff"))
               .with(Reason(kMissing, QStringLiteral("data")))
        << "Cannot write data/poweroff: data is missing"
        << "data/poweroff kann nicht geschrieben werden: data fehlt";
    // Filling one place after the other would first give "Cannot write %2: %2" and then "Cannot
    // write x: x", losing the file's name.
    QTest::newRow("an argument holding %2 is not filled again")
        << Reason(kCannotWrite, QStringLiteral("%2"), QStringLiteral("x")) << "Cannot write %2: x"
        << "%2 kann nicht geschrieben werden: x";
    QTest::newRow("arguments in the words' own order")
        << Reason(kOrder, QStringLiteral("a"), QStringLiteral("b")) << "b before a"
        << "b before a";
    QTest::newRow("verbatim words are the same in every language")
        << Reason::verbatim(QStringLiteral("Permission denied")) << "Permission denied"
        << "Permission denied";
    QTest::newRow("a missing argument leaves its place")
        << Reason(kCannotWrite, QStringLiteral("f")) << "Cannot write f: %2"
        << "f kann nicht geschrieben werden: %2";
}

void TestReason::wordsInEachLanguage()
{
    QFETCH(Reason, reason);
    QFETCH(QString, english);
    QFETCH(QString, german);
    QCOMPARE(reason.english(), english);
    // With no translator installed, the words for the window fall back to English.
    QCOMPARE(reason.shown(), english);
    German translator;
    QCoreApplication::installTranslator(&translator);
    // The reason was built before the translator was installed, so its words must be looked up
    // when asked for and not stored at construction.
    QCOMPARE(reason.shown(), german);
    QCOMPARE(reason.english(), english);
    QCoreApplication::removeTranslator(&translator);
}

void TestReason::kindsAreComparedByIdentity()
{
    const Reason missing(kMissing, QStringLiteral("f"));
    QVERIFY(missing.is(kMissing));
    QVERIFY(!missing.is(kSameWords));
    QCOMPARE(missing.english(), Reason(kSameWords, QStringLiteral("f")).english());
    // Equal words are not enough for equality; the two checks after this one show that it takes
    // the same kind and the same arguments.
    QVERIFY(!(missing == Reason(kSameWords, QStringLiteral("f"))));
    QVERIFY(missing == Reason(kMissing, QStringLiteral("f")));
    QVERIFY(!(missing == Reason(kMissing, QStringLiteral("g"))));
    QCOMPARE(missing.argument(0), QStringLiteral("f"));
    QVERIFY(Reason().isNone());
    // An empty text is still a reason, so isNone() cannot be replaced by a test for empty words.
    QVERIFY(!Reason::verbatim(QString()).isNone());
}

void TestReason::expectedCarriesItsReason()
{
    const Expected<int> good(3);
    QVERIFY(good.ok());
    QVERIFY(good.reason().isNone());
    const auto bad = Expected<int>::failure(Reason(kMissing, QStringLiteral("f")));
    // A failure converts to false, and its reason keeps the kind as well as the words.
    QVERIFY(!bad);
    QVERIFY(bad.reason().is(kMissing));
    QCOMPARE(bad.reason().english(), QStringLiteral("f is missing"));
}

QTEST_GUILESS_MAIN(TestReason)
#include "TestReason.moc"
