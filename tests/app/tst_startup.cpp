// The built editor as a whole: copies of it started from a temporary folder
// with a private runtime folder, on the offscreen platform.

#include "app/instance_guard.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace tavorin::app;
namespace fs = std::filesystem;

namespace {

// An upper limit in milliseconds, not a pause: the waits end as soon as their condition holds, so
// a larger value slows failing runs alone.
constexpr int DeadlineMs = 10000;
// The first line of a data file, its country, with no events after it.
const QByteArray Fixture = "RUS\r\n";

// Tells a live listener from a socket file left behind, whose connect is refused. It closes
// without sending, so to the listener each probe is a client that says nothing.
bool canConnect(const fs::path& channel) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, channel.c_str(), sizeof address.sun_path - 1);
    // Close-on-exec keeps the descriptor out of the editor copies this test starts.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// Sends raw bytes and waits until the listener ends the connection, which shows
// it has dealt with them.
bool sendAndAwaitClose(const fs::path& channel, const QByteArray& bytes) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, channel.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const timeval limit{DeadlineMs / 1000, 0};
    // Without the two limits a listener that neither reads nor hangs up would block the test for
    // good; 10000 / 1000 makes them 10 seconds.
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    bool closed = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The listener may hang up in the middle of 1 MiB. MSG_NOSIGNAL turns the SIGPIPE that
        // would end the test into an error, and the result is not looked at, as the recv below
        // decides.
        send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL);
        char byte;
        const ssize_t n = recv(fd, &byte, 1, 0);
        // 0 is an orderly close. A reset, which comes when the listener closes with bytes unread,
        // is also an end of the connection; EAGAIN means that the time limit passed with it still
        // open.
        closed = n == 0 || (n < 0 && errno != EAGAIN);
    }
    close(fd);
    return closed;
}

// Reads the mask of ignored signals that Linux shows in hexadecimal, with signal n at bit n - 1.
// Where SIGXFSZ is 25, a mask of 1000000 has bit 24 set and gives true. A process that is gone
// gives false.
bool ignoresSignal(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Reads until an empty line comes back, because files under /proc report a size of 0 and
    // cannot be measured beforehand.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("SigIgn:")) {
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
        }
    }
    return false;
}

struct FileState {
    bool exists;
    QByteArray bytes;
    QDateTime modified;
    // Compares presence, bytes and time, so a rewrite with the same content still shows through
    // the time.
    bool operator==(const FileState&) const = default;
};

FileState stateOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Two missing files compare equal, which the rows with the removed file rely on.
        return {false, {}, {}};
    }
    return {true, file.readAll(), QFileInfo(path).lastModified()};
}

} // namespace

// init and cleanup run around each row, so a row starts with fresh folders and no processes.
// Copies meet through runtime_, find their data in home_ and have elsewhere_ as current folder.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstCopyRunsWithTheFileBesideIt();
    void secondStartLeavesEverythingAlone_data();
    void secondStartLeavesEverythingAlone();
    void simultaneousStartsLeaveOneRunning();
    void copiesMeetByFileName_data();
    void copiesMeetByFileName();
    void startAfterTheFirstCopyDiedIsAFirstCopy_data();
    void startAfterTheFirstCopyDiedIsAFirstCopy();
    void garbageOnTheChannelChangesNothing_data();
    void garbageOnTheChannelChangesNothing();

private:
    QString install(const QString& folder, const QString& name);
    // The pointer stays owned by processes_ and is good until cleanup.
    QProcess* start(const QString& executable, const QStringList& arguments = {});
    bool awaitListening(const QString& name, QProcess* process);
    fs::path channelOf(const QString& name) const;
    QString dataFile() const { return home_->filePath(QStringLiteral("Tavorin.txt")); }

    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<QTemporaryDir> elsewhere_;
    QString tavorin_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

void StartupTest::init() {
    home_ = std::make_unique<QTemporaryDir>();
    runtime_ = std::make_unique<QTemporaryDir>(); // created 0700
    elsewhere_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid() && runtime_->isValid() && elsewhere_->isValid());
    tavorin_ = install(home_->path(), QStringLiteral("Tavorin"));
    QFile file(dataFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Fixture);
    // The bytes must reach the file before its time is set; written out later, they would give it
    // the present time again.
    file.flush();
    // An old time, so that any rewrite shows even within the same second.
    QVERIFY(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)),
                             QFileDevice::FileModificationTime));
}

