// The import readers. They only split and pick; every check of a name or an
// address is the preview's, so that a refused line is shown, not lost.
#include "targets/ImportSource.h"

#include "store/ResultsFile.h"

#include "store/LocalText.h"
#include "store/ToolFiles.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace ImportSource {

namespace {

// A record of fields and the line it starts on; a comment has none.
struct Record {
    int line = 0;
    QStringList fields;
    bool comment = false;
};

QString text(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    return LocalText::decode(data);
}

// RFC 4180: a field in double quotes may hold the separator, line breaks and
// doubled double quotes. Line ends are CR LF or LF; in a file without a LF
// (an old Mac's), CR. A CR alone in a file of LF lines ends nothing: it
// stays in its field, which the preview then refuses, whole.
QList<Record> records(const QString& text, QChar separator)
{
    const bool crEndsLines = !text.contains(u'\n');
    const auto lineEnd = [&](qsizetype i) {
        return text[i] == u'\n' || (crEndsLines && text[i] == u'\r');
    };
    QList<Record> all;
    Record current{1, {}};
    // The field is gathered in one buffer kept for the whole text; each
    // field is then stored at its own size, so that a line costs as many
    // allocations as it has fields.
    QString field;
    field.reserve(64);
    const auto takeField = [&] {
        current.fields.append(QString(field.constData(), field.size()));
        field.truncate(0);
    };
    bool quoted = false;
    bool anything = false;
    int line = 1;
    const qsizetype n = text.size();
    const auto endRecord = [&] {
        takeField();
        if (anything)
            all.append(std::move(current));
        anything = false;
        current = Record{line, {}};
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (lineEnd(i))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.trimmed().isEmpty()) {
            field.truncate(0);
            quoted = true;
            anything = true;
        } else if (c == separator) {
            takeField();
            anything = true;
        } else if (lineEnd(i) || (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')) {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            ++line;
            endRecord();
        } else {
            field += c;
            if (!c.isSpace())
                anything = true;
        }
    }
    endRecord();
    return all;
}

struct Columns {
    int name = 0;
    int mac = 1;
    int group = 2;
};

// The columns a first record names, or nothing when it is no heading: a
// heading names the PC column, and holds no MAC address.
std::optional<Columns> heading(const QStringList& fields)
{
    Columns columns{-1, -1, -1};
    for (int i = 0; i < fields.size(); ++i) {
        const QString word = fields[i].trimmed().toCaseFolded();
        if (ToolFiles::checkMac(fields[i].trimmed()).ok())
            return std::nullopt;
        if (columns.name < 0 && (word == u"name" || word == u"pc" || word == u"host" ||
                                 word == u"hostname" || word == u"pc name" || word == u"host name"))
            columns.name = i;
        else if (columns.mac < 0 &&
                 (word == u"mac" || word == u"mac address" || word == u"hardware address"))
            columns.mac = i;
        else if (columns.group < 0 && word == u"group")
            columns.group = i;
    }
    if (columns.name < 0)
        return std::nullopt;
    return columns;
}

QList<ImportLine> fromRecords(const QList<Record>& all)
{
    QList<ImportLine> lines;
    lines.reserve(all.size());
    Columns columns;
    bool first = true;
    const auto cell = [](const QStringList& fields, int column) {
        return column >= 0 && column < fields.size()
                   ? ResultsFile::unguarded(fields[column].trimmed())
                   : QString();
    };
    for (const Record& record : all) {
        ImportLine line;
        line.line = record.line;
        if (record.comment) {
            line.skip = ImportSkip::Comment;
            lines.append(line);
            continue;
        }
        if (std::exchange(first, false)) {
            if (const std::optional<Columns> named = heading(record.fields)) {
                columns = *named;
                line.skip = ImportSkip::ColumnNames;
                lines.append(line);
                continue;
            }
        }
        line.name = cell(record.fields, columns.name);
        line.mac = cell(record.fields, columns.mac);
        line.group = cell(record.fields, columns.group);
        lines.append(line);
    }
    return lines;
}

// Of the entries that give a PC (skip None) for one name or one MAC address,
// keeps the one whose end is last (the later in the input when equal); the
// others become LaterLease entries naming its line.
void keepLatest(QList<ImportLine>& lines, const QList<qint64>& ends)
{
    QList<qsizetype> order;
    order.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].skip == ImportSkip::None)
            order.append(i);
    }
    // Latest end first; among equal ends the later line.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return ends[a] > ends[b] || (ends[a] == ends[b] && a > b);
    });
    QHash<QString, qsizetype> names;
    QHash<QString, qsizetype> macs;
    for (const qsizetype i : order) {
        ImportLine& line = lines[i];
        const QString name = line.name.toLower();
        const QString mac = line.mac.toLower();
        qsizetype kept = names.value(name, -1);
        if (kept < 0 && !mac.isEmpty())
            kept = macs.value(mac, -1);
        if (kept >= 0) {
            line.skip = ImportSkip::LaterLease;
            line.laterLine = lines[kept].line;
            continue;
        }
        names.insert(name, i);
        if (!mac.isEmpty())
            macs.insert(mac, i);
    }
}

