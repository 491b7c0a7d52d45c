// The Set Timer dialog (Form6): hour, minute and AM/PM fields with their
// arrows; OK keeps the time in data/timer.ini.
#pragma once

#include "store/TimerFile.h"

#include <QDialog>

class QLabel;
class QPushButton;
class SpinButton;
class TimerField;

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* mainWindow = nullptr);

    // What Open Set Timer does between stopping and restarting the clock
    // watch: shows the dialog (where it is, when already shown), then fills
    // the fields from lines 2 to 4 of data/timer.ini. Throws IoError after the
    // dialog is shown; the fields then keep their values.
    void Open();

    TimerFields fields() const;
    void setFields(const TimerFields& fields);

    // Handlers; the steps throw ConvertError for a field that holds no
    // integer, OK throws IoError. The arrows and buttons run them through
    // the error report.
    void SpinButton1UpClick();
    void SpinButton1DownClick();
    void SpinButton2UpClick();
    void SpinButton2DownClick();
    void SpinButton3DownClick();
    void SpeedButton1Click(); // OK: write data/timer.ini and hide
    void SpeedButton2Click(); // Cancel: hide

    // The picture at the left; a drawn one until the artwork is given.
    void setPicture(const QPixmap& picture);

    // The controls are built when the dialog first shows (start-up creates
    // the dialog but does not show it); this builds them at once.
    void ensureContents();
    // Builds the controls before Qt shows the children, so they show too.
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_image = nullptr;
    TimerField* m_hour = nullptr;
    TimerField* m_minute = nullptr;
    TimerField* m_halfDay = nullptr;
};
