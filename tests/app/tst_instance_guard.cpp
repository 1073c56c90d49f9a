// The start-up pieces in one process: names, arguments, the private folder,
// the lock and the activation channel.

#include "app/instance_guard.h"
#include "app/startup.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tavorin::app;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// toStdString gives UTF-8, which fs::path takes byte for byte on Unix, so the result names the
// same folder as dir.path().
fs::path pathOf(const QTemporaryDir& dir) {
    return dir.path().toStdString();
}

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask drops the
// file type: a private folder with st_mode 040700 gives 0700. A path that cannot be read gives 0,
// which fails a comparison with 0700 but would pass one with 0, so a caller expecting no bits must
// first check that the path is there.
mode_t permissionsOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Leaves a socket file behind the way a killed process does: bound, never unlinked.
void leaveStaleSocket(const fs::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and at most size - 1 bytes are copied, so the path keeps its
    // terminating zero; a longer one would be cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // bind creates the socket file. Since listen is not called, a later connect to it is refused,
    // as it is after the owner has died.
    QCOMPARE(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// Wakes the listener on `channel` and waits until its handler has run
// `expected` times in all.
void wakeAndExpectCalls(const fs::path& channel, const int& calls, int expected) {
    // `calls` is a reference because the handler raises the caller's counter while QTRY_COMPARE
    // runs the event loop; a copy would stay at its old value.
    QVERIFY(WakeRunningCopy(channel, 1s));
    QTRY_COMPARE(calls, expected);
}

// Says `bytes` as a client would and waits until the listener hangs up.
void sendAndWaitForHangUp(const fs::path& channel, const QByteArray& bytes) {
    QLocalSocket client;
    client.connectToServer(QString::fromStdString(channel.native()));
    // The kernel completes the connection from the listener's backlog, so this works although the
    // listener lives in the same thread and has not accepted yet.
    QVERIFY(client.waitForConnected(1000));
    client.write(bytes);
    // Waiting here runs the event loop, which serves both ends of the connection. The 5 seconds
    // must stay above the listener's own time limit, or the rows with silence or a prefix would
    // fail before it hangs up.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 5000);
}

// Holds an environment variable at a value for one scope and puts back what was there, so that a
// row of a test does not change what the next one sees. A null value unsets the variable, while an
// empty one sets it to nothing.
class EnvironmentVariable {
public:
    // The old state is read in the initialisers, before the body changes the variable. had_ is
    // kept beside old_ because the bytes alone do not clearly tell an unset variable from an empty
    // one.
    EnvironmentVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~EnvironmentVariable() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    // Just the pointer is kept, and the destructor uses it again, so the name must outlive the
    // object; a string literal does.
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

// Qt Test pairs a slot with the `_data` slot of the same name and runs it once for each row, so
// the two names must change together.
class InstanceGuardTest : public QObject {
    Q_OBJECT

private slots:
    void namesFromTheExecutable_data();
    void namesFromTheExecutable();
    void argumentsAfterProgramName_data();
    void argumentsAfterProgramName();
    void instancePathsFollowTheExactName_data();
    void instancePathsFollowTheExactName();
    void noFolderGivesNoPaths();
    void runtimeFolderTakesOnlyAPrivateXdgFolder_data();
    void runtimeFolderTakesOnlyAPrivateXdgFolder();
    void privateFolderRefusesWhatIsNotOurs_data();
    void privateFolderRefusesWhatIsNotOurs();
    void lockAdmitsOneHolderAtATime();
    void unusableLockFileLetsTheCopyRun_data();
    void unusableLockFileLetsTheCopyRun();
    void activationMessageCallsTheHandler();
    void listenerDropsAnythingElse_data();
    void listenerDropsAnythingElse();
    void messageBeforeTheHandlerIsDropped();
    void listenerReplacesAStaleSocket();
    void channelIsClosedToOthersAndGoneAfterwards();
    void wakingWithoutAListenerFails();
};

void InstanceGuardTest::namesFromTheExecutable_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // One table serves two functions, chosen by name. "Tavorin.backup.exe" is cut at its first
    // stop to "Tavorin". In "tAVORIN" the first letter stays as given and the rest is lowered,
    // which gives "tavorin". The row with a letter outside the BMP has a first character made of
    // two QChars, so the split must fall after the pair.
    const struct {
        const char* row;
        const char* function;
        const char* given;
        const char* expected;
    } cases[] = {
        // The instance name is the executable's file name.
        {"plain", "InstanceName", "/opt/tavorin/Tavorin", "Tavorin"},
        {"extension kept", "InstanceName", "/home/u/bin/Tavorin.exe", "Tavorin.exe"},
        {"dotted folder", "InstanceName", "/a/b.c/Calendar", "Calendar"},
        {"Cyrillic name", "InstanceName", "/opt/Праздники.bin", "Праздники.bin"},
        // The title is the file name up to its first stop, capitalised.
        {"no extension", "ApplicationTitle", "Tavorin", "Tavorin"},
        {"extension cut", "ApplicationTitle", "Tavorin.exe", "Tavorin"},
        {"cut at the first stop", "ApplicationTitle", "Tavorin.backup.exe", "Tavorin"},
        {"rest lowered", "ApplicationTitle", "TAVORIN.EXE", "Tavorin"},
        {"first kept lower", "ApplicationTitle", "tAVORIN", "tavorin"},
        {"spaces and digits", "ApplicationTitle", "My EDITOR 2.exe", "My editor 2"},
        {"Cyrillic title", "ApplicationTitle", "ПРАЗДНИКИ.exe", "Праздники"},
        {"Yo", "ApplicationTitle", "ЁЛКА", "Ёлка"},
        {"first outside the BMP", "ApplicationTitle", "𝐀BC", "𝐀bc"},
        {"leading stop", "ApplicationTitle", ".Tavorin", ""},
        {"empty", "ApplicationTitle", "", ""},
    };
    for (const auto& c : cases) {
        QTest::newRow(c.row) << QString(c.function) << QString::fromUtf8(c.given)
                             << QString::fromUtf8(c.expected);
    }
}

void InstanceGuardTest::namesFromTheExecutable() {
    QFETCH(QString, function);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    // A function name other than "InstanceName" falls through to ApplicationTitle, so a new
    // function in the table needs a branch here.
    const QString actual =
        function == "InstanceName" ? InstanceName(given.toStdString()) : ApplicationTitle(given);
    QCOMPARE(actual, expected);
}

void InstanceGuardTest::argumentsAfterProgramName_data() {
    QTest::addColumn<QByteArrayList>("argv");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QByteArrayList{"Tavorin"} << QStringList();
    QTest::newRow("month") << QByteArrayList{"Tavorin", "7"} << QStringList{"7"};
    QTest::newRow("kept as given") << QByteArrayList{"Tavorin", "Июль", " 7 ", "-reverse"}
                                   << QStringList{"Июль", " 7 ", "-reverse"};
}

void InstanceGuardTest::argumentsAfterProgramName() {
    QFETCH(QByteArrayList, argv);
    QFETCH(QStringList, expected);
    std::vector<char*> pointers;
    for (QByteArray& argument : argv) {
        // data() gives the writable char* that main receives. The pointers stay good because argv
        // is not changed after this loop. No null pointer closes the vector, so the count passed
        // below is what marks its end.
        pointers.push_back(argument.data());
    }
    QCOMPARE(ArgumentsAfterProgramName(int(pointers.size()), pointers.data()), expected);
}

void InstanceGuardTest::instancePathsFollowTheExactName_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("shared");
    QTest::newRow("same name") << "Tavorin"
                               << "Tavorin" << true;
    QTest::newRow("other name") << "Tavorin"
                                << "Tavorin2" << false;
    QTest::newRow("case differs") << "Tavorin"
                                  << "tavorin" << false;
    QTest::newRow("extension differs") << "Tavorin"
                                       << "Tavorin.bin" << false;
    // Names of 255 and 254 letters do not fit into a socket address, yet must still lead to
    // different paths; cutting them to a common length would make them share one.
    QTest::newRow("longest file name") << QString(255, u'x') << QString(254, u'x') << false;
}

void InstanceGuardTest::instancePathsFollowTheExactName() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, shared);
    const fs::path folder = "/run/user/1000";
    const InstancePaths a = InstancePathsFor(folder, first);
    const InstancePaths b = InstancePathsFor(folder, second);
    QCOMPARE(a.lockFile == b.lockFile, shared);
    QCOMPARE(a.channel == b.channel, shared);
    // The two must be separate files, because a socket cannot be bound where another file already
    // stands.
    QVERIFY(a.lockFile != a.channel);
    for (const fs::path& path : {a.lockFile, a.channel}) {
        QCOMPARE(path.parent_path(), folder);
    }
    // Strictly less leaves room for the terminating zero. On Linux the array has 108 bytes, so a
    // path may take 107: 14 for this folder, one for the slash and up to 92 for the name.
    QVERIFY(a.channel.native().size() < sizeof(sockaddr_un::sun_path));
}

