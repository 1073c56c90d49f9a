/*
 * Measures the fonts once for a given paint device, works out from them where the months, the
 * legend and the events go, and then draws page after page from those numbers. YearPageOf gathers
 * the data, YearSheet's constructor fixes the geometry and the page count, and the rectangle
 * methods only read them, so painting and outside callers agree on positions. PrintYearPage runs
 * one painter over the device; YearPagePdf does the same into memory. The sheet holds a reference
 * to the page data, so that data must outlive it and keep its number of events.
 */
#include "print/year_page.h"

#include "model/base/cp1251.h"
#include "model/calendar/event.h"
#include "print/day_look.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tavorin::print {
namespace {

// In points.
constexpr qreal kTitleSize = 16;
constexpr qreal kMonthNameSize = 10;
constexpr qreal kNumberSize = 9;
constexpr qreal kTextSize = 8;
constexpr qreal kHeadingSize = 10;
constexpr qreal kFooterSize = 7;
constexpr qreal kGap = 14;        // between months, and between columns of events
constexpr qreal kMonthRowGap = 8; // between rows of months
constexpr qreal kSectionGap = 8;  // months, legend, events
constexpr qreal kRuleWidth = 0.5; // the line under the day names
constexpr qreal kMargin = 10;     // millimetres, each side
constexpr int kMonthColumns = 4;  // as the year window lays them out
// Whole-number division: the columns must divide the months evenly, or the last months would fall
// into a row for which the legend's position leaves no room.
constexpr int kMonthRows = kMonthsInYear / kMonthColumns;
constexpr int kWeeksShown = 6; // a month touches at most six weeks
constexpr int kEventColumns = 3;

constexpr QColor kRule{160, 160, 160};

// Chosen by name, so that the page does not depend on the machine's default font.
QFont PageFont(qreal size, bool bold = false) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString FromCp1251(std::string_view bytes) {
    return QString::fromStdU16String(Cp1251ToUtf16(bytes));
}

} // namespace

YearPage YearPageOf(const CountryView& view, int year) {
    YearPage page;
    page.year = year;
    page.country = FromCp1251(view.shownCountry());
    // Filled before the events, because EventsOfYear takes the finished marks as its input.
    page.marks = ShownDates(view).marksOf(year);
    page.events = EventsOfYear(view, page.marks);
    return page;
}

QString YearPageTitle(const YearPage& page) {
    // The year goes in first and the country last, so a percent sign in the country is not taken
    // for a place marker.
    return QStringLiteral("Календарь на %1 год — %2").arg(page.year).arg(page.country);
}

QPageLayout YearPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                       QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Millimeter);
}

