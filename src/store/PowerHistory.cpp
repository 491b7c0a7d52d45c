// The power history. A year of a large lab is about 1.5 million lines, so
// reading parses the bytes as they come: the time by hand, each name decoded
// once and shared by every line that holds it.
#include "store/PowerHistory.h"

#include "errors/UserError.h"
#include "store/AppendFile.h"
#include "store/DataPaths.h"
#include "store/LocalText.h"
#include "store/ResultsFile.h"

#include <QCoreApplication>

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Appends the power states seen on PCs to a CSV file and reads them back in one pass. append()
// tests each entry with the parseTime() and fitName() that the reader uses, and writes only when
// the whole batch passes. scan() takes each line through Fields, parseTime(), the word lookups and
// Names, then hands it to a callback or counts it as damaged. lastStates() is built on scan() and
// depends on how it numbers the PCs. A UserError from the file calls comes back as a failed
// Expected.
inline constexpr ReasonKind kCannotWrite{
    "PowerHistory",
    QT_TRANSLATE_NOOP("PowerHistory", "The power history could not be written: %1")};
inline constexpr ReasonKind kCannotRead{
    "PowerHistory", QT_TRANSLATE_NOOP("PowerHistory", "The power history could not be read: %1")};
inline constexpr ReasonKind kNoTime{
    "PowerHistory",
    QT_TRANSLATE_NOOP("PowerHistory", "%1 of %2 has no valid time for the power history")};
inline constexpr ReasonKind kUnfitName{
    "PowerHistory", QT_TRANSLATE_NOOP("PowerHistory", "'%1' cannot be kept in the power history: "
                                                      "a name is never empty nor holds a control "
                                                      "character")};

// Time, group, PC, state and seen: scan() reads them by position, 0 to 4, in the order lineOf()
// writes them.
constexpr int kFields = 5;

// Whether a name can stand in a line and be read back as it is.
bool fitName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // A line break inside a name would cut its entry in two, as the file is read line by line.
        // The lone surrogates that LocalText::decode() makes pass, so a name with undecodable
        // bytes can still be kept.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// "2026-11-03T21:03:05Z" as milliseconds since the epoch; -1 when it is not
