// The year at a glance driven as a user would: Ctrl+K, the year typed in,
// the marked days, hover, double-click, following the list, Esc.

#include "tests/ui/ui_test_support.h"
#include "ui/edit.h"
#include "ui/event_table_model.h"
#include "ui/hol.h"
#include "ui/message_box.h"
#include "ui/year_calendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <cstdlib>

using tavorin::ui::DayLook;
using tavorin::ui::EventTableModel;
using tavorin::ui::MessageBox;
using tavorin::ui::YearCalendarWindow;
using namespace tavorin::ui::test;

// Drives the year window through real key presses and mouse events and checks what it then shows.
// Each test gets a fresh main window over one fixed list, opens the calendar from it with Ctrl+K,
// types a year and compares titles, day looks, tooltips or selection. Expected looks are built
// from the same colour constants the windows use, so a change of palette does not break the tests,
// while a change in which look a day gets does. The drawing test also reads pixels back from a
// grabbed image. Registering DayLook as a metatype is what lets it be a column of the test data.
Q_DECLARE_METATYPE(DayLook)

namespace {

// RUS shows, in list order: both new years, leap, women, victory, parade,
// constitution, and in 2024 a working Saturday and a shortened one.
const std::string kCalendarList = FileText({
    "RUS",
    "01 01 RUS 0           Новый год",
    "01 01 ALL 1           Новый год",
    "05 09 RUS 0           Парад",
    "05 09 ALL 1 1945      День Победы",
    "02 29 RUS 0           Високосный день",
    "03 08 ALL 0      2005 Женский день",
    "12 12 RUS 1 1993      День Конституции",
    "07 03 BLR 1 1944      День Независимости",
    "04 27 RUS 0 2024 2025 Рабочая суббота",
    "11 02 RUS 0 2024 2025 Сокращённая рабочая суббота",
});

// The third value tells a day with an event from one without: false in the two plain looks, true
// in the rest. The fourth is given for the shortened day alone and otherwise keeps its default.
const DayLook kPlainDay{YearCalendarWindow::kPlainBackground, YearCalendarWindow::kPlainNumber,
                        false};
// A weekend differs from a plain day by its number's colour; the background stays the same.
const DayLook kPlainWeekend{YearCalendarWindow::kPlainBackground,
                            YearCalendarWindow::kWeekendNumber, false};
// An event that is not a day off leaves both colours as they were, so the flag is the sole
// difference from a plain day.
const DayLook kWorkingEvent{YearCalendarWindow::kPlainBackground, YearCalendarWindow::kPlainNumber,
                            true};
// An event on a weekend does not take away the weekend's colour: 8 March 2003, a Saturday, looks
// like this, and 8 March 2004, a Monday, like the look above.
const DayLook kWeekendEvent{YearCalendarWindow::kPlainBackground,
                            YearCalendarWindow::kWeekendNumber, true};
// A day off borrows both colours from the main window's table, so the same day is marked alike in
// list and calendar.
const DayLook kDayOff{EventTableModel::kNonWorkingBackground, EventTableModel::kNonWorkingFlagText,
                      true};
// Where a day off falls on a weekend, the background comes from the day off and the number keeps
// the weekend's colour. 12 December 1993, a Sunday, is the case in the data below.
const DayLook kWeekendDayOff{EventTableModel::kNonWorkingBackground,
                             YearCalendarWindow::kWeekendNumber, true};
// A working Saturday as a working day's event, a shortened one underlined.
const DayLook kShortenedEvent{YearCalendarWindow::kPlainBackground,
                              YearCalendarWindow::kPlainNumber, true, true};

QString Title(int year) {
    return QString::fromUtf8("Календарь на %1 год").arg(year);
}

} // namespace

// The tests share no state from one to the next: init() builds the main window anew before each
// test and each data row, and cleanup() drops it. The calendar is not kept in a field, because
// openCalendar() finds it among the main window's children.
class YearCalendarTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ctrlKOpensOneWindow();
    void weeksStartOnMonday();
    void typedYearChangesTitleAndMarks_data();
    void typedYearChangesTitleAndMarks();
    void hoverShowsTheDaysEvents();
    void toolTipText_data();
    void toolTipText();
    void doubleClickSelectsTheDaysFirstEvent_data();
    void doubleClickSelectsTheDaysFirstEvent();
    void followsAnAddInTheMainWindow_data();
    void followsAnAddInTheMainWindow();
    void followsACountrySwitch();
    void escapeClosesIt();
    void minimumSizeLeavesRoomForTheNumbers();

