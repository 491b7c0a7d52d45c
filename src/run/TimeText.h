// The time of day and the date as text in the user's regional settings: the
// long time format built from its five settings, and the short date format.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// The five regional settings that make up the long time format.
struct LongTimeFormat {
    bool twelveHour = true;        // hour modulo 12 with a designator, else 0 to 23
    bool leadingZero = false;      // the hour always in two digits
    bool designatorBefore = false; // "AM 9:05:00" rather than "9:05:00 AM"
    QString separator = QStringLiteral(":");
    QString amText = QStringLiteral("AM");
    QString pmText = QStringLiteral("PM");

    // The settings of a locale, read from its long time format; parts that
    // format has and the five settings do not (a time zone, a text after the
    // seconds) are left out. Where the hour-minute and minute-second texts
    // differ ("H時mm分ss秒") the separator is ":".
    static LongTimeFormat fromLocale(const QLocale& locale);

    // The time of day, whole seconds: minutes and seconds in two digits, the
    // designator (12-hour clock only) one blank away from the time.
    QString text(const QTime& time) const;

    friend bool operator==(const LongTimeFormat&, const LongTimeFormat&) = default;
};

namespace TimeText {

// The time in the long time format of the user's settings (QLocale::system(),
// read afresh on every call so that a change of the settings counts at once).
QString longTimeText(const QTime& time);
QString longTimeText(const QTime& time, const QLocale& locale);

// The date in the locale's short date format.
QString shortDateText(const QDate& date, const QLocale& locale);

// Short date, one blank, long time: the time stamp of the run log.
QString dateTimeText(const QDateTime& moment);
QString dateTimeText(const QDateTime& moment, const QLocale& locale);

} // namespace TimeText
