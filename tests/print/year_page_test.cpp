// The printed year laid out and drawn: weeks from Monday, each day's look as
// on the screen, and the events running on to further pages without ever
// leaving the page or crossing the months.

#include "print/day_look.h"
#include "print/year_page.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cstdlib>
#include <set>
#include <tuple>

using namespace tavorin;
using tavorin::print::YearPage;
using tavorin::print::YearSheet;

Q_DECLARE_METATYPE(QColor)

namespace {

// A4 landscape's printable area on a 96 dpi image, as on paper.
QImage PageImage() {
    const QRect area = print::YearPageLayout().paintRectPixels(96);
    QImage image(area.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

// 2026: 1 January (Thursday) and 9 May (Saturday) days off, 1 April
// (Wednesday) a working-day event, 3 October a working Saturday, 10 October a
// shortened working Saturday and 30 April (Thursday) a shortened day.
YearPage PageOf2026(std::size_t events = 0) {
    YearPage page;
    page.year = 2026;
    page.country = QStringLiteral("RUS");
    page.marks = YearMarks(2026);
    page.marks.add(1, 1, 0, true);
    page.marks.add(4, 1, 1, false);
    page.marks.add(5, 9, 2, true);
    page.marks.add(10, 3, 3, false, DayMarker::Working);
    page.marks.add(10, 10, 4, false, DayMarker::Shortened);
    page.marks.add(4, 30, 5, false, DayMarker::Shortened);
    for (std::size_t i = 0; i < events; ++i) {
        const int day = static_cast<int>(i % 28) + 1;
        const int month = static_cast<int>(i / 28 % 12) + 1;
        page.events.push_back({month, day, WeekdayFromMonday(2026, month, day),
                               "Event " + std::to_string(i), "RUS", i % 2 == 0});
    }
    return page;
}

bool Near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of about `colour` in the cell: the number's strokes, smoothed at
// their edges.
int PixelsOf(const QImage& image, const QRect& cell, const QColor& colour, int tolerance = 48) {
    int count = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            count += Near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class YearPageTest : public QObject {
    Q_OBJECT
private slots:
    void weeksStartOnMonday_data();
    void weeksStartOnMonday();
    void monthsStayApartAndOnThePage();
    void dayLooks_data();
    void dayLooks();
    void markedDaysAreBold();
    void eventsRunOnToFurtherPages_data();
    void eventsRunOnToFurtherPages();
    void furtherPagesHoldNoMonths();
};

void YearPageTest::weeksStartOnMonday_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("column"); // 0 Monday
    QTest::addColumn<int>("week");   // 0 the week of the 1st
    QTest::newRow("1 January 2026, Thursday") << 2026 << 1 << 1 << 3 << 0;
    QTest::newRow("4 January 2026, Sunday") << 2026 << 1 << 4 << 6 << 0;
    QTest::newRow("5 January 2026, Monday") << 2026 << 1 << 5 << 0 << 1;
    QTest::newRow("1 February 2026, Sunday") << 2026 << 2 << 1 << 6 << 0;
    QTest::newRow("30 March 2026, a sixth week") << 2026 << 3 << 30 << 0 << 5;
    QTest::newRow("29 February 2024, Thursday") << 2024 << 2 << 29 << 3 << 4;
    QTest::newRow("1 January 2024, Monday") << 2024 << 1 << 1 << 0 << 0;
}

void YearPageTest::weeksStartOnMonday() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, column);
    QFETCH(int, week);
    YearPage page;
    page.year = year;
    page.marks = YearMarks(year);
    const QImage image = PageImage();
    const YearSheet sheet(page, image, image.size());
    const QRectF block = sheet.monthRect(month);
    const QRectF cell = sheet.dayRect(month, day);
    const QRectF first = sheet.dayRect(month, 1);
    QVERIFY(block.contains(cell));
    QCOMPARE(cell.left(), block.left() + column * block.width() / 7);
    QCOMPARE(cell.top(), first.top() + week * cell.height());
    QVERIFY(sheet.dayRect(month, DaysInMonth(year, month) + 1).isEmpty());
}

// The twelve blocks, four across as on the screen, none over another, all
// on the page.
void YearPageTest::monthsStayApartAndOnThePage() {
    const YearPage page = PageOf2026();
    const QImage image = PageImage();
    const YearSheet sheet(page, image, image.size());
    const QRectF area(QPointF(0, 0), image.size());
    for (int month = 1; month <= 12; ++month) {
        QVERIFY(area.contains(sheet.monthRect(month)));
        QCOMPARE(sheet.monthRect(month).top(), sheet.monthRect((month - 1) / 4 * 4 + 1).top());
        for (int other = month + 1; other <= 12; ++other) {
            QVERIFY(!sheet.monthRect(month).intersects(sheet.monthRect(other)));
        }
    }
    QVERIFY(sheet.monthRect(5).top() > sheet.monthRect(1).bottom());
}

void YearPageTest::dayLooks_data() {
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("number");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("day off, Thursday")
        << 1 << 1 << print::kDayOffBackground << print::kDayOffNumber << false;
    QTest::newRow("day off, Saturday")
        << 5 << 9 << print::kDayOffBackground << print::kWeekendNumber << false;
    QTest::newRow("working-day event")
        << 4 << 1 << print::kPlainBackground << print::kPlainNumber << false;
    QTest::newRow("plain Monday") << 1 << 5 << print::kPlainBackground << print::kPlainNumber
                                  << false;
    QTest::newRow("plain Sunday") << 1 << 4 << print::kPlainBackground << print::kWeekendNumber
                                  << false;
    // A working Saturday is drawn as a working day, not in the weekend's tint.
    QTest::newRow("working Saturday")
        << 10 << 3 << print::kPlainBackground << print::kPlainNumber << false;
    QTest::newRow("shortened working Saturday")
        << 10 << 10 << print::kPlainBackground << print::kPlainNumber << true;
    QTest::newRow("shortened Thursday")
        << 4 << 30 << print::kPlainBackground << print::kPlainNumber << true;
}

// What the screen's window shows for the same marks, and what is drawn.
void YearPageTest::dayLooks() {
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QColor, background);
    QFETCH(QColor, number);
    QFETCH(bool, shortened);
    const YearPage page = PageOf2026();
    const print::DayLook look = print::LookOfDay(page.marks, month, day);
    QCOMPARE(look.background, background);
    QCOMPARE(look.number, number);
    QCOMPARE(look.shortened, shortened);