private:
    YearCalendarWindow& openCalendar();
    void showYear(YearCalendarWindow& calendar, int year);

    // Owns the main window and the list it works on; set between init() and cleanup(), so the
    // helpers may dereference it without a check.
    std::unique_ptr<MainWindowUnderTest> main_;
};

void YearCalendarTest::initTestCase() {
    PrepareApplication();
}

// Qt Test runs this before every data row too, not just once per function. Hiding the tooltip
// first keeps a text left by an earlier hover from being taken for the one under test.
void YearCalendarTest::init() {
    MessageBox::setScripted(true);
    QToolTip::hideText();
    main_ = std::make_unique<MainWindowUnderTest>(kCalendarList);
    main_->open();
}

void YearCalendarTest::cleanup() {
    main_.reset();
}

// Ctrl+K in the main window.
YearCalendarWindow& YearCalendarTest::openCalendar() {
    // Shortcuts go to the active window, so the main window has to be in front before Ctrl+K is
    // sent. A miss here is just a warning, since the check after the key press decides.
    Tfrm_hol& w = *main_->window();
    if (!QTest::qWaitForWindowActive(&w)) {
        qWarning("the main window is not active");
    }
    Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_K));
    auto* calendar = w.findChild<YearCalendarWindow*>();
    // QVERIFY returns without a value and so cannot be used in a function that returns a
    // reference. With no calendar there is nothing to refer to, hence the end of the whole run.
    if (calendar == nullptr || !QTest::qWaitForWindowActive(calendar)) {
        qFatal("Ctrl+K opened no calendar");
    }
    return *calendar;
}

// Types the year over the field's text.
void YearCalendarTest::showYear(YearCalendarWindow& calendar, int year) {
    // Ctrl+A selects the old year, so the first digit typed replaces it; without it the new digits
    // would be added to the old ones. A failed comparison returns from this helper alone: the
    // calling test is marked failed but runs on.
    FocusField(calendar.yearBox);
    Key(&calendar, Qt::Key_A, Qt::ControlModifier);
    Type(&calendar, QString::number(year));
    QCOMPARE(calendar.year(), year);
}

void YearCalendarTest::ctrlKOpensOneWindow() {
    Tfrm_hol& w = *main_->window();
    YearCalendarWindow& calendar = openCalendar();
    const int thisYear = QDate::currentDate().year();
    QCOMPARE(calendar.windowTitle(), Title(thisYear));
    QCOMPARE(calendar.yearBox->value(), thisYear);
    QVERIFY(calendar.width() >= YearCalendarWindow::kMinimumWidth);
    QVERIFY(calendar.height() >= YearCalendarWindow::kMinimumHeight);
    QCOMPARE(calendar.countryLabel->text(), QString::fromUtf8("Страна: RUS"));
    for (int month = 1; month <= 12; ++month) {
        QVERIFY(calendar.findChild<QWidget*>(QStringLiteral("Month%1").arg(month)) != nullptr);
    }
    // The main window must be active again, or the second Ctrl+K would go to the calendar. The
    // count of children at the end then shows that no second window was made behind the first.
    QVERIFY(SwitchTo(w));
    Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_K)); // brings the same window forward
    QVERIFY(QTest::qWaitForWindowActive(&calendar));
    QCOMPARE(w.findChildren<YearCalendarWindow*>().size(), 1);
}

// 1 January 2024 is a Monday: the first column; Sunday the 7th ends its row.
void YearCalendarTest::weeksStartOnMonday() {
    YearCalendarWindow& calendar = openCalendar();
    showYear(calendar, 2024);
    const QRect monday = calendar.dayRect(1, 1);
    const QRect sunday = calendar.dayRect(1, 7);
    const QRect nextMonday = calendar.dayRect(1, 8);
    QCOMPARE(sunday.top(), monday.top());
    // Seven columns of equal width: Sunday stands six widths to the right of Monday, in the same
    // row.
    QCOMPARE(sunday.left(), monday.left() + 6 * monday.width());
    QCOMPARE(nextMonday.left(), monday.left());
    QVERIFY(nextMonday.top() > monday.top());
    // The grid answers in its own coordinates, whereas the window's dayRect(month, day) above
    // takes the month as well. Index 0 is January. A point one pixel above and left of day 1 lies
    // outside the days, and dayAt() says so with 0.
    const tavorin::ui::MonthGrid& january = *calendar.monthGrids[0];
    QCOMPARE(january.dayAt(january.dayRect(31).center()), 31);
    QCOMPARE(january.dayAt(january.dayRect(1).topLeft() - QPoint(1, 1)), 0); // the day names
}

