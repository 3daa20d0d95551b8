/*
 * Lets a later launch hand one line to the first copy over a local socket. SendToRunning writes
 * the message as one UTF-8 line and waits for any reply. Accept answers each connection once a
 * whole line has arrived: it replies "ok", disconnects and emits messageReceived without the
 * newline.
 */
#include "ui/app/single_instance.h"

#include <QLocalSocket>
#include <QStandardPaths>

namespace fotorake
{

namespace
{
constexpr int kTimeoutMs = 2000;
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath))
{
    // UserAccessOption restricts the socket to the user who created it.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
}

QString SingleInstance::DefaultSocketPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return folder + QStringLiteral("/fotorake.socket");
}

bool SingleInstance::SendToRunning(const QString& message) const
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    // Every wait is capped at two seconds. With nothing listening, the call fails here and the
    // caller goes on as the first copy.
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(message.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    // The running program answers once it has the whole line, so the message is never lost with us.
    return socket.waitForReadyRead(kTimeoutMs);
}

bool SingleInstance::Listen()
{
    if (server_.listen(socketPath_))
        return true;
    if (server_.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // AddressInUse while no program answered means a socket left behind. It is removed and
    // listening is tried once more.
    QLocalServer::removeServer(socketPath_);
    return server_.listen(socketPath_);
}

void SingleInstance::Accept()
{
    while (QLocalSocket* socket = server_.nextPendingConnection())
    {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket]
                {
                    // A partial line waits for further readyRead signals until its newline
                    // arrives.
                    if (!socket->canReadLine())
                        return;
                    // chopped(1) drops the newline, so "/a/b.frp\n" becomes "/a/b.frp" and an
                    // empty project arrives as an empty string.
                    const QString message = QString::fromUtf8(socket->readLine()).chopped(1);
                    socket->write("ok\n");
                    socket->flush();
                    socket->disconnectFromServer();
                    emit messageReceived(message);
                });
    }
}

} // namespace fotorake
