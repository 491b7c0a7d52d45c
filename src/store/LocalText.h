// Text of the data files in the locale's 8-bit encoding, converted without loss.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

namespace LocalText {

// Bytes of one line to text. The locale's encoding is UTF-8 on Linux (as Qt
// takes it); a byte that is not part of a valid sequence becomes the lone
// surrogate U+DC00 + byte, so that encode(decode(b)) == b for every b.
QString decode(QByteArrayView bytes);

// Text back to bytes; the inverse of decode().
QByteArray encode(QStringView text);

// True when the text holds a byte that decode() could not read as a character.
bool hasUndecodableBytes(QStringView text);

// The locale whose day and month names the windows show in dates, as a
// Reason's dates have them (Reason::shownLocale()): QLocale(), but C for
// every English locale, so that an English window shows the same names as
// log.txt ("Sep", where en_GB has "Sept").
QLocale shownLocale();

} // namespace LocalText