// such a time.
qint64 parseTime(QByteArrayView text)
{
    // The size is tested first, which keeps every index here and in number() within the text.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return -1;
    // A sign, blank or letter gives -1, which the range checks below refuse for every part.
    const auto number = [&text](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (year < 1970 || month < 1 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return -1;
    // Days too high for their month and months above 12 are caught here, such as 2026-02-30.
    const QDate date(year, month, day);
    if (!date.isValid())
        return -1;
    // 1970-01-02T00:01:05Z is 1 day, so (1 * 24 + 0) * 60 + 1 = 1441 minutes, or 86460000 ms, plus
    // 5000 ms.
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    return ((days * 24 + hour) * 60 + minute) * qint64(60000) + second * 1000;
}

// Milliseconds are dropped, so an entry reads back with its time in whole seconds, in UTC.
QByteArray timeText(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + 'Z';
}

// The words must match those of stateWord() exactly, case included; scan() counts a line with
// another word as damaged. seenOf() and seenWord() are tied in the same way.
std::optional<PowerState> stateOf(QByteArrayView word)
{
    if (word == "on")
        return PowerState::On;
    if (word == "off")
        return PowerState::Off;
    if (word == "asleep")
        return PowerState::Asleep;
    return std::nullopt;
}

std::optional<PowerSeen> seenOf(QByteArrayView word)
{
    if (word == "confirmed")
        return PowerSeen::Confirmed;
    if (word == "check")
        return PowerSeen::Check;
    if (word == "power-on")
        return PowerSeen::PowerOn;
    if (word == "look")
        return PowerSeen::Look;
    if (word == "run")
        return PowerSeen::Run;
    return std::nullopt;
}

// One line cut into its first kFields fields as RFC 4180 has them: a quoted
// field's text goes to its own buffer, a plain one stays a view of the line.
// Further fields (of a later version) are left alone.
class Fields {
public:
    // Fails on a missing field, an unclosed quote, text after a closing quote, or a quote inside a
    // plain field. The views it leaves point into the line and into this object's buffers, so they
    // hold only until the next split() or until the line's bytes go.
    bool split(QByteArrayView line)
    {
        qsizetype at = 0;
        for (int f = 0; f < kFields; ++f) {
            // A position equal to the size is still a field: "a," has an empty second one. Only a
            // position past the size means that the fields ran out.
            if (at > line.size())
                return false;
            if (at < line.size() && line[at] == '"') {
                // Each field has its own buffer, because a line may quote both names and both
                // views must stay valid together.
                QByteArray& text = m_unquoted[f];
                text.clear();
                qsizetype i = at + 1;
                for (;; ++i) {
                    if (i >= line.size())
                        return false;
                    if (line[i] != '"') {
                        text += line[i];
                    } else if (i + 1 < line.size() && line[i + 1] == '"') {
                        // A doubled quote stands for one, so "Lab ""A""" becomes Lab "A"; a single
                        // quote ends the field and leaves i on it.
                        text += '"';
                        ++i;
                    } else {
                        break;
                    }
                }
                m_raw[f] = line.sliced(at, i + 1 - at);
                m_text[f] = text;
                at = i + 1;
                if (at < line.size() && line[at] != ',')
                    return false;
            } else {
                qsizetype end = line.indexOf(',', at);
                if (end < 0)
                    end = line.size();
                const QByteArrayView text = line.sliced(at, end - at);
                if (text.contains('"'))
                    return false;
                m_raw[f] = m_text[f] = text;
                at = end;
            }
            // After a field that ends the line this moves to size + 1, which the check at the top
            // of the loop takes as no more fields.
            ++at; // the comma
        }
        return true;
    }
    // The field as it stands in the line, quotes and all: the key of a name.
    QByteArrayView raw(int f) const { return m_raw[f]; }
    QByteArrayView text(int f) const { return m_text[f]; }

private:
    std::array<QByteArrayView, kFields> m_raw;
    std::array<QByteArrayView, kFields> m_text;
    std::array<QByteArray, kFields> m_unquoted;
};

// With std::equal_to<>, the is_transparent mark lets find() take a string_view, so looking up a
// known name builds no std::string.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Each name met, decoded once.
class Names {
public:
    // The number of the name in this field, or -1 for a name that is no fit.
    int idOf(const Fields& fields, int f)
    {
        // The raw field is the key, so a name met before is found without decoding it again.
        const QByteArrayView raw = fields.raw(f);
        const std::string_view key(raw.data(), size_t(raw.size()));
        if (const auto found = m_ids.find(key); found != m_ids.end())
            return found->second;
        const QString name = ResultsFile::unguarded(LocalText::decode(fields.text(f)));
        int id = -1;
        if (fitName(name)) {
            id = int(m_names.size());
            m_names.append(name);
        }
        // An unfit name is remembered too, as -1, so its repeats are also answered by the lookup.
        // Other numbers are indexes into m_names.
        m_ids.emplace(std::string(key), id);
        return id;
    }
    // The number must not be -1; scan() refuses such lines before it asks for a name.
    const QString& name(int id) const { return m_names[id]; }

private:
    std::unordered_map<std::string, int, ViewHash, std::equal_to<>> m_ids;
    QStringList m_names;
};

Reason failed(const ReasonKind& kind, const UserError& error)
{
    return Reason(kind).with(error.withFile());
}

} // namespace

size_t qHash(const PowerPc& pc, size_t seed) noexcept
{
    return qHashMulti(seed, pc.group, pc.pc);
}

namespace PowerHistory {

QString path()
{
    return DataPaths::dataFolder() + QStringLiteral("/power-history.csv");
}

QString turnedPath()
{
    return DataPaths::dataFolder() + QStringLiteral("/power-history.1.csv");
}

QStringList heading()
{
    return {QStringLiteral("Time"), QStringLiteral("Group"), QStringLiteral("PC"),
            QStringLiteral("State"), QStringLiteral("Seen")};
}

QString stateWord(PowerState state)
{
    // On leaves the switch for the shared return at the end, as Check does in seenWord().
    switch (state) {
    case PowerState::Off:
        return QStringLiteral("off");
    case PowerState::Asleep:
        return QStringLiteral("asleep");
    case PowerState::On:
        break;
    }
    return QStringLiteral("on");
}

QString seenWord(PowerSeen seen)
{
    switch (seen) {
    case PowerSeen::Confirmed:
        return QStringLiteral("confirmed");
    case PowerSeen::PowerOn:
        return QStringLiteral("power-on");
    case PowerSeen::Look:
        return QStringLiteral("look");
    case PowerSeen::Run:
        return QStringLiteral("run");
    case PowerSeen::Check:
        break;
    }
    return QStringLiteral("check");
}

// Only the names go through cell(); the time and the two words hold no comma or quote.
QByteArray lineOf(const PowerEntry& entry)
{
    return timeText(entry.time) + ',' + ResultsFile::cell(entry.group) + ',' +
           ResultsFile::cell(entry.pc) + ',' + stateWord(entry.state).toLatin1() + ',' +
           seenWord(entry.seen).toLatin1() + "\r\n";
}

Expected<Done> append(const QList<PowerEntry>& entries)
{
    // Lines are gathered before the file is touched, so one unfit entry keeps the whole batch out.
    QByteArray lines;
    for (const PowerEntry& entry : entries) {
        // The text is parsed back as the reader will do it, so a time before 1970 is refused here
        // and not found damaged later.
        if (!entry.time.isValid() || parseTime(timeText(entry.time)) < 0)
            return Expected<Done>::failure(Reason(kNoTime, entry.pc, entry.group));
        for (const QString* name : {&entry.group, &entry.pc}) {
            if (!fitName(*name))
                return Expected<Done>::failure(Reason(kUnfitName, *name));
        }
        lines += lineOf(entry);
    }
    // An empty batch succeeds without touching the file.
    if (lines.isEmpty())
        return Done{};
    QByteArray header;
    for (const QString& cell : heading())
        header += (header.isEmpty() ? QByteArray() : QByteArray(",")) + cell.toLatin1();
    header += "\r\n";
    try {
        LineFile::appendLines(path(), lines, {header, kTurnAbove, turnedPath()});
        return Done{};
    } catch (const UserError& error) {
        return Expected<Done>::failure(failed(kCannotWrite, error));
    }
}

Expected<Scan> scan(const std::function<void(const PowerEntry&, int)>& each,
                    const QDateTime& before)
{
    Scan result;
    Names names;
    // Each PC is the pair of its names' numbers.
    std::unordered_map<quint64, int> pcIds;
    // Without a valid limit the 0 is never compared, as the test below asks isValid() first.
    const qint64 until = before.isValid() ? before.toMSecsSinceEpoch() : 0;
    qint64 first = -1;
    Fields fields;
    // One entry is reused for all lines, so a callback that keeps it must copy it.
    PowerEntry entry;
    const QByteArray headingLine = heading().join(u',').toLatin1();
    const auto line = [&](int, QByteArrayView text) {
        // The heading is skipped wherever it stands, since both files may hold one.
        if (text == headingLine)
            return;
        if (!fields.split(text)) {
            ++result.damaged;
            return;
        }
        const qint64 time = parseTime(fields.text(0));
        const std::optional<PowerState> state = stateOf(fields.text(3));
        const std::optional<PowerSeen> seen = seenOf(fields.text(4));
        if (time < 0 || !state || !seen) {
            ++result.damaged;
            return;
        }
        // Taken before the limit is applied, so the earliest time is reported even when the
        // callback gets no entry. It is a minimum, so lines need not be in time order.
        if (first < 0 || time < first)
            first = time;
        // The limit itself is excluded. Leaving before the names are looked up means that a PC
        // seen only later gets no number.
        if (before.isValid() && time >= until)
            return;
        const int group = names.idOf(fields, 1);
        const int pc = names.idOf(fields, 2);
        if (group < 0 || pc < 0) {
            ++result.damaged;
            return;
        }
        // Group number 2 and PC number 5 give 2 * 2^32 + 5 = 8589934597. Groups and PCs share one
        // table of numbers, so the halves keep their roles apart.
        const quint64 key = (quint64(quint32(group)) << 32) | quint32(pc);
        auto found = pcIds.find(key);
        if (found == pcIds.end()) {
            // The number is the index that the append below fills, so PCs count from 0 in the
            // order they are first met.
            found = pcIds.emplace(key, int(result.pcs.size())).first;
            result.pcs.append({names.name(group), names.name(pc)});
        }
        entry.time = QDateTime::fromMSecsSinceEpoch(time, Qt::UTC);
        entry.group = names.name(group);
        entry.pc = names.name(pc);
        entry.state = *state;
        entry.seen = *seen;
        ++result.entries;
        each(entry, found->second);
    };
    try {
        const LineFile::LineScan lines =
            LineFile::scanLines({turnedPath(), path()}, kMaxLineBytes, line);
        result.damaged += lines.tooLong + lines.tornEnds;
    } catch (const UserError& error) {
        // The counts are dropped on failure, but the callback may already have had entries.
        return Expected<Scan>::failure(failed(kCannotRead, error));
    }
    if (first >= 0)
        result.first = QDateTime::fromMSecsSinceEpoch(first, Qt::UTC);
    return result;
}

Expected<QHash<PowerPc, PowerEntry>> lastStates()
{
    QList<PowerEntry> last;
    const Expected<Scan> read = scan([&last](const PowerEntry& entry, int pc) {
        // scan() reports a new PC at once under the next free number, so that number equals the
        // size of the list. For a known PC the later time wins, and on equal times the entry read
        // last.
        if (pc == last.size())
            last.append(entry);
        else if (entry.time >= last[pc].time)
            last[pc] = entry;
    });
    if (!read)
        return Expected<QHash<PowerPc, PowerEntry>>::failure(read.reason());
    QHash<PowerPc, PowerEntry> states;
    // Both lists have the same order and length, as each new PC in pcs is followed at once by its
    // callback.
    for (qsizetype i = 0; i < last.size(); ++i)
        states.insert(read.value().pcs[i], last[i]);
    return states;
}

} // namespace PowerHistory
