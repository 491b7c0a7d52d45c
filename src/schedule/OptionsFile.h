// The four lines of data/options.ini: delay on, message on, the delay text and
// the message.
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

} // namespace OptionsFile
