// The Set MAC dialog: a PC's MAC address for the wake-up and, for a wake-up
// across subnets, its IPv4 address and prefix, as macs.ini keeps them.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;

class SetMacDialog : public QDialog {
    Q_OBJECT
public:
    struct Values {
        QString mac;
        QString net; // "10.1.2.7/24", or empty
    };

    // Shows what macs.ini knows of pc (mac, net; learned says where it came from).
    SetMacDialog(QWidget* owner, const QString& pc, const Values& shown, bool learned);

    Values values() const;

    // OK keeps the dialog open while the address typed is refused, with what
    // was typed and a line that says why.
    void accept() override;
    // The line that says why, empty while nothing was refused.
    QString refusal() const;

    // Asks modally; nothing when cancelled. What it gives has passed the
    // checks of macs.ini.
    static std::optional<Values> ask(QWidget* owner, const QString& pc, const Values& shown,
                                     bool learned);

private:
    QLineEdit* m_mac = nullptr;
    QLineEdit* m_net = nullptr;
    QLabel* m_refusal = nullptr;
};
