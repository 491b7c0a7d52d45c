// The import window: its sources, the preview table over a plan, the scan
// as a child process watched by the event loop.
#include "app/ImportWindow.h"

#include "app/skins/Skins.h"
#include "errors/ErrorReport.h"
#include "run/RunWorld.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One value for the whole process, handed out by reference so that setScanProgram() can replace
// it. The constructor reads it to decide whether scanning is offered, and ScanButtonClick() reads
// it again at the start of a scan.
QString& scanProgram()
{
    static QString program = QStringLiteral("nmap");
    return program;
}

// The paste box's example: a line that imports as it reads, in every language.
constexpr QLatin1StringView kPastedExample("lab01 00:11:22:33:44:55 Lab A");

} // namespace

// The preview's rows: Name, MAC, Group and what will happen.
class ImportPreviewModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model keeps its own copies, so the caller's plan may go away. The reset makes the table
    // drop all it knew of the old rows, whose number may change.
    void setPlan(const ImportPlan& plan, const QString& chosen)
    {
        beginResetModel();
        m_plan = plan;
        m_chosen = chosen;
        endResetModel();
    }
    const ImportPlan& plan() const { return m_plan; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_plan.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : 4;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The row is checked against the plan before it is used as an index into it.
        if (!index.isValid() || index.row() >= m_plan.rows.size())
            return {};
        const ImportRow& row = m_plan.rows[index.row()];
        if (role == Qt::ForegroundRole && row.action == ImportAction::Refused)
            return Skins::readableOn(QColor(0xA0, 0x10, 0x10), Skins::listPalette());
        // The tool tip repeats the cell's text, so a text cut off by a narrow column can still be
        // read.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        switch (index.column()) {
        case 0:
            return row.input.name;
        // Where the plan gives no MAC address, the one from the input is shown as it was read.
        case 1:
            return row.mac.isEmpty() ? row.input.mac : row.mac;
        // The plan's group comes first, and a skipped row shows it even when it is empty. Other
        // rows show the group they would be given: their own, or the chosen one. A line without a
        // group shows "Lab A" when that is in the group box.
        case 2:
            if (!row.group.isEmpty() || row.action == ImportAction::Skipped)
                return row.group;
            return row.input.group.isEmpty() ? m_chosen : row.input.group;
        case 3:
            return row.actionText();
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // The row header shows the line recorded with the input, so a row can be traced back to
        // its source.
        if (orientation == Qt::Vertical)
            return section < m_plan.rows.size() ? QVariant(m_plan.rows[section].input.line)
                                                : QVariant();
        // The names are marked for translation in the ImportWindow context and must be looked up
        // through ImportWindow::tr: this class has no Q_OBJECT, so its own tr would search under
        // the base class.
        static const char* const names[] = {QT_TRANSLATE_NOOP("ImportWindow", "Name"),
                                            QT_TRANSLATE_NOOP("ImportWindow", "MAC"),
                                            QT_TRANSLATE_NOOP("ImportWindow", "Group"),
                                            QT_TRANSLATE_NOOP("ImportWindow", "What happens")};
        return section >= 0 && section < 4 ? ImportWindow::tr(names[section]) : QVariant();
    }

private:
    ImportPlan m_plan;
    // The group box's text at the time of the plan, for rows that name no group.
    QString m_chosen;
};