void YearCalendarTest::typedYearChangesTitleAndMarks_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<DayLook>("look");
    // The years in the list are a half-open range: the first counts, the second does not. Women's
    // Day ends with 2005, so it is marked in 2004 and plain in 2005; Constitution Day starts with
    // 1993, so it is marked in 1993 and plain in 1992.
    QTest::newRow("working-day event, Monday") << 2004 << 3 << 8 << kWorkingEvent;
    QTest::newRow("withdrawn that year") << 2005 << 3 << 8 << kPlainDay;
    QTest::newRow("29 February, leap year") << 2024 << 2 << 29 << kWorkingEvent;
    QTest::newRow("working-day event, Saturday") << 2003 << 3 << 8 << kWeekendEvent;
    QTest::newRow("day off, Monday") << 1994 << 12 << 12 << kDayOff;
    QTest::newRow("day off, Sunday") << 1993 << 12 << 12 << kWeekendDayOff;
    QTest::newRow("not yet introduced, Saturday") << 1992 << 12 << 12 << kPlainWeekend;
    // On 9 May two events meet, RUS with flag 0 and ALL with flag 1. One day off is enough to mark
    // the day as off, although the working-day event comes first in the file.
    QTest::newRow("day off beside a working-day event") << 2005 << 5 << 9 << kDayOff;
    QTest::newRow("day off beside a working-day event, Sunday") << 2004 << 5 << 9 << kWeekendDayOff;
    QTest::newRow("other country's day") << 2004 << 7 << 3 << kPlainWeekend;
    // 27 April 2024 is a Saturday, yet its number has the working day's colour, unlike 8 March
    // 2003 above. The range 2024 to 2025 covers 2024 alone, so 27 April 2025, a Sunday, is an
    // ordinary weekend.
    QTest::newRow("working Saturday") << 2024 << 4 << 27 << kWorkingEvent;
    QTest::newRow("working Saturday, a year later") << 2025 << 4 << 27 << kPlainWeekend;
    QTest::newRow("shortened working Saturday") << 2024 << 11 << 2 << kShortenedEvent;
}

namespace {

// Whether the cell shows a pixel of about `colour`: the number's strokes,
// smoothed at their edges into the background.
bool Shows(const QImage& image, const QRect& cell, const QColor& colour) {
    // The tolerance applies to red, green and blue separately: a channel value of 200 accepts 152
    // to 248. Widening it beyond the distance between the two reds would let one pass for the
    // other.
    constexpr int kNear = 48; // a day off's red and the weekend's are farther apart
    // QRect's bottom() and right() are the last row and column inside the cell, hence the
    // inclusive bounds.
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor shown = image.pixelColor(x, y);
            if (std::abs(shown.red() - colour.red()) <= kNear &&
                std::abs(shown.green() - colour.green()) <= kNear &&
                std::abs(shown.blue() - colour.blue()) <= kNear) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// What is drawn: the look, the cell's background and its number's colour on
// the screen.
void YearCalendarTest::typedYearChangesTitleAndMarks() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(DayLook, look);
    YearCalendarWindow& calendar = openCalendar();
    showYear(calendar, year);
    QCOMPARE(calendar.windowTitle(), Title(year));
    // First the look the window reports, then the pixels, so a failure tells a wrong decision from
    // wrong painting.
    QCOMPARE(calendar.dayLook(month, day), look);
    const QRect cell = calendar.dayRect(month, day);
    QVERIFY(!cell.isEmpty());
    // Cell coordinates serve directly as pixel positions in the image, which takes one image pixel
    // per widget unit. The background is sampled two pixels in from the corner, where no digit is
    // expected; the number's colour is searched for in the whole cell.
    const QImage shown = calendar.grab().toImage();
    QCOMPARE(shown.pixelColor(cell.topLeft() + QPoint(2, 2)), look.background);
    QVERIFY(Shows(shown, cell, look.number));
}

void YearCalendarTest::hoverShowsTheDaysEvents() {
    YearCalendarWindow& calendar = openCalendar();
    showYear(calendar, 2004);
    // The move goes to the top-level window so that it travels the way a real pointer event does,
    // down to the grid under it. The tooltip comes up later, so the comparison is retried.
    QTest::mouseMove(TopLevelOf(&calendar), calendar.dayRect(5, 9).center());
    QTRY_COMPARE(QToolTip::text(), QString::fromUtf8("День Победы (ALL)\nПарад (RUS)"));
}

void YearCalendarTest::toolTipText_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("names");
    // List order is not file order: the file has the RUS parade before the ALL victory day, and
    // the tooltip names ALL first. The New Year row shows the same, and that two equal names are
    // kept as two lines.
    QTest::newRow("two events, list order") << 2004 << 5 << 9 << "День Победы (ALL)\nПарад (RUS)";
    QTest::newRow("before one was introduced") << 1944 << 5 << 9 << "Парад (RUS)";
    QTest::newRow("one event") << 2024 << 2 << 29 << "Високосный день (RUS)";
    QTest::newRow("one name for ALL and the country")
        << 2024 << 1 << 1 << "Новый год (ALL)\nНовый год (RUS)";
    QTest::newRow("no event") << 2004 << 5 << 10 << "";
}

