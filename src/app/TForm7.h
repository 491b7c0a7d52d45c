// The Options dialog (Form7): the delay before each shutdown and the message
// shown on the remote screens, kept in data/options.ini.
#pragma once

#include "store/OptionsFile.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class SpinButton;

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(QWidget* mainWindow = nullptr);

    // Options1Click: fills the dialog from data/options.ini and shows it.
    // Throws IoError before anything is filled or shown.
    void Open();

    void CheckBox1Click();     // the delay arrows follow CheckBox1
    void CheckBox2Click();     // the message box follows CheckBox2
    void SpinButton1UpClick(); // ConvertError for a delay text without a count
    void SpinButton1DownClick();
    // OK: writes data/options.ini and hides; a message the shutdown tool would
    // refuse is not saved: a box says why and the dialog stays. Throws IoError.
    void SpeedButton1Click();
    void SpeedButton2Click(); // Cancel: hides

    // The unit the delay steps remember, " sec" from start-up on.
    const QString& delayUnit() const { return m_delayUnit; }

    // The rows of Memo1 as the box shows them: each wrapped line gives one
    // row per display row, the blank at a wrap ending the upper row.
    QStringList memoDisplayRows() const;
    // The message as OK saves it: the first eight display rows joined.
    QString memoMessage() const;

    // The settings as the controls show them.
    Options shownOptions() const;

    static constexpr int kMemoMaxLength = 255;
    static constexpr int kSavedRows = 8;
    // The client area inside an outer size of 226 x 271 with a tool caption.
    static constexpr int kClientWidth = 222;
    static constexpr int kClientHeight = 250;

    // The controls are built when the dialog first shows (start-up creates
    // the dialog but does not show it); this builds them at once.
    void ensureContents();
    // Builds the controls before Qt shows the children, so they show too.
    void setVisible(bool visible) override;

private:
    void limitMemo(int position, int removed, int added);
    void loadMemo(const QString& message);

    QCheckBox* m_delayOn = nullptr;
    QLineEdit* m_delayText = nullptr;
    SpinButton* m_delayArrows = nullptr;
    QCheckBox* m_messageOn = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QString m_delayUnit;
    bool m_loading = false;
};
