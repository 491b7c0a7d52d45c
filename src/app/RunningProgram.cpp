// One line each way: "forward" from the second start, "shown" back. The
// socket is made only by the holder of the folder's lock, so any socket file
// found there at start is one a program that ended left behind.
#include "app/RunningProgram.h"

#include "store/DataPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace RunningProgram {

namespace {

const QByteArray kRequest = "forward\n";
const QByteArray kAnswer = "shown\n";

// A socket's path must fit in sockaddr_un's 108 bytes.
constexpr qsizetype kLongestSocketPath = 100;

} // namespace

QString socketName()
{
    const QString beside =
        QFileInfo(DataPaths::dataFolder()).absoluteFilePath() + QStringLiteral("/halvern.socket");
    if (QFile::encodeName(beside).size() <= kLongestSocketPath)
        return beside;
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(beside), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return QDir::tempPath() + QStringLiteral("/halvern-") + QString::fromLatin1(hash);
}

bool bringForward(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    return answer == kAnswer;
}

Listener::Listener(std::function<void()> comeForward, QObject* parent)
    : QObject(parent), m_comeForward(std::move(comeForward)), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketName());
    m_server->listen(socketName());
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kRequest) {
                    m_comeForward();
                    socket->write(kAnswer);
                }
                socket->disconnectFromServer();
            });
        }
    });
}

Listener::~Listener()
{
    m_server->close();
}

bool Listener::listening() const
{
    return m_server->isListening();
}

} // namespace RunningProgram
