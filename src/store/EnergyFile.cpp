// Reading data/energy.ini. A group name may hold '=' but the watts and the
// price never do, so a line is cut at its last '='.
#include "store/EnergyFile.h"

#include "errors/UserError.h"
#include "store/DataPaths.h"
#include "store/LineFile.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cerrno>

namespace {

inline constexpr ReasonKind kNoEquals{
    "EnergyFile", QT_TRANSLATE_NOOP("EnergyFile", "no '=' between the group and its watts")};
inline constexpr ReasonKind kNoGroup{"EnergyFile",
                                     QT_TRANSLATE_NOOP("EnergyFile", "no group before '='")};
inline constexpr ReasonKind kUnknownGroup{
    "EnergyFile", QT_TRANSLATE_NOOP("EnergyFile", "there is no group '%1'")};
inline constexpr ReasonKind kWattsShape{
    "EnergyFile",
    QT_TRANSLATE_NOOP("EnergyFile", "expected the watts on and the watts off (55 2)")};
inline constexpr ReasonKind kNotWatts{
    "EnergyFile", QT_TRANSLATE_NOOP("EnergyFile", "'%1' is not a number of watts (55 or 2.5)")};
inline constexpr ReasonKind kOffAboveOn{
    "EnergyFile",
    QT_TRANSLATE_NOOP("EnergyFile", "the watts off (%2) are more than the watts on (%1)")};
inline constexpr ReasonKind kPriceShape{
    "EnergyFile",
    QT_TRANSLATE_NOOP("EnergyFile", "expected the price of a kWh and its currency (0.30 EUR)")};
inline constexpr ReasonKind kNotAPrice{
    "EnergyFile", QT_TRANSLATE_NOOP("EnergyFile", "'%1' is not a price (0.30)")};
inline constexpr ReasonKind kNotACurrency{
    "EnergyFile", QT_TRANSLATE_NOOP("EnergyFile", "'%1' is not a currency (EUR, USD, €)")};
inline constexpr ReasonKind kTwice{
    "EnergyFile", QT_TRANSLATE_NOOP("EnergyFile", "'%1' has its line already (line %2)")};
inline constexpr ReasonKind kCannotRead{
    "EnergyFile", QT_TRANSLATE_NOOP("EnergyFile", "The energy settings could not be read: %1")};

// More than any PC draws: a typo, not a PC.
constexpr double kMostWatts = 10000;
// Counted in UTF-16 units, as QString::size() counts.
constexpr int kMostCurrencyCharacters = 8;

// Blank lines count as comments too, and blanks before the '#' or ';' do not matter.
bool isComment(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(u';');
}

// A decimal number with a point: "55", "2.5", "0.30".
std::optional<double> number(const QString& text, int wholeDigits)
{
    // No sign, exponent or comma passes, and a point needs a digit on both sides: ".5" and "5."
    // are refused.
    static const QRegularExpression shape(QStringLiteral("^(\\d+)(\\.\\d{1,6})?$"));
    const QRegularExpressionMatch match = shape.match(text);
    // Only the digits before the point are bounded, leading zeros included: with a bound of 5,
    // "00055" passes and "000055" does not.
    if (!match.hasMatch() || match.capturedLength(1) > wholeDigits)
        return std::nullopt;
    return text.toDouble();
}

bool isCurrency(const QString& text)
{
    if (text.isEmpty() || text.size() > kMostCurrencyCharacters)
        return false;
    for (const QChar c : text) {
        // Letters of any script pass, and so do currency signs such as €; digits and points do
        // not, so "kr." is refused.
        if (!c.isLetter() && c.category() != QChar::Symbol_Currency)
            return false;
    }
    return true;
}

Expected<Watts> wattsOf(const QStringList& words)
{
    if (words.size() != 2)
        return Expected<Watts>::failure(Reason(kWattsShape));
    Watts watts;
    for (int i = 0; i < 2; ++i) {
        const std::optional<double> value = number(words[i], 5);
        // Five whole digits let 99999 through the shape, so the limit is checked as well; 10000
        // itself is still taken.
        if (!value || *value > kMostWatts)
            return Expected<Watts>::failure(Reason(kNotWatts, words[i]));
        (i == 0 ? watts.on : watts.off) = *value;
    }
    // Equal watts are allowed: "55 55" passes, "2 55" does not. The reason quotes the words as
    // they were typed.
    if (watts.off > watts.on)
        return Expected<Watts>::failure(Reason(kOffAboveOn, words[0], words[1]));
    return watts;
}

Expected<EnergyPrice> priceOf(const QStringList& words)
{
    if (words.size() != 2)
        return Expected<EnergyPrice>::failure(Reason(kPriceShape));
    const std::optional<double> value = number(words[0], 6);
    if (!value)
        return Expected<EnergyPrice>::failure(Reason(kNotAPrice, words[0]));
    if (!isCurrency(words[1]))
        return Expected<EnergyPrice>::failure(Reason(kNotACurrency, words[1]));
    return EnergyPrice{*value, words[1]};
}

} // namespace