// unit_ turns points into device units: at 1200 dots per inch a point is 1200 / 72 = 16.67 units,
// and a gap of 14 points about 233. The values in the body build on each other from the top of the
// page down, so each height is set before the positions that add it.
YearSheet::YearSheet(const YearPage& page, const QPaintDevice& device, QSizeF area)
    : page_(page), area_(area), unit_(device.logicalDpiY() / 72.0),
      title_(PageFont(kTitleSize, true)), monthName_(PageFont(kMonthNameSize, true)),
      weekday_(PageFont(kTextSize)), number_(PageFont(kNumberSize)),
      boldNumber_(PageFont(kNumberSize, true)), text_(PageFont(kTextSize)),
      heading_(PageFont(kHeadingSize, true)), footer_(PageFont(kFooterSize)) {
    // Every font measured as the device will draw it.
    const QPaintDevice* paintDevice = &device;
    const QFontMetricsF title(title_, paintDevice);
    const QFontMetricsF monthName(monthName_, paintDevice);
    const QFontMetricsF boldNumber(boldNumber_, paintDevice);
    const QFontMetricsF text(text_, paintDevice);
    const QFontMetricsF heading(heading_, paintDevice);
    const QFontMetricsF footer(footer_, paintDevice);

    titleHeight_ = title.height();
    rowHeight_ = std::max(monthName.height(), boldNumber.height()) + points(2.5);
    // Four columns have three gaps between them: an area 800 points wide gives (800 - 3 * 14) / 4
    // = 189.5 points a month.
    monthWidth_ = (area_.width() - (kMonthColumns - 1) * points(kGap)) / kMonthColumns;
    monthsTop_ = titleHeight_ + points(kSectionGap);
    // Eight rows a month: the name, the day names and six weeks, whether or not a month fills
    // them. monthRect uses the same sum, and the two must change together.
    const qreal monthHeight = rowHeight_ * (2 + kWeeksShown);
    legendTop_ = monthsTop_ + kMonthRows * monthHeight + (kMonthRows - 1) * points(kMonthRowGap) +
                 points(kSectionGap);
    headingTop_ = legendTop_ + rowHeight_ + points(kSectionGap);
    headingHeight_ = heading.height() + points(3);
    firstEventsTop_ = headingTop_ + headingHeight_;
    moreEventsTop_ = titleHeight_ + points(kSectionGap);
    lineHeight_ = text.lineSpacing() + points(1);
    footerHeight_ = footer.height() + points(3);
    eventColumnWidth_ = (area_.width() - (kEventColumns - 1) * points(kGap)) / kEventColumns;
    dateWidth_ = text.horizontalAdvance(QStringLiteral("00.00")) + points(4);
    for (int weekday = 0; weekday < kDaysInWeek; ++weekday) {
        // The widest day name decides, so the names of the events start at one position in each
        // line of a column.
        weekdayWidth_ = std::max(weekdayWidth_,
                                 text.horizontalAdvance(Utf8(kWeekdayNames[std::size_t(weekday)])));
    }
    weekdayWidth_ += points(4);
    // Must measure the same word that paintEvents draws, since the room kept for it at the end of
    // a line comes from here.
    dayOffWidth_ = text.horizontalAdvance(QStringLiteral("выходной"));

    const qreal bottom = area_.height() - footerHeight_;
    // May be 0 when the months and the legend leave no room; the first page then shows its heading
    // alone and the events start on the next page.
    firstRows_ =
        std::max(0, static_cast<int>(std::floor((bottom - firstEventsTop_) / lineHeight_)));
    // At least one line, however low the area: the page count below and pageOfEvent both divide by
    // the lines of a further page.
    moreRows_ = std::max(1, static_cast<int>(std::floor((bottom - moreEventsTop_) / lineHeight_)));
    const std::size_t onFirst = static_cast<std::size_t>(eventsPerPage(0));
    const std::size_t onNext = static_cast<std::size_t>(eventsPerPage(1));
    // The sizes are unsigned, so the comparison comes first; a plain subtraction would wrap round
    // when the events fit on the first page.
    const std::size_t left = page_.events.size() > onFirst ? page_.events.size() - onFirst : 0;
    // Rounds up. With 12 events on the first page and 120 on each next one, 133 events leave 121,
    // and (121 + 119) / 120 = 2 further pages, 3 in total; 12 events leave 0 and give a single
    // page.
    pageCount_ = 1 + static_cast<int>((left + onNext - 1) / onNext);
}

int YearSheet::eventsPerPage(int page) const {
    return (page == 0 ? firstRows_ : moreRows_) * kEventColumns;
}

QRectF YearSheet::monthRect(int month) const {
    // Months count from 1, columns and rows from 0: June is (6 - 1) % 4 = column 1 and (6 - 1) / 4
    // = row 1, the second block of the second row.
    const int column = (month - 1) % kMonthColumns;
    const int row = (month - 1) / kMonthColumns;
    const qreal height = rowHeight_ * (2 + kWeeksShown);
    return {column * (monthWidth_ + points(kGap)),
            monthsTop_ + row * (height + points(kMonthRowGap)), monthWidth_, height};
}

QRectF YearSheet::dayRect(int month, int day) const {
    if (month < 1 || month > kMonthsInYear || day < 1 || day > DaysInMonth(page_.year, month)) {
        return {};
    }
    const QRectF block = monthRect(month);
    const qreal cellWidth = monthWidth_ / kDaysInWeek;
    // Counts cells from the Monday of the month's first week. January 2026 begins on a Thursday,
    // so the 31st is 3 + 31 - 1 = 33: week 33 / 7 = 4, column 33 % 7 = 5, a Saturday. The largest
    // index, 6 + 30 = 36, is still in the sixth week.
    const int index = WeekdayFromMonday(page_.year, month, 1) + day - 1;
    const int week = index / kDaysInWeek;
    return {block.left() + index % kDaysInWeek * cellWidth, block.top() + (2 + week) * rowHeight_,
            cellWidth, rowHeight_};
}

int YearSheet::pageOfEvent(std::size_t index) const {
    const auto onFirst = static_cast<std::size_t>(eventsPerPage(0));
    // With no lines on the first page this is false for index 0 too, and the events begin on page
    // 1.
    if (index < onFirst) {
        return 0;
    }
    return 1 + static_cast<int>((index - onFirst) / static_cast<std::size_t>(eventsPerPage(1)));
}