// Without a safe folder the copy runs unguarded, never guarded in the current one.
void InstanceGuardTest::noFolderGivesNoPaths() {
    const InstancePaths paths = InstancePathsFor({}, QStringLiteral("Tavorin"));
    QCOMPARE(paths.lockFile, fs::path());
    QCOMPARE(paths.channel, fs::path());
    // An empty lock path counts as no other copy running, so the start goes on.
    QVERIFY(!InstanceLock(paths.lockFile).anotherCopyRuns());
    const ActivationListener listener(paths.channel);
    QVERIFY(!listener.isListening());
}

void InstanceGuardTest::runtimeFolderTakesOnlyAPrivateXdgFolder_data() {
    QTest::addColumn<QString>("xdgValue"); // "@" stands for a fresh folder
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("taken");
    QTest::newRow("private") << "@" << 0700 << true;
    QTest::newRow("open to the group") << "@" << 0750 << false;
    QTest::newRow("open to all") << "@" << 0777 << false;
    QTest::newRow("relative") << "run/user" << 0 << false;
    QTest::newRow("missing") << "/nonexistent/tavorin-test" << 0 << false;
    // The null QString is turned into a null QByteArray below and so unsets the variable. Its
    // mode, like that of the other rows without "@", is not used.
    QTest::newRow("unset") << QString() << 0 << false;
}