void YearCalendarTest::toolTipText() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, names);
    YearCalendarWindow& calendar = openCalendar();
    showYear(calendar, year);
    QCOMPARE(calendar.dayToolTip(month, day), names);
}

void YearCalendarTest::doubleClickSelectsTheDaysFirstEvent_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("selected");
    QTest::newRow("two events: the first") << 5 << 9 << "0509ALL";
    QTest::newRow("one event") << 12 << 12 << "1212RUS";
    QTest::newRow("no event: nothing") << 5 << 10 << "";
}

void YearCalendarTest::doubleClickSelectsTheDaysFirstEvent() {
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, selected);
    Tfrm_hol& w = *main_->window();
    YearCalendarWindow& calendar = openCalendar();
    showYear(calendar, 2004);
    DoubleClick(&calendar, calendar.dayRect(month, day).center());
    // An empty optional means no selection; it becomes an empty string, which equals the ""
    // expected for 10 May.
    const auto row = w.countryView().selectedRow();
    QCOMPARE(row ? QString::fromLatin1(w.countryView().row(*row).key()) : QString(), selected);
    if (row) {
        // The view's selected position and the table's selected row are separate things and have
        // to agree.
        QCOMPARE(w.lst_Hol->selectionModel()->selectedRows().front().row(), int(*row));
        // Window activation is up to the window system and may take a moment, so it is retried. On
        // a day without events the calendar is to stay in front.
        QTRY_VERIFY(w.isActiveWindow());
    } else {
        QVERIFY(calendar.isActiveWindow());
    }
}

void YearCalendarTest::followsAnAddInTheMainWindow_data() {
    QTest::addColumn<QString>("country");
    QTest::addColumn<DayLook>("look");
    QTest::addColumn<QString>("names");
    QTest::newRow("the shown country") << "RUS" << kDayOff << QString::fromUtf8("Новый день (RUS)");
    QTest::newRow("ALL") << "ALL" << kDayOff << QString::fromUtf8("Новый день (ALL)");
    // Its row stays in the list until the next load, but the calendar is RUS's.
    QTest::newRow("another country") << "BLR" << kPlainDay << QString();
}

