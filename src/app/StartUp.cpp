// Start-up: the title and the carried shutdown tool.
#include "app/StartUp.h"

#include "app/BoxWidth.h"
#include "app/TForm1.h"
#include "app/skins/Skins.h"
#include "console/ConsoleText.h"
#include "errors/ErrorReport.h"
#include "run/CarriedTool.h"
#include "run/EndSignals.h"
#include "run/ToolUse.h"
#include "run/ToolWrite.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/ResultsHistory.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTranslator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StartUp {

namespace {

const EndWatch* g_endWatch = nullptr;
// The tool's write while start() runs.
ToolWrite* g_toolWrite = nullptr;

// Whether start-up ends with the tool's own box: then it is the only box of
// the start, as when the window waited for the tool before it was made.
bool toolNotWritten()
{
    return g_toolWrite && !g_toolWrite->await();
}

Expected<Done> completeInterruptedSaves()
{
    try {
        LineFile::recoverPendingWrites();
    } catch (const UserError& error) {
        return Expected<Done>::failure(error.withFile());
    }
    return Done{};
}

// A box of start-up, unless an end signal has come: then none is shown.
void execBox(QDialog& box)
{
    if (!endedBySignal())
        box.exec();
}

} // namespace

QString applicationTitle(const QString& programPath)
{
    const QString name = QFileInfo(programPath).completeBaseName();
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

void loadTranslations()
{
    const QLocale locale = QLocale::system();
    auto* own = new QTranslator(QCoreApplication::instance());
    if (!own->load(locale, QStringLiteral("halvern"), QStringLiteral("_"),
                   QStringLiteral(":/i18n"))) {
        delete own;
        return;
    }
    QCoreApplication::installTranslator(own);
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

Expected<bool> writeToolIfMissing()
{
    return CarriedTool::writeIfMissing();
}

Expected<Done> writeToolIfMissing(ToolUse& tool)
{
    return tool.take();
}

// The console prints the same file on the second line of an error.
QString errorBoxFile(const UserError& error)
{
    return ConsoleText::errorFile(error);
}

void installErrorBox()
{
    ErrorReport::setHandler([](const UserError& error) {
        if (toolNotWritten())
            return;
        QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), errorBoxText(error),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(errorBoxFile(error));
        Skins::dress(&box);
        BoxWidth::fitTitle(box);
        execBox(box);
    });
}

Windows::Windows() : Windows(std::make_unique<TForm1>()) {}

Windows::Windows(std::unique_ptr<TForm1> form1) : m_form1(std::move(form1))
{
    m_form1->CheckListBox1Fill();
}

Windows::~Windows() = default;

bool anotherInstance(InstanceLock& lock)
{
    return lock.take() == InstanceLock::Result::HeldByAnother;
}

void showAlreadyRunning(bool runningReached)
{
    if (runningReached) {
        std::fprintf(stderr, "Halvern is already running in this folder.\n");
        return;
    }
    std::fprintf(stderr, "Halvern is already running in this folder but cannot be reached.\n");
    // Standard error is read by scripts: only the box speaks the user's language.
    QMessageBox box(
        QMessageBox::Warning, QApplication::applicationName(),
        QCoreApplication::translate(
            "StartUp", "Halvern is already running in this folder but cannot be reached."),
        QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    BoxWidth::fitTitle(box);
    execBox(box);
}

void showApplicationError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical,
                    QCoreApplication::translate("StartUp", "Application Error"), text,
                    QMessageBox::Ok);
    Skins::dress(&box);
    BoxWidth::fitTitle(box);
    execBox(box);
}

EndWatch::EndWatch(EndSignals& endSignals)
{
    m_connection = QObject::connect(&endSignals, &EndSignals::endRequested, [this] { end(); });
    g_endWatch = this;
}

EndWatch::~EndWatch()
{
    QObject::disconnect(m_connection);
    if (g_endWatch == this)
        g_endWatch = nullptr;
}

void EndWatch::end()
{
    m_ended = true;
    // Every box that waits, the top one first; each exec() then returns as
    // if cancelled.
    while (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        box->reject();
        if (QApplication::activeModalWidget() == box)
            break;
    }
}

bool endedBySignal()
{
    return g_endWatch && g_endWatch->ended();
}

std::unique_ptr<Windows> start(ApplicationErrorBox box, bool* stoppedBySignal)
{
    if (stoppedBySignal)
        *stoppedBySignal = false;
    // Nothing the user could change has been shown yet, and the windows may
    // not have read what Exit would save (the switches are shown only at the
    // end of creation): a start that a signal stops leaves only the tool
    // file, which goes with the window's lease on it, as at Exit.
    const auto stopped = [stoppedBySignal] {
        if (stoppedBySignal)
            *stoppedBySignal = true;
        return nullptr;
    };
    // The tool is written, and waited for on the disk, while the main window
    // is made and shows; the writer touches data/poweroff and its own part
    // file only. A run, a check or the window's end before it is there
    // awaits it, and so does the end of start-up, which reports a tool that
    // cannot be written before the window can be used. The window holds
    // the tool's lease from now until it closes.
    const auto toolWrite =
        std::make_shared<ToolWrite>(std::make_unique<ToolUse>(ToolUse::Holder::Window));
    g_toolWrite = toolWrite.get();
    const auto forget = qScopeGuard([] { g_toolWrite = nullptr; });
    // A save that a crash interrupted is completed before anything reads the
    // data folder; what cannot be completed is reported once the main window
    // is made, and start-up goes on.
    const Expected<Done> recovered = completeInterruptedSaves();
    ResultsHistory::recoverInterruptedWrites();
    auto form1 = std::make_unique<TForm1>();
    form1->holdTool(toolWrite);
    if (!recovered)
        ErrorReport::show(recovered.reason());
    if (endedBySignal()) {
        form1.reset();
        return stopped();
    }
    auto windows = std::make_unique<Windows>(std::move(form1));
    if (const Expected<Done>& written = toolWrite->await(); !written) {
        // Destroyed without their close: nothing of the window is saved.
        windows.reset();
        box(QCoreApplication::translate("StartUp", "Cannot write the shutdown tool %1: %2.")
                .arg(QDir::current().absoluteFilePath(DataPaths::tool()),
                     written.reason().shown()));
        return nullptr;
    }
    if (endedBySignal()) {
        // Destroyed without their close, which would save the switches.
        windows.reset();
        return stopped();
    }
    return windows;
}

} // namespace StartUp
