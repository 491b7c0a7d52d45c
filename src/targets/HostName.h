// Whether a name can stand for a host on the network: an IPv4 or IPv6
// address, or a DNS host name. The tool's rules say which characters a PC
// name may hold; these say which of those names a PC can be reached by.
#pragma once

#include "errors/Expected.h"

#include <QString>

namespace HostName {

// Whether name can stand for a host, or why not: a name of numbers and dots
// is an IPv4 address, one with ':' an IPv6 address; another has at most 253
// characters, and parts between its dots of 1 to 63 characters that neither
// start nor end with '-'. A trailing dot is refused, so that "lab01." and
// "lab01" are never two PCs of one list.
Expected<Done> check(const QString& name);

} // namespace HostName