void InstanceGuardTest::runtimeFolderTakesOnlyAPrivateXdgFolder() {
    QFETCH(QString, xdgValue);
    QFETCH(int, mode);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (xdgValue == "@") {
        xdgValue = dir.path();
        // The mode is set outright, so the row decides it whatever QTemporaryDir chose; 0750
        // differs from the accepted 0700 by the group's bits alone.
        QCOMPARE(chmod(dir.path().toLocal8Bit().constData(), mode), 0);
    }
    // The object must live until the end of the test, for its destructor puts the old value back
    // after RuntimeFolder has read the new one.
    const EnvironmentVariable xdg("XDG_RUNTIME_DIR",
                                  xdgValue.isNull() ? QByteArray() : xdgValue.toLocal8Bit());
    const fs::path folder = RuntimeFolder();
    if (taken) {
        QCOMPARE(folder, pathOf(dir));
        return;
    }
    // The fallback lies in the real /tmp and not in a scratch folder, so the expected path comes
    // from PrivateFolderIn itself, whose own rules the next test checks.
    QCOMPARE(folder, PrivateFolderIn("/tmp"));
    QCOMPARE(permissionsOf(folder), mode_t(0700));
}

void InstanceGuardTest::privateFolderRefusesWhatIsNotOurs_data() {
    QTest::addColumn<QString>("planted"); // what already stands at parent/tavorin-<uid>
    QTest::addColumn<bool>("accepted");
    QTest::newRow("nothing: created") << "" << true;
    QTest::newRow("our open folder: closed") << "open folder" << true;
    QTest::newRow("link to a folder") << "link" << false;
    QTest::newRow("plain file") << "file" << false;
    // Giving a folder to another user takes root, so this row exists just when the test runs as
    // root.
    if (geteuid() == 0) {
        QTest::newRow("someone else's folder") << "foreign folder" << false;
    }
}

