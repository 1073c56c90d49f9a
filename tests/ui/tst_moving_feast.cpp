// The moving feast dialog as a user meets it: Ctrl+M and the pop-up menu,
// the fields a rule is chosen with, the preview a line a year (its lines are
// PreviewMovingFeast's, whose table is in tests/exchange), the records
// it adds (one a year, as the model reckons them), a series as one undo
// step, a second run that adds nothing, the entry checks, leaving it, the
// same file as `tavorin-cli series` gives, the year's calendar and a save
// read back.

#include "model/calendar/event.h"
#include "model/calendar/moving_feasts.h"
#include "model/file/event_line.h"
#include "tests/ui/ui_test_support.h"
#include "ui/cp1251_text.h"
#include "ui/event_table_model.h"
#include "ui/hol.h"
#include "ui/message_box.h"
#include "ui/moving_feast.h"
#include "ui/year_calendar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <optional>

using tavorin::ui::EventTableModel;
using tavorin::ui::MessageBox;
using tavorin::ui::MovingFeastDialog;
using tavorin::ui::YearCalendarWindow;
using namespace tavorin::ui::test;

namespace {

// Belarus is the file's country; RUS and ALL rows are there too.
const std::string kList = FileText({
    "BLR",
    "01 01 ALL 1           Новый год",
    "07 03 BLR 1 1944      День Независимости",
    "05 09 ALL 1 1945      День Победы",
    "06 12 RUS 1 1992      День России",
});

// What a user enters: the rule as its text is written ("pascha+9",
// "-1SU/08"), the years, and the country typed over the offered one (none:
// kept as offered).
struct Series {
    // The name goes into the dialog as typed, outer blanks included; ModelLines trims it for the
    // record, so "  Страстная пятница " is expected in the file as "Страстная пятница".
    QString name;
    QString rule;
    // Both years belong to the series: from 2024 to 2026 gives three records for a rule that has a
    // day every year.
    int from = 0;
    int to = 0;
    bool dayOff = false;
    std::optional<QString> country;
};

// The series most tests use: a day off for the country the dialog offers. For the default years
// pascha+9 falls on 14.05.2024, 29.04.2025 and 21.04.2026, which the tests below hold as fixed
// text.
Series Radunitsa(int from = 2024, int to = 2026) {
    return {QString::fromUtf8("Радуница"), "pascha+9", from, to, true, {}};
}

// Goes through the model's own parser, so one text such as "-1SU/08" serves Fill, the model's
// reckoning and the command line alike.
tavorin::MovingRule RuleOf(const QString& text) {
    return tavorin::ParseMovingRule(text.toStdString());
}

// The Russian literals here are plain char arrays in UTF-8, so they are decoded before being
// compared with what the widgets show.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Over what the field holds, as a user selects it all and types.
void TypeOver(QWidget* dialog, QWidget* field, const QString& text) {
    // The keys go to the dialog and not to the field, so the field must have the focus first.
    // Select All makes the first typed letter replace the old value.
    FocusField(field);
    Keys(dialog, QKeySequence::SelectAll);
    // Typing an empty text presses no key and would leave the old value selected but in place, so
    // an empty value is entered with Delete.
    if (!text.isEmpty()) {
        Type(dialog, text);
    } else {
        Key(dialog, Qt::Key_Delete);
    }
}

// The entry of a drop-down at `index`, by the keys on the closed list.
void Choose(QWidget* dialog, QComboBox* box, int index) {
    // Home goes to the first entry whatever was chosen before, so `index` counts from 0: index 7
    // is Home and seven presses of Down.
    FocusField(box);
    Key(dialog, Qt::Key_Home);
    for (int i = 0; i < index; ++i) {
        Key(dialog, Qt::Key_Down);
    }
}

// A click on the box or round button itself, left of its text.
void ClickMark(QWidget* button) {
    // The layout may make the widget much wider than its mark and text, so the point is taken from
    // the left edge, not from the middle of the widget.
    Click(button, Qt::LeftButton, QPoint(7, button->height() / 2));
}

// Enters a whole series by mouse and keys. The kind of rule is clicked before its values are
// typed, because the fields of a kind that isn't chosen are disabled and can't take the focus. It
// ends in the last year's box, from where the callers press Enter or go on.
void Fill(MovingFeastDialog& dialog, const Series& series) {
    // Without a country the offered one stays untouched. An empty string is something else: it
    // clears the box, as the "no country" entry check needs.
    if (series.country) {
        TypeOver(&dialog, dialog.countryBox, *series.country);
    }
    TypeOver(&dialog, dialog.nameField, series.name);
    // A click toggles the box, so it is made only when the present state differs from the wanted
    // one.
    if (series.dayOff != dialog.dayOffCheck->isChecked()) {
        ClickMark(dialog.dayOffCheck);
    }
    const tavorin::MovingRule rule = RuleOf(series.rule);
    switch (rule.kind) {
    case tavorin::MovingRule::Kind::Pascha:
    // The two Easters share one offset box; only the round button tells them apart. The offset may
    // be negative, as in "easter-2".
    case tavorin::MovingRule::Kind::Easter:
        ClickMark(rule.kind == tavorin::MovingRule::Kind::Pascha ? dialog.paschaOption
                                                                 : dialog.easterOption);
        TypeOver(&dialog, dialog.offsetBox, QString::number(rule.offset));
        break;
    case tavorin::MovingRule::Kind::Weekday:
        ClickMark(dialog.weekdayOption);
        // The list holds first to fifth at 0 to 4 and the last at 5: nth 5 chooses index 4, nth -1
        // chooses index 5.
        Choose(&dialog, dialog.nthBox, rule.nth < 0 ? 5 : rule.nth - 1);
        Choose(&dialog, dialog.weekdayBox, rule.weekday);
        // Months count from 1 in a rule and from 0 in the list, so August, 8, is index 7.
        Choose(&dialog, dialog.monthBox, rule.month - 1);
        break;
    }
    // The first year is typed while the old last year still stands, so for a moment the range may
    // be the wrong way round. The boxes must take that, as they must for the row 2030 to 2020.
    TypeOver(&dialog, dialog.fromYearBox, QString::number(series.from));
    TypeOver(&dialog, dialog.toYearBox, QString::number(series.to));
}

// The record lines the model reckons for a series, as the file holds them.
QStringList ModelLines(const Series& series, const QString& country) {
    // `country` is passed apart from the series because the record may differ from what was typed:
    // "AL" is completed to "ALL", and an untouched box gives the file's own country.
    QStringList lines;
    const auto expansion = tavorin::ExpandMovingRule(RuleOf(series.rule), series.from, series.to);
    // A year without such a day gives no record, so there may be fewer lines than years: "5SU/02"
    // for 2030 to 2034 gives one, for 2032.
    for (const tavorin::FeastYears& years : expansion.records) {
        tavorin::Event event;
        event.month = years.month;
        event.day = years.day;
        event.country = Cp1251(country.toStdString());
        event.dayOff = series.dayOff;
        event.yearIntroduced = years.introduced;
        // The withdrawn year is the first one the record no longer covers, so a record for 2024
        // alone reads "2024 2025".
        event.yearWithdrawn = years.withdrawn;
        event.name = Cp1251(series.name.trimmed().toStdString());
        lines << tavorin::ui::FromCp1251(tavorin::LineFromEvent(event));
    }
    return lines;
}

// A file's record lines (its first line left out), sorted for comparing.
QStringList RecordLines(const std::string& bytes) {
    // The text after the last line end is an empty string, removed below with any other blank
    // line. Splitting gives at least one element even for an empty file, so removeFirst has
    // something to take.
    QStringList lines = tavorin::ui::FromCp1251(bytes).split(QStringLiteral("\r\n"));
    lines.removeFirst();
    lines.removeAll(QString());
    // Sorting makes the comparison independent of where the save puts new records among the old
    // ones.
    lines.sort();
    return lines;
}

// Every row of the list as shown, its columns joined by '|'.
QStringList Rows(const Tfrm_hol& window) {
    // Reads the model the view shows, so the rows come in the list's own order and without the
    // records of other countries.
    QStringList rows;
    const QAbstractItemModel* model = window.lst_Hol->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList columns;
        // The name is the last of the columns, at position 6 when counted from 0;
        // addsOneRecordAYear relies on that to cut it out of a row.
        for (int column = EventTableModel::MonthColumn; column <= EventTableModel::NameColumn;
             ++column) {
            columns << model->index(row, column).data().toString();
        }
        rows << columns.join('|');
    }
    return rows;
}