// Builds the dialog with Import disabled. A source fills m_lines, showPreview() plans from them
// and alone enables Import, and ImportButtonClick() applies the same lines.
ImportWindow::ImportWindow(QWidget* parent, const QString& group) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportWindow"));
    setWindowTitle(tr("Import PCs"));
    resize(640, 480);

    m_groupBox = new QComboBox(this);
    m_groupBox->setObjectName(QStringLiteral("GroupBox"));
    // A group not in the list can be typed; NoInsert keeps Enter from adding the typed text to the
    // choices.
    m_groupBox->setEditable(true);
    m_groupBox->setInsertPolicy(QComboBox::NoInsert);
    m_groupBox->setAccessibleName(tr("Group"));
    m_groupBox->lineEdit()->setAccessibleName(tr("Group"));
    // An unreadable list leaves the box without choices, but the dialog still opens and a group
    // can be typed.
    try {
        m_groupBox->addItems(LineFile::readListFile(DataPaths::groupList()));
    } catch (const UserError&) {
        // The preview says why the list cannot be read.
    }
    // Set after the list is filled, because adding items to an empty box selects the first of
    // them.
    m_groupBox->setCurrentText(group);

    m_pasteEdit = new QPlainTextEdit(this);
    m_pasteEdit->setObjectName(QStringLiteral("PasteEdit"));
    m_pasteEdit->setAccessibleName(tr("Paste"));
    m_pasteEdit->setPlaceholderText(
        tr("One PC a line, optionally followed by a MAC address and a group:") + u'\n' +
        kPastedExample);
    // Tab leaves the box for keyboard users. Tabs within pasted text are still taken in.
    m_pasteEdit->setTabChangesFocus(true);
    m_pasteEdit->setAccessibleDescription(
        tr("One PC a line, optionally followed by a MAC address and a group"));

    m_fileButton = new QPushButton(tr("From &file..."), this);
    m_fileButton->setObjectName(QStringLiteral("FileButton"));
    m_scanButton = new QPushButton(tr("&Scan a subnet..."), this);
    m_scanButton->setObjectName(QStringLiteral("ScanButton"));
    // Checked once, when the dialog is built. Without the program the button turns into the hint
    // that says what to install.
    if (QStandardPaths::findExecutable(scanProgram()).isEmpty()) {
        m_scanButton->setText(tr("Install nmap to scan a subnet."));
        m_scanButton->setEnabled(false);
    }
    m_previewButton = new QPushButton(tr("Pre&view"), this);
    m_previewButton->setObjectName(QStringLiteral("PreviewButton"));

    m_model = new ImportPreviewModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("PreviewTable"));
    m_table->setAccessibleName(tr("Preview"));
    m_table->setAccessibleDescription(tr("What Import would do with each PC"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setWordWrap(true);
    // A drag of the header or the window sends many resize signals. Each restarts this timer of
    // zero length, so the rows are fitted once, after the events at hand, and not from inside the
    // header's own resizing.
    m_fitTimer = new QTimer(this);
    m_fitTimer->setSingleShot(true);
    m_fitTimer->setInterval(0);
    connect(m_fitTimer, &QTimer::timeout, this, [this] { fitRows(); });
    // Row heights depend on the width of the last column alone. As that column is stretched, a
    // change of another column or of the window reaches it as well.
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section == 3)
            m_fitTimer->start();
    });

    m_summary = new QLabel(tr("Nothing is written until Import is pressed."), this);
    m_summary->setObjectName(QStringLiteral("SummaryLabel"));
    m_summary->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    m_importButton = buttons->addButton(tr("&Import"), QDialogButtonBox::AcceptRole);
    m_importButton->setObjectName(QStringLiteral("ImportButton"));
    // showPreview() enables it once there is something to import.
    m_importButton->setEnabled(false);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("CloseButton"));

    auto* form = new QFormLayout;
    form->addRow(tr("&Group:"), m_groupBox);
    auto* sources = new QHBoxLayout;
    sources->addWidget(m_fileButton);
    sources->addWidget(m_scanButton);
    sources->addStretch();
    sources->addWidget(m_previewButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* pasteLabel = new QLabel(tr("&Paste:"), this);
    pasteLabel->setBuddy(m_pasteEdit);
    layout->addWidget(pasteLabel);
    layout->addWidget(m_pasteEdit, 1);
    layout->addLayout(sources);
    layout->addWidget(m_table, 3);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);

    connect(m_pasteEdit, &QPlainTextEdit::textChanged, this,
            ErrorReport::guarded([this] { PasteEditChanged(); }));
    connect(m_fileButton, &QPushButton::clicked, this,
            ErrorReport::guarded([this] { FileButtonClick(); }));
    connect(m_scanButton, &QPushButton::clicked, this,
            ErrorReport::guarded([this] { ScanButtonClick(); }));
    connect(m_previewButton, &QPushButton::clicked, this,
            ErrorReport::guarded([this] { PreviewButtonClick(); }));
    connect(m_importButton, &QPushButton::clicked, this,
            ErrorReport::guarded([this] { ImportButtonClick(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_groupBox, &QComboBox::currentTextChanged, this, ErrorReport::guarded([this] {
                // A preview shown is one of the group chosen.
                if (m_importButton->isEnabled())
                    showPreview();
            }));
}

// The process is disconnected first, so that its end does not call scanFinished() on a window
// being destroyed. The wait, at most 3 seconds, lets the killed process end before its QProcess is
// deleted as a child of the window.
ImportWindow::~ImportWindow()
{
    if (m_scan) {
        m_scan->disconnect(this);
        m_scan->kill();
        m_scan->waitForFinished(3000);
    }
}

void ImportWindow::setScanProgram(const QString& program)
{
    scanProgram() = program;
}

Expected<Done> ImportWindow::checkSubnet(const QString& text)
{
    static constexpr ReasonKind kShape{
        "ImportWindow",
        QT_TRANSLATE_NOOP("ImportWindow",
                          "Type a subnet as address/length, for example 192.168.1.0/24.")};
    static constexpr ReasonKind kNoSubnet{
        "ImportWindow", QT_TRANSLATE_NOOP("ImportWindow", "%1 is no IPv4 subnet.")};
    static constexpr ReasonKind kTooLarge{
        "ImportWindow",
        QT_TRANSLATE_NOOP("ImportWindow", "A scan covers at most a /20 (4,096 addresses).")};
    static const QRegularExpression shape(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+/\\d+$"));
    // The shape comes first: it assures the one slash and the four numbers that the splitting
    // below relies on.
    if (!shape.match(text).hasMatch())
        return Expected<Done>::failure(Reason(kShape));
    const QStringList parts = text.split(u'/');
    const QStringList octets = parts[0].split(u'.');
    for (const QString& octet : octets) {
        if (octet.toInt() > 255)
            return Expected<Done>::failure(Reason(kNoSubnet, text));
    }
    // A longer prefix means fewer addresses: /20 leaves 12 bits, 2^12 = 4,096, and /19 would
    // already be 8,192. Above 32 there is no such prefix in IPv4, so that gets the other reason.
    const int length = parts[1].toInt();
    if (length > 32)
        return Expected<Done>::failure(Reason(kNoSubnet, text));
    if (length < 20)
        return Expected<Done>::failure(Reason(kTooLarge));
    return Done{};
}

// Both the preview and the import plan from these lines, so whatever replaces them has to be
// followed by a new preview.
void ImportWindow::setLines(const QList<ImportLine>& lines)
{
    m_lines = lines;
}

// An edit after a file or a scan makes the paste box the source again, and the next Preview
// replaces their lines with its text.
void ImportWindow::PasteEditChanged()
{
    // The paste box is read when the preview is asked for; what is shown is
    // no longer what Import would do.
    m_pasteIsSource = true;
    m_source = tr("Pasted");
    m_importButton->setEnabled(false);
}

void ImportWindow::FileButtonClick()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Import PCs from a file"), QString(),
        tr("PC lists and leases (*.csv *.tsv *.txt *.leases *.xml);;All files (*)"));
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    QFile file(path);
    // Folders and files above the limit are turned away before anything is read. The earlier lines
    // and their preview stay as they were.
    if (!info.isFile() || info.size() > LineFile::kMaxFileBytes ||
        !file.open(QIODevice::ReadOnly)) {
        m_summary->setText(tr("Cannot read %1.").arg(path));
        return;
    }
    // The limit is given again here, as the file may have grown since its size was taken.
    const QByteArray bytes = file.read(LineFile::kMaxFileBytes);
    // The format is found from the content; the file's extension plays no part in it.
    setLines(ImportSource::read(bytes, ImportSource::detect(bytes), RunWorld::real().nowUtc()));
    // The file's lines stay those of the preview until the paste box is edited.
    m_pasteIsSource = false;
    m_source = info.fileName();
    showPreview();
}

void ImportWindow::ScanButtonClick()
{
    // While a scan runs the same button cancels it. The kill only asks for the end: the finished
    // signal then leads to scanFinished(), which clears m_scan.
    if (m_scan) {
        m_scan->kill();
        return;
    }
    bool ok = false;
    const QString subnet = QInputDialog::getText(this, tr("Scan a subnet"),
                                                 tr("Subnet to scan (for example 192.168.1.0/24):"),
                                                 QLineEdit::Normal, QString(), &ok)
                               .trimmed();
    if (!ok || subnet.isEmpty())
        return;
    // Checked before a process exists, so a refused subnet changes nothing but the summary.
    if (const Expected<Done> scanned = checkSubnet(subnet); !scanned) {
        m_summary->setText(scanned.reason().shown());
        return;
    }
    m_scan = new QProcess(this);
    // Output left from an earlier scan would be parsed together with this one's.
    m_scanOutput.clear();
    m_source = subnet;
    connect(m_scan, &QProcess::readyReadStandardOutput, this, [this] { scanOutput(); });
    connect(m_scan, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        ErrorReport::run([&] { scanFinished(code, status); });
    });
    // Qt sends no finished signal for a process that never started, so this one error is handled
    // here; a crash is followed by finished.
    connect(m_scan, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            scanFinished(-1, QProcess::CrashExit);
    });
    // Error messages must not get in between the XML on standard output, which is parsed as a
    // whole.
    m_scan->setProcessChannelMode(QProcess::SeparateChannels);
    // Hosts are looked for without a port scan, the XML goes to standard output, and a progress
    // line comes every second for scanOutput(). The arguments go as a list, without a shell, so
    // the subnet stays one argument.
    m_scan->start(scanProgram(), {QStringLiteral("-sn"), QStringLiteral("-oX"), QStringLiteral("-"),
                                  QStringLiteral("--stats-every"), QStringLiteral("1s"), subnet});
    setScanning(true);
    m_summary->setText(tr("Scanning %1...").arg(subnet));
}

