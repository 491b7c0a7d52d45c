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
    void handedOnFailureShowsAsTheErrorDid_data();
    void handedOnFailureShowsAsTheErrorDid();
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

// A failure handed on past a room's edge reaches the error box later with the
// words and file the error itself would have given it.
void TestErrorReason::handedOnFailureShowsAsTheErrorDid_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a file that is missing") << "io";
    QTest::newRow("a file operation about no file") << "io without a file";
    QTest::newRow("a text that is no integer") << "convert";
    QTest::newRow("a damaged file") << "format";
}

void TestErrorReason::handedOnFailureShowsAsTheErrorDid()
{
    QFETCH(QString, kind);
    std::unique_ptr<UserError> error;
    if (kind == u"io")
        error = std::make_unique<IoError>(ENOENT, QStringLiteral("data/Lab A: B.ini"));
    else if (kind == u"io without a file")
        error = std::make_unique<IoError>(ENOSPC, QString());
    else if (kind == u"convert")
        error = std::make_unique<ConvertError>(QStringLiteral("45 s"));
    else
        error = std::make_unique<FormatError>(QStringLiteral("line 2 has 3 fields, not 7"));
    QStringList shown;
    const ErrorReport::Handler before = ErrorReport::setHandler([&shown](const UserError& e) {
        shown << errorBoxText(e) << e.file() << e.withFile().english();
    });
    ErrorReport::show(error->withFile());
    ErrorReport::setHandler(before);
    QCOMPARE(shown,
             (QStringList{errorBoxText(*error), error->file(), error->withFile().english()}));
    QVERIFY(HandedOnError(error->withFile()).withFile() == error->withFile());
}

QTEST_GUILESS_MAIN(TestErrorReason)
#include "TestErrorReason.moc"
