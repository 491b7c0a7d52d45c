// Delay steps.
#include "schedule/DelaySteps.h"

#include "errors/UserError.h"
#include "store/OptionsFile.h"

namespace DelaySteps {

namespace {

void readUnit(const QString& text, QString& delayUnit)
{
    switch (OptionsFile::delayUnitSeconds(text)) {
    case 60:
        delayUnit = kMinutes;
        break;
    case 1:
        delayUnit = kSeconds;
        break;
    default:
        break;
    }
}

// The count before the first blank. A text without any blank is a damaged
// file's; it is refused like any other count that is not a number.
qint64 readCount(const QString& text)
{
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0)
        throw ConvertError(text);
    return toInteger(text.left(blank));
}

} // namespace

QString nextDelayText(const QString& text, QString& delayUnit)
{
    readUnit(text, delayUnit);
    qint64 n = readCount(text) + 1;
    if (n < 1)
        n = 1;
    if (n == 60 && delayUnit == kSeconds) {
        delayUnit = kMinutes;
        n = 1;
    }
    if (n > 999)
        n = 999;
    return QString::number(n) + delayUnit;
}

QString previousDelayText(const QString& text, QString& delayUnit)
{
    readUnit(text, delayUnit);
    qint64 n = readCount(text) - 1;
    if (n < 1 && delayUnit == kSeconds)
        n = 1;
    if (n > 999)
        n = 999;
    if (n < 1) {
        delayUnit = kSeconds;
        n = 59;
    }
    return QString::number(n) + delayUnit;
}

} // namespace DelaySteps