// The words of a dhcpd lease file: words, quoted strings (without their
// quotes), and the punctuation { } ; each as a word of its own. A # comment
// is dropped; one that a line holds alone is a word "#" marked comment.
struct Token {
    QString text;
    int line = 0;
    bool quoted = false;
    bool comment = false;
    // The punctuation c itself, not a quoted string or comment holding it.
    bool is(QChar c) const { return !quoted && !comment && text.size() == 1 && text[0] == c; }
};

QList<Token> tokens(const QString& text)
{
    QList<Token> all;
    int line = 1;
    bool lineHasWords = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == u'\n') {
            ++line;
            lineHasWords = false;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'#') {
            if (!lineHasWords)
                all.append({QStringLiteral("#"), line, false, true});
            while (i < n && text[i] != u'\n')
                ++i;
            continue;
        }
        lineHasWords = true;
        if (c == u'{' || c == u'}' || c == u';') {
            all.append({QString(c), line, false});
            ++i;
        } else if (c == u'"') {
            QString word;
            const int start = line;
            for (++i; i < n && text[i] != u'"'; ++i) {
                if (text[i] == u'\\' && i + 1 < n)
                    ++i;
                if (text[i] == u'\n')
                    ++line;
                word += text[i];
            }
            ++i;
            all.append({word, start, true});
        } else {
            const qsizetype start = i;
            while (i < n && !text[i].isSpace() && text[i] != u'{' && text[i] != u'}' &&
                   text[i] != u';' && text[i] != u'"' && text[i] != u'#')
                ++i;
            all.append({text.mid(start, i - start), line, false});
        }
    }
    return all;
}

