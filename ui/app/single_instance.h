#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace fotorake
{

// One Fotorake per user: the first one listens on a socket in the runtime folder; a later launch hands it
// the project to open (an absolute path, or nothing to bring its window forward) and ends.
class SingleInstance final : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath, QObject* parent = nullptr);

    // True when a running Fotorake took the message.
    [[nodiscard]] bool SendToRunning(const QString& message) const;
    // Listens, removing a socket that no program answers on. False when it cannot listen.
    [[nodiscard]] bool Listen();

    // $XDG_RUNTIME_DIR/fotorake.socket (a folder of the user's own).
    [[nodiscard]] static QString DefaultSocketPath();

signals:
    void messageReceived(const QString& message);

private:
    void Accept();

    QString socketPath_;
    QLocalServer server_;
};

} // namespace fotorake
