// Checks of the tool's input over the bytes of argv.
#include "store/ToolInput.h"

#include "poweroff/InputChecks.h"
#include "store/LocalText.h"

#include <QCoreApplication>

namespace ToolInput {

namespace {

// The program's own checks before the tool's.
inline constexpr ReasonKind kPcBlank{"ToolInput",
                                     QT_TRANSLATE_NOOP("ToolInput", "PC name holds a blank")};
inline constexpr ReasonKind kPcTab{"ToolInput",
                                   QT_TRANSLATE_NOOP("ToolInput", "PC name holds a tab")};
inline constexpr ReasonKind kPcQuote{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "PC name holds a double quote")};
// Used from two places: checkMessage() returns it for a quote it finds itself, and kindOf() for
// the tool's code MessageQuote, so the user reads the same words whichever check refuses the
// message.
inline constexpr ReasonKind kMessageQuote{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "message holds a double quote")};

// The tool's codes in the words it prints (InputProblem::text()); %1 is the
// address its words name.
inline constexpr ReasonKind kEmptyHost{"ToolInput",
                                       QT_TRANSLATE_NOOP("ToolInput", "empty PC name")};
inline constexpr ReasonKind kLongHost{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "PC name longer than 255 characters")};
inline constexpr ReasonKind kDashHost{"ToolInput",
                                      QT_TRANSLATE_NOOP("ToolInput", "PC name starts with '-'")};
inline constexpr ReasonKind kHostCharacter{
    "ToolInput",
    QT_TRANSLATE_NOOP(
        "ToolInput",
        "PC name holds a character other than letters, digits, '.', '-', '_' and ':'")};
inline constexpr ReasonKind kMessageNotUtf8{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "message is not valid UTF-8")};
inline constexpr ReasonKind kMessageControl{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "message holds a control character")};
inline constexpr ReasonKind kLongMessage{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "message longer than 512 characters")};
inline constexpr ReasonKind kEmptyMac{"ToolInput",
                                      QT_TRANSLATE_NOOP("ToolInput", "empty MAC address")};
inline constexpr ReasonKind kMacNotHex{
    "ToolInput",
    QT_TRANSLATE_NOOP("ToolInput", "MAC address holds a character that is not a hex digit")};
inline constexpr ReasonKind kMacForm{
    "ToolInput",
    QT_TRANSLATE_NOOP("ToolInput",
                      "a MAC address is written aa:bb:cc:dd:ee:ff, AA-BB-CC-DD-EE-FF or "
                      "aabb.ccdd.eeff")};
inline constexpr ReasonKind kMacLength{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "MAC address is not 6 bytes long")};
inline constexpr ReasonKind kMacZero{
    "ToolInput",
    QT_TRANSLATE_NOOP("ToolInput", "MAC address 00:00:00:00:00:00 is no PC's address")};
inline constexpr ReasonKind kMacBroadcast{
    "ToolInput",
    QT_TRANSLATE_NOOP("ToolInput",
                      "MAC address ff:ff:ff:ff:ff:ff is the broadcast address, no PC's")};
// The %1 is filled by reasonOf() from the problem's about text; a wording without %1 is passed on
// as it stands, so adding or dropping the placeholder here changes what the reason carries.
inline constexpr ReasonKind kMacGroup{
    "ToolInput",
    QT_TRANSLATE_NOOP("ToolInput", "MAC address %1 is a group (multicast) address, no PC's")};
inline constexpr ReasonKind kNetForm{
    "ToolInput",
    QT_TRANSLATE_NOOP("ToolInput",
                      "an address and prefix are written ADDRESS/PREFIX, such as 10.1.2.0/24")};
inline constexpr ReasonKind kNetNotIpv4{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "'%1' is not an IPv4 address")};
inline constexpr ReasonKind kNetPrefix{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "the prefix must be 1 to 30")};
inline constexpr ReasonKind kNetNotUnicast{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "%1 is not a unicast address")};
inline constexpr ReasonKind kNetBroadcast{
    "ToolInput", QT_TRANSLATE_NOOP("ToolInput", "%1 is the broadcast address of its subnet")};