// "2026: 21.04, вт" for each year, as the model reckons the days.
QString ModelPreview(const QString& rule, int from, int to) {
    // Indexed by WeekdayFromMonday, so Monday has to come first, at 0.
    static const char* const kShort[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};
    QStringList lines;
    for (int year = from; year <= to; ++year) {
        // The date is used without asking whether there is one, so call this only with rules that
        // have a day every year, such as "pascha"; "5SU/02" would not do.
        const auto date = tavorin::DateOf(RuleOf(rule), year);
        lines << QStringLiteral("%1: %2.%3, %4")
                     .arg(year)
                     .arg(date->day, 2, 10, QLatin1Char('0'))
                     .arg(date->month, 2, 10, QLatin1Char('0'))
                     .arg(Utf8(
                         kShort[tavorin::WeekdayFromMonday(date->year, date->month, date->day)]));
    }
    return lines.join('\n');
}

// A spin box or an editable drop-down holds an inner line edit that may be the focused widget, so
// a descendant counts as well. The dialog is asked for its own focus widget, which it remembers
// even when another window is active.
bool HasFocus(const QWidget& dialog, const QWidget* field) {
    const QWidget* focused = dialog.focusWidget();
    return focused == field || field->isAncestorOf(focused);
}

} // namespace

// Lets a Series travel in a QVariant, which addColumn<Series> and QFETCH need. It has to stand at
// global scope, after the complete type.
Q_DECLARE_METATYPE(Series)

class MovingFeastTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls these by name: initTestCase once before the tests, init and cleanup around
    // each data row of each test.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data only fills the table for the test of the same name, which then runs
    // once per row.
    void menuItemAndKey_data();
    void menuItemAndKey();
    void whatTheDialogOffersAtFirst();
    void tabOrder_data();
    void tabOrder();
    void onlyTheChosenKindsControlsAreEnabled_data();
    void onlyTheChosenKindsControlsAreEnabled();
    void previewFollowsTheFields_data();
    void previewFollowsTheFields();
    void addsOneRecordAYear_data();
    void addsOneRecordAYear();
    void oneUndoTakesTheWholeSeriesBack();
    void leavingChangesNothing_data();
    void leavingChangesNothing();
    void aSecondRunAddsOnlyWhatIsMissing_data();
    void aSecondRunAddsOnlyWhatIsMissing();
    void nothingToAddIsSaid_data();
    void nothingToAddIsSaid();
    void entryChecks_data();
    void entryChecks();
    void sameRecordsAsTheCli_data();
    void sameRecordsAsTheCli();
    void yearCalendarMarksTheSeries();
    void savedAndReadBack();
    void controlsHaveNames();

private:
    // Asks main_ anew on each call. A test that calls main_->open() again should use the window
    // that call returns, or call this afterwards, not keep an earlier reference.
    Tfrm_hol& window() { return *main_->window(); }
    // Ctrl+M in the main window; `act` runs on the dialog once it is open,
    // which is cancelled afterwards if `act` left it open.
    int runDialog(const std::function<void(MovingFeastDialog&)>& act);
    // The series added through the dialog by Enter.
    void add(const Series& series);
    // Holds only for a test that left the list at kList; one that wrote its own list to the folder
    // compares with that instead.
    void expectNothingChanged();

    // Made anew by init for each data row, so no undo step, unsaved record or written file passes
    // from one row to the next.
    std::unique_ptr<MainWindowUnderTest> main_;
};

void MovingFeastTest::initTestCase() {
    PrepareApplication();
}