// dhcpd's time: "4 2026/12/17 20:00:00" in UTC, "epoch 1797000000", "never";
// nothing for a time it does not write.
std::optional<qint64> leaseTime(const QStringList& words)
{
    if (words.value(0) == u"never")
        return std::numeric_limits<qint64>::max();
    if (words.value(0) == u"epoch") {
        bool number = false;
        const qint64 seconds = words.value(1).toLongLong(&number);
        return number ? std::optional<qint64>(seconds) : std::nullopt;
    }
    const QDate date = QDate::fromString(words.value(1), QStringLiteral("yyyy/M/d"));
    const QTime time = QTime::fromString(words.value(2), QStringLiteral("H:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

// The fields of one pasted line without its outer blanks (see pasted()).
QStringList pastedFields(const QString& line)
{
    const auto isMark = [](QChar c) { return c == u',' || c == u';' || c == u'\t'; };
    bool marked = false;
    bool inQuotes = false;
    for (const QChar c : line) {
        if (c == u'"')
            inQuotes = !inQuotes;
        else if (!inQuotes && isMark(c))
            marked = true;
    }
    QStringList fields;
    QString field;
    bool quoted = false; // inside double quotes
    bool held = false;   // the field began with a quote, and is kept as it is
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c != u'"')
                field += c;
            else if (i + 1 < n && line[i + 1] == u'"')
                field += line[++i];
            else
                quoted = false;
            continue;
        }
        if (c == u'"' && !held && field.trimmed().isEmpty()) {
            field.clear();
            quoted = held = true;
            continue;
        }
        const bool separates = marked ? isMark(c) : c.isSpace();
        if (!separates) {
            // Blanks after the closing quote are no part of the field.
            if (!(held && c.isSpace()))
                field += c;
            continue;
        }
        fields.append(held ? field : field.trimmed());
        field.clear();
        held = false;
        if (marked)
            continue;
        while (i + 1 < n && line[i + 1].isSpace())
            ++i;
        // After the name and the MAC address, the rest of the line is the
        // group, unless it is quoted.
        if (fields.size() == 2 && i + 1 < n && line[i + 1] != u'"') {
            fields.append(line.mid(i + 1));
            return fields;
        }
    }
    fields.append(held ? field : field.trimmed());
    return fields;
}

} // namespace

ImportFormat detect(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(4096);
    if (head.trimmed().startsWith("<?xml") || head.contains("<nmaprun"))
        return ImportFormat::NmapXml;
    static const QRegularExpression dhcpd(QStringLiteral("^\\s*lease\\s+\\S+\\s*\\{"),
                                          QRegularExpression::MultilineOption);
    const QString start = text(head);
    if (dhcpd.match(start).hasMatch())
        return ImportFormat::DhcpdLeases;
    static const QRegularExpression dnsmasq(
        QStringLiteral("^\\d+ [0-9A-Fa-f:-]+ [0-9.]+ \\S+ \\S+\\s*$"));
    const QStringList lines = start.split(u'\n');
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (dnsmasq.match(line.trimmed()).hasMatch())
            return ImportFormat::DnsmasqLeases;
        return line.contains(u'\t') ? ImportFormat::Tsv : ImportFormat::Csv;
    }
    return ImportFormat::Csv;
}

QList<ImportLine> read(const QByteArray& bytes, ImportFormat format, const QDateTime& now)
{
    switch (format) {
    case ImportFormat::Lines:
        return pasted(text(bytes));
    case ImportFormat::Csv: {
        // A first line with semicolons and no comma is a CSV of a spreadsheet
        // set to a language that writes decimal commas.
        const QString all = text(bytes);
        const QString first = all.section(u'\n', 0, 0);
        const QChar separator = first.contains(u';') && !first.contains(u',') ? u';' : u',';
        return delimited(all, separator);
    }
    case ImportFormat::Tsv:
        return delimited(text(bytes), u'\t');
    case ImportFormat::DnsmasqLeases:
        return dnsmasqLeases(text(bytes), now);
    case ImportFormat::DhcpdLeases:
        return dhcpdLeases(text(bytes), now);
    case ImportFormat::NmapXml:
        return nmapXml(bytes);
    }
    return {};
}

QList<ImportLine> pasted(const QString& text)
{
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\n|\r"));
    QList<Record> all;
    const QStringList lines = text.split(lineEnds);
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#'))
            all.append({i + 1, {}, true});
        else
            all.append({i + 1, pastedFields(line)});
    }
    return fromRecords(all);
}

QList<ImportLine> delimited(const QString& text, QChar separator)
{
    return fromRecords(records(text, separator));
}