// Collects the XML for scanFinished() and shows the progress on the way. Chunks can end in the
// middle of a line, so the search runs over the collected output and finds a split line once its
// rest is there.
void ImportWindow::scanOutput()
{
    m_scanOutput += m_scan->readAllStandardOutput();
    // nmap's progress lines: <taskprogress task="Ping Scan" percent="12.50" .../>
    static const QRegularExpression progress(QStringLiteral("percent=\"([0-9.]+)\""));
    // The last 4,096 bytes are enough for the newest progress line and keep the search short as
    // the output grows. Of several matches the last one counts: percent="12.50" is shown as 12 %.
    // Without a match the summary stays.
    QRegularExpressionMatchIterator it =
        progress.globalMatch(QString::fromLatin1(m_scanOutput.right(4096)));
    QString percent;
    while (it.hasNext())
        percent = it.next().captured(1);
    if (!percent.isEmpty())
        m_summary->setText(tr("Scanning %1: %2 %").arg(m_source).arg(int(percent.toDouble())));
}

void ImportWindow::scanFinished(int exitCode, QProcess::ExitStatus status)
{
    // The end of a scan can be reported by two signals; the second finds m_scan cleared and does
    // nothing.
    if (!m_scan)
        return;
    // Takes what came after the last ready signal; without it the XML could lack its end.
    m_scanOutput += m_scan->readAllStandardOutput();
    const QByteArray errors = m_scan->readAllStandardError();
    // This runs inside a signal of the process itself, so the object may only be deleted later,
    // from the event loop. Clearing m_scan lets the next click start a new scan.
    m_scan->deleteLater();
    m_scan = nullptr;
    setScanning(false);
    // Output is used only after a normal exit with code 0. Otherwise m_lines keeps its old
    // content, and Import stays disabled until the next preview. A killed process counts as a
    // crash exit, hence the text for a cancelled scan.
    if (status != QProcess::NormalExit || exitCode != 0) {
        m_summary->setText(
            status == QProcess::NormalExit
                ? tr("The scan failed: %1").arg(QString::fromLocal8Bit(errors).trimmed())
                : tr("Scan cancelled."));
        return;
    }
    setLines(ImportSource::nmapXml(m_scanOutput));
    // Preview then plans the scan's lines again instead of reading the paste box.
    m_pasteIsSource = false;
    showPreview();
}

