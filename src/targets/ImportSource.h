// The readers of the PC lists people bring: pasted lines, CSV and TSV files,
// dnsmasq and ISC dhcpd lease files and nmap's XML output. Each gives one
// line of input per PC: its name and, where known, its MAC address and group,
// exactly as written; what is done with them is the preview's.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Why a reader passes over an entry of its input. The entry is kept all the
// same, so that the preview gives every line of a file its fate.
enum class ImportSkip {
    None,
    Comment,         // a # comment
    ColumnNames,     // the first line, naming the columns
    NamelessLease,   // a lease that names no host
    Ipv6Lease,       // dnsmasq's IPv6 leases, which name no MAC address
    HostWithoutName, // a host entry of a lease file without its name
    HostWithoutMac,  // a host entry without a hardware address
    DeletedHost,     // a host entry marked deleted
    LaterLease,      // a later lease of the same name or MAC address counts: laterLine
    NoLease,         // a line or statement that is no lease and no host
    HostDown,        // a host the scan found down
};

struct ImportLine {
    int line = 0; // where it starts in the input, from 1
    QString name;
    QString mac;                        // as written, or empty
    QString group;                      // as written, or empty: the group chosen in the window
    QDateTime leaseEnded{};             // when the PC's lease ended; invalid while it lasts
    bool leaseEndUnreadable = false;    // its lease's end is no time: whether it lasts is unknown
    ImportSkip skip = ImportSkip::None; // why the entry gives no PC, or None
    int laterLine = 0;                  // LaterLease: the line of the lease that counts
    friend bool operator==(const ImportLine&, const ImportLine&) = default;
};

enum class ImportFormat { Lines, Csv, Tsv, DnsmasqLeases, DhcpdLeases, NmapXml };

namespace ImportSource {

// The format of a file's bytes, from what they hold: nmap's XML, a dhcpd
// lease file, a dnsmasq lease file, else CSV or TSV after its first line.
ImportFormat detect(const QByteArray& bytes);

// The entries of bytes in format: one for each line, lease or host of the
// input but empty lines, those that give no PC among them with the reason.
// now tells whether a lease has ended.
QList<ImportLine> read(const QByteArray& bytes, ImportFormat format, const QDateTime& now);

// Pasted text: one PC a line, optionally followed by a MAC address and a
// group. A line with a tab, a comma or a semicolon outside double quotes is
// split there only; another at its blanks, and the group is then the rest
// of the line after the MAC address, blanks and all ("lab01
// 00:11:22:33:44:55 Lab A" names the group Lab A). A field in double quotes
// holds what it holds, separators and blanks ("" a quote). # comments and a
// first line of column names are skipped.
QList<ImportLine> pasted(const QString& text);

// RFC 4180 records separated by separator (a comma, a semicolon or a tab).
// A first record of column names (name, pc or host; mac; group) says which
// column is which; without one the columns are name, MAC, group.
QList<ImportLine> delimited(const QString& text, QChar separator);

// dnsmasq's lease file ("expiry MAC IP name client-id" a line): the named
// IPv4 leases, those that have ended with their end (the PCs that are off
// are the ones to wake); of leases for one name or one MAC address, the one
// that ends last.
QList<ImportLine> dnsmasqLeases(const QString& text, const QDateTime& now);

// ISC dhcpd's lease file: the leases with their client-hostname and hardware
// ethernet address, and the host entries with their name and address. A
// lease has ended when its binding state is no longer active, its end has
// passed or a later lease of its address replaced it. Of the entries for one
// name or MAC address, a host entry counts before any lease, else the latest
// lease. A lease whose end is no time dhcpd writes is marked
// leaseEndUnreadable, unless a later lease of its address ended it.
QList<ImportLine> dhcpdLeases(const QString& text, const QDateTime& now);

// nmap -oX: every host that is up, named by its first host name, else its
// address; its MAC address where nmap saw one. A host found down is skipped.
QList<ImportLine> nmapXml(const QByteArray& xml);

} // namespace ImportSource