QList<ImportLine> dnsmasqLeases(const QString& text, const QDateTime& now)
{
    const qint64 seconds = now.toSecsSinceEpoch();
    QList<ImportLine> lines;
    QList<qint64> ends;
    bool ipv6 = false;
    const QStringList all = text.split(u'\n');
    for (int i = 0; i < all.size(); ++i) {
        const QStringList words = all[i].simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        ImportLine lease;
        lease.line = i + 1;
        bool number = false;
        qint64 expiry = words[0].toLongLong(&number);
        // 0: a lease without end.
        if (expiry == 0)
            expiry = std::numeric_limits<qint64>::max();
        if (words[0] == u"duid") {
            // The server's DUID opens the IPv6 part.
            ipv6 = true;
            lease.skip = ImportSkip::NoLease;
        } else if (!number || words.size() < 4) {
            lease.skip = ImportSkip::NoLease;
        } else if (ipv6 || words[2].contains(u':')) {
            lease.skip = ImportSkip::Ipv6Lease;
            if (words[3] != u"*")
                lease.name = words[3];
        } else {
            lease.mac = words[1];
            if (words[3] == u"*") {
                lease.skip = ImportSkip::NamelessLease;
            } else {
                lease.name = words[3];
                if (expiry <= seconds)
                    lease.leaseEnded = QDateTime::fromSecsSinceEpoch(expiry, Qt::UTC);
            }
        }
        lines.append(lease);
        ends.append(expiry);
    }
    keepLatest(lines, ends);
    return lines;
}

QList<ImportLine> dhcpdLeases(const QString& text, const QDateTime& now)
{
    const qint64 seconds = now.toSecsSinceEpoch();
    const QList<Token> all = tokens(text);
    // Every entry in the file's order; of the leases, what tells whether and
    // when they ended, known once the whole file is read.
    QList<ImportLine> lines;
    QList<qint64> order;
    struct Lease {
        qsizetype entry = 0;
        std::optional<qint64> starts;
        std::optional<qint64> ends;
        bool endUnreadable = false; // an ends statement of no time dhcpd writes
        bool active = true;
        qsizetype replacedBy = -1; // the later lease of its address
    };
    QList<Lease> leases;
    QHash<QString, qsizetype> byAddress;
    qsizetype i = 0;
    const qsizetype n = all.size();
    // Skips one statement or block from i: up to its ';' or its closing '}'.
    const auto skipStatement = [&] {
        int depth = 0;
        for (; i < n; ++i) {
            if (all[i].is(u'{')) {
                ++depth;
            } else if (all[i].is(u'}')) {
                if (--depth <= 0) {
                    ++i;
                    return;
                }
            } else if (all[i].is(u';') && depth == 0) {
                ++i;
                return;
            }
        }
    };
    // The statements of the block whose '{' is at i, each as its words, to
    // its closing '}'; blocks inside it are skipped.
    const auto blockStatements = [&] {
        QList<QStringList> statements;
        ++i;
        while (i < n && !all[i].is(u'}')) {
            if (all[i].comment) {
                ++i;
                continue;
            }
            QStringList words;
            const qsizetype start = i;
            while (i < n && !all[i].is(u';') && !all[i].is(u'}') && !all[i].is(u'{')) {
                if (!all[i].comment)
                    words.append(all[i].text);
                ++i;
            }
            if (i < n && all[i].is(u'{')) {
                i = start;
                skipStatement();
                continue;
            }
            if (i < n && all[i].is(u';'))
                ++i;
            statements.append(words);
        }
        ++i;
        return statements;
    };
    while (i < n) {
        const Token& token = all[i];
        ImportLine entry;
        entry.line = token.line;
        if (token.comment) {
            entry.skip = ImportSkip::Comment;
            lines.append(entry);
            order.append(0);
            ++i;
            continue;
        }
        const bool lease =
            !token.quoted && token.text == u"lease" && i + 2 < n && all[i + 2].is(u'{');
        const bool host = !token.quoted && token.text == u"host" &&
                          ((i + 2 < n && all[i + 2].is(u'{') && !all[i + 1].is(u'{')) ||
                           (i + 1 < n && all[i + 1].is(u'{')));
        if (!lease && !host) {
            entry.skip = ImportSkip::NoLease;
            lines.append(entry);
            order.append(0);
            skipStatement();
            continue;
        }
        QString declared;
        if (all[i + 1].is(u'{')) {
            i += 1;
        } else {
            declared = all[i + 1].text;
            i += 2;
        }
        Lease state;
        bool deleted = false;
        for (const QStringList& words : blockStatements()) {
            const QString key = words.value(0);
            if (key == u"hardware" && words.size() >= 3)
                entry.mac = words[2];
            else if (key == u"deleted")
                deleted = true;
            else if (key == u"starts")
                state.starts = leaseTime(words.mid(1));
            else if (key == u"ends") {
                state.ends = leaseTime(words.mid(1));
                state.endUnreadable = !state.ends;
            } else if (key == u"binding" && words.value(1) == u"state")
                state.active = words.value(2) == u"active";
            else if (key == u"client-hostname" && words.size() >= 2 && lease)
                entry.name = words[1];
        }
        if (host) {
            entry.name = declared;
            if (deleted)
                entry.skip = ImportSkip::DeletedHost;
            else if (entry.name.isEmpty())
                entry.skip = ImportSkip::HostWithoutName;
            else if (entry.mac.isEmpty())
                entry.skip = ImportSkip::HostWithoutMac;
            // A host entry is the administrator's own: it counts before any lease.
            order.append(std::numeric_limits<qint64>::max());
        } else {
            if (entry.name.isEmpty())
                entry.skip = ImportSkip::NamelessLease;
            // The file's order is the order in which the server granted them.
            order.append(lines.size());
            // A later lease of an address is that address's current state.
            if (const auto found = byAddress.constFind(declared); found != byAddress.constEnd())
                leases[*found].replacedBy = leases.size();
            byAddress.insert(declared, leases.size());
            state.entry = lines.size();
            leases.append(state);
        }
        lines.append(entry);
    }
    for (const Lease& lease : leases) {
        const bool replaced = lease.replacedBy >= 0;
        // An end that cannot be read (2026/13/45 99:99:99) tells neither
        // that the lease lasts nor when it ended; a later lease of its
        // address still does.
        if (lease.endUnreadable && !replaced) {
            lines[lease.entry].leaseEndUnreadable = true;
            continue;
        }
        if (lease.active && !replaced && (!lease.ends || *lease.ends > seconds))
            continue;
        // The earliest end known, and none later than now.
        qint64 end = std::min(lease.ends.value_or(seconds), seconds);
        if (replaced) {
            if (const std::optional<qint64> next = leases[lease.replacedBy].starts)
                end = std::min(end, *next);
        }
        lines[lease.entry].leaseEnded = QDateTime::fromSecsSinceEpoch(end, Qt::UTC);
    }
    keepLatest(lines, order);
    return lines;
}