void MovingFeastTest::init() {
    // In this mode the tests read the boxes from MessageBox::shown() instead of answering real
    // windows. They count its entries, so a row expects to find its own boxes there and no others.
    MessageBox::setScripted(true);
    main_ = std::make_unique<MainWindowUnderTest>(kList);
    main_->open();
}

void MovingFeastTest::cleanup() {
    // Runs after a failed row too, so the window is gone before the next init makes another.
    main_.reset();
}

// Returns how often the dialog opened, which callers compare with 1, since `act` never runs if it
// didn't open. A failing check inside `act` leaves only the lambda, so most callers copy what they
// see into locals and check those afterwards.
int MovingFeastTest::runDialog(const std::function<void(MovingFeastDialog&)>& act) {
    Tfrm_hol& w = window();
    // An inactive window is only warned about: the keys are sent all the same, and the count of
    // openings then tells whether they arrived.
    if (!QTest::qWaitForWindowActive(&w)) {
        qWarning("the main window is not active");
    }
    // The driver has to be there before the keys are pressed: a modal dialog keeps control until
    // it closes, so nothing after Keys could reach it.
    ModalDriver<MovingFeastDialog> driver(act);
    Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_M));
    return driver.openings();
}

void MovingFeastTest::add(const Series& series) {
    // Read inside the lambda, where the dialog is at hand, and checked after it. It starts as
    // false, so a dialog that never opened can't pass for a closed one.
    bool closed = false;
    // A failed check here returns from add only; the calling test runs on, though Qt Test has
    // already marked it failed.
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 Fill(dialog, series);
                 Key(&dialog, Qt::Key_Return);
                 closed = !dialog.isVisible();
             }),
             1);
    QVERIFY(closed);
}

// The list, the file and the Save caption as the window opened.
void MovingFeastTest::expectNothingChanged() {
    Tfrm_hol& w = window();
    // Month, day and country of each shown row. kList has four records, but the one for RUS is not
    // in a list for BLR, where only its own and the ALL records show.
    QCOMPARE(KeysOf(w), QStringList({"0101ALL", "0509ALL", "0703BLR"}));
    QVERIFY(!w.countryView().dirty());
    QCOMPARE(SaveCaption(w), kBlack);
    // Compares the whole file byte for byte, so even a rewrite that merely reordered the lines
    // would be noticed.
    QCOMPARE(main_->folder().read(), kList);
}

void MovingFeastTest::menuItemAndKey_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+M in the list") << "list";
    QTest::newRow("Ctrl+M in the country box") << "country box";
    QTest::newRow("the pop-up menu") << "menu";
}

// After "Календарь на год…", before the exchange; its key shown. However it
// was opened, the list has the keys once the dialog is gone.
void MovingFeastTest::menuItemAndKey() {
    QFETCH(QString, how);
    Tfrm_hol& w = window();
    const QList<QAction*> actions = w.PopupMenu1->actions();
    const auto at = actions.indexOf(w.movingFeastAction);
    // Were the action missing, indexOf would give -1 and value(-2) a null pointer: this comparison
    // fails then instead of reading outside the list.
    QCOMPARE(actions.value(at - 1), w.yearCalendarAction);
    QVERIFY(actions.value(at + 1)->isSeparator());
    QCOMPARE(actions.value(at + 2), w.importAction);
    QCOMPARE(w.movingFeastAction->text(), Utf8("Подвижный праздник…"));
    QCOMPARE(w.movingFeastAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    QCOMPARE(w.movingFeastAction->objectName(), "movingFeastAction");

    QString title;
    // Set up here and not through runDialog, because the dialog is opened in three ways; one
    // driver serves them all and counts the openings.
    ModalDriver<MovingFeastDialog> driver([&](MovingFeastDialog& dialog) {
        title = dialog.windowTitle();
        Key(&dialog, Qt::Key_Escape);
    });
    QVERIFY(QTest::qWaitForWindowActive(&w));
    if (how == "menu") {
        Key(&w, Qt::Key_Menu);
        // The place of an item is known only once the menu is laid out, so the click waits until
        // the menu is visible.
        QTRY_VERIFY(w.PopupMenu1->isVisible());
        Click(w.PopupMenu1, Qt::LeftButton,
              w.PopupMenu1->actionGeometry(w.movingFeastAction).center());
    } else {
        if (how == "country box") {
            // The focus starts outside the list here, so the check that the list has the keys at
            // the end really shows them being moved there.
            FocusField(w.cmb_Region);
        }
        Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_M));
    }
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(title, Utf8("Подвижный праздник"));
    // The window system reports activation some time after the dialog closes, and hasFocus is
    // false in an inactive window, so this wait comes before the focus check.
    QTRY_VERIFY(w.isActiveWindow());
    QVERIFY(w.lst_Hol->hasFocus());
    expectNothingChanged();
}

void MovingFeastTest::whatTheDialogOffersAtFirst() {
    Tfrm_hol& w = window();
    QStringList offered, mainOffered;
    for (int i = 0; i < w.cmb_Region->count(); ++i) {
        mainOffered << w.cmb_Region->itemText(i);
    }
    // Read once, before the dialog opens, and used for the years and the preview alike.
    const int thisYear = QDate::currentDate().year();
    QString country, preview, typed, refused;
    // Each starting value is the opposite of what is expected, or out of reach like the offset of
    // -1, so a lambda that never ran can't pass the checks below.
    bool nameFocused = false, pascha = false, addIsDefault = false, dayOff = true;
    int from = 0, to = 0, offset = -1;
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 nameFocused = HasFocus(dialog, dialog.nameField);
                 country = dialog.countryBox->currentText();
                 for (int i = 0; i < dialog.countryBox->count(); ++i) {
                     offered << dialog.countryBox->itemText(i);
                 }
                 pascha = dialog.paschaOption->isChecked();
                 offset = dialog.offsetBox->value();
                 dayOff = dialog.dayOffCheck->isChecked();
                 from = dialog.fromYearBox->value();
                 to = dialog.toYearBox->value();
                 addIsDefault = dialog.addButton->isDefault();
                 preview = dialog.previewText();
                 // The name field is the event dialog's: 30 characters of Windows-1251.
                 Type(&dialog, QString(31, u'я'));
                 typed = dialog.nameField->text();
                 // With all thirty letters selected, a character that has no place in Windows-1251
                 // must be refused without deleting the selection: the field still holds the
                 // thirty letters.
                 Keys(&dialog, QKeySequence::SelectAll);
                 Type(&dialog, QString::fromUtf8("中"));
                 refused = dialog.nameField->text();
             }),
             1);
    QVERIFY(nameFocused);
    QCOMPARE(country, "BLR");
    QCOMPARE(offered, mainOffered);
    QVERIFY(pascha);
    QCOMPARE(offset, 0);
    QVERIFY(!dayOff);
    QCOMPARE(from, thisYear);
    QCOMPARE(to, thisYear + 10);
    QVERIFY(addIsDefault);
    // Both end years count, so the first preview has eleven lines.
    QCOMPARE(preview, ModelPreview("pascha", thisYear, thisYear + 10));
    QCOMPARE(typed, QString(30, u'я'));
    QCOMPARE(refused, QString(30, u'я'));
    expectNothingChanged();
}

