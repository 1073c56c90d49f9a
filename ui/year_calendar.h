#pragma once
// The year at a glance: a non-modal window with the twelve months of a year,
// the days on which the main list's events fall marked as the list marks
// them. It follows the list as it changes; a double-click on a marked day
// selects that day's first event in the list. The year prints, and saves as
// PDF, as the page of print/year_page.h.

#include "model/view/country_view.h"
#include "model/view/year_view.h"
#include "print/day_look.h"

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace tavorin::ui {

class YearCalendarWindow;

// How a day's cell is drawn: as on paper.
using DayLook = tavorin::print::DayLook;

// One month: its name, the day names, and six weeks from Monday.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    MonthGrid(YearCalendarWindow& calendar, int month, QWidget* parent);

    int month() const { return month_; }
    // The cell of a day of the month shown, in this widget's coordinates;
    // empty for a day the month does not have.
    QRect dayRect(int day) const;
    // The day whose cell holds `at`, 0 when none does.
    int dayAt(QPoint at) const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override; // the tooltip
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int rowHeight() const;
    QRect gridRect() const; // the weeks' cells
    QSize cellSize() const;
    QRect weekdayRect(int weekday) const;
    void paintHeader(QPainter& painter) const;
    void paintDay(QPainter& painter, int day) const;

    YearCalendarWindow& calendar_;
    int month_;
};

class YearCalendarWindow : public QWidget, private tavorin::ViewObserver {
    Q_OBJECT
public:
    // At least; more when the font needs it for the months.
    static constexpr int kMinimumWidth = 600;
    static constexpr int kMinimumHeight = 400;
    static constexpr int kStartWidth = 760; // room for two-digit days in every cell
    static constexpr int kStartHeight = 560;

    static constexpr QColor kPlainBackground = tavorin::print::kPlainBackground;
    static constexpr QColor kPlainNumber = tavorin::print::kPlainNumber;
    static constexpr QColor kWeekendNumber = tavorin::print::kWeekendNumber;
    static constexpr QColor kTodayFrame{0, 90, 200}; // the screen's own: paper has no today

    // Shows the events of `view`, which outlives the window; the current year first.
    explicit YearCalendarWindow(tavorin::CountryView& view, QWidget* parent = nullptr);
    ~YearCalendarWindow() override;

    int year() const;
    // The cell of a day, in the window's coordinates.
    QRect dayRect(int month, int day) const;
    tavorin::ui::DayLook dayLook(int month, int day) const;
    bool isToday(int month, int day) const;
    // The day's events, one per line as "name (country)", in list order
    // (the first thirty, then how many more).
    QString dayToolTip(int month, int day);
    // Selects the day's first event in the list; nothing for an unmarked day.
    void chooseDay(int month, int day);

    QLabel* yearLabel = nullptr; // "Год:"
    QSpinBox* yearBox = nullptr;
    QLabel* countryLabel = nullptr;     // the country shown
    QPushButton* printButton = nullptr; // "Печать…", Ctrl+P
    QPushButton* pdfButton = nullptr;   // "Сохранить в PDF…", Ctrl+Shift+S
    QLabel* legendLabel = nullptr;      // what the looks of the days mean
    std::array<tavorin::ui::MonthGrid*, tavorin::kMonthsInYear> monthGrids{};

    void onYearBoxValueChanged(int year);
    // The year's page in the print preview, printed from there.
    void onPrintButtonClicked();
    // The year's page as a PDF file, picked in the save dialog.
    void onPdfButtonClicked();
    void onKeyPressed(int key); // sees Esc before any control does

signals:
    // A day's event was selected in the list: its window should come forward.
    void eventChosen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void showCountry();
    // List changes arrive row by row: each only marks the dates stale, and
    // they are read again once, when the change is through and the window
    // shown, or when a hover or double-click needs them.
    void listChanged();
    void refresh();
    void showMarks();

    void endResetRows() override { listChanged(); }
    void endInsertRow() override { listChanged(); }
    void endRemoveRow() override { listChanged(); }
    void endMoveRow() override { listChanged(); }
    void rowChanged(std::size_t /*position*/) override { listChanged(); }
    void countriesChanged() override { showCountry(); }

    tavorin::CountryView& view_;
    std::optional<tavorin::ShownDates> dates_; // none while stale
    tavorin::YearMarks marks_;
    QTimer refreshTimer_;
    tavorin::Subscription viewSubscription_;
};

} // namespace tavorin::ui
