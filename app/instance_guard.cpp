/*
 * Picks a folder closed to other users, derives a lock file and a socket name in it from the
 * hashed executable name, and tries the lock without waiting. The holder then listens on the
 * socket, while a process refused the lock connects and writes a fixed message. The listener
 * gathers each connection's bytes until they equal that message or no longer can. The lock must be
 * taken before the listener is built, because the listener deletes whatever socket file it finds.
 * Failed system calls come back as empty paths or false, and an empty path switches off the later
 * stages.
 */
#include "app/instance_guard.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace tavorin::app {
namespace {

namespace fs = std::filesystem;

// A peer that connects and then says nothing is dropped after this long.
constexpr int kConnectionLifetimeMs = 1000;

// The mask 077 covers every group and other bit, so 0700 passes while 0750 or 0701 does not.
bool IsPrivateFolder(const struct stat& info) {
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

fs::path UsableXdgRuntimeDir() {
    // Nothing in this program sets the environment, so reading it is safe.
    const char* value = std::getenv("XDG_RUNTIME_DIR"); // NOLINT(concurrency-mt-unsafe)
    // An empty value fails here too, since its first character is the terminating zero.
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    struct stat info {};
    // stat follows a symbolic link, so the owner and mode judged are those of the folder it leads
    // to.
    if (stat(value, &info) != 0 || !IsPrivateFolder(info)) {
        return {};
    }
    return value;
}

bool FillSocketAddress(const fs::path& channel, sockaddr_un& address) {
    const std::string& native = channel.native();
    // Equal length is refused as well, because the copy below also writes the terminating zero.
    if (native.empty() || native.size() >= sizeof(address.sun_path)) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, native.c_str(), native.size() + 1);
    return true;
}

bool SendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into an error return; otherwise SIGPIPE could
        // end the process.
        const ssize_t n = send(fd, bytes.constData() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // An interrupted call sent nothing, so it is repeated from the same offset. A send timeout
        // has another errno and ends in false.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += n;
    }
    return true;
}

} // namespace

QString InstanceName(const std::filesystem::path& executable) {
    return QString::fromStdString(executable.filename().native());
}

QString ApplicationTitle(const QString& fileName) {
    // Without a full stop indexOf gives -1, and left(-1) is the whole name. A name such as ".exe"
    // gives an empty stem.
    const QString stem = fileName.left(fileName.indexOf(QLatin1Char('.')));
    if (stem.isEmpty()) {
        return stem;
    }
    // A character outside the basic plane takes two UTF-16 units, which must stay together.
    // "TAVORIN.exe" becomes "Tavorin", and "tAVORIN" becomes "tavorin".
    const qsizetype firstLength = stem.front().isHighSurrogate() && stem.size() > 1 ? 2 : 1;
    return stem.left(firstLength) + stem.mid(firstLength).toLower();
}

std::filesystem::path RuntimeFolder() {
    if (fs::path folder = UsableXdgRuntimeDir(); !folder.empty()) {
        return folder;
    }
    return PrivateFolderIn("/tmp");
}

std::filesystem::path PrivateFolderIn(const std::filesystem::path& parent) {
    const fs::path folder = parent / ("tavorin-" + std::to_string(geteuid()));
    // EEXIST is the usual result after the first run; the checks below then decide whether what
    // exists is acceptable.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link fails the directory test even when it
    // leads to a directory.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        return {};
    }
    // An own folder with wider rights, say 0755, is narrowed rather than refused.
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) {
        return {};
    }
    return folder;
}

InstancePaths InstancePathsFor(const std::filesystem::path& folder, const QString& instanceName) {
    if (folder.empty()) {
        return {};
    }
    // Sixteen bytes make 32 hex digits, so the channel's file name has 48 characters whatever the
    // executable is called.
    const QByteArray digest =
        QCryptographicHash::hash(instanceName.toUtf8(), QCryptographicHash::Sha256).left(16);
    const std::string base = "tavorin-" + digest.toHex().toStdString();
    return {folder / (base + ".lock"), folder / (base + ".channel")};
}