void MovingFeastTest::tabOrder_data() {
    QTest::addColumn<QString>("kind"); // the round button clicked first
    QTest::addColumn<QStringList>("order");
    // The stops common to both kinds. Past the Cancel button the order goes round to the country
    // and ends at the name, where the test started, so the list is one full circle.
    const QStringList after = {"fromYearBox",  "toYearBox",  "previewArea", "addButton",
                               "cancelButton", "countryBox", "nameField"};
    QTest::newRow("Easter: its offset")
        << "easterOption" << QStringList{"dayOffCheck", "easterOption", "offsetBox"} + after;
    QTest::newRow("a weekday: its three lists")
        << "weekdayOption"
        << QStringList{"dayOffCheck", "weekdayOption", "nthBox", "weekdayBox", "monthBox"} + after;
}

// From the name round the dialog: of the rule, the chosen kind and its own
// fields only.
void MovingFeastTest::tabOrder() {
    QFETCH(QString, kind);
    QFETCH(QStringList, order);
    QStringList visited;
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 // The click only chooses the kind. It may move the focus to the round button, so
                 // the focus is put back on the name before the first Tab.
                 ClickMark(dialog.findChild<QWidget*>(kind));
                 FocusField(dialog.nameField);
                 // As many presses of Tab as there are expected stops: ten for Easter, twelve for
                 // a weekday. An extra stop anywhere shifts those after it and fails the
                 // comparison.
                 for (qsizetype i = 0; i < order.size(); ++i) {
                     Key(&dialog, Qt::Key_Tab);
                     visited << dialog.focusWidget()->objectName();
                 }
             }),
             1);
    QCOMPARE(visited, order);
}

void MovingFeastTest::onlyTheChosenKindsControlsAreEnabled_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("rule"); // the rule the fields then give
    QTest::newRow("Пасха (западная) clicked") << "click easter"
                                              << "easter";
    // Nothing but the round button is touched, so "1SU/01" also fixes what the three lists hold at
    // first: the first Sunday of January.
    QTest::newRow("день недели месяца clicked") << "click weekday"
                                                << "1SU/01";
    QTest::newRow("back up from the weekday by the arrow key") << "weekday, up"
                                                               << "easter";
}

void MovingFeastTest::onlyTheChosenKindsControlsAreEnabled() {
    QFETCH(QString, how);
    QFETCH(QString, rule);
    QString given;
    bool offsetEnabled = false, weekdayEnabled = false, allOfTheWeekday = true;
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 if (how == "click easter") {
                     ClickMark(dialog.easterOption);
                 } else {
                     ClickMark(dialog.weekdayOption);
                     if (how == "weekday, up") {
                         // An arrow key in a group of round buttons both moves to the neighbour
                         // and checks it, so the fields must follow the keys as they follow a
                         // click.
                         Key(&dialog, Qt::Key_Up);
                     }
                 }
                 given = QString::fromStdString(dialog.rule().text());
                 offsetEnabled = dialog.offsetBox->isEnabled();
                 weekdayEnabled = dialog.nthBox->isEnabled();
                 // nthBox stands for the whole weekday group; the other two lists must agree with
                 // it, enabled or disabled together.
                 for (const QWidget* choice : {dialog.nthBox, dialog.weekdayBox, dialog.monthBox}) {
                     allOfTheWeekday = allOfTheWeekday && choice->isEnabled() == weekdayEnabled;
                 }
             }),
             1);
    QCOMPARE(given, rule);
    // Only the row that ends on the weekday kind has a rule with a month in it, so the expected
    // state is read from the rule's text.
    const bool weekday = rule.endsWith("/01");
    QCOMPARE(offsetEnabled, !weekday);
    QCOMPARE(weekdayEnabled, weekday);
    QVERIFY(allOfTheWeekday);
}

// What the fields give reaches the preview: the kind of rule and its own
// fields, the list and the country planned against, the entry's checks
// (nothing is planned before they pass) and the rule's own words.
void MovingFeastTest::previewFollowsTheFields_data() {
    QTest::addColumn<QString>("listed"); // a record line put in the file first
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("preview");
    const QString radunitsa = Utf8("Радуница");
    // Fixed dates, not the model's reckoning: checked against the calendar itself.
    QTest::newRow("Western Easter") << QString() << Utf8("Пасха") << "easter" << 2024 << 2026
                                    << "2024: 31.03, вс\n2025: 20.04, вс\n2026: 05.04, вс";
    // A fifth Sunday in February needs a leap year whose 1 February is a Sunday. Of these three
    // years only 2032 has one, and the others keep a line that says so.
    QTest::newRow("a weekday of a month, a year without such a day")
        << QString() << radunitsa << "5SU/02" << 2031 << 2033
        << "2031: такого дня нет\n2032: 29.02, вс\n2033: такого дня нет";
    // The listed record covers 2026 and is withdrawn in 2027, so only the 2026 line is marked as
    // already there.
    QTest::newRow("the country's record of that year")
        << "04 21 BLR 1 2026 2027 Радуница" << radunitsa << "pascha+9" << 2025 << 2026
        << "2025: 29.04, вт\n2026: 21.04, вт — уже есть";
    // The same list as in the row above, but without a name there is nothing to look for in it, so
    // the 2026 line carries no mark.
    QTest::newRow("no name yet: nothing is planned")
        << "04 21 BLR 1 2026 2027 Радуница" << QString() << "pascha+9" << 2025 << 2026
        << "2025: 29.04, вт\n2026: 21.04, вт";
    // The complaint takes the place of the year lines.
    QTest::newRow("the last year first") << QString() << radunitsa << "pascha" << 2030 << 2020
                                         << "последний год (2020) раньше первого (2030)";
}

