// Two fields and a line on where the shown values came from.
#include "app/SetMacDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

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
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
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

std::optional<SetMacDialog::Values> SetMacDialog::ask(QWidget* owner, const QString& pc,
                                                      const Values& shown, bool learned)
{
    SetMacDialog dialog(owner, pc, shown, learned);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.values();
}
