// The host name rules of the import.
#include "targets/HostName.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

#include <arpa/inet.h>

namespace HostName {

namespace {

inline constexpr ReasonKind kNoIpv6{
    "HostName", QT_TRANSLATE_NOOP("HostName", "PC name holds ':' but is no IPv6 address")};
inline constexpr ReasonKind kNoIpv4{
    "HostName", QT_TRANSLATE_NOOP("HostName", "PC name of numbers is no IPv4 address")};
inline constexpr ReasonKind kTrailingDot{"HostName",
                                         QT_TRANSLATE_NOOP("HostName", "PC name ends with a dot")};
inline constexpr ReasonKind kTooLong{
    "HostName", QT_TRANSLATE_NOOP("HostName", "PC name longer than 253 characters")};
inline constexpr ReasonKind kEmptyPart{
    "HostName", QT_TRANSLATE_NOOP("HostName", "PC name has an empty part between dots")};
inline constexpr ReasonKind kLongPart{
    "HostName", QT_TRANSLATE_NOOP("HostName", "PC name has a part longer than 63 characters")};
inline constexpr ReasonKind kHyphenPart{
    "HostName", QT_TRANSLATE_NOOP("HostName", "PC name has a part that starts or ends with '-'")};

// Gives the conditional expressions in check() a second branch of the same type as their success
// branch.
Expected<Done> refused(const ReasonKind& kind)
{
    return Expected<Done>::failure(Reason(kind));
}

// inet_pton() returns 1 only for a complete address of the family; 0 (malformed text) and -1
// (unknown family) both count as no address.
bool isAddress(int family, const QString& name)
{
    // 16 bytes hold an IPv6 address, the larger of the two; the content is never read.
    unsigned char address[16];
    return inet_pton(family, name.toLatin1().constData(), address) == 1;
}

} // namespace

Expected<Done> check(const QString& name)
{
    // A colon commits the name to IPv6, so "lab01:22" is refused here and never tried as a host
    // name.
    if (name.contains(u':'))
        return isAddress(AF_INET6, name) ? Expected<Done>(Done{}) : refused(kNoIpv6);
    const QStringList parts = name.split(u'.');
    // The isEmpty() test matters because all_of is true for an empty range: without it "10..1"
    // would count as numbers instead of reaching the empty part rule. "10.1.2" does count and is
    // refused as no IPv4 address.
    const bool numbers = std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        return !part.isEmpty() && std::all_of(part.cbegin(), part.cend(),
                                              [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
    if (numbers)
        return isAddress(AF_INET, name) ? Expected<Done>(Done{}) : refused(kNoIpv4);
    // Only a single dot at the end of an otherwise complete name gets this reason: "lab." does,
    // while "lab.." and "." fall through to the empty part rule.
    if (parts.size() > 1 && parts.back().isEmpty() &&
        std::none_of(parts.cbegin(), parts.cend() - 1,
                     [](const QString& p) { return p.isEmpty(); }))
        return refused(kTrailingDot);
    if (name.size() > 253)
        return refused(kTooLong);
    for (const QString& part : parts) {
        // An empty name also ends here, since split() returns one empty part for it.
        if (part.isEmpty())
            return refused(kEmptyPart);
        if (part.size() > 63)
            return refused(kLongPart);
        if (part.startsWith(u'-') || part.endsWith(u'-'))
            return refused(kHyphenPart);
    }
    return Done{};
}

} // namespace HostName
