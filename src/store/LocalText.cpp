// A UTF-8 codec that keeps invalid bytes as lone surrogates, so that a name
// with bytes from another encoding survives a read and a rewrite unchanged.
// Qt 6 takes the 8-bit encoding of every Unix locale to be UTF-8 (its file
// names and local 8-bit text), and the data files follow it so that a name
// and its file name agree.
#include "store/LocalText.h"

#include "errors/Reason.h"

#include <QtGlobal>

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence starting at p (1..4), or 0.
int validSequence(const uchar* p, qsizetype left)
{
    const uchar b = p[0];
    if (b < 0x80)
        return 1;
    int len;
    char32_t min;
    if ((b & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (left < len)
        return 0;
    char32_t cp = b & (0x7F >> len);
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

namespace LocalText {

QString decode(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of plain ASCII are the common case.
        qsizetype j = i;
        while (j < n && p[j] < 0x80)
            ++j;
        if (j > i) {
            out += QLatin1StringView(reinterpret_cast<const char*>(p + i), j - i);
            i = j;
            continue;
        }
        const int len = validSequence(p + i, n - i);
        if (len == 0) {
            out += QChar(char16_t(kEscapeBase + p[i]));
            ++i;
        } else {
            out += QString::fromUtf8(reinterpret_cast<const char*>(p + i), len);
            i += len;
        }
    }
    return out;
}

QByteArray encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool lowSurrogate = c >= 0xDC00 && c <= 0xDFFF;
        const bool paired = lowSurrogate && i > 0 && text[i - 1].isHighSurrogate();
        if (lowSurrogate && !paired && c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out += text.sliced(start, i - start).toUtf8();
            out += char(c - kEscapeBase);
            start = i + 1;
        }
    }
    out += text.sliced(start).toUtf8();
    return out;
}

bool hasUndecodableBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0xDC00 && c <= 0xDFFF && !(i > 0 && text[i - 1].isHighSurrogate()))
            return true;
        if (c >= 0xD800 && c <= 0xDBFF && !(i + 1 < text.size() && text[i + 1].isLowSurrogate()))
            return true;
    }
    return false;
}

QLocale shownLocale()
{
    return Reason::shownLocale();
}

} // namespace LocalText
