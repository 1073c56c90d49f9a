// The standard error box: the full-stop rule, its caption, and that whatever a
// guarded handler throws ends up there.

#include "model/base/errors.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QTest>
#include <stdexcept>

using tavorin::ui::MessageBox;
using tavorin::ui::RunGuarded;
using tavorin::ui::WithFullStop;

// Qt Test calls these slots by name: initTestCase and cleanupTestCase once around the whole run,
// init before each test and each data row, and a slot ending in _data fills the table for the test
// of the same name.
class ErrorBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void fullStopRule_data();
    void fullStopRule();
    void errorBoxUsesTheApplicationTitle();
    void guardedErrorReachesTheBox_data();
    void guardedErrorReachesTheBox();
    void guardedBodyWithoutErrorShowsNothing();
};

void ErrorBoxTest::initTestCase() {
    QApplication::setApplicationName(QStringLiteral("Tavorin"));
}

void ErrorBoxTest::init() {
    // The tests below read the recorded boxes from shown() and count from one, so boxes of an
    // earlier test or row must be gone by the time this returns.
    MessageBox::setScripted(true);
}

void ErrorBoxTest::cleanupTestCase() {
    MessageBox::setScripted(false);
}

// The rows walk along the character codes around the full stop. Marks up to 0x2E, a space, a line
// end and an empty text stay as they are, while 0x2F and the digit after it get a full stop, as
// letters do in both alphabets. The slash row fixes the border: a path ending in a slash is given
// one.
void ErrorBoxTest::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letter") << "Stream write error"
                            << "Stream write error.";
    QTest::newRow("Cyrillic letter") << "Ошибка"
                                     << "Ошибка.";
    QTest::newRow("conversion") << "'1x' is not a valid integer value"
                                << "'1x' is not a valid integer value.";
    QTest::newRow("quote 0x27") << "Bad value '1x'"
                                << "Bad value '1x'";
    QTest::newRow("bracket 0x29") << "List index out of bounds (5)"
                                  << "List index out of bounds (5)";
    QTest::newRow("comma 0x2C") << "a,"
                                << "a,";
    QTest::newRow("hyphen 0x2D") << "a-"
                                 << "a-";
    QTest::newRow("full stop 0x2E") << "Done."
                                    << "Done.";
    QTest::newRow("slash 0x2F") << "Cannot open file /tmp/"
                                << "Cannot open file /tmp/.";
    QTest::newRow("digit 0x30") << "Code 0"
                                << "Code 0.";
    QTest::newRow("space") << "a "
                           << "a ";
    QTest::newRow("line end") << "a\n"
                              << "a\n";
    QTest::newRow("single letter") << "x"
                                   << "x.";
}

void ErrorBoxTest::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(WithFullStop(message), expected);
}

void ErrorBoxTest::errorBoxUsesTheApplicationTitle() {
    MessageBox::showError(QStringLiteral("Cannot open file x"));
    // The size is checked before front() is read, which needs at least one box; QCOMPARE leaves
    // the test when it fails.
    QCOMPARE(MessageBox::shown().size(), size_t(1));
    const MessageBox::Shown& box = MessageBox::shown().front();
    QCOMPARE(box.kind, MessageBox::Kind::Error);
    QCOMPARE(box.title, QStringLiteral("Tavorin"));
    QCOMPARE(box.text, QStringLiteral("Cannot open file x."));
}

// The texts thrown have no full stop; the expected ones do, except after the closing bracket, so
// the rows also show that the guard passes its message through the full-stop rule.
void ErrorBoxTest::guardedErrorReachesTheBox_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("conversion") << 0 << "'7 ' is not a valid integer value.";
    QTest::newRow("list index") << 1 << "List index out of bounds (3)";
    QTest::newRow("file, UTF-8 name") << 2 << "Cannot open file /tmp/Праздники.txt.";
    QTest::newRow("any standard error") << 3 << "boom.";
}

void ErrorBoxTest::guardedErrorReachesTheBox() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // Each branch throws another type, the last one a plain standard exception, so the guard has
    // to catch more than the program's own errors. No branch needs a break, as a throw leaves the
    // switch.
    RunGuarded([&] {
        switch (kind) {
        case 0:
            throw tavorin::ConversionError("'7 ' is not a valid integer value");
        case 1:
            throw tavorin::ListIndexError("List index out of bounds (3)");
        case 2:
            throw tavorin::FileError("Cannot open file /tmp/Праздники.txt");
        default:
            throw std::runtime_error("boom");
        }
    });
    QCOMPARE(MessageBox::shown().size(), size_t(1));
    QCOMPARE(MessageBox::shown().front().kind, MessageBox::Kind::Error);
    QCOMPARE(MessageBox::shown().front().text, expected);
}

void ErrorBoxTest::guardedBodyWithoutErrorShowsNothing() {
    int steps = 0;
    // The changed variable proves that the body ran; an empty list of boxes alone would also fit a
    // guard that skipped it.
    RunGuarded([&] { steps = 2; });
    QCOMPARE(steps, 2);
    QVERIFY(MessageBox::shown().empty());
}

// The class with Q_OBJECT is declared in this source file, so the code that moc makes for it is
// included right after the main function.
QTEST_MAIN(ErrorBoxTest)
#include "tst_error_box.moc"
