// The store's failures as reasons: the same words as the error box, in the
// same translation, and the file they name.
#include "errors/ErrorReason.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

#include <cerrno>
#include <memory>

namespace {

// What the error box shows of a failure: its text, and the file on a line
// of its own.
QStringList boxOf(const UserError& error)
{
    const auto* io = dynamic_cast<const IoError*>(&error);
    return {errorBoxText(error), io ? io->path() : QStringLiteral("(no file)")};
}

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

Q_DECLARE_METATYPE(std::shared_ptr<const UserError>)

class TestErrorReason : public QObject {
    Q_OBJECT
private slots:
    void sameWordsAsTheErrorBox_data();
    void sameWordsAsTheErrorBox();
    void otherFailures();
    void errorBoxGetsTheStoresOwnFailureBack_data();
    void errorBoxGetsTheStoresOwnFailureBack();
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

void TestErrorReason::errorBoxGetsTheStoresOwnFailureBack_data()
{
    QTest::addColumn<std::shared_ptr<const UserError>>("error");
    for (const int code : {ENOENT, ENAMETOOLONG, ENFILE, EROFS, EDQUOT, EIO}) {
        QTest::addRow("error number %d of a file", code) << std::shared_ptr<const UserError>(
            std::make_shared<IoError>(code, QStringLiteral("data/Lab %2.ini")));
        QTest::addRow("error number %d of no file", code)
            << std::shared_ptr<const UserError>(std::make_shared<IoError>(code, QString()));
    }
    QTest::newRow("a text that is no integer")
        << std::shared_ptr<const UserError>(std::make_shared<ConvertError>(QStringLiteral("1x")));
    QTest::newRow("a file that is not what it must be") << std::shared_ptr<const UserError>(
        std::make_shared<FormatError>(QStringLiteral("line 2 has 3 fields, not 7")));
}

// A failure handed on as a reason reaches the error box as the failure
// itself would: the same text in the user's language, the same file.
void TestErrorReason::errorBoxGetsTheStoresOwnFailureBack()
{
    QFETCH(std::shared_ptr<const UserError>, error);
    const Reason reason = reasonOf(*error);
    QCOMPARE(boxOf(*userErrorOf(reason)), boxOf(*error));
    Capitals capitals;
    QCoreApplication::installTranslator(&capitals);
    QCOMPARE(boxOf(*userErrorOf(reason)), boxOf(*error));
    QCoreApplication::removeTranslator(&capitals);
}

QTEST_GUILESS_MAIN(TestErrorReason)
#include "TestErrorReason.moc"