Watts EnergySettings::wattsOf(const QString& group) const
{
    // A group without a line of its own gets the watts of the "*" line, or the initial defaults
    // when there is no such line.
    return groups.value(group, defaults);
}

namespace EnergyFile {

QString path()
{
    return DataPaths::dataFolder() + QStringLiteral("/energy.ini");
}

// A line that is refused goes into settings.problems and the reading goes on, so one bad line
// costs only its own value. Without a list of groups, group names are taken unchecked.
EnergySettings parse(const QStringList& lines, const QStringList* groups)
{
    EnergySettings settings;
    // The line of each key taken, for a key given twice.
    QMap<QString, int> taken;
    const QString defaultKey = QStringLiteral("*");
    const QString priceKey = QStringLiteral("price");
    for (int i = 0; i < lines.size(); ++i) {
        const QString& text = lines[i];
        if (isComment(text))
            continue;
        const auto refuse = [&](Reason reason) {
            // Line numbers count from 1, and comments and blank lines count too, so they match
            // what an editor shows.
            settings.problems.append({i + 1, text, std::move(reason)});
        };
        // "Lab=2 = 55 2" gives the group "Lab=2" and the words "55" and "2".
        const qsizetype equals = text.lastIndexOf(u'=');
        if (equals < 0) {
            refuse(Reason(kNoEquals));
            continue;
        }
        const QString key = text.left(equals).trimmed();
        const QStringList words = text.mid(equals + 1).split(u' ', Qt::SkipEmptyParts);
        if (key.isEmpty()) {
            refuse(Reason(kNoGroup));
            continue;
        }
        // "price = 0.30 EUR" is the price; a group named price has its watts
        // as every group has them, two numbers.
        const bool price = key.compare(priceKey, Qt::CaseInsensitive) == 0 &&
                           !(words.size() == 2 && number(words[1], 5));
        // The price's slot is the empty key, which no line can have.
        const QString slot = price ? QString() : key;
        // Called only once the value has proved good: a refused line does not occupy its key, and
        // a later good line for it still counts. Of two good lines the first stays and the second
        // is reported with the first one's line number.
        const auto take = [&]() {
            if (const auto before = taken.constFind(slot); before != taken.cend()) {
                refuse(Reason(kTwice, key, QString::number(before.value())));
                return false;
            }
            taken.insert(slot, i + 1);
            return true;
        };
        // "price = 60 2" does not come here, as its second word is a number, and is read as a
        // group's watts. "price = 60" does, and is refused for its shape.
        if (price) {
            const Expected<EnergyPrice> value = priceOf(words);
            if (!value)
                refuse(value.reason());
            else if (take())
                settings.price = value.value();
            continue;
        }
        // "*" stands for the defaults and is not looked up. Group names must match in case, unlike
        // the word price.
        if (key != defaultKey && groups && !groups->contains(key)) {
            refuse(Reason(kUnknownGroup, key));
            continue;
        }
        const Expected<Watts> watts = wattsOf(words);
        if (!watts) {
            refuse(watts.reason());
            continue;
        }
        // take() has already recorded the problem.
        if (!take())
            continue;
        if (key == defaultKey)
            settings.defaults = watts.value();
        else
            settings.groups.insert(key, watts.value());
    }
    return settings;
}

Expected<EnergySettings> read(const QStringList* groups)
{
    try {
        return parse(LineFile::readLines(path()), groups);
    } catch (const IoError& error) {
        // A missing file is no failure: parsing no lines gives the initial settings without
        // problems. Other errors make the whole read fail, so that a file that is there but cannot
        // be read is not taken for an empty one.
        if (error.code() == ENOENT)
            return parse({}, groups);
        return Expected<EnergySettings>::failure(Reason(kCannotRead).with(error.withFile()));
    } catch (const UserError& error) {
        return Expected<EnergySettings>::failure(Reason(kCannotRead).with(error.withFile()));
    }
}

QString problemLine(const EnergyProblem& problem)
{
    return QStringLiteral("%1:%2: %3: %4.")
        .arg(path())
        .arg(problem.line)
        .arg(problem.text, problem.reason.english());
}

} // namespace EnergyFile
