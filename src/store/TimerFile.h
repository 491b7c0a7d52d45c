// The one reader and writer of data/timer.ini: the set time text that the
// clock watch compares, and the Set Timer dialog's three fields.
#pragma once

#include <QString>
#include <QStringList>

// The dialog's three fields as data/timer.ini keeps them.
struct TimerFields {
    QString hour = QStringLiteral("12");
    QString minute = QStringLiteral("59");
    QString halfDay = QStringLiteral("PM");
    friend bool operator==(const TimerFields&, const TimerFields&) = default;
};

namespace TimerFile {

// The stored time text: hour + ":" + minute + ":00 " + AM/PM, e.g. "9:05:00 AM".
QString setTimeText(const QString& hour, const QString& minute, const QString& halfDay);

// The four lines: the time text, then hour, minute and AM/PM.
QStringList toLines(const TimerFields& fields);
// Lines 2 to 4, each unchanged; line 1 is not used.
TimerFields fromLines(const QStringList& lines);

// data/timer.ini read or written whole; failures throw IoError.
TimerFields read();
void write(const TimerFields& fields);
// Line 1, the time text the clock watch and the tray compare.
QString readSetTimeLine();

} // namespace TimerFile