// The preview follows the fields once the typing pauses.
void MovingFeastTest::previewFollowsTheFields() {
    QFETCH(QString, listed);
    QFETCH(QString, name);
    QFETCH(QString, rule);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, preview);
    if (!listed.isEmpty()) {
        // The new list has to be written before open(), which is what loads it; the window that
        // init opened has already read kList.
        main_->folder().write(kList + Cp1251(listed.toStdString()) + "\r\n");
        main_->open();
    }
    QString shown;
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 Fill(dialog, {name, rule, from, to, false, {}});
                 QTRY_COMPARE(dialog.previewText(), preview);
                 // The wait is 50 ms longer than the preview's delay, so a refresh still pending
                 // from the last key has run before the text is read again.
                 QTest::qWait(MovingFeastDialog::kPreviewDelayMs + 50); // and stays so
                 shown = dialog.previewText();
             }),
             1);
    QCOMPARE(shown, preview);
    // A missing name or years the wrong way round are no reason for a box while the user is still
    // typing; boxes come when the series is to be added, as entryChecks shows.
    QVERIFY(MessageBox::shown().empty());
    QVERIFY(!window().countryView().dirty());
}

void MovingFeastTest::addsOneRecordAYear_data() {
    QTest::addColumn<Series>("series");
    QTest::addColumn<bool>("byEnter"); // else a click on Добавить
    QTest::addColumn<QString>("country");
    QTest::addColumn<QStringList>("known"); // lines the file must hold, as the calendar has them
    // Orthodox Easter fell on 5 May in 2024, so nine days on is 14 May. These lines are fixed
    // text, a check on the model that ModelLines alone could not give.
    QTest::newRow("Радуница for Belarus, Enter")
        << Radunitsa() << true << "BLR"
        << QStringList{"05 14 BLR 1 2024 2025 Радуница", "04 29 BLR 1 2025 2026 Радуница",
                       "04 21 BLR 1 2026 2027 Радуница"};
    QTest::newRow("the last Sunday of August, another country, Добавить")
        << Series{Utf8("День шахтёра"), "-1SU/08", 2024, 2026, false, "RUS"} << false << "RUS"
        << QStringList{"08 25 RUS 0 2024 2025 День шахтёра", "08 31 RUS 0 2025 2026 День шахтёра",
                       "08 30 RUS 0 2026 2027 День шахтёра"};
    // Five years are asked for and one record comes of them: the years without such a day are
    // passed over, with no box.
    QTest::newRow("a fifth Sunday of February: only the year that has one")
        << Series{Utf8("Пятое воскресенье"), "5SU/02", 2030, 2034, false, {}} << true << "BLR"
        << QStringList{"02 29 BLR 0 2032 2033 Пятое воскресенье"};
    // Western Easter was on 31.03.2024 and 20.04.2025; two days back give 29.03 and 18.04. The row
    // also checks that "AL" becomes "ALL" and that the blanks round the name are dropped.
    QTest::newRow("Good Friday for every country, the code completed")
        << Series{Utf8("  Страстная пятница "), "easter-2", 2024, 2025, false, "AL"} << false
        << "ALL"
        << QStringList{"03 29 ALL 0 2024 2025 Страстная пятница",
                       "04 18 ALL 0 2025 2026 Страстная пятница"};
}

// The records join the list at once, the last one selected and the list
// holding the keys; the file holds them once saved, one record a year as the
// model reckons them.
void MovingFeastTest::addsOneRecordAYear() {
    QFETCH(Series, series);
    QFETCH(bool, byEnter);
    QFETCH(QString, country);
    QFETCH(QStringList, known);
    Tfrm_hol& w = window();
    const int rowsBefore = w.lst_Hol->model()->rowCount();
    bool closed = false;
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 Fill(dialog, series);
                 if (byEnter) {
                     Key(&dialog, Qt::Key_Return);
                 } else {
                     Click(dialog.addButton);
                 }
                 closed = !dialog.isVisible();
             }),
             1);
    QVERIFY(closed);
    QVERIFY(MessageBox::shown().empty());
    const QStringList lines = ModelLines(series, country);
    // With equal sizes here and each known line found at the end, the two lists hold the same
    // records.
    QCOMPARE(lines.size(), known.size());
    // kList has two ALL records and one each for BLR and RUS, so a list for either country starts
    // from three rows and the same sum holds for the RUS series.
    QCOMPARE(w.lst_Hol->model()->rowCount(), rowsBefore + int(lines.size()));
    const auto selected = w.countryView().selectedRow();
    QVERIFY(selected.has_value());
    // Position 6 of the joined row is the name, so this shows that the selected row belongs to the
    // series.
    QCOMPARE(Rows(w).value(int(*selected)).section('|', 6), series.name.trimmed());
    QCOMPARE(w.statusPanels[0]->text(), RecordCount(rowsBefore + int(lines.size())));
    QCOMPARE(SaveCaption(w), kRed);
    QTRY_VERIFY(w.isActiveWindow());
    QVERIFY(w.lst_Hol->hasFocus());
    // Adding changes the list in memory only; the file stays as it was until Ctrl+S.
    QCOMPARE(main_->folder().read(), kList);

    Keys(&w, QKeySequence::Save);
    QCOMPARE(SaveCaption(w), kBlack);
    const std::string saved = main_->folder().read();
    // The first line names the file's own country and must stay BLR even when the series was
    // entered for RUS or ALL.
    QVERIFY(saved.starts_with("BLR\r\n"));
    // The old records are expected back unchanged, the one for RUS included, though the list for
    // BLR doesn't show it.
    QStringList expected = RecordLines(kList) + lines;
    expected.sort();
    QCOMPARE(RecordLines(saved), expected);
    for (const QString& line : known) {
        QVERIFY2(lines.contains(line), qPrintable(line));
    }
}