    QImage image = PageImage();
    const YearSheet sheet(page, image, image.size());
    QPainter painter(&image);
    sheet.paint(painter, 0);
    painter.end();
    const QRect cell = sheet.dayRect(month, day).toAlignedRect();
    QCOMPARE(image.pixelColor(cell.topLeft() + QPoint(3, 3)), background);
    QVERIFY2(PixelsOf(image, cell, number) > 0, qPrintable(number.name()));
    const QColor other =
        number == print::kPlainNumber ? print::kWeekendNumber : print::kPlainNumber;
    QCOMPARE(PixelsOf(image, cell, other, 16), 0);
}

// A working-day event's number in bold: more ink than the same number, same
// weekday, unmarked (1 April and 1 July 2026 are Wednesdays).
void YearPageTest::markedDaysAreBold() {
    const YearPage page = PageOf2026();
    QImage image = PageImage();
    const YearSheet sheet(page, image, image.size());
    QPainter painter(&image);
    sheet.paint(painter, 0);
    painter.end();
    const int marked = PixelsOf(image, sheet.dayRect(4, 1).toAlignedRect(), Qt::black, 96);
    const int plain = PixelsOf(image, sheet.dayRect(7, 1).toAlignedRect(), Qt::black, 96);
    QVERIFY2(marked > plain * 5 / 4, qPrintable(QStringLiteral("%1 %2").arg(marked).arg(plain)));
}

void YearPageTest::eventsRunOnToFurtherPages_data() {
    QTest::addColumn<int>("events");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("a page and some") << 60;
    QTest::newRow("several pages") << 700;
}

// In order down each column, then across, then on the next page; every line
// on its page, none over another or over the months; every page full before
// the next begins.
void YearPageTest::eventsRunOnToFurtherPages() {
    QFETCH(int, events);
    const YearPage page = PageOf2026(static_cast<std::size_t>(events));
    const QImage image = PageImage();
    const YearSheet sheet(page, image, image.size());
    const QRectF area(QPointF(0, 0), image.size());
    const qreal belowMonths = sheet.monthRect(12).bottom();
    std::set<std::tuple<int, qreal, qreal>> places;
    std::vector<int> perPage(static_cast<std::size_t>(sheet.pageCount()), 0);
    int lastPage = 0;
    QRectF last;
    for (std::size_t i = 0; i < page.events.size(); ++i) {
        const int on = sheet.pageOfEvent(i);
        const QRectF line = sheet.eventRect(i);
        QVERIFY(on >= lastPage && on < sheet.pageCount());
        QVERIFY2(area.contains(line), qPrintable(QString::number(i)));
        if (on == 0) {
            QVERIFY(line.top() > belowMonths);
        }
        if (on == lastPage && i > 0) { // below the last, or in a column to its right
            QVERIFY(line.top() > last.top() || line.left() > last.left());
        }
        QVERIFY(places.emplace(on, line.left(), line.top()).second);
        ++perPage[static_cast<std::size_t>(on)];
        lastPage = on;
        last = line;
    }
    QCOMPARE(sheet.pageCount(), events == 0 ? 1 : lastPage + 1);
    for (int p = 1; p + 1 < sheet.pageCount(); ++p) {
        QCOMPARE(perPage[static_cast<std::size_t>(p)], perPage[1]);
        QVERIFY(perPage[1] > perPage[0]); // a page without months holds more
    }
    if (events >= 60) {
        QVERIFY(sheet.pageCount() >= 2);
        QVERIFY(perPage[0] >= 3); // a line in each column at least
    }
}

// A later page is the title and events alone.
void YearPageTest::furtherPagesHoldNoMonths() {
    const YearPage page = PageOf2026(200);
    const QImage blank = PageImage();
    const YearSheet sheet(page, blank, blank.size());
    QVERIFY(sheet.pageCount() >= 2);
    QImage image = blank;
    QPainter painter(&image);
    sheet.paint(painter, 1);
    painter.end();
    QCOMPARE(PixelsOf(image, sheet.dayRect(1, 1).toAlignedRect(), print::kDayOffBackground, 8), 0);
    std::size_t first = 0;
    while (sheet.pageOfEvent(first) != 1) {
        ++first;
    }
    QVERIFY(PixelsOf(image, sheet.eventRect(first).toAlignedRect(), Qt::black, 96) > 0);
}

QTEST_MAIN(YearPageTest)
#include "year_page_test.moc"