void InstanceGuardTest::privateFolderRefusesWhatIsNotOurs() {
    QFETCH(QString, planted);
    QFETCH(bool, accepted);
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const fs::path expected = pathOf(parent) / ("tavorin-" + std::to_string(geteuid()));
    if (planted == "open folder" || planted == "foreign folder") {
        fs::create_directory(expected);
        // The umask may trim the mode of a created folder, so 0777 is set separately; the accepted
        // case then proves that the folder was closed to 0700.
        fs::permissions(expected, fs::perms::all);
        if (planted == "foreign folder") {
            QCOMPARE(chown(expected.c_str(), 65534, 65534), 0);
        }
    } else if (planted == "link") {
        // The link leads to a real folder, so a check that followed links would accept it; the
        // refusal has to come from looking at the link itself.
        fs::create_directory(pathOf(parent) / "elsewhere");
        fs::create_directory_symlink(pathOf(parent) / "elsewhere", expected);
    } else if (planted == "file") {
        QFile file(QString::fromStdString(expected.native()));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const fs::path folder = PrivateFolderIn(pathOf(parent));
    // A refusal is an empty path, the same value that InstancePathsFor answers with empty paths.
    QCOMPARE(folder, accepted ? expected : fs::path());
    if (accepted) {
        QCOMPARE(permissionsOf(folder), mode_t(0700));
    }
}

void InstanceGuardTest::lockAdmitsOneHolderAtATime() {
    QTemporaryDir dir;
    const fs::path lockFile = pathOf(dir) / "a.lock";
    // Held through a pointer so that it can be released in the middle of the test while the file
    // stays.
    auto first = std::make_unique<InstanceLock>(lockFile);
    QVERIFY(!first->anotherCopyRuns());
    // Both locks belong to one process, so this needs a lock that conflicts within a process;
    // fcntl record locks would not. The temporary ends with this statement, and the failed attempt
    // must leave the first lock in force.
    QVERIFY(InstanceLock(lockFile).anotherCopyRuns());
    QVERIFY(!InstanceLock(pathOf(dir) / "b.lock").anotherCopyRuns());
    first.reset();
    const InstanceLock next(lockFile);
    QVERIFY(!next.anotherCopyRuns());
    QVERIFY(InstanceLock(lockFile).anotherCopyRuns());
}

void InstanceGuardTest::unusableLockFileLetsTheCopyRun_data() {
    QTest::addColumn<QString>("lockFile"); // relative to a fresh folder
    QTest::newRow("no folder") << "";
    QTest::newRow("missing folder") << "missing/x.lock";
    QTest::newRow("a link") << "link.lock";
}

void InstanceGuardTest::unusableLockFileLetsTheCopyRun() {
    QFETCH(QString, lockFile);
    QTemporaryDir dir;
    // The target does not exist, so an open that followed the link would create it and lock it;
    // the link has to be refused for the row to pass.
    fs::create_symlink(pathOf(dir) / "target", pathOf(dir) / "link.lock");
    // The empty row must give an empty path, since joining an empty name to the folder would name
    // the folder itself.
    const fs::path path = lockFile.isEmpty() ? fs::path() : pathOf(dir) / lockFile.toStdString();
    const InstanceLock first(path);
    const InstanceLock second(path);
    // Both objects are alive on one path and still neither sees another copy: a lock that cannot
    // be taken lets the program start instead of stopping it.
    QVERIFY(!first.anotherCopyRuns());
    QVERIFY(!second.anotherCopyRuns());
}

void InstanceGuardTest::activationMessageCallsTheHandler() {
    QTemporaryDir dir;
    const fs::path channel = pathOf(dir) / "c";
    ActivationListener listener(channel);
    QVERIFY(listener.isListening());
    int calls = 0;
    listener.setHandler([&calls] { ++calls; });
    wakeAndExpectCalls(channel, calls, 1);
    wakeAndExpectCalls(channel, calls, 2);
}

void InstanceGuardTest::listenerDropsAnythingElse_data() {
    const QByteArray message = ActivationMessage();
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("junk") << QByteArray("hello\n");
    QTest::newRow("prefix only") << message.left(message.size() - 1);
    QTest::newRow("message and more") << message + "x";
    QTest::newRow("lower case") << message.toLower();
    // The first half is a complete message, so the listener must look at what follows before it
    // accepts.
    QTest::newRow("message twice") << message + message;
    QTest::newRow("1 MiB") << QByteArray(1 << 20, 'A');
}

// The connection stays open from our side, so only the listener can end it:
// at once on a mismatch, after its short time limit on silence or a prefix.
void InstanceGuardTest::listenerDropsAnythingElse() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const fs::path channel = pathOf(dir) / "c";
    ActivationListener listener(channel);
    int calls = 0;
    listener.setHandler([&calls] { ++calls; });
    sendAndWaitForHangUp(channel, bytes);
    QCOMPARE(calls, 0);
    // After the refusal a proper wake still brings the count to 1, so one bad client does not stop
    // the listener.
    wakeAndExpectCalls(channel, calls, 1);
}