void YearCalendarTest::followsAnAddInTheMainWindow() {
    QFETCH(QString, country);
    QFETCH(DayLook, look);
    QFETCH(QString, names);
    Tfrm_hol& w = *main_->window();
    YearCalendarWindow& calendar = openCalendar();
    showYear(calendar, 2004);
    // Checked before the add, so that the look found afterwards is known to come from it. 24
    // August 2004 is a Tuesday, which keeps weekend colours out of the result.
    QCOMPARE(calendar.dayLook(8, 24), kPlainDay);
    // The driver must exist before Insert is pressed: the dialog is modal, and the key press does
    // not return until it closes.
    DialogDriver driver([&country](Tfrm_edit& dialog) {
        dialog.cmb_Region->setEditText(country);
        dialog.txt_Name->setText(QString::fromUtf8("Новый день"));
        // The boxes count from 0: index 7 is August and index 23 the 24th, which gives the key
        // 0824.
        dialog.txt_Month->setCurrentIndex(7);
        dialog.txt_Day->setCurrentIndex(23);
        dialog.chk_Vih->setChecked(true);
        Click(dialog.cmd_Yes);
    });
    Key(&w, Qt::Key_Insert);
    QCOMPARE(driver.openings(), 1);
    QVERIFY(KeysOf(w).contains("0824" + country));
    QCOMPARE(calendar.dayToolTip(8, 24), names); // read again from the list
    QCOMPARE(calendar.dayLook(8, 24), look);
    QCOMPARE(calendar.countryLabel->text(), QString::fromUtf8("Страна: RUS"));
    // 12 December sorts after the new 24 August row. A calendar still holding the old positions
    // would select the row before it.
    DoubleClick(&calendar, calendar.dayRect(12, 12).center()); // positions moved on by one
    QCOMPARE(w.countryView().row(*w.countryView().selectedRow()).key(), "1212RUS");
}

// A reload of the rows: the other country's days, not the old ones.
void YearCalendarTest::followsACountrySwitch() {
    Tfrm_hol& w = *main_->window();
    YearCalendarWindow& calendar = openCalendar();
    showYear(calendar, 2004);
    FocusField(w.cmb_Region);
    // One letter is enough for the box to settle on BLR. The looks are retried, since the calendar
    // may catch up a little later.
    Type(&w, "B");
    QCOMPARE(w.cmb_Region->currentText(), "BLR");
    QCOMPARE(calendar.countryLabel->text(), QString::fromUtf8("Страна: BLR"));
    QTRY_COMPARE(calendar.dayLook(7, 3), kWeekendDayOff); // a Saturday
    QCOMPARE(calendar.dayLook(12, 12), kPlainWeekend);
    QCOMPARE(calendar.dayToolTip(5, 9), QString::fromUtf8("День Победы (ALL)"));
}

void YearCalendarTest::escapeClosesIt() {
    Tfrm_hol& w = *main_->window();
    YearCalendarWindow& calendar = openCalendar();
    // With the focus in the year box, Esc first reaches a field that handles keys itself and still
    // has to close the window. The main window stays open.
    FocusField(calendar.yearBox);
    Key(&calendar, Qt::Key_Escape);
    QVERIFY(!calendar.isVisible());
    QVERIFY(w.isVisible());
}

// At the smallest size the window takes, every day's number, bold as a
// marked day's, has its cell with room to spare on each side.
void YearCalendarTest::minimumSizeLeavesRoomForTheNumbers() {
    YearCalendarWindow& calendar = openCalendar();
    QVERIFY(calendar.minimumWidth() >= YearCalendarWindow::kMinimumWidth);
    QVERIFY(calendar.minimumHeight() >= YearCalendarWindow::kMinimumHeight);
    calendar.resize(calendar.minimumSize());
    QTRY_COMPARE(calendar.size(), calendar.minimumSize());
    // Applies the layout at once; otherwise the cells measured below could still have their places
    // from the larger size.
    calendar.layout()->activate();
    for (const tavorin::ui::MonthGrid* grid : calendar.monthGrids) {
        QFont bold = grid->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        const int room = metrics.averageCharWidth(); // half a character each side
        for (int day = 1; day <= tavorin::DaysInMonth(calendar.year(), grid->month()); ++day) {
            const QRect cell = grid->dayRect(day);
            const QRect number = metrics.boundingRect(QString::number(day));
            // With an average character of 8 pixels, a number 16 wide needs a cell at least 24
            // wide. The height asks for the font's full line and two pixels more.
            QVERIFY2(cell.width() >= number.width() + room && cell.height() >= metrics.height() + 2,
                     qPrintable(QStringLiteral("%1.%2: %3x%4")
                                    .arg(day)
                                    .arg(grid->month())
                                    .arg(cell.width())
                                    .arg(cell.height())));
            // A cell may be large enough and still be cut off, as in the last row of a month that
            // spreads over six weeks.
            QVERIFY(grid->rect().contains(cell));
        }
    }
}

// Supplies main() with an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(YearCalendarTest)
#include "tst_year_calendar.moc"
