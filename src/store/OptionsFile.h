// The one reader and writer of data/options.ini: delay on, message on, the
// delay text and the message, and how a run reads the delay text.
#pragma once

#include <QString>
#include <QStringList>

struct Options {
    bool delayOn = false;
    bool messageOn = false;
    QString delayText;
    QString messageText;
    friend bool operator==(const Options&, const Options&) = default;
};

namespace OptionsFile {

// Only the exact line "checked" means on; missing lines read as empty.
Options fromLines(const QStringList& lines);
QStringList toLines(const Options& options);

// data/options.ini read or written whole; failures throw IoError.
Options read();
void write(const Options& options);

// The unit a delay text names: the later of "m" (60) and "s" (1) among its
// first five characters, or 0 when neither occurs there.
int delayUnitSeconds(const QString& delayText);

// The countdown a run passes to the tool: 0 with the delay off, else the count
// before the first blank times the unit (0 without a unit letter). A count
// that is not a decimal integer throws ConvertError.
qint64 countdownSeconds(const Options& options);

} // namespace OptionsFile
