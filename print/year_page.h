#pragma once
// The year calendar on paper: an A4 landscape page with the title, the
// twelve months as the year window shows them, a legend and the year's
// events in date order, continued on further pages when they do not fit.
// The editor prints it and saves it as PDF; tavorin-cli writes the same PDF.

#include "model/view/country_view.h"
#include "model/view/year_view.h"
#include "print/day_look.h"

#include <QByteArray>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstddef>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace tavorin::print {

// What the pages show.
struct YearPage {
    int year = 0;
    QString country; // the view's country, as the title names it
    YearMarks marks{1};
    std::vector<YearEvent> events; // in date order
};

// The page of `year` for the view's country (its first) and ALL, marked as
// the year window marks that year.
YearPage YearPageOf(const CountryView& view, int year);

// "Календарь на 2026 год — RUS"
QString YearPageTitle(const YearPage& page);

// A4 landscape, 10 mm margins.
QPageLayout YearPageLayout();

// The pages laid out for a paint device's printable area: where the months,
// the legend and each event go. Sizes are chosen in points and placed in the
// device's units; text is measured in the device's own fonts.
class YearSheet {
public:
    // `area`: the printable area in the device's units. `page` and `device`
    // outlive the sheet.
    YearSheet(const YearPage& page, const QPaintDevice& device, QSizeF area);

    int pageCount() const { return pageCount_; }
    // On the first page: a month's block, and a day's cell (empty for a day
    // the month does not have).
    QRectF monthRect(int month) const;
    QRectF dayRect(int month, int day) const;
    // Where the year's event `index` goes: its page and its line there.
    int pageOfEvent(std::size_t index) const;
    QRectF eventRect(std::size_t index) const;

    // Draws page `page` (0 the first) with the painter's origin at the
    // area's top left.
    void paint(QPainter& painter, int page) const;

private:
    qreal points(qreal size) const { return size * unit_; }
    int eventsPerPage(int page) const; // lines of all columns
    void paintTitle(QPainter& painter, int page) const;
    void paintMonth(QPainter& painter, int month) const;
    void paintDay(QPainter& painter, QRectF cell, const QString& number, const DayLook& look) const;
    void paintLegend(QPainter& painter) const;
    void paintEvents(QPainter& painter, int page) const;
    void paintFooter(QPainter& painter, int page) const;

    const YearPage& page_;
    QSizeF area_;
    qreal unit_; // device units per point

    QFont title_;
    QFont monthName_;
    QFont weekday_;
    QFont number_;
    QFont boldNumber_;
    QFont text_; // the legend and the events
    QFont heading_;
    QFont footer_;

    qreal titleHeight_ = 0;
    qreal rowHeight_ = 0; // a month's name, its day names, each week
    qreal monthWidth_ = 0;
    qreal monthsTop_ = 0;
    qreal legendTop_ = 0;
    qreal headingTop_ = 0;
    qreal headingHeight_ = 0;
    qreal firstEventsTop_ = 0; // the first page's events, below the months
    qreal moreEventsTop_ = 0;  // the next pages', below the title
    qreal lineHeight_ = 0;
    qreal footerHeight_ = 0;
    qreal eventColumnWidth_ = 0;
    qreal dateWidth_ = 0;
    qreal weekdayWidth_ = 0;
    qreal dayOffWidth_ = 0;
    int firstRows_ = 0; // lines per column on the first page
    int moreRows_ = 0;  // and on each next one
    int pageCount_ = 1;
};

// Draws every page onto a printer or a PDF writer in the page layout it has
// (YearPageLayout is the one the page is made for). Throws
// std::runtime_error when the device cannot be drawn on.
void PrintYearPage(const YearPage& page, QPagedPaintDevice& device);

// The pages as a PDF: A4 landscape, vector, the text in DejaVu Sans, embedded.
QByteArray YearPagePdf(const YearPage& page);

} // namespace tavorin::print
