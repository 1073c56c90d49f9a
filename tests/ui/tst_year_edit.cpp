// The year fields: four optional digit positions shown as "_", read back as
// exactly four characters.

#include "tests/ui/ui_test_support.h"
#include "ui/year_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <map>

using tavorin::ui::YearEdit;
using namespace tavorin::ui::test;

// Each test slot is paired with a _data slot that fills a table; Qt runs the test once per row,
// and QFETCH takes that row's columns by name, so the names and types in both must agree. A test
// puts text in by keys, by setYearText() or from the clipboard, then compares what the field shows
// with what it hands back.
class YearEditTest : public QObject {
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void setting_data();
    void setting();
    void pasting_data();
    void pasting();
};

namespace {

// Plays a small key script on the shown field: H Home, L Left, R Right,
// B Backspace, D Delete, S select all; any other character is typed.
void Play(YearEdit& edit, const QString& script) {
    // A character listed here, or S, can't be typed by a script. Digits and lower-case letters
    // stay free for typing.
    const std::map<QChar, Qt::Key> keys = {{u'H', Qt::Key_Home},
                                           {u'L', Qt::Key_Left},
                                           {u'R', Qt::Key_Right},
                                           {u'B', Qt::Key_Backspace},
                                           {u'D', Qt::Key_Delete}};
    for (const QChar c : script) {
        if (keys.count(c)) {
            Key(&edit, keys.at(c));
        } else if (c == u'S') {
            Keys(&edit, QKeySequence::SelectAll);
        } else {
            Type(&edit, QString(c));
        }
    }
}

// The field as its own window, shown, so that keys reach it as typed keys do.
void Show(YearEdit& edit) {
    // Showing comes before any key: the helpers behind Play throw for a window that is not
    // visible.
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
}

} // namespace

void YearEditTest::typing_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("read");
    QTest::newRow("untouched") << ""
                               << "____"
                               << "    ";
    QTest::newRow("two digits first") << "19"
                                      << "19__"
                                      << "19  ";
    QTest::newRow("four digits") << "1991"
                                 << "1991"
                                 << "1991";
    QTest::newRow("a fifth digit is refused") << "19912"
                                              << "1991"
                                              << "1991";
    // Home goes to position 0 and two Rights to position 2, so the 5 lands third and the positions
    // passed over stay blank.
    QTest::newRow("third position only") << "HRR5"
                                         << "__5_"
                                         << "  5 ";
    // After four digits the cursor stands at the end. Left puts it before the last 1, and
    // Backspace blanks the second 9 without pulling that 1 back.
    QTest::newRow("backspace leaves a blank") << "1991LB"
                                              << "19_1"
                                              << "19 1";
    QTest::newRow("delete leaves a blank") << "1991HD"
                                           << "_991"
                                           << " 991";
    // A refused letter does not move the cursor, so the 9 takes the second position and not the
    // third.
    QTest::newRow("letters are refused") << "1a9x"
                                         << "19__"
                                         << "19  ";
    // A blank is read back as a space, yet the space key does not make one or skip a position.
    QTest::newRow("a typed space is refused") << "1 9"
                                              << "19__"
                                              << "19  ";
    QTest::newRow("typing over a selection") << "1991S7"
                                             << "7___"
                                             << "7   ";
    QTest::newRow("deleting a selection") << "1991SB"
                                          << "____"
                                          << "    ";
    // The 2 replaces the first digit; inserting would have given 2199.
    QTest::newRow("typing overwrites") << "1991H2"
                                       << "2991"
                                       << "2991";
}

void YearEditTest::typing() {
    QFETCH(QString, script);
    QFETCH(QString, shown);
    QFETCH(QString, read);
    YearEdit edit;
    // The field starts blank by an explicit call, so each script counts its positions from an
    // empty field.
    edit.setYearText({});
    Show(edit);
    Play(edit, script);
    // Both views are compared because a blank is "_" on screen but a space in the value.
    QCOMPARE(edit.displayText(), shown);
    QCOMPARE(edit.yearText(), read);
}

void YearEditTest::setting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("read");
    QTest::newRow("empty") << ""
                           << "____"
                           << "    ";
    QTest::newRow("four spaces") << "    "
                                 << "____"
                                 << "    ";
    QTest::newRow("a year") << "1991"
                            << "1991"
                            << "1991";
    QTest::newRow("only the first four count") << "19912"
                                               << "1991"
                                               << "1991";
    QTest::newRow("short text") << "19"
                                << "19__"
                                << "19  ";
    // Spaces hold their places: the 9 stays second and the 1 fourth.
    QTest::newRow("inner spaces") << " 9 1"
                                  << "_9_1"
                                  << " 9 1";
    // Only input from the user is filtered. Letters given to setYearText() are shown and come back
    // unchanged.
    QTest::newRow("no digit check") << "ab12"
                                    << "ab12"
                                    << "ab12";
}

void YearEditTest::setting() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, read);
    YearEdit edit;
    Show(edit);
    // The old digits make leftovers visible: if "19" replaced just the first two, the field would
    // read 1934 and not "19  ".
    Play(edit, "1234"); // whatever was there before goes
    edit.setYearText(text);
    QCOMPARE(edit.displayText(), shown);
    QCOMPARE(edit.yearText(), read);
}

void YearEditTest::pasting_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("read");
    QTest::newRow("digits") << "2024"
                            << "2024";
    // Unlike a typed space, a pasted one is taken as a blank, and the position past the text's end
    // is blank too.
    QTest::newRow("digits and a blank") << "2 4"
                                        << "2 4 ";
    QTest::newRow("too long is cut at the field's end") << "202412"
                                                        << "2024";
    // The paste is all or nothing: the 20 before the letter is not kept.
    QTest::newRow("a letter refuses it all") << "20a4"
                                             << "    ";
}

void YearEditTest::pasting() {
    QFETCH(QString, clipboard);
    QFETCH(QString, read);
    // No setYearText() here, so the refused paste also shows that a new field reads as four
    // spaces.
    YearEdit edit;
    QApplication::clipboard()->setText(clipboard);
    Show(edit);
    Keys(&edit, QKeySequence::Paste);
    QCOMPARE(edit.yearText(), read);
}

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(YearEditTest)
#include "tst_year_edit.moc"
