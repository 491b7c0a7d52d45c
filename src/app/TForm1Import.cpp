// The main window's import and export of PCs: Edit > Import PCs... and
// Export PCs...
#include "app/CheckListBox.h"
#include "app/ImportWindow.h"
#include "app/TForm1.h"
#include "errors/UserError.h"
#include "targets/ExportPcs.h"

#include "errors/ErrorReport.h"

#include <QFileDialog>
#include <QMenu>
#include <QSaveFile>

#include <cerrno>

void TForm1::ImportPCs1Click()
{
    // The group in view, else the highlighted one.
    QString group;
    if (view() == View::Pcs)
        group = m_targets.currentGroup();
    else if (const int row = m_checkListBox1->highlighted(); row >= 0)
        group = m_checkListBox1->text(row);
    ImportWindow window(this, group);
    window.exec();
    if (window.importedText().isEmpty())
        return;
    m_targets.reloadShown();
    setStatus(window.importedText());
}

// The list's context menu: Import PCs... and Export PCs..., as in the Edit
// menu, for the group in view or the highlighted one; not during a run.
void TForm1::showListMenu(const QPoint& at)
{
    if (runInProgress())
        return;
    if (!m_listMenu) {
        m_listMenu = new QMenu(this);
        m_listMenu->setObjectName(QStringLiteral("ListMenu"));
        m_listMenu->addAction(tr("&Import PCs..."), this,
                              ErrorReport::guarded([this] { ImportPCs1Click(); }));
        m_listMenu->addAction(tr("&Export PCs..."), this,
                              ErrorReport::guarded([this] { ExportPCs1Click(); }));
    }
    m_listMenu->popup(m_checkListBox1->viewport()->mapToGlobal(at));
}

void TForm1::ExportPCs1Click()
{
    const QStringList groups =
        view() == View::Pcs ? QStringList{m_targets.currentGroup()} : ExportPcs::tickedGroups();
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export PCs"), QStringLiteral("pcs.csv"), tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    const QList<ExportPc> pcs = ExportPcs::collect(groups);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ExportPcs::csv(pcs)) < 0 || !file.commit())
        throw IoError(EACCES, path);
    setStatus(
        tr("Exported %1 PCs of %2 groups to %3").arg(pcs.size()).arg(groups.size()).arg(path));
}