void StartupTest::cleanup() {
    for (const auto& process : processes_) {
        process->kill();
        // Waits for the process to end before its QProcess is destroyed and before the next init
        // replaces the folders it uses.
        process->waitForFinished(DeadlineMs);
    }
    processes_.clear();
}

QString StartupTest::install(const QString& folder, const QString& name) {
    const QString target = folder + QLatin1Char('/') + name;
    // QFile::copy does not overwrite, so a target already there gives the empty string, as a
    // failed copy does.
    if (!QFile::copy(QStringLiteral(TAVORIN_EXECUTABLE), target)) {
        return {};
    }
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
    return target;
}

QProcess* StartupTest::start(const QString& executable, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_->path());
    process->setProcessEnvironment(environment);
    // The current folder differs from the executable's, so a file written relative to it turns up
    // in elsewhere_.
    process->setWorkingDirectory(elsewhere_->path());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(executable, arguments);
    processes_.push_back(std::move(process));
    // Moving the owner into the vector leaves the QProcess where it is, and so does the growth of
    // the vector, so pointers returned earlier stay good.
    return processes_.back().get();
}

fs::path StartupTest::channelOf(const QString& name) const {
    return InstancePathsFor(runtime_->path().toStdString(), name).channel;
}

// A first copy is up once its channel accepts connections.
bool StartupTest::awaitListening(const QString& name, QProcess* process) {
    QElapsedTimer timer;
    timer.start();
    while (!canConnect(channelOf(name))) {
        // A copy that has ended will not begin to listen, so this fails at once instead of using
        // up the deadline. qWait below runs the events that bring state() up to date.
        if (timer.hasExpired(DeadlineMs) || process->state() == QProcess::NotRunning) {
            return false;
        }
        QTest::qWait(20);
    }
    // Another copy may be the one answering on this channel, so the process itself must still be
    // running too.
    return process->state() == QProcess::Running;
}

// The load creates a missing file: beside the executable, not in the current
// folder. A write past the file-size limit must not kill the editor.
void StartupTest::firstCopyRunsWithTheFileBesideIt() {
    QVERIFY(QFile::remove(dataFile()));
    QProcess* first = start(tavorin_);
    QVERIFY(awaitListening("Tavorin", first));
    // The channel may accept before the load has run, so the file is waited for and not expected
    // at once.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFile()), DeadlineMs);
    QVERIFY(!QFile::exists(elsewhere_->filePath("Tavorin.txt")));
    // With SIGXFSZ ignored, a write past the limit fails with an error the program can handle
    // instead of ending it.
    QVERIFY(ignoresSignal(first->processId(), SIGXFSZ));
}

void StartupTest::secondStartLeavesEverythingAlone_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fileRemoved");
    QTest::newRow("no argument") << QStringList() << false;
    QTest::newRow("month argument") << QStringList{"7"} << false;
    QTest::newRow("no argument, file gone") << QStringList() << true;
    QTest::newRow("month argument, file gone") << QStringList{"7"} << true;
}

