// Starts a loopback peer (SshPeer, SmbPeer) in a test function: skips the
// test when this machine cannot run the peer, fails it when the peer could
// run but did not start. Either way problem() says why.
#pragma once

#include <QTest>

#include <type_traits>

#define START_PEER(peer)                                                                           \
    if (const auto started = (peer).start();                                                       \
        started != std::decay_t<decltype(peer)>::Start::Running) {                                 \
        if (started == std::decay_t<decltype(peer)>::Start::CannotRun)                             \
            QSKIP(qPrintable(QStringLiteral("no loopback peer here: ") + (peer).problem()));       \
        QFAIL(qPrintable((peer).problem()));                                                       \
    }