const QByteArray& ActivationMessage() {
    static const QByteArray message = QByteArrayLiteral("TAVORIN-ACTIVATE 1\n");
    return message;
}

bool WakeRunningCopy(const std::filesystem::path& channel, std::chrono::milliseconds timeout) {
    sockaddr_un address{};
    if (!FillSocketAddress(channel, address)) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Bounds both a connect to a full backlog and the write.
    const auto micros = std::max<std::int64_t>(
        1, std::chrono::duration_cast<std::chrono::microseconds>(timeout).count());
    // The limit is at least one microsecond because a zero timeval means no timeout at all. 1500
    // ms splits into 1 s and 500000 microseconds.
    timeval limit{static_cast<time_t>(micros / 1000000),
                  static_cast<suseconds_t>(micros % 1000000)};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // True means the kernel accepted every byte; the running copy may not have read them yet.
    const bool sent =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        SendAll(fd, ActivationMessage());
    close(fd);
    return sent;
}

InstanceLock::InstanceLock(const std::filesystem::path& lockFile) {
    if (lockFile.empty()) {
        return;
    }
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor and holding the
    // lock after this process ends.
    fd_ = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        return;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        return;
    }
    // errno has to be read before close, which may overwrite it. Only EWOULDBLOCK means that
    // another holder exists.
    anotherCopyRuns_ = errno == EWOULDBLOCK;
    close(fd_);
    fd_ = -1;
}

// The lock file itself stays: unlinking a file others may be about to lock
// would let two copies hold locks on different inodes of the same name.
InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

ActivationListener::ActivationListener(const std::filesystem::path& channel, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    if (channel.empty()) {
        return;
    }
    const QString name = QString::fromStdString(channel.native());
    // A crashed predecessor leaves its socket file behind; we hold the lock, so
    // nobody else can be listening on it.
    QLocalServer::removeServer(name);
    // The access option is applied when the socket is created, so it must be set before listen.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(name)) {
        connect(server_, &QLocalServer::newConnection, this, &ActivationListener::acceptPending);
    }
}

ActivationListener::~ActivationListener() {
    server_->close();
}

bool ActivationListener::isListening() const {
    return server_->isListening();
}

void ActivationListener::setHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
}

void ActivationListener::acceptPending() {
    // One signal may stand for several waiting connections, so the queue is drained until it gives
    // null.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The buffer is shared with the readyRead lambda and so lives as long as that connection,
        // keeping partial messages of different peers apart.
        auto received = std::make_shared<QByteArray>();
        socket->setReadBufferSize(ActivationMessage().size() + 1);
        connect(socket, &QLocalSocket::readyRead, socket,
                [this, socket, received] { readFrom(*socket, *received); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A timer of the socket's own, so that it goes with the socket
        // (QTimer::singleShot hands its slot object over in a way the static
        // analyser takes for a leak).
        auto* lifetime = new QTimer(socket);
        lifetime->setSingleShot(true);
        connect(lifetime, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        lifetime->start(kConnectionLifetimeMs);
        // Bytes that came before readyRead was connected may raise no further signal, so they are
        // read at once.
        if (socket->bytesAvailable() > 0) {
            readFrom(*socket, *received);
        }
    }
}

void ActivationListener::readFrom(QLocalSocket& socket, QByteArray& received) {
    const QByteArray& message = ActivationMessage();
    // Reads at most one byte beyond the message in total, enough to tell a longer text from an
    // exact match. With 8 of the 19 bytes received, up to 12 more are taken.
    received += socket.read(message.size() + 1 - received.size());
    const bool complete = received == message;
    // A true beginning such as "TAVORIN-" waits for more until the lifetime timer fires; "HELLO"
    // is dropped immediately.
    if (!complete && message.startsWith(received)) {
        return;
    }
    socket.abort();
    socket.deleteLater();
    if (complete && handler_) {
        handler_();
    }
}

} // namespace tavorin::app
