// The readers of the PC lists people bring: pasted lines, CSV and TSV files,
// dnsmasq and ISC dhcpd lease files and nmap's XML output. Each gives one
// line of input per PC: its name and, where known, its MAC address and group,
// exactly as written; what is done with them is the preview's.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct ImportLine {
    int line = 0; // where it starts in the input, from 1
    QString name;
    QString mac;   // as written, or empty
    QString group; // as written, or empty: the group chosen in the window
    friend bool operator==(const ImportLine&, const ImportLine&) = default;
};

enum class ImportFormat { Lines, Csv, Tsv, DnsmasqLeases, DhcpdLeases, NmapXml };

namespace ImportSource {

// The format of a file's bytes, from what they hold: nmap's XML, a dhcpd
// lease file, a dnsmasq lease file, else CSV or TSV after its first line.
ImportFormat detect(const QByteArray& bytes);

// The lines of bytes in format. Leases count only where current at now.
QList<ImportLine> read(const QByteArray& bytes, ImportFormat format, const QDateTime& now);

// Pasted text: one PC a line, optionally followed by a MAC address and a
// group, separated by blanks, a comma, a semicolon or a tab. Empty lines and
// # comments are skipped, and so is a first line of column names.
QList<ImportLine> pasted(const QString& text);

// RFC 4180 records separated by separator (a comma, a semicolon or a tab).
// A first record of column names (name, pc or host; mac; group) says which
// column is which; without one the columns are name, MAC, group.
QList<ImportLine> delimited(const QString& text, QChar separator);

// dnsmasq's lease file ("expiry MAC IP name client-id" a line): the named
// IPv4 leases that have not expired; of leases for one name or one MAC
// address, the one that ends last.
QList<ImportLine> dnsmasqLeases(const QString& text, const QDateTime& now);

// ISC dhcpd's lease file: the leases in binding state active whose end is
// after now, with their client-hostname and hardware ethernet address; a
// later lease of an address replaces an earlier one, and of leases for one
// name or MAC address the latest counts.
QList<ImportLine> dhcpdLeases(const QString& text, const QDateTime& now);

// nmap -oX: every host that is up, named by its first host name, else its
// address; its MAC address where nmap saw one.
QList<ImportLine> nmapXml(const QByteArray& xml);

} // namespace ImportSource
