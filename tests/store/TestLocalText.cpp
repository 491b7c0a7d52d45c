// Tests of LocalText: UTF-8 text of the data files, where bytes that are no
// text survive a read and a rewrite unchanged.
#include "store/LocalText.h"

#include <QRandomGenerator>
#include <QTest>

// Text with lone surrogates, which QStringLiteral does not take.
static QString u16(QStringView text)
{
    // Copies the code units as they are, with no check for valid UTF-16, so a lone surrogate
    // reaches the test intact.
    return text.toString();
}

// Qt Test runs a slot ending in _data first, then calls the slot of the same name once for each
// row it added.
class TestLocalText : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void everyShortSequenceSurvives();
    void randomBytesSurvive();
    void undecodableBytes_data();
    void undecodableBytes();
};

void TestLocalText::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII reads as itself") << QByteArray("Lab 2") << QStringLiteral("Lab 2");
    QTest::newRow("two-byte UTF-8 reads as its character")
        << QByteArray("B\xc3\xbcro") << QStringLiteral("B\u00fcro");
    QTest::newRow("three-byte UTF-8 reads as its character")
        << QByteArray("\xe2\x82\xac") << QStringLiteral("\u20ac");
    QTest::newRow("four-byte UTF-8 reads as a surrogate pair")
        << QByteArray("\xf0\x9f\x98\x80") << QStringLiteral("\U0001F600");
    // The surrogate is 0xDC00 plus the byte, so 0xFC gives U+DCFC. A hex escape in a literal takes
    // every hex digit that follows; here the r ends it.
    QTest::newRow("a Latin-1 byte becomes its lone surrogate")
        << QByteArray("B\xfcro") << u16(u"B\xdcfcro");
    QTest::newRow("a stray continuation byte becomes its lone surrogate")
        << QByteArray("\x80") << u16(u"\xdc80");
    // Read leniently, C0 AF would be U+002F, a slash, which encodes as the single byte 2F, and the
    // two original bytes would be lost.
    QTest::newRow("an overlong sequence becomes one surrogate per byte")
        << QByteArray("\xc0\xaf") << u16(u"\xdcc0\xdcaf");
    QTest::newRow("an encoded surrogate becomes one surrogate per byte")
        << QByteArray("\xed\xa0\x80") << u16(u"\xdced\xdca0\xdc80");
    // The bits of F4 90 80 80 make 0x110000, one past the largest code point.
    QTest::newRow("a code point beyond U+10FFFF becomes one surrogate per byte")
        << QByteArray("\xf4\x90\x80\x80") << u16(u"\xdcf4\xdc90\xdc80\xdc80");
    QTest::newRow("a cut-off sequence at the end becomes its surrogates")
        << QByteArray("a\xe2\x82") << u16(u"a\xdce2\xdc82");
    QTest::newRow("a broken sequence keeps the ASCII after it")
        << QByteArray("\xe2x") << u16(u"\xdce2x");
    QTest::newRow("the largest code point reads as a pair")
        << QByteArray("\xf4\x8f\xbf\xbf") << QStringLiteral("\U0010FFFF");
    // F0 90 82 80 is U+10080, the pair D800 DC80, and the stray 80 becomes DC80 too. Encoding
    // therefore has to join a high surrogate with the low one after it before it takes a low one
    // for an escaped byte.
    QTest::newRow("a stray byte after a pair whose low half is in the escape range")
        << QByteArray("\xf0\x90\x82\x80\x80") << u16(u"\xd800\xdc80\xdc80");
}

void TestLocalText::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(LocalText::decode(bytes), text);
    // The same row is checked backwards, so a row may only hold bytes and text that map to each
    // other both ways.
    QCOMPARE(LocalText::encode(text), bytes);
}

// Every sequence of one or two bytes reads and writes back byte-equal.
void TestLocalText::everyShortSequenceSurvives()
{
    // The counters are int because an 8-bit one would wrap before reaching 256 and the loop would
    // not end.
    for (int a = 0; a < 256; ++a) {
        const QByteArray one(1, char(a));
        QCOMPARE(LocalText::encode(LocalText::decode(one)), one);
        for (int b = 0; b < 256; ++b) {
            const QByteArray two = one + char(b);
            if (LocalText::encode(LocalText::decode(two)) != two)
                QFAIL(qPrintable("changed: " + two.toHex()));
        }
    }
}

// Random bytes, dense in lead and continuation bytes, survive as well.
void TestLocalText::randomBytesSurvive()
{
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    QRandomGenerator random(1218);
    static const uchar kinds[] = {0x41, 0x80, 0xbf, 0xc2, 0xdf, 0xe0,
                                  0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        const int length = 1 + random.bounded(8);
        // About half the bytes come from kinds, since evenly spread ones would seldom form a
        // nearly valid sequence.
        for (int i = 0; i < length; ++i)
            bytes += char(random.bounded(2) ? kinds[random.bounded(int(sizeof kinds))]
                                            : random.bounded(256));
        if (LocalText::encode(LocalText::decode(bytes)) != bytes)
            QFAIL(qPrintable("changed: " + bytes.toHex()));
    }
}

void TestLocalText::undecodableBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("undecodable");
    QTest::newRow("plain text has none") << QStringLiteral("Lab 2") << false;
    QTest::newRow("text beyond the BMP has none")
        << QStringLiteral("B\u00fcro \U0001F600") << false;
    QTest::newRow("a byte that was no text is one")
        << LocalText::decode(QByteArrayView("B\xfcro")) << true;
    // U+D800 is outside DC80 to DCFF, where escaped bytes land, but it has no partner and so
    // counts as well.
    QTest::newRow("a lone high surrogate is one") << u16(u"a\xd800") << true;
}

void TestLocalText::undecodableBytes()
{
    QFETCH(QString, text);
    QFETCH(bool, undecodable);
    QCOMPARE(LocalText::hasUndecodableBytes(text), undecodable);
}

QTEST_GUILESS_MAIN(TestLocalText)
#include "TestLocalText.moc"