// Down each column, then across: the list reads on in date order.
QRectF YearSheet::eventRect(std::size_t index) const {
    const int page = pageOfEvent(index);
    const auto onFirst = static_cast<std::size_t>(eventsPerPage(0));
    const std::size_t line =
        page == 0 ? index : (index - onFirst) % static_cast<std::size_t>(eventsPerPage(1));
    const auto rows = static_cast<std::size_t>(page == 0 ? firstRows_ : moreRows_);
    const qreal top = page == 0 ? firstEventsTop_ : moreEventsTop_;
    const std::size_t column = line / rows;
    return {static_cast<qreal>(column) * (eventColumnWidth_ + points(kGap)),
            top + static_cast<qreal>(line % rows) * lineHeight_, eventColumnWidth_, lineHeight_};
}

void YearSheet::paint(QPainter& painter, int page) const {
    // The page's fonts and pens are undone by the restore at the end, so the caller gets its
    // painter back as it was.
    painter.save();
    paintTitle(painter, page);
    if (page == 0) {
        for (int month = 1; month <= kMonthsInYear; ++month) {
            paintMonth(painter, month);
        }
        paintLegend(painter);
        painter.setFont(heading_);
        painter.setPen(kPlainNumber);
        const QString heading = page_.events.empty()
                                    ? QStringLiteral("В %1 году событий нет").arg(page_.year)
                                    : QStringLiteral("События %1 года").arg(page_.year);
        painter.drawText(QRectF(0, headingTop_, area_.width(), headingHeight_),
                         Qt::AlignLeft | Qt::AlignTop, heading);
    }
    paintEvents(painter, page);
    paintFooter(painter, page);
    painter.restore();
}

void YearSheet::paintTitle(QPainter& painter, int page) const {
    painter.setFont(title_);
    painter.setPen(kPlainNumber);
    QString title = YearPageTitle(page_);
    if (page > 0) {
        title += QStringLiteral(" (продолжение)");
    }
    painter.drawText(QRectF(0, 0, area_.width(), titleHeight_), Qt::AlignCenter, title);
}

void YearSheet::paintMonth(QPainter& painter, int month) const {
    const QRectF block = monthRect(month);
    painter.setFont(monthName_);
    painter.setPen(kPlainNumber);
    painter.drawText(QRectF(block.left(), block.top(), block.width(), rowHeight_), Qt::AlignCenter,
                     MonthName(month));
    painter.setFont(weekday_);
    const qreal cellWidth = monthWidth_ / kDaysInWeek;
    for (int weekday = 0; weekday < kDaysInWeek; ++weekday) {
        painter.setPen(weekday >= 5 ? kWeekendNumber : kPlainNumber);
        painter.drawText(QRectF(block.left() + weekday * cellWidth, block.top() + rowHeight_,
                                cellWidth, rowHeight_),
                         Qt::AlignCenter, WeekdayHeading(weekday));
    }
    painter.setPen(QPen(kRule, points(kRuleWidth)));
    // The bottom edge of the day names is also the top of the first week in dayRect, so the line
    // runs between the two.
    const qreal rule = block.top() + 2 * rowHeight_;
    painter.drawLine(QPointF(block.left(), rule), QPointF(block.right(), rule));
    for (int day = 1; day <= DaysInMonth(page_.year, month); ++day) {
        const DayLook look = LookOfDay(page_.marks, month, day);
        paintDay(painter, dayRect(month, day), QString::number(day), look);
    }
}

void YearSheet::paintDay(QPainter& painter, QRectF cell, const QString& number,
                         const DayLook& look) const {
    if (look.background != kPlainBackground) {
        // A hair inside the cell, so that days off side by side stay apart.
        painter.fillRect(cell.adjusted(points(0.5), points(0.5), -points(0.5), -points(0.5)),
                         look.background);
    }
    QFont font = look.bold ? boldNumber_ : number_;
    // Set on a copy, so the underline of a shortened day does not pass to the next days drawn with
    // the same member font.
    font.setUnderline(look.shortened);
    painter.setFont(font);
    painter.setPen(look.number);
    painter.drawText(cell, Qt::AlignCenter, number);
}