void MovingFeastTest::oneUndoTakesTheWholeSeriesBack() {
    Tfrm_hol& w = window();
    const QStringList before = Rows(w);
    add(Radunitsa());
    const QStringList after = Rows(w);
    // One record for each year from 2024 to 2026, added by a single Enter.
    QCOMPARE(after.size(), before.size() + 3);

    // The main window must be active again before it is sent Ctrl+Z; the dialog has only just
    // closed.
    QTRY_VERIFY(w.isActiveWindow());
    Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(Rows(w), before);
    // Back at the state of the file, the list counts as unchanged again, so the Save caption
    // returns to black as well.
    QVERIFY(!w.countryView().dirty());
    QCOMPARE(SaveCaption(w), kBlack);
    QVERIFY(!w.undoAction->isEnabled()); // the series was the only step

    // One redo must bring back all three records, in the same rows as before.
    Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(Rows(w), after);
    QCOMPARE(SaveCaption(w), kRed);
    QVERIFY(!w.redoAction->isEnabled());
    QCOMPARE(main_->folder().read(), kList);
}

void MovingFeastTest::leavingChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Esc in a dropped-down list") << "Esc in drop-down";
    QTest::newRow("Отмена") << "Отмена";
    QTest::newRow("close box") << "close box";
}

void MovingFeastTest::leavingChangesNothing() {
    QFETCH(QString, how);
    Tfrm_hol& w = window();
    bool left = false;
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 // A complete and valid entry, so that nothing is added because the dialog was
                 // left, and not because a check refused it.
                 Fill(dialog, {Utf8("День матери"), "-1SU/10", 2024, 2030, true, "RUS"});
                 if (how == "Esc") {
                     Key(&dialog, Qt::Key_Escape);
                 } else if (how == "Esc in drop-down") {
                     FocusField(dialog.monthBox);
                     // F4 drops the list down; the wait makes sure that it is open and takes the
                     // Esc itself.
                     Key(&dialog, Qt::Key_F4);
                     QTRY_VERIFY(dialog.monthBox->view()->isVisible());
                     // A single Esc in the open list has to close the dialog too: `left` is read
                     // right after it and must be true.
                     Key(dialog.monthBox->view(), Qt::Key_Escape);
                 } else if (how == "Отмена") {
                     Click(dialog.cancelButton);
                 } else {
                     CloseBox(&dialog);
                 }
                 left = !dialog.isVisible();
             }),
             1);
    QVERIFY(left);
    QVERIFY(MessageBox::shown().empty());
    QTRY_VERIFY(w.isActiveWindow());
    QVERIFY(w.lst_Hol->hasFocus());
    QVERIFY(!w.undoAction->isEnabled()); // no step either
    expectNothingChanged();
}

void MovingFeastTest::aSecondRunAddsOnlyWhatIsMissing_data() {
    QTest::addColumn<int>("to");              // the second run's last year; both start in 2024
    QTest::addColumn<QString>("preview");     // the second run's
    QTest::addColumn<QStringList>("message"); // said on Enter, the dialog staying open
    QTest::addColumn<int>("added");
    // A message stands for a dialog that stays open. An empty list, as in the next row, stands for
    // one that closes without a box.
    QTest::newRow("the same years: nothing, and it says so")
        << 2026
        << "2024: 14.05, вт — уже есть\n2025: 29.04, вт — уже есть\n2026: 21.04, вт — уже есть"
        << QStringList{Utf8("Подвижный праздник"),
                       Utf8("Все даты этих лет уже есть в списке: добавлять нечего.")}
        << 0;
    QTest::newRow("a year more: that year alone")
        << 2027
        << "2024: 14.05, вт — уже есть\n2025: 29.04, вт — уже есть\n2026: 21.04, вт — уже "
           "есть\n2027: 11.05, вт"
        << QStringList() << 1;
}

void MovingFeastTest::aSecondRunAddsOnlyWhatIsMissing() {
    QFETCH(int, to);
    QFETCH(QString, preview);
    QFETCH(QStringList, message);
    QFETCH(int, added);
    Tfrm_hol& w = window();
    // Two states are kept, before the first run and after it, because the undo at the end leads to
    // one or the other.
    const QStringList original = Rows(w);
    add(Radunitsa(2024, 2026));
    const QStringList first = Rows(w);
    QString shown;
    bool stayedOpen = false;
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 Fill(dialog, Radunitsa(2024, to));
                 QTRY_COMPARE(dialog.previewText(), preview);
                 shown = dialog.previewText();
                 Key(&dialog, Qt::Key_Return);
                 stayedOpen = dialog.isVisible();
             }),
             1);
    QCOMPARE(shown, preview);
    // The dialog stays open exactly when it had something to say, so the user can change the years
    // and try again.
    QCOMPARE(stayedOpen, !message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(MessageBox::shown().empty());
    } else {
        QCOMPARE(MessageBox::shown().size(), 1u);
        QCOMPARE(MessageBox::shown().front().kind, MessageBox::Kind::Plain);
        QCOMPARE(QStringList({MessageBox::shown().front().title, MessageBox::shown().front().text}),
                 message);
    }
    QCOMPARE(Rows(w).size(), first.size() + added);
    // One step for each run that added something.
    QTRY_VERIFY(w.isActiveWindow());
    Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_Z));
    // If the second run added 2027, undo takes back that year alone and leaves the first three. If
    // it added nothing it made no step, and the same key takes back the first run.
    QCOMPARE(Rows(w), added ? first : original);
}

