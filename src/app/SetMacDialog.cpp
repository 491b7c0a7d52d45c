// Two fields and a line on where the shown values came from.
#include "app/SetMacDialog.h"

#include "store/ToolFiles.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Shows a small form with two line edits, filled from the values passed in, and hands back what
// was typed. ask() runs it modally: exec() gives Accepted once accept() has let the input through,
// and values() then reads the fields while the dialog is still alive. Refused input keeps the form
// open with the reason shown in it, so the text can be corrected in place.
SetMacDialog::SetMacDialog(QWidget* owner, const QString& pc, const Values& shown, bool learned)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("SetMacDialog"));
    setWindowTitle(tr("Set MAC"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_mac = new QLineEdit(shown.mac, this);
    m_mac->setObjectName(QStringLiteral("MacEdit"));
    m_mac->setMaxLength(255);
    m_mac->setPlaceholderText(QStringLiteral("aa:bb:cc:dd:ee:ff"));
    m_mac->setAccessibleName(tr("MAC address of %1").arg(pc));
    m_net = new QLineEdit(shown.net, this);
    m_net->setObjectName(QStringLiteral("NetEdit"));
    m_net->setMaxLength(64);
    m_net->setPlaceholderText(QStringLiteral("10.1.2.7/24"));
    m_net->setAccessibleName(tr("Address/prefix of %1").arg(pc));
    // In a label with a buddy, a single ampersand marks the shortcut letter. Doubling those in the
    // name first keeps them visible: "R&D" goes in as "R&&D" and shows as "R&D", while the one
    // before "MAC" still works.
    QString shownPc = pc;
    shownPc.replace(u'&', QStringLiteral("&&"));
    auto* macLabel = new QLabel(tr("&MAC address of %1 :").arg(shownPc), this);
    macLabel->setBuddy(m_mac);
    auto* netLabel = new QLabel(tr("&Address/prefix :"), this);
    netLabel->setBuddy(m_net);
    form->addRow(macLabel, m_mac);
    form->addRow(netLabel, m_net);
    layout->addLayout(form);
    auto* origin = new QLabel(this);
    origin->setObjectName(QStringLiteral("OriginLabel"));
    origin->setWordWrap(true);
    // The empty address is tested first, so learned counts only when there is an address to
    // explain.
    origin->setText(shown.mac.isEmpty() ? tr("Not known yet: a power-off over ssh learns both.")
                    : learned ? tr("Learned from the PC; what you set here takes its place.")
                              : tr("Set by hand."));
    layout->addWidget(origin);
    auto* hint = new QLabel(
        tr("The address and prefix are for a wake-up across subnets: the directed and unicast "
           "ways. Leave it empty otherwise."),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("RefusalLabel"));
    m_refusal->setWordWrap(true);
    m_refusal->setTextFormat(Qt::PlainText);
    // Hidden also means that nothing was refused: refusal() relies on it.
    m_refusal->hide();
    layout->addWidget(m_refusal);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept() is virtual, so OK still runs the checks of this class.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    m_mac->setFocus();
    m_mac->selectAll();
    setMinimumWidth(340);
}

SetMacDialog::Values SetMacDialog::values() const
{
    return {m_mac->text().trimmed(), m_net->text().trimmed()};
}

void SetMacDialog::accept()
{
    const Values typed = values();
    // An empty MAC address changes nothing, as Cancel.
    QLineEdit* wrong = nullptr;
    // Starts as a success, so an empty MAC address goes straight to QDialog::accept() with the
    // prefix unchecked. A failure can only come from a check below, and wrong is set by then.
    Expected<Done> checked = Done{};
    if (!typed.mac.isEmpty()) {
        checked = ToolFiles::checkMac(typed.mac);
        wrong = m_mac;
        if (checked && !typed.net.isEmpty()) {
            checked = ToolFiles::checkNet(typed.net);
            // The field follows the check made last, so the focus lands on the one refused.
            wrong = m_net;
        }
    }
    if (checked) {
        QDialog::accept();
        return;
    }
    m_refusal->setText(Reason(checked.reason()).startSentence().endSentence().shown() + u' ' +
                       tr("Correct it and press OK again, or Cancel."));
    m_refusal->show();
    m_refusal->setAccessibleName(m_refusal->text());
    adjustSize();
    wrong->setFocus();
    wrong->selectAll();
}

QString SetMacDialog::refusal() const
{
    // isHidden() asks about the label itself, so the answer does not depend on the dialog being on
    // screen.
    return m_refusal->isHidden() ? QString() : m_refusal->text();
}

std::optional<SetMacDialog::Values> SetMacDialog::ask(QWidget* owner, const QString& pc,
                                                      const Values& shown, bool learned)
{
    SetMacDialog dialog(owner, pc, shown, learned);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.values();
}
