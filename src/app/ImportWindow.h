// The "Import PCs" window: PCs pasted, read from a file or found by a scan
// of a subnet, shown line by line with what will happen, and imported in one
// commit when Import is pressed.
#pragma once

#include "targets/ImportPlan.h"

#include <QDialog>
#include <QProcess>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class ImportPreviewModel;

class ImportWindow : public QDialog {
    Q_OBJECT

public:
    // group: the group chosen at first (the one in view, or the highlighted one).
    ImportWindow(QWidget* parent, const QString& group);
    ~ImportWindow() override;

    // The status text of the import made, or empty when none was made.
    const QString& importedText() const { return m_importedText; }

    // The scan's command; nmap unless a test names another program.
    static void setScanProgram(const QString& program);

    // Whether text is a subnet the scan takes (an IPv4 CIDR of at most 4,096
    // addresses, /20 and longer), or why not.
    static Expected<Done> checkSubnet(const QString& text);

private:
    void PasteEditChanged();
    void FileButtonClick();
    void ScanButtonClick();
    void PreviewButtonClick();
    void ImportButtonClick();

    void setLines(const QList<ImportLine>& lines);
    void showPreview();
    // Rows whose "What happens" is wider than its column get the height of
    // its wrapped lines, so that no reason is cut.
    void fitRows();
    void scanOutput();
    void scanFinished(int exitCode, QProcess::ExitStatus status);
    void setScanning(bool scanning);

    QComboBox* m_groupBox = nullptr;
    QPlainTextEdit* m_pasteEdit = nullptr;
    QPushButton* m_fileButton = nullptr;
    QPushButton* m_scanButton = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_importButton = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_summary = nullptr;
    ImportPreviewModel* m_model = nullptr;
    QProcess* m_scan = nullptr;
    QByteArray m_scanOutput;

    QList<ImportLine> m_lines;
    QString m_source; // what the lines came from, for the summary
    // The paste box gives the lines; false from a file read or a scan until
    // the paste box is edited.
    bool m_pasteIsSource = true;
    QTimer* m_fitTimer = nullptr;
    QString m_importedText;
};