// The scan button stays enabled in both states, as it is also the way to cancel. Import is
// disabled in both: at the start because the preview is about to be replaced, at the end because
// showPreview() decides.
void ImportWindow::setScanning(bool scanning)
{
    m_scanButton->setText(scanning ? tr("Cancel &scan") : tr("&Scan a subnet..."));
    m_fileButton->setEnabled(!scanning);
    m_previewButton->setEnabled(!scanning);
    m_pasteEdit->setReadOnly(scanning);
    m_importButton->setEnabled(false);
}

void ImportWindow::PreviewButtonClick()
{
    // Lines from a file or a scan are kept and planned again, for example after the group was
    // changed.
    if (m_pasteIsSource) {
        setLines(ImportSource::pasted(m_pasteEdit->toPlainText()));
        m_source = tr("Pasted");
    }
    showPreview();
}

// Plans the current lines for the group in the box and shows the result; nothing is imported here.
void ImportWindow::showPreview()
{
    const QString group = m_groupBox->currentText().trimmed();
    // Disabled before planning, so that an exception on the way leaves no enabled button beside an
    // outdated table.
    m_importButton->setEnabled(false);
    const ImportPlan plan = ImportPlanner::preview(m_lines, group);
    m_model->setPlan(plan, group);
    m_table->resizeColumnToContents(0);
    m_table->resizeColumnToContents(1);
    m_table->resizeColumnToContents(2);
    // Gives "1 PC to add" but "3 PCs to add". Three pasted lines may read "Pasted: 3 lines, 2 PCs
    // to add, 1 MAC address; 1 refused."
    const auto count = [](int n, const QString& one, const QString& many) {
        return QString::number(n) + u' ' + (n == 1 ? one : many);
    };
    QString text = m_source + QStringLiteral(": ") +
                   count(int(plan.rows.size()), tr("line"), tr("lines")) + QStringLiteral(", ") +
                   count(plan.added(), tr("PC to add"), tr("PCs to add")) + QStringLiteral(", ") +
                   count(plan.macs(), tr("MAC address"), tr("MAC addresses")) +
                   QStringLiteral("; ") + count(plan.refused(), tr("refused"), tr("refused"));
    if (const int skipped = plan.skipped(); skipped > 0)
        text += QStringLiteral(", ") + count(skipped, tr("skipped"), tr("skipped"));
    text += u'.';
    // The chosen group matters only to lines that name none. When every line brings its own, a bad
    // or empty choice is not complained about.
    const bool usesChosen = std::any_of(plan.rows.begin(), plan.rows.end(),
                                        [](const ImportRow& r) { return r.input.group.isEmpty(); });
    if (const Expected<Done> chosen = ImportPlanner::checkGroup(group); usesChosen && !chosen)
        text += u' ' + chosen.reason().shown();
    if (!plan.macsProblem.isEmpty())
        text += u' ' + tr("Power On refuses %1; mend it by hand.").arg(plan.macsProblem);
    text += u' ' + tr("Nothing is written until Import is pressed.");
    m_summary->setText(text);
    // A plan with only refused or skipped lines has nothing to import.
    m_importButton->setEnabled(plan.added() > 0 || plan.macs() > 0);
    // Called directly as well, since new rows can come without a change of the last column's
    // width, and then no resize signal starts the timer.
    fitRows();
}