void MovingFeastTest::nothingToAddIsSaid_data() {
    QTest::addColumn<Series>("series");
    QTest::addColumn<QString>("message");
    // 2023 is covered by a record for every country, 2024 by one of BLR's own whose name begins
    // with a small letter. Both count as the same feast.
    QTest::newRow("every year already in the list")
        << Radunitsa(2023, 2024) << Utf8("Все даты этих лет уже есть в списке: добавлять нечего.");
    // None of 2025 to 2027 is a leap year, so February has no fifth Sunday. The message differs
    // from the one for dates already listed.
    QTest::newRow("no year has such a day")
        << Series{Utf8("Пятое воскресенье"), "5SU/02", 2025, 2027, false, {}}
        << Utf8("В эти годы такого дня нет: добавлять нечего.");
}

void MovingFeastTest::nothingToAddIsSaid() {
    QFETCH(Series, series);
    QFETCH(QString, message);
    // Радуница of 2023 and 2024 as one ALL record would hold it: the file's own.
    const std::string listed =
        kList + FileText({"04 25 ALL 1 2023 2024 Радуница", "05 14 BLR 1 2024 2025 радуница"});
    // Written over the list that init's window has read, so main_ is opened again to load it.
    main_->folder().write(listed);
    Tfrm_hol& w = main_->open();
    const QStringList before = Rows(w);
    bool stayedOpen = false;
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 Fill(dialog, series);
                 Key(&dialog, Qt::Key_Return);
                 stayedOpen = dialog.isVisible();
             }),
             1);
    QVERIFY(stayedOpen);
    QCOMPARE(MessageBox::shown().size(), 1u);
    QCOMPARE(MessageBox::shown().front().text, message);
    QCOMPARE(Rows(w), before);
    QVERIFY(!w.countryView().dirty());
    // The file is compared with the list written above, not with kList, so expectNothingChanged
    // would not do here.
    QCOMPARE(main_->folder().read(), listed);
}

void MovingFeastTest::entryChecks_data() {
    QTest::addColumn<Series>("series");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    const QString country = Utf8("Название страны должно состоять из 3 символов");
    const QString name = Utf8("Введите название события");
    QTest::newRow("no name") << Series{QString(), "pascha+9", 2024, 2026, false, {}} << "nameField"
                             << name;
    QTest::newRow("a blank name") << Series{"   ", "pascha+9", 2024, 2026, false, {}} << "nameField"
                                  << name;
    QTest::newRow("a two-letter country")
        << Series{Utf8("Радуница"), "pascha+9", 2024, 2026, false, "XY"} << "countryBox" << country;
    QTest::newRow("no country") << Series{Utf8("Радуница"), "pascha+9", 2024, 2026, false, ""}
                                << "countryBox" << country;
    // Both entries are wrong here, yet a single box is expected, and it is about the country: the
    // checks stop at the first failure.
    QTest::newRow("the country comes before the name")
        << Series{QString(), "pascha+9", 2024, 2026, false, "X"} << "countryBox" << country;
    // The year box itself takes 1000; the limit of 1583 to 4099 belongs to the reckoning of Easter
    // and is reported only after the country and the name have passed.
    QTest::newRow("then the years")
        << Series{Utf8("Радуница"), "pascha+9", 1000, 1001, false, {}} << "fromYearBox"
        << Utf8("Пасха считается для годов с 1583 по 4099, а не для 1000");
}

// As in the event dialog: one box, the field to correct focused, the dialog
// open, nothing added.
void MovingFeastTest::entryChecks() {
    QFETCH(Series, series);
    QFETCH(QString, field);
    QFETCH(QString, message);
    bool stayedOpen = false, focused = false;
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 Fill(dialog, series);
                 // The focus is first put on a field that no row expects, so finding it on the
                 // wrong entry afterwards shows that the dialog moved it there.
                 FocusField(dialog.previewArea);
                 Click(dialog.addButton);
                 stayedOpen = dialog.isVisible();
                 focused = HasFocus(dialog, dialog.findChild<QWidget*>(field));
             }),
             1);
    QVERIFY(stayedOpen);
    QVERIFY(focused);
    QCOMPARE(MessageBox::shown().size(), 1u);
    const MessageBox::Shown& box = MessageBox::shown().front();
    QCOMPARE(box.kind, MessageBox::Kind::Plain);
    QCOMPARE(box.title, Utf8("Ошибка"));
    QCOMPARE(box.text, message);
    expectNothingChanged();
}

void MovingFeastTest::sameRecordsAsTheCli_data() {
    QTest::addColumn<QString>("listed"); // a record line put in the file first
    QTest::addColumn<Series>("series");
    // 2025 is listed for every country, in small letters, so the editor and the command must both
    // pass over it and add 2024, 2026 and 2027.
    QTest::newRow("Радуница, a year already listed for every country")
        << "04 29 ALL 1 2025 2026 радуница" << Radunitsa(2024, 2027);
    // In this long range February has a fifth Sunday only in 2032 and 2060, so nearly all the
    // years are ones to pass over.
    QTest::newRow("a fifth Sunday, another country")
        << QString() << Series{Utf8("Пятое воскресенье"), "5SU/02", 2028, 2060, false, "KAZ"};
}