// Maps a code of the tool to its wording. The result points at a constant of this file, so it
// stays valid for the whole run and nobody frees it. The switch has no default label, which lets a
// compiler that warns about unhandled enumerators point out a code added to the enum but not here.
const ReasonKind* kindOf(poweroff::InputCode code)
{
    using poweroff::InputCode;
    switch (code) {
    case InputCode::None:
        break;
    case InputCode::EmptyHost:
        return &kEmptyHost;
    case InputCode::LongHost:
        return &kLongHost;
    case InputCode::DashHost:
        return &kDashHost;
    case InputCode::HostCharacter:
        return &kHostCharacter;
    case InputCode::MessageNotUtf8:
        return &kMessageNotUtf8;
    case InputCode::MessageControl:
        return &kMessageControl;
    case InputCode::MessageQuote:
        return &kMessageQuote;
    case InputCode::LongMessage:
        return &kLongMessage;
    case InputCode::EmptyMac:
        return &kEmptyMac;
    case InputCode::MacNotHex:
        return &kMacNotHex;
    case InputCode::MacForm:
        return &kMacForm;
    case InputCode::MacLength:
        return &kMacLength;
    case InputCode::MacZero:
        return &kMacZero;
    case InputCode::MacBroadcast:
        return &kMacBroadcast;
    case InputCode::MacGroup:
        return &kMacGroup;
    case InputCode::NetForm:
        return &kNetForm;
    case InputCode::NetNotIpv4:
        return &kNetNotIpv4;
    case InputCode::NetPrefix:
        return &kNetPrefix;
    case InputCode::NetNotUnicast:
        return &kNetNotUnicast;
    case InputCode::NetBroadcast:
        return &kNetBroadcast;
    }
    // Reached for None, whose case only breaks, and for a value that no case names; reasonOf()
    // turns the null into an empty reason.
    return nullptr;
}

// Turns the result of a tool check into the program's own result type: an empty problem is
// success, anything else a failure that carries the wording from reasonOf(). checkPc() and
// checkMessage() both end here once their own tests have passed.
Expected<Done> accepted(const poweroff::InputProblem& problem)
{
    if (problem.empty())
        return Done{};
    return Expected<Done>::failure(reasonOf(problem));
}

} // namespace

Reason reasonOf(const poweroff::InputProblem& problem)
{
    // The wording is chosen by the code alone; the problem's about text only fills a placeholder.
    // With NetNotIpv4 and an about of "10.1.2", the reason reads '10.1.2' is not an IPv4 address.
    const ReasonKind* kind = kindOf(problem.code);
    if (!kind)
        return {};
    Reason reason(*kind);
    // Only the words with a %1 name what they are about.
    if (QByteArrayView(kind->english).contains("%1"))
        reason.with(QString::fromStdString(problem.about));
    return reason;
}

// The export also hashes these bytes for its inventory names and looks up settings by them, so
// another encoding here would change generated names as well as what the tool receives.
QByteArray argvBytes(const QString& text)
{
    return LocalText::encode(text);
}

// Tests the same three characters as checkPc() but gives no reason; the two lists have to be kept
// in step. "lab 01" gives true, an empty name false.
bool breaksCommandLine(const QString& pc)
{
    return pc.contains(u' ') || pc.contains(u'\t') || pc.contains(u'"');
}

Expected<Done> checkPc(const QString& pc)
{
    // The first match decides the reason, so a name with both a blank and a tab is reported for
    // the blank. An empty name passes these three tests and is left to hostProblem().
    if (pc.contains(u' '))
        return Expected<Done>::failure(Reason(kPcBlank));
    if (pc.contains(u'\t'))
        return Expected<Done>::failure(Reason(kPcTab));
    if (pc.contains(u'"'))
        return Expected<Done>::failure(Reason(kPcQuote));
    // The tool's rules run over the encoded bytes, not over the UTF-16 text, so they judge what
    // would really be passed in argv.
    return accepted(poweroff::hostProblem(argvBytes(pc).toStdString()));
}

Expected<Done> checkMessage(const QString& message)
{
    // Only the quote is refused here; blanks are allowed, unlike in a PC name. As this comes
    // before messageProblem(), a message that also breaks another rule is reported for its quote.
    if (message.contains(u'"'))
        return Expected<Done>::failure(Reason(kMessageQuote));
    return accepted(poweroff::messageProblem(argvBytes(message).toStdString()));
}

} // namespace ToolInput
