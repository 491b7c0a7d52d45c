// The store's failures as reasons to hand on: the same words as the error
// box, in the same translation, and the file they name.
#include "errors/ErrorReport.h"
#include "errors/UserError.h"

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
    return {errorBoxText(error),
            error.file().isEmpty() ? QStringLiteral("(no file)") : error.file()};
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
    const Reason reason = error.withFile();
    const QString english = QStringLiteral("data/Lab %2.ini: ") + error.message();
    QCOMPARE(reason.english(), english);
    Capitals capitals;
    QCoreApplication::installTranslator(&capitals);
    QCOMPARE(reason.shown(), QStringLiteral("data/Lab %2.ini: ") + error.message().toUpper());
    QCOMPARE(errorBoxText(error), error.message().toUpper() + u'.');
    QVERIFY(reason.shown() != english);
    QCOMPARE(reason.english(), english);
    QCoreApplication::removeTranslator(&capitals);
}

void TestErrorReason::otherFailures()
{
    QCOMPARE(IoError(ENOENT, QString()).withFile().english(), QStringLiteral("File not found"));
    QCOMPARE(ConvertError(QStringLiteral(" 1x")).withFile().english(),
             QStringLiteral("' 1x' is not a valid integer value"));
    QCOMPARE(FormatError(QStringLiteral("line 2 has 3 fields, not 7")).withFile().english(),
             QStringLiteral("line 2 has 3 fields, not 7"));
}

void TestErrorReason::errorBoxGetsTheStoresOwnFailureBack_data()
{
    QTest::addColumn<std::shared_ptr<const UserError>>("error");
    for (const int code : {ENOENT, ENAMETOOLONG, ENFILE, EROFS, EDQUOT, EIO}) {
        QTest::addRow("error number %d of a file", code) << std::shared_ptr<const UserError>(
            std::make_shared<IoError>(code, QStringLiteral("data/Lab A: %2.ini")));
        QTest::addRow("error number %d of no file", code)
            << std::shared_ptr<const UserError>(std::make_shared<IoError>(code, QString()));
    }
    QTest::newRow("a text that is no integer")
        << std::shared_ptr<const UserError>(std::make_shared<ConvertError>(QStringLiteral("1x")));
    QTest::newRow("a file that is not what it must be") << std::shared_ptr<const UserError>(
        std::make_shared<FormatError>(QStringLiteral("line 2 has 3 fields, not 7")));
}

// A failure handed on past a room's edge as a reason reaches the error box
// later as the failure itself would: the same text in the user's language,
// the same file.
void TestErrorReason::errorBoxGetsTheStoresOwnFailureBack()
{
    QFETCH(std::shared_ptr<const UserError>, error);
    const Reason reason = error->withFile();
    QStringList shown;
    const ErrorReport::Handler before = ErrorReport::setHandler(
        [&shown](const UserError& e) { shown = boxOf(e) << e.withFile().english(); });
    ErrorReport::show(reason);
    QCOMPARE(shown, boxOf(*error) << reason.english());
    Capitals capitals;
    QCoreApplication::installTranslator(&capitals);
    ErrorReport::show(reason);
    QCOMPARE(shown, boxOf(*error) << reason.english());
    QCoreApplication::removeTranslator(&capitals);
    ErrorReport::setHandler(before);
    QVERIFY(HandedOnError(reason).withFile() == reason);
}

QTEST_GUILESS_MAIN(TestErrorReason)
#include "TestErrorReason.moc"
