// Reasons made into words.
#include "errors/Reason.h"

#include <QCoreApplication>

Reason Reason::verbatim(QString text)
{
    Reason reason;
    reason.m_verbatim = text.isNull() ? QStringLiteral("") : std::move(text);
    return reason;
}

Reason& Reason::with(const QString& text)
{
    m_arguments.push_back(Argument{text, nullptr});
    return *this;
}

Reason& Reason::with(Reason reason)
{
    m_arguments.push_back(Argument{{}, std::make_shared<const Reason>(std::move(reason))});
    return *this;
}

QString Reason::argument(int n) const
{
    if (n < 0 || n >= argumentCount())
        return {};
    const Argument& argument = m_arguments[size_t(n)];
    return argument.reason ? argument.reason->english() : argument.text;
}

const Reason* Reason::argumentReason(int n) const
{
    if (n < 0 || n >= argumentCount())
        return nullptr;
    return m_arguments[size_t(n)].reason.get();
}

QString Reason::render(bool translated) const
{
    if (!m_kind)
        return m_verbatim;
    QString words = translated ? QCoreApplication::translate(m_kind->context, m_kind->english)
                               : QString::fromUtf8(m_kind->english);
    // One pass over the words, so that an argument holding "%2" stays as it is.
    QString out;
    out.reserve(words.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words[i] == u'%' && i + 1 < words.size() && words[i + 1].isDigit()) {
            qsizetype end = i + 1;
            int n = 0;
            while (end < words.size() && words[end].isDigit() && n < 100)
                n = n * 10 + words[end++].digitValue();
            if (n >= 1 && n <= argumentCount()) {
                const Argument& argument = m_arguments[size_t(n - 1)];
                out += argument.reason ? argument.reason->render(translated) : argument.text;
                i = end - 1;
                continue;
            }
        }
        out += words[i];
    }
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
    if (m_kind != other.m_kind || m_verbatim != other.m_verbatim ||
        m_arguments.size() != other.m_arguments.size())
        return false;
    for (size_t i = 0; i < m_arguments.size(); ++i) {
        const Argument& a = m_arguments[i];
        const Argument& b = other.m_arguments[i];
        if (bool(a.reason) != bool(b.reason) || a.text != b.text ||
            (a.reason && !(*a.reason == *b.reason)))
            return false;
    }
    return true;
}
