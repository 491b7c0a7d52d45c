// The store's failures as reasons: the same words as the error box, in the
// same translation, and the file they name.
#include "errors/ErrorReason.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

#include <cerrno>

namespace {

// A translation of every error box text, without a .qm file: the English in
// capitals.
class Capitals : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "UserError") != 0)
            return {};
        return QString::fromUtf8(source).toUpper();
    }
};

} // namespace

class TestErrorReason : public QObject {
    Q_OBJECT
private slots:
    void sameWordsAsTheErrorBox_data();
    void sameWordsAsTheErrorBox();
    void otherFailures();
};

void TestErrorReason::sameWordsAsTheErrorBox_data()
{
    QTest::addColumn<int>("code");
    for (const int code : {ENOENT, ENOTDIR, ENAMETOOLONG, EMFILE, ENFILE, EACCES, EPERM, EROFS,
                           EISDIR, ETXTBSY, ENOSPC, EDQUOT, EIO})
        QTest::newRow(qPrintable(QStringLiteral("error number %1").arg(code))) << code;
}

void TestErrorReason::sameWordsAsTheErrorBox()
{
    QFETCH(int, code);
    const IoError error(code, QStringLiteral("data/Lab %2.ini"));
    const Reason reason = reasonOf(error);
    const QString english = QStringLiteral("data/Lab %2.ini: ") + error.message();
    QCOMPARE(reason.english(), english);
    Capitals capitals;
    QCoreApplication::installTranslator(&capitals);
    QCOMPARE(reason.shown(), QStringLiteral("data/Lab %2.ini: ") + error.message());
    QVERIFY(reason.shown() != english);
    QCOMPARE(reason.english(), english);
    QCoreApplication::removeTranslator(&capitals);
}

void TestErrorReason::otherFailures()
{
    QCOMPARE(reasonOf(IoError(ENOENT, QString())).english(), QStringLiteral("File not found"));
    QCOMPARE(reasonOf(ConvertError(QStringLiteral(" 1x"))).english(),
             QStringLiteral("' 1x' is not a valid integer value"));
    QCOMPARE(reasonOf(FormatError(QStringLiteral("line 2 has 3 fields, not 7"))).english(),
             QStringLiteral("line 2 has 3 fields, not 7"));
}

QTEST_GUILESS_MAIN(TestErrorReason)
#include "TestErrorReason.moc"