// Draws its samples through paintDay, the same way as the months, so a changed look of a day
// changes here too. Each sample moves x on by its own measured width; nothing wraps, so the five
// of them have to fit in one line.
void YearSheet::paintLegend(QPainter& painter) const {
    const struct {
        DayLook look;
        const char* meaning;
    } samples[] = {
        {{kDayOffBackground, kDayOffNumber, true}, "выходной день"},
        {{kPlainBackground, kPlainNumber, true}, "событие в рабочий день"},
        {{kPlainBackground, kWeekendNumber, false}, "суббота и воскресенье"},
        // A working Saturday looks like any working day: only its event tells it.
        {{kPlainBackground, kPlainNumber, true}, "рабочая суббота"},
        {{kPlainBackground, kPlainNumber, false, true}, "сокращённый день"},
    };
    const QFontMetricsF text(text_, painter.device());
    const qreal cellWidth = monthWidth_ / kDaysInWeek;
    qreal x = 0;
    for (const auto& sample : samples) {
        paintDay(painter, QRectF(x, legendTop_, cellWidth, rowHeight_), QStringLiteral("1"),
                 sample.look);
        x += cellWidth + points(4);
        const QString meaning = QString::fromUtf8(sample.meaning);
        painter.setFont(text_);
        painter.setPen(kPlainNumber);
        const qreal width = text.horizontalAdvance(meaning);
        painter.drawText(QRectF(x, legendTop_, width + points(1), rowHeight_),
                         Qt::AlignLeft | Qt::AlignVCenter, meaning);
        x += width + points(3 * kGap / 2);
    }
}

void YearSheet::paintEvents(QPainter& painter, int page) const {
    const QFontMetricsF text(text_, painter.device());
    painter.setFont(text_);
    const qreal nameLeft = dateWidth_ + weekdayWidth_;
    // The room for the day-off word is taken from each name, also where the event is no day off,
    // so that long names end at one position down the column.
    const qreal nameWidth = eventColumnWidth_ - nameLeft - dayOffWidth_ - points(6);
    for (std::size_t index = 0; index < page_.events.size(); ++index) {
        // Walks through the whole list on each page and lets pageOfEvent choose, so the drawing
        // cannot disagree with the positions given to callers.
        if (pageOfEvent(index) != page) {
            continue;
        }
        const YearEvent& event = page_.events[index];
        const QRectF line = eventRect(index);
        const auto at = [&line](qreal left, qreal width) {
            return QRectF(line.left() + left, line.top(), width, line.height());
        };
        constexpr auto kAlign = Qt::AlignLeft | Qt::AlignVCenter;
        painter.setPen(kPlainNumber);
        painter.drawText(at(0, dateWidth_), kAlign,
                         FromCp1251(TwoDigits(event.day) + '.' + TwoDigits(event.month)));
        painter.drawText(at(dateWidth_, weekdayWidth_), kAlign,
                         Utf8(kWeekdayNames[static_cast<std::size_t>(event.weekday)]));
        painter.drawText(at(nameLeft, nameWidth), kAlign,
                         text.elidedText(FromCp1251(event.name), Qt::ElideRight, nameWidth));
        if (event.dayOff) {
            painter.setPen(kDayOffNumber);
            // Aligned to the right over the whole line; it does not meet the name, which was cut
            // to leave this width and 6 points more.
            painter.drawText(at(0, line.width()), Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("выходной"));
        }
    }
}

void YearSheet::paintFooter(QPainter& painter, int page) const {
    // The footer's height is taken off the event area even for a single page, so the page count
    // does not depend on whether a footer is drawn.
    if (pageCount_ == 1) {
        return;
    }
    painter.setFont(footer_);
    painter.setPen(kPlainNumber);
    painter.drawText(QRectF(0, area_.height() - footerHeight_, area_.width(), footerHeight_),
                     Qt::AlignRight | Qt::AlignBottom,
                     QStringLiteral("Страница %1 из %2").arg(page + 1).arg(pageCount_));
}

void PrintYearPage(const YearPage& page, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) {
        throw std::runtime_error("не удалось начать печать календаря");
    }
    // Built after the painter has begun and used for each page, so the device's size and
    // resolution must stay the same until the last page is done.
    const YearSheet sheet(page, device, QSizeF(device.width(), device.height()));
    for (int number = 0; number < sheet.pageCount(); ++number) {
        // The device starts on its first page, so a new one is asked for only between pages;
        // asking before page 0 would leave a blank sheet in front.
        if (number > 0 && !device.newPage()) {
            throw std::runtime_error("не удалось начать новую страницу календаря");
        }
        sheet.paint(painter, number);
    }
    // Ended here and not left to the destructor, which could not report that finishing the output
    // failed.
    if (!painter.end()) {
        throw std::runtime_error("не удалось закончить печать календаря");
    }
}

QByteArray YearPagePdf(const YearPage& page) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // The layout must be set before painting begins, because the sheet takes its area from the
    // writer's size.
    writer.setPageLayout(YearPageLayout());
    writer.setTitle(YearPageTitle(page));
    writer.setCreator(QStringLiteral("Tavorin"));
    PrintYearPage(page, writer); // the document is complete once its painter ends
    return pdf;
}

} // namespace tavorin::print
