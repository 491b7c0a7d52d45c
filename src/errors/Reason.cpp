// Reasons made into words.
#include "errors/Reason.h"

#include <QCoreApplication>

QString ReasonKind::words(bool translated) const
{
    return translated ? QCoreApplication::translate(context, english, comment)
                      : QString::fromUtf8(english);
}

Reason Reason::verbatim(QString text)
{
    Reason reason;
    // isNone() tests for a null string, so a null text is replaced by a non-null one; otherwise a
    // verbatim reason without words would count as no reason at all.
    reason.m_verbatim = text.isNull() ? QStringLiteral("") : std::move(text);
    return reason;
}

Reason& Reason::with(const QString& text)
{
    m_arguments.push_back(Argument{text, nullptr, {}, nullptr});
    return *this;
}

Reason& Reason::with(Reason reason)
{
    // The nested reason is const and shared, so copies of the outer Reason copy a pointer and not
    // the whole chain.
    m_arguments.push_back(
        Argument{{}, std::make_shared<const Reason>(std::move(reason)), {}, nullptr});
    return *this;
}

Reason& Reason::withDate(const QDate& date, const ReasonKind& format)
{
    // Only the address of format is kept, as with the kind in the constructor, so a ReasonKind
    // must outlive every Reason that refers to it.
    m_arguments.push_back(Argument{{}, nullptr, date, &format});
    return *this;
}

Reason& Reason::startSentence()
{
    m_startsSentence = true;
    return *this;
}

Reason& Reason::endSentence()
{
    m_endsSentence = true;
    return *this;
}

QString Reason::argument(int n) const
{
    if (n < 0 || n >= argumentCount())
        return {};
    return m_arguments[size_t(n)].render(false);
}

Reason Reason::argumentReason(int n) const
{
    // An index out of range and an argument that is text or a date both give the none reason.
    if (n < 0 || n >= argumentCount() || !m_arguments[size_t(n)].reason)
        return {};
    return *m_arguments[size_t(n)].reason;
}

QLocale Reason::shownLocale()
{
    const QLocale locale;
    return locale.language() == QLocale::English ? QLocale::c() : locale;
}

QString Reason::Argument::render(bool translated) const
{
    // An argument holds one of a reason, a date or a text; the first two are recognised by their
    // pointers and text is what remains.
    if (reason)
        return reason->render(translated);
    if (dateFormat)
        return translated ? shownLocale().toString(date, dateFormat->words(true))
                          : QLocale::c().toString(date, dateFormat->words(false));
    return text;
}

bool Reason::Argument::operator==(const Argument& other) const
{
    // Nested reasons are compared by content, not by pointer, so two reasons built separately from
    // the same parts are equal.
    if (bool(reason) != bool(other.reason) || (reason && !(*reason == *other.reason)))
        return false;
    return text == other.text && date == other.date && dateFormat == other.dateFormat;
}

QString Reason::render(bool translated) const
{
    QString out;
    if (!m_kind) {
        out = m_verbatim;
    } else {
        const QString words = m_kind->words(translated);
        // One pass over the words, so that an argument holding "%2" stays as it is.
        out.reserve(words.size());
        for (qsizetype i = 0; i < words.size(); ++i) {
            if (words[i] == u'%' && i + 1 < words.size() && words[i + 1].isDigit()) {
                qsizetype end = i + 1;
                int n = 0;
                // The bound on n stops the number at 999 at most, so a long run of digits cannot
                // overflow it.
                while (end < words.size() && words[end].isDigit() && n < 100)
                    n = n * 10 + words[end++].digitValue();
                // A number with no argument behind it is left as written: with two arguments, "%3"
                // falls through, and the '%' and the digit are copied one by one.
                if (n >= 1 && n <= argumentCount()) {
                    out += m_arguments[size_t(n - 1)].render(translated);
                    // The loop's own increment then moves to the first character after the digits.
                    // For "%1: %2", end is 2 after the first placeholder, i becomes 1, and the
                    // next pass starts at the colon.
                    i = end - 1;
                    continue;
                }
            }
            out += words[i];
        }
    }
    if (m_startsSentence && !out.isEmpty())
        out[0] = out[0].toUpper();
    // A last argument that already ended its sentence supplies the full stop, so none is doubled.
    if (m_endsSentence && !out.endsWith(u'.'))
        out += u'.';
    return out;
}

QString Reason::english() const
{
    return render(false);
}

QString Reason::shown() const
{
    return render(true);
}

bool Reason::operator==(const Reason& other) const
{
    return m_kind == other.m_kind && m_verbatim == other.m_verbatim &&
           m_startsSentence == other.m_startsSentence && m_endsSentence == other.m_endsSentence &&
           m_arguments == other.m_arguments;
}
