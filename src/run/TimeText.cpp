// Time and date texts in the regional settings.
#include "run/TimeText.h"

#include <QList>

namespace {

// One field of a Qt time format: a run of one pattern letter, or the literal
// text between fields.
struct FormatPart {
    QChar letter; // null for literal text
    int count = 0;
    QString text; // the literal, or the letters as written
};

bool isPatternLetter(QChar c)
{
    return c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u'z' || c == u'a' ||
           c == u'A' || c == u't';
}

QList<FormatPart> splitFormat(const QString& format)
{
    QList<FormatPart> parts;
    auto addLiteral = [&parts](QChar c) {
        if (parts.isEmpty() || !parts.last().letter.isNull())
            parts.append(FormatPart{});
        parts.last().text += c;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            // Quoted literal; two quotes are one quote.
            ++i;
            if (i < format.size() && format[i] == u'\'') {
                addLiteral(u'\'');
                ++i;
                continue;
            }
            while (i < format.size()) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        addLiteral(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                addLiteral(format[i++]);
            }
        } else if (c == u'a' || c == u'A') {
            // The designator: "AP", "ap", "Ap", "aP", "A" or "a".
            FormatPart part{QChar(u'a'), 1, QString(c)};
            ++i;
            if (i < format.size() && (format[i] == u'p' || format[i] == u'P'))
                part.text += format[i++];
            parts.append(part);
        } else if (isPatternLetter(c)) {
            FormatPart part{c, 0, {}};
            while (i < format.size() && format[i] == c) {
                part.text += c;
                ++part.count;
                ++i;
            }
            parts.append(part);
        } else {
            addLiteral(c);
            ++i;
        }
    }
    return parts;
}

qsizetype indexOfLetter(const QList<FormatPart>& parts, std::initializer_list<char16_t> letters)
{
    for (qsizetype i = 0; i < parts.size(); ++i)
        for (char16_t letter : letters)
            if (parts[i].letter == QChar(letter))
                return i;
    return -1;
}

// The literal between two fields, or nothing when they are not neighbours
// with exactly one literal between them.
QString literalBetween(const QList<FormatPart>& parts, qsizetype first, qsizetype second)
{
    if (first < 0 || second != first + 2 || !parts[first + 1].letter.isNull())
        return {};
    return parts[first + 1].text;
}

QString designatorText(const QString& text, const QString& written)
{
    // As Qt writes its own formats: "AP" upper case, "ap" lower case, mixed
    // as the locale has it.
    if (written == written.toUpper())
        return text.toUpper();
    if (written == written.toLower())
        return text.toLower();
    return text;
}

} // namespace

LongTimeFormat LongTimeFormat::fromLocale(const QLocale& locale)
{
    const QList<FormatPart> parts = splitFormat(locale.timeFormat(QLocale::LongFormat));
    LongTimeFormat format;
    const qsizetype hour = indexOfLetter(parts, {u'h', u'H'});
    if (hour < 0)
        return format;
    const qsizetype designator = indexOfLetter(parts, {u'a'});
    // In Qt's formats "h" is the 12-hour clock only together with a designator.
    format.twelveHour = designator >= 0 && parts[hour].letter == u'h';
    format.leadingZero = parts[hour].count >= 2;
    format.designatorBefore = format.twelveHour && designator < hour;
    const qsizetype minute = indexOfLetter(parts, {u'm'});
    const qsizetype second = indexOfLetter(parts, {u's'});
    const QString hourMinute = literalBetween(parts, hour, minute);
    const QString minuteSecond = literalBetween(parts, minute, second);
    format.separator =
        !hourMinute.isEmpty() && hourMinute == minuteSecond ? hourMinute : QStringLiteral(":");
    const QString written = designator >= 0 ? parts[designator].text : QStringLiteral("AP");
    format.amText = designatorText(locale.amText(), written);
    format.pmText = designatorText(locale.pmText(), written);
    return format;
}

QString LongTimeFormat::text(const QTime& time) const
{
    const int hourOfDay = time.hour();
    int hour = hourOfDay;
    if (twelveHour) {
        hour = hourOfDay % 12;
        if (hour == 0)
            hour = 12;
    }
    const QString hourText = leadingZero ? QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'))
                                         : QString::number(hour);
    const QString clock =
        hourText + separator + QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0')) +
        separator + QStringLiteral("%1").arg(time.second(), 2, 10, QLatin1Char('0'));
    if (!twelveHour)
        return clock;
    const QString& designator = hourOfDay < 12 ? amText : pmText;
    return designatorBefore ? designator + u' ' + clock : clock + u' ' + designator;
}

namespace TimeText {

QString longTimeText(const QTime& time)
{
    return longTimeText(time, QLocale::system());
}

QString longTimeText(const QTime& time, const QLocale& locale)
{
    return LongTimeFormat::fromLocale(locale).text(time);
}

QString shortDateText(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString dateTimeText(const QDateTime& moment)
{
    return dateTimeText(moment, QLocale::system());
}

QString dateTimeText(const QDateTime& moment, const QLocale& locale)
{
    return shortDateText(moment.date(), locale) + u' ' + longTimeText(moment.time(), locale);
}

} // namespace TimeText
