// The main window's Results: the Results window, the status that follows a
// run's outcomes, the tray's word when nobody watches, and the last run's
// results read back at start.
#include "app/TForm1.h"

#include "app/ResultsWindow.h"
#include "app/ShowCentred.h"
#include "app/skins/Skins.h"
#include "errors/ErrorReport.h"
#include "errors/UserError.h"
#include "run/RunResults.h"
#include "store/DataPaths.h"
#include "store/ResultsFile.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QSystemTrayIcon>

void TForm1::showResults(RunResults* results)
{
    m_summaryShown.clear();
    if (m_resultsWindow) {
        m_resultsWindow->setSaveProblems(m_runs.saveProblems());
        m_resultsWindow->setResults(results);
    }
}

// The status follows the outcomes only while it still shows the run's end.
void TForm1::showResultsSummary()
{
    const RunResults* results = m_runs.results();
    if (!results || results->restored() || !results->walkEnded() || results->total() == 0)
        return;
    const QString shown = status();
    if (shown != PowerDownRun::tr("Complete.") && shown != m_summaryShown)
        return;
    // A file that could not take the results is said with them.
    QStringList texts{results->summaryText()};
    for (const Reason& problem : m_runs.saveProblems())
        texts << problem.shown();
    m_summaryShown = texts.join(u' ');
    setStatus(m_summaryShown);
}

void TForm1::resultsCompleted()
{
    showResultsSummary();
    // A file that cannot take the results changes nothing of the run: the
    // status and the Results window say which, one line each.
    for (const Reason& problem : m_runs.saveProblems())
        qWarning().noquote() << problem.english();
    if (m_resultsWindow)
        m_resultsWindow->setSaveProblems(m_runs.saveProblems());
    // Nobody watching: the tray says what did not go as asked.
    const RunResults* results = m_runs.results();
    if (!isVisible() && m_trayIcon && m_trayIcon->isVisible() && results->failed() > 0) {
        const QString text = (results->wakeUp() ? tr("%1 of %2 PCs did not wake")
                                                : tr("%1 of %2 PCs did not power down"))
                                 .arg(results->failed())
                                 .arg(results->total());
        m_trayIcon->showMessage(QApplication::applicationName(), text, QSystemTrayIcon::Warning);
        emit trayMessageShown(text);
    }
}

// The last run's results, kept in results.csv, come back at start. A file
// that cannot be read is no error box: the Results window says why.
void TForm1::readEarlierResults()
{
    try {
        if (!QFileInfo::exists(DataPaths::results()) &&
            !QFileInfo(DataPaths::results()).isSymLink())
            return;
        m_runs.adoptResults(RunResults::fromRecords(ResultsFile::read()));
    } catch (const UserError& error) {
        m_resultsLoadProblem = error.reason().endSentence();
    }
}

void TForm1::Results1Click()
{
    if (!m_resultsWindow) {
        m_resultsWindow = new ResultsWindow(this);
        Skins::dress(m_resultsWindow);
        m_resultsWindow->setLoadProblem(m_resultsLoadProblem);
        m_resultsWindow->setSaveProblems(m_runs.saveProblems());
        m_resultsWindow->setResults(m_runs.results());
        m_resultsWindow->setRetryAllowed(!runInProgress());
        connect(m_resultsWindow, &ResultsWindow::retryRequested, this,
                ErrorReport::guarded([this] { RetryFailedClick(); }));
    }
    showCentred(m_resultsWindow);
}
