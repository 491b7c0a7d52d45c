// The tool's files, read and written by the tool's own functions.
#include "store/ToolFiles.h"

#include "errors/UserError.h"
#include "poweroff/MacAddress.h"
#include "poweroff/MacsFile.h"
#include "poweroff/Settings.h"
#include "poweroff/WakeLines.h"
#include "store/DataPaths.h"
#include "store/ToolInput.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>

namespace ToolFiles {

namespace {

inline constexpr ReasonKind kNoMac{
    "ToolFiles",
    QT_TRANSLATE_NOOP("ToolFiles",
                      "no MAC address: set one with Set MAC, or power the PC off once over ssh")};

// Turns the tool's verdict into Expected: an empty problem means the input was accepted, any other
// becomes the failure's reason.
Expected<Done> accepted(const poweroff::InputProblem& problem)
{
    if (problem.empty())
        return Done{};
    return Expected<Done>::failure(ToolInput::reasonOf(problem));
}

std::string nativePath(const QString& path)
{
    // The path is made absolute against the current directory at the time of the call, then put
    // into the byte form that the tool's functions are given.
    return ToolInput::argvBytes(QDir::current().absoluteFilePath(path)).toStdString();
}

} // namespace

std::optional<QString> knownMac(const QString& pc)
{
    const poweroff::MacLookup lookup =
        poweroff::readMacFor(nativePath(DataPaths::macs()), ToolInput::argvBytes(pc).toStdString());
    // A lookup that failed with a problem also ends here as nullopt; checkWakeable() is the one
    // that tells the two cases apart.
    if (!lookup.found)
        return std::nullopt;
    return QString::fromStdString(poweroff::macText(lookup.entry.mac));
}

Expected<Done> checkWakeable(const QString& pc)
{
    const poweroff::MacLookup lookup =
        poweroff::readMacFor(nativePath(DataPaths::macs()), ToolInput::argvBytes(pc).toStdString());
    if (lookup.found)
        return Done{};
    // The tool's own problem comes first and is shown word for word. The advice to set a MAC is
    // left for a lookup that found nothing and reported no problem.
    if (!lookup.problem.empty())
        return Expected<Done>::failure(Reason::verbatim(QString::fromStdString(lookup.problem)));
    return Expected<Done>::failure(Reason(kNoMac));
}

Expected<Done> checkMac(const QString& text)
{
    return accepted(poweroff::macProblem(text.toStdString()));
}

void setMacByHand(const QString& pc, const QString& text)
{
    setMacByHand(pc, text, QString());
}

std::optional<MacLine> knownMacLine(const QString& pc)
{
    const poweroff::MacLookup lookup =
        poweroff::readMacFor(nativePath(DataPaths::macs()), ToolInput::argvBytes(pc).toStdString());
    if (!lookup.found)
        return std::nullopt;
    MacLine line;
    line.mac = QString::fromStdString(poweroff::macText(lookup.entry.mac));
    // The net is optional in an entry; without one, line.net keeps its initial value.
    if (lookup.entry.net)
        line.net = QString::fromStdString(poweroff::ipv4NetText(*lookup.entry.net));
    line.learned = lookup.entry.learned;
    return line;
}

Expected<Done> checkNet(const QString& text)
{
    // Trimmed just as setMacByHand() trims it, so both judge the same text. Blank text is still
    // put to the tool here, while setMacByHand() takes it as no net.
    return accepted(poweroff::ipv4NetProblem(text.trimmed().toStdString()));
}

// Both texts are parsed before the tool is asked to store anything, so a malformed MAC or net
// throws FormatError with the entry untouched. A problem while storing throws IoError instead.
void setMacByHand(const QString& pc, const QString& text, const QString& net)
{
    poweroff::MacAddress mac{};
    if (const poweroff::InputProblem problem = poweroff::macProblem(text.toStdString(), &mac))
        throw FormatError(ToolInput::reasonOf(problem));
    // Stays empty when the net is blank, which is how the two-argument overload stores a MAC
    // without a net.
    std::optional<poweroff::Ipv4Net> where;
    if (!net.trimmed().isEmpty()) {
        poweroff::Ipv4Net read;
        if (const poweroff::InputProblem problem =
                poweroff::ipv4NetProblem(net.trimmed().toStdString(), &read))
            throw FormatError(ToolInput::reasonOf(problem));
        where = read;
    }
    if (const std::string problem = poweroff::setMacByHand(
            nativePath(DataPaths::macs()), ToolInput::argvBytes(pc).toStdString(), mac, where);
        !problem.empty())
        throw IoError(EACCES, DataPaths::macs());
}

int wakeWaitSeconds(const QString& pc)
{
    const poweroff::SettingsResult read = poweroff::readSettingsFile(
        nativePath(DataPaths::toolSettings()), ToolInput::argvBytes(pc).toStdString(),
        nativePath(DataPaths::dataFolder()));
    // Settings that cannot be read fall back to the tool's default wait, so the caller gets a
    // number either way. Otherwise two or more ways give 15 seconds, and one or none gives the
    // PC's own wolWait.
    if (!read.problem.empty())
        return poweroff::PcSettings().wolWait;
    // With a list of ways the tool has checked the PC after each of them:
    // one more check tells what became of it.
    return read.settings.wolMethods.size() > 1 ? 15 : read.settings.wolWait;
}

int timeLimitSeconds(const QString& pc)
{
    const poweroff::SettingsResult read = poweroff::readSettingsFile(
        nativePath(DataPaths::toolSettings()), ToolInput::argvBytes(pc).toStdString(),
        nativePath(DataPaths::dataFolder()));
    // As in wakeWaitSeconds(), a problem with the settings gives the default of a fresh PcSettings
    // and is not reported to the caller.
    return read.problem.empty() ? read.settings.timeLimit : poweroff::PcSettings().timeLimit;
}

QString wokeDetail(const QString& wakeUpLine)
{
    return QString::fromStdString(poweroff::wokeDetail(wakeUpLine.toStdString()));
}

} // namespace ToolFiles