// A load would create a missing file, so a file removed under the running copy
// must stay missing.
void StartupTest::secondStartLeavesEverythingAlone() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, fileRemoved);
    if (fileRemoved) {
        QVERIFY(QFile::remove(dataFile()));
    }
    QProcess* first = start(tavorin_);
    QVERIFY(awaitListening("Tavorin", first));
    if (fileRemoved) {
        // Its load creates the file; only then is it safe to take it away.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFile()), DeadlineMs);
        QVERIFY(QFile::remove(dataFile()));
    }
    // Taken after the first copy has settled, so that a difference found later comes from the
    // second start.
    const FileState before = stateOf(dataFile());
    const QStringList runtimeBefore = QDir(runtime_->path()).entryList(QDir::AllEntries);

    QProcess* second = start(tavorin_, arguments);
    QVERIFY(second->waitForFinished(DeadlineMs));
    // Checked before the code, since an exit code means something only after a normal exit.
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(stateOf(dataFile()) == before);
    QCOMPARE(QDir(runtime_->path()).entryList(QDir::AllEntries), runtimeBefore);
    QCOMPARE(QDir(elsewhere_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
    QCOMPARE(first->state(), QProcess::Running);
}

void StartupTest::simultaneousStartsLeaveOneRunning() {
    constexpr int copies = 6;
    std::vector<QProcess*> started;
    for (int i = 0; i < copies; ++i) {
        started.push_back(start(tavorin_));
    }
    const auto finished = [&] {
        // state() changes as events are handled, so this count moves while the macro below waits,
        // not inside the loop of starts.
        return std::count_if(started.begin(), started.end(),
                             [](QProcess* p) { return p->state() == QProcess::NotRunning; });
    };
    QTRY_COMPARE_WITH_TIMEOUT(finished(), copies - 1, DeadlineMs);
    QProcess* survivor = nullptr;
    for (QProcess* process : started) {
        if (process->state() != QProcess::NotRunning) {
            survivor = process;
            continue;
        }
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
    // The wait above saw five of six copies finished, so one process was left to become the
    // survivor; it must also take up the channel.
    QVERIFY(awaitListening("Tavorin", survivor));
    // Counted again, since the survivor could have ended after the others.
    QCOMPARE(finished(), copies - 1);
}

void StartupTest::copiesMeetByFileName_data() {
    QTest::addColumn<bool>("otherFolder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("independent");
    QTest::newRow("same name, other folder") << true << "Tavorin" << false;
    QTest::newRow("other name, same folder") << false << "Calendar" << true;
    QTest::newRow("name differs in case") << false << "tavorin" << true;
    QTest::newRow("name with extension") << true << "Tavorin.bin" << true;
}

void StartupTest::copiesMeetByFileName() {
    QFETCH(bool, otherFolder);
    QFETCH(QString, name);
    QFETCH(bool, independent);
    QProcess* first = start(tavorin_);
    QVERIFY(awaitListening("Tavorin", first));
    const QString copy = install(otherFolder ? elsewhere_->path() : home_->path(), name);
    QVERIFY(!copy.isEmpty());

    QProcess* second = start(copy);
    if (independent) {
        // The channel follows the file name, so an independent copy listens on one of its own,
        // while a copy of the same name finds the first and exits.
        QVERIFY(awaitListening(name, second));
    } else {
        QVERIFY(second->waitForFinished(DeadlineMs));
        QCOMPARE(second->exitCode(), 0);
    }
    QCOMPARE(first->state(), QProcess::Running);
}

void StartupTest::startAfterTheFirstCopyDiedIsAFirstCopy_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("terminated") << int(SIGTERM);
    QTest::newRow("killed") << int(SIGKILL);
}

// Both leave the socket file behind; the lock goes with the process.
void StartupTest::startAfterTheFirstCopyDiedIsAFirstCopy() {
    QFETCH(int, signal);
    QProcess* first = start(tavorin_);
    QVERIFY(awaitListening("Tavorin", first));
    QCOMPARE(::kill(pid_t(first->processId()), signal), 0);
    QVERIFY(first->waitForFinished(DeadlineMs));
    // Makes sure of the situation under test: the next start finds a socket file and must replace
    // it.
    QVERIFY(fs::is_socket(channelOf("Tavorin")));

    QProcess* next = start(tavorin_);
    QVERIFY(awaitListening("Tavorin", next));
    // A third start shows that the second took both the lock and the channel; without them this
    // copy would run on.
    QProcess* later = start(tavorin_);
    QVERIFY(later->waitForFinished(DeadlineMs));
    QCOMPARE(later->exitCode(), 0);
    QCOMPARE(next->state(), QProcess::Running);
}

void StartupTest::garbageOnTheChannelChangesNothing_data() {
    const QByteArray message = ActivationMessage();
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing") << QByteArray();
    // The length is given because the first byte is zero and would end the string: two raw bytes,
    // " junk" and CR LF make 9.
    QTest::newRow("junk") << QByteArray("\x00\xff junk\r\n", 9);
    QTest::newRow("prefix only") << message.left(5);
    QTest::newRow("message and more") << message + message;
    QTest::newRow("1 MiB") << QByteArray(1 << 20, 'A');
}

void StartupTest::garbageOnTheChannelChangesNothing() {
    QFETCH(QByteArray, bytes);
    QProcess* first = start(tavorin_);
    QVERIFY(awaitListening("Tavorin", first));
    const FileState before = stateOf(dataFile());
    QVERIFY(sendAndAwaitClose(channelOf("Tavorin"), bytes));
    // The first copy must still accept connections after the garbage, not merely be running.
    QVERIFY(awaitListening("Tavorin", first));
    QVERIFY(stateOf(dataFile()) == before);
    QProcess* second = start(tavorin_);
    QVERIFY(second->waitForFinished(DeadlineMs));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
}

// The test needs an event loop and no display; the editors it starts bring the offscreen platform
// through their environment.
QTEST_GUILESS_MAIN(StartupTest)
#include "tst_startup.moc"
