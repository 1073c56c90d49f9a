#pragma once
// One running copy per executable file name and user. The first copy holds an
// exclusive flock for its whole life (the kernel drops it however the process
// ends) and listens on a local socket in the user's private runtime folder; a
// later copy finds the lock taken, sends the activation message and ends.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace tavorin::app {

// The executable's file name without its folder, extension included.
QString InstanceName(const std::filesystem::path& executable);

// The file name cut at its first full stop, its first character kept and every
// later character in lower case.
QString ApplicationTitle(const QString& fileName);

// A folder only this user can enter: $XDG_RUNTIME_DIR when it is ours and closed
// to others, else PrivateFolderIn("/tmp"). Empty when neither is safe.
std::filesystem::path RuntimeFolder();

// parent/tavorin-<uid>, created 0700 if missing; empty unless it is a real
// directory owned by this user (a shared parent may hold a planted link).
std::filesystem::path PrivateFolderIn(const std::filesystem::path& parent);

// Where copies of one InstanceName meet: the lock file and the socket, hashed so
// that any file name fits the socket path limit. Both empty without a folder.
struct InstancePaths {
    std::filesystem::path lockFile;
    std::filesystem::path channel;
};
InstancePaths InstancePathsFor(const std::filesystem::path& folder, const QString& instanceName);

// The exact bytes a later copy sends; anything else is ignored.
const QByteArray& ActivationMessage();

// Sends the activation message on `channel`, waiting at most `timeout` for the
// connection and the write. True when the whole message went out.
[[nodiscard]] bool WakeRunningCopy(const std::filesystem::path& channel,
                                   std::chrono::milliseconds timeout);

// The claim of being the first copy, held until destruction. When the folder is
// unusable or the lock cannot be taken for any reason but another holder, this
// copy counts as the first one and simply runs unguarded.
class InstanceLock {
public:
    explicit InstanceLock(const std::filesystem::path& lockFile);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool anotherCopyRuns() const { return anotherCopyRuns_; }

private:
    int fd_ = -1;
    bool anotherCopyRuns_ = false;
};

// The first copy's end of the channel. Reads are asynchronous and bounded;
// each connection is closed after one message, a mismatch, or a short time.
// Messages that arrive before a handler is set are dropped. Must be destroyed
// before the lock is released, or it could unlink a successor's socket.
class ActivationListener : public QObject {
public:
    explicit ActivationListener(const std::filesystem::path& channel, QObject* parent = nullptr);
    ~ActivationListener() override;

    bool isListening() const;
    void setHandler(std::function<void()> handler);

private:
    void acceptPending();
    void readFrom(QLocalSocket& socket, QByteArray& received);

    QLocalServer* server_;
    std::function<void()> handler_;
};

} // namespace tavorin::app
