// The host name rules of the import.
#include "targets/HostName.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

#include <arpa/inet.h>

namespace HostName {

namespace {

// The reasons, in the user's language where a window shows them.
QString tr(const char* text)
{
    return QCoreApplication::translate("HostName", text);
}

const char* const kNoIpv6 =
    QT_TRANSLATE_NOOP("HostName", "PC name holds ':' but is no IPv6 address");
const char* const kNoIpv4 = QT_TRANSLATE_NOOP("HostName", "PC name of numbers is no IPv4 address");
const char* const kTrailingDot = QT_TRANSLATE_NOOP("HostName", "PC name ends with a dot");
const char* const kTooLong = QT_TRANSLATE_NOOP("HostName", "PC name longer than 253 characters");
const char* const kEmptyPart =
    QT_TRANSLATE_NOOP("HostName", "PC name has an empty part between dots");
const char* const kLongPart =
    QT_TRANSLATE_NOOP("HostName", "PC name has a part longer than 63 characters");
const char* const kHyphenPart =
    QT_TRANSLATE_NOOP("HostName", "PC name has a part that starts or ends with '-'");

bool isAddress(int family, const QString& name)
{
    unsigned char address[16];
    return inet_pton(family, name.toLatin1().constData(), address) == 1;
}

} // namespace

QString problem(const QString& name)
{
    if (name.contains(u':'))
        return isAddress(AF_INET6, name) ? QString() : tr(kNoIpv6);
    const QStringList parts = name.split(u'.');
    const bool numbers = std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) {
        return !part.isEmpty() && std::all_of(part.cbegin(), part.cend(),
                                              [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
    if (numbers)
        return isAddress(AF_INET, name) ? QString() : tr(kNoIpv4);
    if (parts.size() > 1 && parts.back().isEmpty() &&
        std::none_of(parts.cbegin(), parts.cend() - 1,
                     [](const QString& p) { return p.isEmpty(); }))
        return tr(kTrailingDot);
    if (name.size() > 253)
        return tr(kTooLong);
    for (const QString& part : parts) {
        if (part.isEmpty())
            return tr(kEmptyPart);
        if (part.size() > 63)
            return tr(kLongPart);
        if (part.startsWith(u'-') || part.endsWith(u'-'))
            return tr(kHyphenPart);
    }
    return {};
}

} // namespace HostName
