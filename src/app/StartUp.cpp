// Start-up: the title and the carried shutdown tool.
#include "app/StartUp.h"

#include "app/BoxWidth.h"
#include "app/TForm1.h"
#include "app/TForm5.h"
#include "app/TForm6.h"
#include "app/TForm7.h"
#include "store/DataPaths.h"
#include "store/ErrorReport.h"
#include "store/LineFile.h"

#include <QApplication>
#include <QMessageBox>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QResource>

#include <cstdio>

#include <sys/mman.h>
#include <unistd.h>

// Q_INIT_RESOURCE must be called outside any namespace.
static void initCarriedTool()
{
    Q_INIT_RESOURCE(poweroff);
}

namespace {

// The tool's bytes are needed once: their pages of the program file leave
// the program's memory again (they stay in the file and come back if read).
void releasePages(const char* data, qint64 size)
{
    const auto pageSize = quintptr(::sysconf(_SC_PAGESIZE));
    const quintptr first = (quintptr(data) + pageSize - 1) & ~(pageSize - 1);
    const quintptr end = (quintptr(data) + quintptr(size)) & ~(pageSize - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

} // namespace

namespace StartUp {

QString applicationTitle(const QString& programPath)
{
    const QString name = QFileInfo(programPath).completeBaseName();
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

bool writeToolIfMissing(QString* reason)
{
    initCarriedTool();
    const QString path = DataPaths::tool();
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
        return true;
    // The tool is stored uncompressed, so its bytes are written straight from
    // the program's own read-only data, without a copy.
    const QResource carried(QStringLiteral(":/poweroff"));
    if (!carried.isValid() || carried.compressionAlgorithm() != QResource::NoCompression) {
        *reason = QStringLiteral("the program carries no shutdown tool");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *reason = file.errorString();
        return false;
    }
    const auto* bytes = reinterpret_cast<const char*>(carried.data());
    if (file.write(bytes, carried.size()) != carried.size() || !file.flush()) {
        *reason = file.errorString();
        return false;
    }
    file.close();
    releasePages(bytes, carried.size());
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                             QFileDevice::ExeOther)) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

QString errorBoxFile(const UserError& error)
{
    const auto* io = dynamic_cast<const IoError*>(&error);
    if (!io || io->path().isEmpty())
        return {};
    return QDir::cleanPath(QDir::current().relativeFilePath(io->path()));
}

void installErrorBox()
{
    ErrorReport::setHandler([](const UserError& error) {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), errorBoxText(error),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(errorBoxFile(error));
        BoxWidth::fitTitle(box);
        box.exec();
    });
}

Windows::Windows() : m_form1(std::make_unique<TForm1>())
{
    m_form1->CheckListBox1Fill();
    m_form5 = new TForm5(m_form1.get());
    m_form6 = new TForm6(m_form1.get());
    m_form7 = new TForm7(m_form1.get());
    m_form1->setDialogs(m_form5, m_form6, m_form7);
}

Windows::~Windows() = default;

bool anotherInstance(QLockFile& lock)
{
    // Only a process that has ended leaves a stale lock, however old it is.
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return false;
    return lock.error() == QLockFile::LockFailedError;
}

void showAlreadyRunning()
{
    const QString text = QStringLiteral("Halvern is already running in this folder.");
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    BoxWidth::fitTitle(box);
    box.exec();
}

void showApplicationError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), text,
                    QMessageBox::Ok);
    BoxWidth::fitTitle(box);
    box.exec();
}

std::unique_ptr<Windows> start(ApplicationErrorBox box)
{
    QString reason;
    if (!writeToolIfMissing(&reason)) {
        box(QStringLiteral("Cannot write the shutdown tool %1: %2.")
                .arg(QDir::current().absoluteFilePath(DataPaths::tool()), reason));
        return nullptr;
    }
    // A save that a crash interrupted is completed before anything reads the
    // data folder; what cannot be completed is reported and start-up goes on.
    ErrorReport::run([] { LineFile::recoverPendingWrites(); });
    return std::make_unique<Windows>();
}

} // namespace StartUp
