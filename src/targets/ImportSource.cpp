// The import readers. They only split and pick; every check of a name or an
// address is the preview's, so that a refused line is shown, not lost.
#include "targets/ImportSource.h"

#include "store/ResultsFile.h"

#include "store/LocalText.h"
#include "store/ToolFiles.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>
#include <optional>

namespace ImportSource {

namespace {

// A record of fields and the line it starts on.
struct Record {
    int line = 0;
    QStringList fields;
};

QString text(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    return LocalText::decode(data);
}

// RFC 4180: a field in double quotes may hold the separator, line breaks and
// doubled double quotes. Line ends are CR LF, LF or CR.
QList<Record> records(const QString& text, QChar separator)
{
    QList<Record> all;
    Record current{1, {}};
    QString field;
    bool quoted = false;
    bool anything = false;
    int line = 1;
    const qsizetype n = text.size();
    const auto endRecord = [&] {
        current.fields.append(field);
        if (anything)
            all.append(current);
        field.clear();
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
                if (c == u'\n' || (c == u'\r' && !(i + 1 < n && text[i + 1] == u'\n')))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.trimmed().isEmpty()) {
            field.clear();
            quoted = true;
            anything = true;
        } else if (c == separator) {
            current.fields.append(field);
            field.clear();
            anything = true;
        } else if (c == u'\r' || c == u'\n') {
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
        if (ToolFiles::macProblem(fields[i].trimmed()).isEmpty())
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
    qsizetype first = 0;
    if (!all.isEmpty()) {
        if (const std::optional<Columns> named = heading(all.first().fields)) {
            columns = *named;
            first = 1;
        }
    }
    const auto cell = [](const QStringList& fields, int column) {
        return column >= 0 && column < fields.size()
                   ? ResultsFile::unguarded(fields[column].trimmed())
                   : QString();
    };
    for (qsizetype i = first; i < all.size(); ++i) {
        const Record& record = all[i];
        lines.append({record.line, cell(record.fields, columns.name),
                      cell(record.fields, columns.mac), cell(record.fields, columns.group)});
    }
    return lines;
}

// Keeps, of the entries for one name or one MAC address, the one whose end
// is last (the later in the input when equal), in input order.
QList<ImportLine> latestOnly(const QList<ImportLine>& lines, const QList<qint64>& ends)
{
    QList<qsizetype> order(lines.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    QSet<QString> names;
    QSet<QString> macs;
    QList<bool> keep(lines.size(), false);
    // Latest end first; among equal ends the later line.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return ends[a] > ends[b] || (ends[a] == ends[b] && a > b);
    });
    for (const qsizetype i : order) {
        const QString name = lines[i].name.toLower();
        const QString mac = lines[i].mac.toLower();
        if (names.contains(name) || (!mac.isEmpty() && macs.contains(mac)))
            continue;
        names.insert(name);
        if (!mac.isEmpty())
            macs.insert(mac);
        keep[i] = true;
    }
    QList<ImportLine> kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (keep[i])
            kept.append(lines[i]);
    }
    return kept;
}

// The words of a dhcpd lease file: words, quoted strings (without their
// quotes), and the punctuation { } ; each as a word of its own; # comments
// dropped.
struct Token {
    QString text;
    int line = 0;
    bool quoted = false;
};

QList<Token> tokens(const QString& text)
{
    QList<Token> all;
    int line = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == u'#') {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'{' || c == u'}' || c == u';') {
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

// dhcpd's time: "4 2026/12/17 20:00:00" in UTC, "epoch 1797000000", "never".
qint64 leaseTime(const QStringList& words)
{
    if (words.value(0) == u"never")
        return std::numeric_limits<qint64>::max();
    if (words.value(0) == u"epoch")
        return words.value(1).toLongLong();
    const QDate date = QDate::fromString(words.value(1), QStringLiteral("yyyy/M/d"));
    const QTime time = QTime::fromString(words.value(2), QStringLiteral("H:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return 0;
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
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
    // A line with a comma, a semicolon or a tab is split there only, so that
    // a group's name keeps its blanks; another line at its runs of blanks.
    static const QRegularExpression marks(QStringLiteral("\\s*[,;\\t]\\s*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<Record> all;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const bool marked = line.contains(u',') || line.contains(u';') || line.contains(u'\t');
        all.append({i + 1, line.split(marked ? marks : blanks)});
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
    const QStringList all = text.split(u'\n');
    for (int i = 0; i < all.size(); ++i) {
        const QStringList words = all[i].simplified().split(u' ', Qt::SkipEmptyParts);
        // "duid ..." opens the IPv6 part, whose leases name no MAC address.
        if (words.size() < 4 || words[0] == u"duid" || words[2].contains(u':'))
            continue;
        bool number = false;
        qint64 expiry = words[0].toLongLong(&number);
        if (!number)
            continue;
        // 0: a lease without end.
        if (expiry == 0)
            expiry = std::numeric_limits<qint64>::max();
        if (expiry <= seconds || words[3] == u"*")
            continue;
        lines.append({i + 1, words[3], words[1], {}});
        ends.append(expiry);
    }
    return latestOnly(lines, ends);
}

QList<ImportLine> dhcpdLeases(const QString& text, const QDateTime& now)
{
    const qint64 seconds = now.toSecsSinceEpoch();
    const QList<Token> all = tokens(text);
    struct Lease {
        ImportLine line;
        qint64 ends = 0;
        bool active = true;
    };
    QList<Lease> leases;
    QHash<QString, qsizetype> byAddress;
    qsizetype i = 0;
    const qsizetype n = all.size();
    // Skips one statement or block from i: up to its ';' or its closing '}'.
    const auto skipStatement = [&] {
        int depth = 0;
        for (; i < n; ++i) {
            if (all[i].quoted)
                continue;
            if (all[i].text == u"{") {
                ++depth;
            } else if (all[i].text == u"}") {
                if (--depth <= 0) {
                    ++i;
                    return;
                }
            } else if (all[i].text == u";" && depth == 0) {
                ++i;
                return;
            }
        }
    };
    while (i < n) {
        if (all[i].quoted || all[i].text != u"lease" || i + 2 >= n || all[i + 2].text != u"{") {
            skipStatement();
            continue;
        }
        Lease lease;
        lease.line.line = all[i].line;
        const QString address = all[i + 1].text;
        i += 3;
        while (i < n && !(all[i].text == u"}" && !all[i].quoted)) {
            QStringList words;
            const qsizetype start = i;
            while (i < n && !((all[i].text == u";" || all[i].text == u"}" || all[i].text == u"{") &&
                              !all[i].quoted))
                words.append(all[i++].text);
            if (i < n && all[i].text == u"{") {
                i = start;
                skipStatement();
                continue;
            }
            if (i < n && all[i].text == u";")
                ++i;
            const QString key = words.value(0);
            if (key == u"ends")
                lease.ends = leaseTime(words.mid(1));
            else if (key == u"binding" && words.value(1) == u"state")
                lease.active = words.value(2) == u"active";
            else if (key == u"hardware" && words.size() >= 3)
                lease.line.mac = words[2];
            else if (key == u"client-hostname" && words.size() >= 2)
                lease.line.name = words[1];
        }
        ++i;
        // A later lease of an address is that address's current state.
        if (const auto found = byAddress.constFind(address); found != byAddress.constEnd())
            leases[*found].active = false;
        byAddress.insert(address, leases.size());
        leases.append(lease);
    }
    QList<ImportLine> lines;
    QList<qint64> order;
    for (qsizetype k = 0; k < leases.size(); ++k) {
        const Lease& lease = leases[k];
        if (!lease.active || lease.ends <= seconds || lease.line.name.isEmpty())
            continue;
        lines.append(lease.line);
        // The file's order is the order in which the server granted them.
        order.append(k);
    }
    return latestOnly(lines, order);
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
                host = ImportLine{int(reader.lineNumber()), {}, {}, {}};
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
            if (up && !host.name.isEmpty())
                lines.append(host);
        }
    }
    return lines;
}

} // namespace ImportSource
