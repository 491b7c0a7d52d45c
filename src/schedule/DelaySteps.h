// The steps of the delay text ("45 sec", "10 min") in the Options dialog.
#pragma once

#include <QString>

namespace DelaySteps {

inline const QString kSeconds = QStringLiteral(" sec");
inline const QString kMinutes = QStringLiteral(" min");

// One step up or down of the delay text. delayUnit (" sec" or " min") is the
// unit the dialog remembers between steps: each step first sets it from the
// last "m" or "s" among the first five characters of the text and keeps it
// where there is none; it then reads the count before the first blank. Counting
// up from "1 sec" runs through "59 sec" to "1 min" and on to "999 min"; counting
// down goes back the same way to "1 sec". A count that is not a decimal
// integer, or a text without a blank, throws ConvertError and gives no new
// text (delayUnit has already been set from the text, as before any count).
QString nextDelayText(const QString& text, QString& delayUnit);
QString previousDelayText(const QString& text, QString& delayUnit);

} // namespace DelaySteps
