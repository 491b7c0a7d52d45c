// RFC 4180 text: a field holding a comma, a double quote, CR or LF is written
// in double quotes, a double quote inside it doubled.
//
// Formula guard: a cell that begins with one of = + - @ TAB CR, after any
// number of apostrophes, gets one more apostrophe in front; reading takes one
// off such a cell. So "=1+1" is written '=1+1 and "'=1+1" ''=1+1, and both
// read back as they were, while "'quoted'" stays as it is.
#include "store/ResultsFile.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"
#include "store/LocalText.h"

#include <QCoreApplication>

namespace ResultsFile {

namespace {

// Why a text is no results file.
inline constexpr ReasonKind kQuoteInside{
    "ResultsFile", QT_TRANSLATE_NOOP("ResultsFile", "a double quote inside a field on line %1")};
inline constexpr ReasonKind kTextAfterQuote{
    "ResultsFile", QT_TRANSLATE_NOOP("ResultsFile", "text after a quoted field on line %1")};
inline constexpr ReasonKind kQuoteOpen{
    "ResultsFile", QT_TRANSLATE_NOOP("ResultsFile", "a quoted field is not closed")};
inline constexpr ReasonKind kNoHeading{
    "ResultsFile", QT_TRANSLATE_NOOP("ResultsFile", "it does not start with the heading line")};
inline constexpr ReasonKind kFieldCount{
    "ResultsFile", QT_TRANSLATE_NOOP("ResultsFile", "line %1 has %2 fields, not %3")};
inline constexpr ReasonKind kTries{
    "ResultsFile", QT_TRANSLATE_NOOP("ResultsFile", "line %1 has \"%2\" as its tries")};
// The end of a run whose results the file could not take: %1 the system's
// words and a full stop.
inline constexpr ReasonKind kNotWritten{
    "ResultsFile", QT_TRANSLATE_NOOP("ResultsFile", "results.csv could not be written: %1")};

} // namespace

namespace {

constexpr int kColumns = 7;
constexpr int kColumnsWithoutTries = 6;

// Whether the text, after its leading apostrophes, begins as a formula.
bool formulaLike(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text[i];
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

QString guarded(const QString& text)
{
    return formulaLike(text) ? u'\'' + text : text;
}

QString unguardedText(const QString& text)
{
    return text.startsWith(u'\'') && formulaLike(text) ? text.mid(1) : text;
}

QByteArray field(const QString& text)
{
    const QByteArray bytes = LocalText::encode(guarded(text));
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') &&
        !bytes.contains('\n'))
        return bytes;
    QByteArray quoted = bytes;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

// Appends field(text). Plain ASCII, what nearly every cell holds, goes in
// without a copy of its own.
void appendField(QByteArray& bytes, const QString& text)
{
    bool quote = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            bytes += field(text);
            return;
        }
        quote = quote || u == u',' || u == u'"' || u == u'\r' || u == u'\n';
    }
    if (quote)
        bytes += '"';
    if (formulaLike(text))
        bytes += '\'';
    qsizetype at = bytes.size();
    bytes.resize(at + text.size() + (quote ? text.count(u'"') : 0));
    char* out = bytes.data();
    for (const QChar c : text) {
        out[at++] = char(c.unicode());
        if (quote && c == u'"')
            out[at++] = '"';
    }
    if (quote)
        bytes += '"';
}

// Splits the bytes into records of fields.
QList<QStringList> parse(const QByteArray& bytes)
{
    QList<QStringList> records;
    QStringList current;
    QByteArray value;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the field began with a quote
    bool fieldStarted = false;
    int line = 1;
    const auto endField = [&] {
        current.append(unguardedText(LocalText::decode(value)));
        value.clear();
        wasQuoted = false;
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        records.append(current);
        current.clear();
        ++line;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quoted) {
            if (c != '"') {
                value += c;
            } else if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                value += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            if (fieldStarted)
                throw FormatError(Reason(kQuoteInside, QString::number(line)));
            quoted = wasQuoted = fieldStarted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            endRecord();
        } else {
            if (wasQuoted)
                throw FormatError(Reason(kTextAfterQuote, QString::number(line)));
            value += c;
            fieldStarted = true;
        }
    }
    if (quoted)
        throw FormatError(Reason(kQuoteOpen));
    if (fieldStarted || !current.isEmpty())
        endRecord();
    return records;
}

} // namespace

QByteArray cell(const QString& text)
{
    return field(text);
}

QString unguarded(const QString& cell)
{
    return unguardedText(cell);
}

QStringList heading()
{
    return {QStringLiteral("Group"),   QStringLiteral("PC"),     QStringLiteral("Action"),
            QStringLiteral("Outcome"), QStringLiteral("Detail"), QStringLiteral("Time"),
            QStringLiteral("Tries")};
}

QByteArray toBytes(const QList<ResultsRecord>& records)
{
    QByteArray bytes;
    bytes.reserve(64 + records.size() * 96);
    const QStringList head = heading();
    for (qsizetype i = 0; i < head.size(); ++i) {
        if (i > 0)
            bytes += ',';
        appendField(bytes, head[i]);
    }
    bytes += "\r\n";
    for (const ResultsRecord& r : records) {
        for (const QString* value : {&r.group, &r.pc, &r.action, &r.outcome, &r.detail, &r.time}) {
            appendField(bytes, *value);
            bytes += ',';
        }
        appendField(bytes, QString::number(r.tries));
        bytes += "\r\n";
    }
    return bytes;
}

QList<ResultsRecord> fromBytes(const QByteArray& bytes)
{
    const QList<QStringList> all = parse(bytes);
    // Files written before the tries were kept have the first six columns.
    const QStringList withoutTries = heading().mid(0, kColumnsWithoutTries);
    if (all.isEmpty() || (all.first() != heading() && all.first() != withoutTries))
        throw FormatError(Reason(kNoHeading));
    const qsizetype columns = all.first().size();
    QList<ResultsRecord> records;
    for (qsizetype i = 1; i < all.size(); ++i) {
        const QStringList& f = all[i];
        if (f.size() != columns)
            throw FormatError(Reason(kFieldCount, QString::number(i + 1), QString::number(f.size()),
                                     QString::number(columns)));
        ResultsRecord record{f[0], f[1], f[2], f[3], f[4], f[5]};
        if (columns == kColumns) {
            bool number = false;
            record.tries = f[6].toInt(&number);
            if (!number || record.tries < 1)
                throw FormatError(Reason(kTries, QString::number(i + 1), f[6]));
        }
        records.append(record);
    }
    return records;
}

void write(const QList<ResultsRecord>& records)
{
    LineFile::writeBytes(DataPaths::results(), toBytes(records));
}

Expected<Done> save(const QList<ResultsRecord>& records)
{
    try {
        write(records);
        return Done{};
    } catch (const UserError& error) {
        return Expected<Done>::failure(Reason(kNotWritten).with(error.reason().endSentence()));
    }
}

QList<ResultsRecord> read()
{
    return fromBytes(LineFile::readBytes(DataPaths::results()));
}

} // namespace ResultsFile
