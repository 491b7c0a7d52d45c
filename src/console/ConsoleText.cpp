// Console lines.
#include "console/ConsoleText.h"

#include "store/DataPaths.h"

#include <QDir>

#include <algorithm>

namespace ConsoleText {

// Turns results, plans and errors into console text in which control characters show as escapes,
// so that tabs and line ends remain separators. The result, plan and error lines pass their free
// text through field(), while tool arguments go through shellWord() and toolCommand() so that a
// shell can read them back.
QString field(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t')
            shown += QStringLiteral("\\t");
        else if (u == u'\n')
            shown += QStringLiteral("\\n");
        else if (u == u'\r')
            shown += QStringLiteral("\\r");
        else if (u < 0x20 || u == 0x7F)
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if ((u >= 0x80 && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            shown += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

QString fields(const QString& line)
{
    // Split before cleaning: field() on the whole line would turn the separating tabs into escapes
    // too.
    QStringList parts = line.split(u'\t');
    for (QString& part : parts)
        part = field(part);
    return parts.join(u'\t');
}

QString resultLine(const ResultRow& row)
{
    return field(row.group) + u'\t' + field(row.pc) + u'\t' + outcomeText(row.outcome) + u'\t' +
           field(row.detail.english());
}

QString shellWord(const QString& word)
{
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                       "0123456789_@%+=:,./-");
    // The test for an empty word is needed because all_of is true for no characters. Unquoted, an
    // empty argument would vanish from the command line; here it becomes ''.
    const bool asItIs = !word.isEmpty() && std::all_of(word.begin(), word.end(),
                                                       [](QChar c) { return plain.contains(c); });
    if (asItIs)
        return word;
    QString quoted = word;
    // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString toolCommand(const QStringList& arguments)
{
    QStringList words{shellWord(DataPaths::tool())};
    for (const QString& argument : arguments)
        words.append(shellWord(argument));
    return words.join(u' ');
}

QString planLine(const PlannedPc& pc)
{
    return field(pc.group) + u'\t' + field(pc.pc) + u'\t' +
           (pc.handedToTool() ? toolCommand(pc.arguments)
                              : QStringLiteral("Not started: ") + field(pc.reason.english()));
}

QString errorFile(const UserError& error)
{
    const QString file = error.file();
    // Returned early, so that an error without a file stays empty and errorLines adds no second
    // line.
    if (file.isEmpty())
        return {};
    return QDir::cleanPath(QDir::current().relativeFilePath(file));
}

QString errorLines(const UserError& error)
{
    // The box's words in English, as every line of the console.
    QString text = field(error.reason().endSentence().english()) + u'\n';
    if (const QString file = errorFile(error); !file.isEmpty())
        text += field(file) + u'\n';
    return text;
}

} // namespace ConsoleText