void InstanceGuardTest::messageBeforeTheHandlerIsDropped() {
    QTemporaryDir dir;
    const fs::path channel = pathOf(dir) / "c";
    ActivationListener listener(channel);
    // The listener ends the connection once it has read the whole message.
    sendAndWaitForHangUp(channel, ActivationMessage());
    int calls = 0;
    listener.setHandler([&calls] { ++calls; });
    // Gives a call that might have been queued its chance to run before the count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    wakeAndExpectCalls(channel, calls, 1);
}

void InstanceGuardTest::listenerReplacesAStaleSocket() {
    QTemporaryDir dir;
    const fs::path channel = pathOf(dir) / "c";
    leaveStaleSocket(channel);
    QVERIFY(fs::is_socket(channel));
    // The socket file alone must not count as a running copy: nothing listens on it, so the wake
    // fails and the caller can go on as the first copy.
    QVERIFY(!WakeRunningCopy(channel, 1s));
    ActivationListener listener(channel);
    QVERIFY(listener.isListening());
    int calls = 0;
    listener.setHandler([&calls] { ++calls; });
    wakeAndExpectCalls(channel, calls, 1);
}

void InstanceGuardTest::channelIsClosedToOthersAndGoneAfterwards() {
    QTemporaryDir dir;
    const fs::path channel = pathOf(dir) / "c";
    {
        // The inner scope ends the listener, whose destructor must remove the socket file, before
        // the checks below it.
        const ActivationListener listener(channel);
        QVERIFY(listener.isListening());
        QVERIFY(fs::is_socket(channel));
        // The mask 077 leaves the bits of the group and of others. The is_socket check above has
        // to come first, since permissionsOf gives 0 for a missing file too.
        QCOMPARE(permissionsOf(channel) & 077, mode_t(0));
    }
    QVERIFY(!fs::exists(channel));
    QVERIFY(!WakeRunningCopy(channel, 1s));
}

void InstanceGuardTest::wakingWithoutAListenerFails() {
    QTemporaryDir dir;
    QVERIFY(!WakeRunningCopy(pathOf(dir) / "none", 1s));
    // A name of 200 letters is longer than a socket address holds, so the call must fail instead
    // of cutting the path and reaching another socket.
    QVERIFY(!WakeRunningCopy(pathOf(dir) / std::string(200, 'x'), 1s));
    QVERIFY(!WakeRunningCopy({}, 1s));
}

// The guiless main still creates a QCoreApplication, whose event loop the local sockets need, but
// no display.
QTEST_GUILESS_MAIN(InstanceGuardTest)
#include "tst_instance_guard.moc"