QList<ImportLine> nmapXml(const QByteArray& xml)
{
    QList<ImportLine> lines;
    QXmlStreamReader reader(xml);
    ImportLine host;
    QString address;
    bool up = false;
    bool inHost = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = reader.name();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (name == u"host") {
                inHost = true;
                up = false;
                host = ImportLine();
                host.line = int(reader.lineNumber());
                address.clear();
            } else if (!inHost) {
                continue;
            } else if (name == u"status") {
                up = attributes.value(QLatin1String("state")) == u"up";
            } else if (name == u"address") {
                if (attributes.value(QLatin1String("addrtype")) == u"mac")
                    host.mac = attributes.value(QLatin1String("addr")).toString();
                else if (address.isEmpty())
                    address = attributes.value(QLatin1String("addr")).toString();
            } else if (name == u"hostname" && host.name.isEmpty()) {
                host.name = attributes.value(QLatin1String("name")).toString();
            }
        } else if (token == QXmlStreamReader::EndElement && reader.name() == u"host") {
            inHost = false;
            if (host.name.isEmpty())
                host.name = address;
            if (!up)
                host.skip = ImportSkip::HostDown;
            else if (host.name.isEmpty())
                host.skip = ImportSkip::HostWithoutName;
            lines.append(host);
        }
    }
    return lines;
}

} // namespace ImportSource