// Gives each row the plain height, or more where the text of the last column has to wrap.
void ImportWindow::fitRows()
{
    const int width = m_table->columnWidth(3);
    const QFontMetrics metrics = m_table->fontMetrics();
    // Room the cell takes from the text: the style's margins on each side.
    const int margins = 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 4;
    const int plain = m_table->verticalHeader()->defaultSectionSize();
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row) {
        // The first test multiplies the length by the widest character, which is cheap and never
        // too small an estimate. With 10 for margins and a column of 400, 20 characters of at most
        // 18 need 370 and fit unmeasured; 60 might need 1,090, so their true width is taken.
        const QString text = m_model->plan().rows[row].actionText();
        // Most texts are short: only those that might not fit are measured.
        const bool wide = text.size() * metrics.maxWidth() + margins > width &&
                          metrics.horizontalAdvance(text) + margins > width;
        // sizeHintForRow() is protected in QTableView but public in its base class, hence the
        // cast. The call is virtual, so the table's own version still runs.
        const int height =
            wide ? std::max(plain, static_cast<QAbstractItemView*>(m_table)->sizeHintForRow(row))
                 : plain;
        // Setting a height makes the table lay itself out again, so rows that already fit are left
        // alone.
        if (m_table->rowHeight(row) != height)
            m_table->setRowHeight(row, height);
    }
}

// Plans anew from the lines and the group rather than using the plan on show. The status text is
// stored before accept(), so that it is there once the dialog reports its end. If apply() throws,
// accept() is not reached and the dialog stays open.
void ImportWindow::ImportButtonClick()
{
    const ImportPlan plan = ImportPlanner::apply(m_lines, m_groupBox->currentText().trimmed());
    m_importedText = ImportPlanner::statusText(plan);
    accept();
}