// The dialog plans as `tavorin-cli series` does: the same file comes out of
// the editor's save as out of the command on a copy of the list.
void MovingFeastTest::sameRecordsAsTheCli() {
    QFETCH(QString, listed);
    QFETCH(Series, series);
    const std::string list =
        kList + (listed.isEmpty() ? std::string() : Cp1251(listed.toStdString()) + "\r\n");
    main_->folder().write(list);
    QTemporaryDir copyFolder;
    QVERIFY(copyFolder.isValid());
    const QString copy = copyFolder.filePath("Tavorin.txt");
    {
        // The inner block closes the file before the command starts, so the command finds the
        // whole list on disk and not a part still in the buffer.
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(list.data(), qint64(list.size()));
    }
    Tfrm_hol& w = main_->open();
    add(series);
    QTRY_VERIFY(w.isActiveWindow());
    Keys(&w, QKeySequence::Save);
    // Without this, a series that added nothing on either side would leave two equal files and
    // pass.
    QVERIFY(main_->folder().read() != list);

    // The same series as command line arguments. Without a country of its own it goes to BLR, the
    // file's country, which the dialog offers as well.
    QStringList arguments = {"series",    series.rule,
                             "--name",    series.name,
                             "--country", series.country.value_or("BLR"),
                             "--from",    QString::number(series.from),
                             "--to",      QString::number(series.to),
                             "-f",        copy};
    if (series.dayOff) {
        arguments << "--day-off";
    }
    QProcess cli;
    cli.start(QStringLiteral(TAVORIN_CLI_PATH), arguments);
    QVERIFY(cli.waitForFinished(30000));
    // The command's error output becomes the failure message, so a refused argument can be read in
    // the test log.
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    // Compares bytes, so the order of the records, the line ends and the encoding must agree, not
    // just the set of records.
    QCOMPARE(main_->folder().read(), ReadBytes(copy.toStdString()));
}

// The days of the shown year are marked as days off, the next year's too;
// the series ends where it was asked to.
void MovingFeastTest::yearCalendarMarksTheSeries() {
    Tfrm_hol& w = window();
    const int thisYear = QDate::currentDate().year();
    const tavorin::MovingRule rule = RuleOf("pascha+9");
    add(Radunitsa(thisYear, thisYear + 1));
    QTRY_VERIFY(w.isActiveWindow());
    Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_K));
    auto* calendar = w.findChild<YearCalendarWindow*>();
    QVERIFY(calendar != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(calendar));
    // The series covers the first two years; the third lies past its end, so its day must not show
    // the feast.
    for (const int year : {thisYear, thisYear + 1, thisYear + 2}) {
        FocusField(calendar->yearBox);
        Keys(calendar, QKeySequence::SelectAll);
        Type(calendar, QString::number(year));
        // The calendar must have taken the typed year before its days are asked about, or the
        // checks below would read another year.
        QCOMPARE(calendar->year(), year);
        const auto date = tavorin::DateOf(rule, year);
        const QString tip = calendar->dayToolTip(date->month, date->day);
        const bool inSeries = year <= thisYear + 1;
        QCOMPARE(tip.contains(Utf8("Радуница (BLR)")), inSeries);
        if (inSeries) {
            QCOMPARE(calendar->dayLook(date->month, date->day).background,
                     EventTableModel::kNonWorkingBackground);
            QVERIFY(calendar->dayLook(date->month, date->day).bold);
        }
        // Only that day of the year.
        const auto dayBefore = tavorin::DateOf(RuleOf("pascha+8"), year);
        // The day before is rule "pascha+8". Neither in the two years of the series nor in the
        // year after may it carry the name.
        QVERIFY(!calendar->dayToolTip(dayBefore->month, dayBefore->day).contains(Utf8("Радуница")));
    }
}

// Saved by Ctrl+S and read back by a new window: the same rows, and the
// dialog finds every year there already.
void MovingFeastTest::savedAndReadBack() {
    add(Radunitsa());
    // A second series of another kind, not a day off, so the reading back covers both kinds of
    // record.
    add({Utf8("День матери"), "-1SU/10", 2024, 2025, false, {}});
    Tfrm_hol& w = window();
    const QStringList rows = Rows(w);
    QTRY_VERIFY(w.isActiveWindow());
    Keys(&w, QKeySequence::Save);
    // Kept so that the last save, from the new window, can be compared with it.
    const std::string saved = main_->folder().read();

    Tfrm_hol& reread = main_->open();
    QCOMPARE(Rows(reread), rows);
    QString preview;
    QCOMPARE(runDialog([&](MovingFeastDialog& dialog) {
                 Fill(dialog, Radunitsa());
                 // The preview is refreshed after a pause in the typing. Its last line is 2026, so
                 // the mark at the end shows that the plan for the new fields has arrived.
                 QTRY_VERIFY(dialog.previewText().endsWith(Utf8("— уже есть")));
                 preview = dialog.previewText();
             }),
             1);
    // Three marks for three years: each record was recognised after the round trip through the
    // file.
    QCOMPARE(preview.count(Utf8("— уже есть")), 3);
    // Opening another window does not by itself make it active, and the Ctrl+S below must reach
    // this one.
    QVERIFY(SwitchTo(reread));
    Keys(&reread, QKeySequence::Save);
    // Saving what was just read must give the same bytes, so opening and saving alone never
    // changes a file.
    QCOMPARE(main_->folder().read(), saved);
}

void MovingFeastTest::controlsHaveNames() {
    // Made without a main window and never shown: the names must be there as soon as the dialog is
    // constructed.
    MovingFeastDialog dialog;
    // Object names, by which the other tests find the widgets, paired with the label a screen
    // reader should give. A renamed widget or label has to be changed here too.
    const std::pair<const char*, const char*> controls[] = {
        {"countryBox", "Страна"},
        {"nameField", "Название"},
        {"dayOffCheck", "Не рабочий день"},
        {"paschaOption", "Пасха (православная)"},
        {"easterOption", "Пасха (западная)"},
        {"offsetBox", "Смещение, дней"},
        {"weekdayOption", "День недели месяца"},
        {"nthBox", "Который"},
        {"weekdayBox", "День недели"},
        {"monthBox", "Месяц"},
        {"fromYearBox", "Годы с"},
        {"toYearBox", "по"},
        {"previewArea", "Даты"},
        {"addButton", "Добавить"},
        {"cancelButton", "Отмена"},
    };
    for (const auto& [name, spoken] : controls) {
        QWidget* widget = dialog.findChild<QWidget*>(name);
        QVERIFY2(widget != nullptr, name);
        // It is enough that the label occurs in one of the widget's spoken names, so a longer name
        // or an added key hint still passes.
        QVERIFY2(SpokenNames(widget).join('|').contains(Utf8(spoken)), name);
    }
}

QTEST_MAIN(MovingFeastTest)
#include "tst_moving_feast.moc"
