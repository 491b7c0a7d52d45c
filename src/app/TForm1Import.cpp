// The main window's import and export of PCs: Edit > Import PCs... and
// Export PCs...
#include "app/CheckListBox.h"
#include "app/ImportWindow.h"
#include "app/TForm1.h"
#include "errors/UserError.h"
#include "targets/ExportPcs.h"

#include <QFileDialog>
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

void TForm1::ExportPCs1Click()
{
    const QStringList groups =
        view() == View::Pcs ? QStringList{m_targets.currentGroup()} : ExportPcs::tickedGroups();
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export PCs"), QStringLiteral("pcs.csv"),
                                     QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    const QList<ExportPc> pcs = ExportPcs::collect(groups);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ExportPcs::csv(pcs)) < 0 || !file.commit())
        throw IoError(EACCES, path);
    setStatus(QStringLiteral("Exported %1 PCs of %2 groups to %3")
                  .arg(pcs.size())
                  .arg(groups.size())
                  .arg(path));
}
