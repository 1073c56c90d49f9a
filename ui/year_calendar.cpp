/*
 * Draws a year as twelve month grids, marks the days that have events, and prints the year or
 * saves it as a PDF. A list change drops dates_ and starts a zero timer; refresh() later reads the
 * view into dates_ again, and showMarks() derives marks_ for the year and repaints the grids. The
 * grids hold no event data: they ask the window for each day's look, tooltip and action. Whatever
 * uses row positions from marks_ must call refresh() first, because a change may still be waiting
 * for the timer.
 */
#include "ui/year_calendar.h"

#include "model/file/file_io.h"
#include "print/year_page.h"
#include "ui/calendar_exchange.h"
#include "ui/control_names.h"
#include "ui/cp1251_text.h"
#include "ui/dialog_frame.h"
#include "ui/escape_key.h"
#include "ui/file_dialogs.h"
#include "ui/message_box.h"
#include "ui/messages.h"

#include <QAction>
#include <QDate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

using tavorin::ui::DayLook;

namespace tavorin::ui {

namespace {

constexpr int kWeeksShown = 6; // a month touches at most six weeks
constexpr int kFirstYear = 1;  // the years a record's year fields can hold
constexpr int kLastYear = 9999;
constexpr int kMonthColumns = 4;
constexpr std::size_t kToolTipNames = 30; // a tooltip taller than a screen helps no one
constexpr const char* kPdfTitle = "Сохранить в PDF";
constexpr const char* kPdfFilter = "PDF (*.pdf)";

// Weekdays count from Monday as 0, so 5 and 6 are Saturday and Sunday.
bool IsWeekendColumn(int weekday) {
    return weekday >= 5;
}

} // namespace

MonthGrid::MonthGrid(YearCalendarWindow& calendar, int month, QWidget* parent)
    : QWidget(parent), calendar_(calendar), month_(month) {
    setObjectName(QStringLiteral("Month%1").arg(month));
    setAccessibleName(tavorin::print::MonthName(month));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// One line of text with four spare pixels; the month's name and the day names take one such row
// each, and the minimum size counts in the same unit.
int MonthGrid::rowHeight() const {
    return fontMetrics().height() + 4;
}

// Below the month's name and the day names.
QRect MonthGrid::gridRect() const {
    const QSize cell = cellSize();
    const int width = cell.width() * kDaysInWeek;
    // Seven whole cells rarely fill the width, so the remainder is split between the sides: 200
    // pixels give cells of 28, a grid of 196 and a left edge at 2.
    return {(this->width() - width) / 2, 2 * rowHeight(), width, cell.height() * kWeeksShown};
}

// The height never falls below 1, so dayAt() can divide by it even when the widget is lower than
// its two heading rows. A widget under seven pixels wide gets cells of width 0, but its grid is
// then empty and dayAt() returns before dividing.
QSize MonthGrid::cellSize() const {
    return {width() / kDaysInWeek, std::max(1, (height() - 2 * rowHeight()) / kWeeksShown)};
}

QRect MonthGrid::weekdayRect(int weekday) const {
    const QRect grid = gridRect();
    return {grid.left() + weekday * cellSize().width(), rowHeight(), cellSize().width(),
            rowHeight()};
}

// Gives an empty rectangle for a day the month does not have. The index counts cells from the top
// left: in a month that starts on a Wednesday day 1 has index 2, and day 6 has index 7, the first
// cell of the second week.
QRect MonthGrid::dayRect(int day) const {
    const int year = calendar_.year();
    if (day < 1 || day > DaysInMonth(year, month_)) {
        return {};
    }
    const int index = WeekdayFromMonday(year, month_, 1) + day - 1;
    const QSize cell = cellSize();
    const QRect grid = gridRect();
    return {grid.left() + index % kDaysInWeek * cell.width(),
            grid.top() + index / kDaysInWeek * cell.height(), cell.width(), cell.height()};
}

// The reverse of dayRect(), with 0 for a point outside the grid or on a blank cell. In a month
// that starts on a Wednesday the first cell of the second week has index 7, and 7 - 2 + 1 gives
// day 6.
int MonthGrid::dayAt(QPoint at) const {
    const QRect grid = gridRect();
    // Must come before the divisions: they round toward zero, so a point just left of the grid or
    // above it would count as part of the first column or row.
    if (!grid.contains(at)) {
        return 0;
    }
    const QSize cell = cellSize();
    const int index =
        (at.y() - grid.top()) / cell.height() * kDaysInWeek + (at.x() - grid.left()) / cell.width();
    const int day = index - WeekdayFromMonday(calendar_.year(), month_, 1) + 1;
    return day >= 1 && day <= DaysInMonth(calendar_.year(), month_) ? day : 0;
}

// Room for a bold two-digit number in every cell, with a gap to the next.
QSize MonthGrid::minimumSizeHint() const {
    QFont bold = font();
    bold.setBold(true);
    const int cellWidth = QFontMetrics(bold).horizontalAdvance(QStringLiteral("00")) + 8;
    return {cellWidth * kDaysInWeek, rowHeight() * (2 + kWeeksShown)};
}

bool MonthGrid::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    auto* help = static_cast<QHelpEvent*>(event);
    const int day = dayAt(help->pos());
    const QString names = day == 0 ? QString() : calendar_.dayToolTip(month_, day);
    if (names.isEmpty()) {
        // Takes away the tooltip of the day the pointer has just left; otherwise it could stay up
        // over a day without events.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Names are plain text, even one that looks like markup.
    const QString shown =
        Qt::mightBeRichText(names) ? Qt::convertFromPlainText(names, Qt::WhiteSpaceNoWrap) : names;
    // The day's rectangle ties the tooltip to its cell: it goes away when the pointer leaves the
    // cell, and the next day can show its own.
    QToolTip::showText(help->globalPos(), shown, this, dayRect(day));
    return true;
}

void MonthGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // A double click on a blank cell or on the headings does nothing.
    if (const int day = dayAt(event->position().toPoint()); day != 0) {
        calendar_.chooseDay(month_, day);
    }
}

void MonthGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), YearCalendarWindow::kPlainBackground);
    paintHeader(painter);
    for (int day = 1; day <= DaysInMonth(calendar_.year(), month_); ++day) {
        paintDay(painter, day);
    }
}

void MonthGrid::paintHeader(QPainter& painter) const {
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(YearCalendarWindow::kPlainNumber);
    painter.drawText(QRect(0, 0, width(), rowHeight()), Qt::AlignCenter,
                     tavorin::print::MonthName(month_));
    // Back from bold to the widget's own font for the day names.
    painter.setFont(font());
    for (int weekday = 0; weekday < kDaysInWeek; ++weekday) {
        painter.setPen(IsWeekendColumn(weekday) ? YearCalendarWindow::kWeekendNumber
                                                : YearCalendarWindow::kPlainNumber);
        painter.drawText(weekdayRect(weekday), Qt::AlignCenter,
                         tavorin::print::WeekdayHeading(weekday));
    }
    painter.setPen(palette().color(QPalette::Mid));
    // The last pixel row above the grid, which starts at 2 * rowHeight(), so the days' backgrounds
    // painted afterwards do not cover the line.
    const int line = 2 * rowHeight() - 1;
    painter.drawLine(gridRect().left(), line, gridRect().right(), line);
}

void MonthGrid::paintDay(QPainter& painter, int day) const {
    const QRect cell = dayRect(day);
    const DayLook look = calendar_.dayLook(month_, day);
    // The background goes first, or it would paint over the frame and the number.
    painter.fillRect(cell, look.background);
    if (calendar_.isToday(month_, day)) {
        painter.setPen(YearCalendarWindow::kTodayFrame);
        // A one-pixel outline reaches one pixel beyond the width and height given to drawRect(). A
        // cell of 28 x 20 is therefore passed as 27 x 19, which keeps the frame off its
        // neighbours.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    QFont numberFont = font();
    numberFont.setBold(look.bold);
    numberFont.setUnderline(look.shortened);
    painter.setFont(numberFont);
    painter.setPen(look.number);
    painter.drawText(cell, Qt::AlignCenter, QString::number(day));
}

YearCalendarWindow::YearCalendarWindow(tavorin::CountryView& view, QWidget* parent)
    : QWidget(parent, Qt::Window), view_(view), marks_(QDate::currentDate().year()) {
    setFont(tavorin::ui::WindowFont());
    createControls();
    // The months' own minimum, where the font asks for more than ours.
    setMinimumSize(layout()->minimumSize().expandedTo(QSize(kMinimumWidth, kMinimumHeight)));
    resize(kStartWidth, kStartHeight);
    refreshTimer_.setSingleShot(true);
    // With a zero interval the timer fires once control is back in the event loop, so a run of
    // list changes ends in one refresh. A hidden window skips the work, and showEvent() makes up
    // for it.
    refreshTimer_.setInterval(0);
    connect(&refreshTimer_, &QTimer::timeout, this, [this] {
        if (isVisible()) {
            refresh();
        }
    });
    connect(yearBox, &QSpinBox::valueChanged, this, &YearCalendarWindow::onYearBoxValueChanged);
    new tavorin::ui::EscapeKeyPreview(this, [this] { onKeyPressed(Qt::Key_Escape); });
    viewSubscription_ = view_.addObserver(*this);
    showCountry();
    // The year box got its value before its signal was connected, so the title is set by this
    // call. As dates_ is still empty, it also starts the timer for the first refresh.
    onYearBoxValueChanged(yearBox->value());
}

YearCalendarWindow::~YearCalendarWindow() = default;

void YearCalendarWindow::createControls() {
    yearLabel = new QLabel(QStringLiteral("Год:"), this);
    yearBox = new QSpinBox(this);
    yearBox->setRange(kFirstYear, kLastYear);
    yearBox->setValue(marks_.year());
    yearLabel->setBuddy(yearBox);
    countryLabel = new QLabel(this);
    printButton = new QPushButton(QStringLiteral("Печать…"), this);
    pdfButton = new QPushButton(QString::fromUtf8(kPdfTitle) + QStringLiteral("…"), this);
    // Neither takes the keys from the year field.
    printButton->setFocusPolicy(Qt::NoFocus);
    pdfButton->setFocusPolicy(Qt::NoFocus);
    auto* top = new QHBoxLayout;
    top->addWidget(yearLabel);
    top->addWidget(yearBox);
    top->addSpacing(12);
    top->addWidget(printButton);
    top->addWidget(pdfButton);
    top->addStretch();
    top->addWidget(countryLabel);
    // The keys work wherever the window's focus is.
    const auto addKey = [this](QPushButton* button, const QKeySequence& key) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, button, &QPushButton::click);
        button->setToolTip(key.toString(QKeySequence::NativeText));
    };
    addKey(printButton, QKeySequence(Qt::CTRL | Qt::Key_P));
    addKey(pdfButton, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(printButton, &QPushButton::clicked, this, &YearCalendarWindow::onPrintButtonClicked);
    connect(pdfButton, &QPushButton::clicked, this, &YearCalendarWindow::onPdfButtonClicked);
    auto* months = new QGridLayout;
    months->setSpacing(12);
    for (int month = 1; month <= tavorin::kMonthsInYear; ++month) {
        auto* grid = new MonthGrid(*this, month, this);
        monthGrids[static_cast<std::size_t>(month - 1)] = grid;
        // Three rows of four months: June, month 6, goes to row 5 / 4 = 1 and column 5 % 4 = 1,
        // both counted from 0.
        months->addWidget(grid, (month - 1) / kMonthColumns, (month - 1) % kMonthColumns);
    }
    // The two kinds the list's markers make, which no colour of their own tells:
    // a working Saturday is drawn as any working day.
    legendLabel = new QLabel(
        QString::fromUtf8("Рабочая суббота — как рабочий день; <u>подчёркнуто</u> — сокращённый "
                          "день"),
        this);
    legendLabel->setTextFormat(Qt::RichText);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // The stretch of 1 gives the months the extra height when the window grows; the top row and
    // the legend have none.
    layout->addLayout(months, 1);
    layout->addWidget(legendLabel);
    tavorin::ui::NameControls({
        {yearLabel, "yearLabel"},
        {yearBox, "yearBox", "Год"},
        {countryLabel, "countryLabel"},
        {printButton, "printButton"},
        {pdfButton, "pdfButton"},
        {legendLabel, "legendLabel"},
    });
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, kPlainBackground);
    setPalette(background);
}

// Taken from marks_ and not from the year box, so that the grids lay out their days for the same
// year as the marks they draw.
int YearCalendarWindow::year() const {
    return marks_.year();
}

// A day's cell in the window's coordinates. The month must be from 1 to 12, or at() throws. An
// empty cell is returned unmoved, so callers can still test it with isEmpty().
QRect YearCalendarWindow::dayRect(int month, int day) const {
    const MonthGrid* grid = monthGrids.at(static_cast<std::size_t>(month - 1));
    const QRect cell = grid->dayRect(day);
    return cell.isEmpty() ? cell : cell.translated(grid->mapTo(this, QPoint(0, 0)));
}

// Events as the main list colours them, as on paper.
DayLook YearCalendarWindow::dayLook(int month, int day) const {
    return tavorin::print::LookOfDay(marks_, month, day);
}

bool YearCalendarWindow::isToday(int month, int day) const {
    // The date is read afresh on each call, so a repaint after midnight moves the frame to the new
    // day.
    return QDate::currentDate() == QDate(year(), month, day);
}

QString YearCalendarWindow::dayToolTip(int month, int day) {
    // The positions are row numbers in the view, and after a list change the old ones could name
    // other rows.
    refresh();
    const std::vector<std::size_t>& positions = marks_.on(month, day).positions;
    QStringList names;
    // An ALL record and the country's own may share a name: each says whose it is.
    for (std::size_t i = 0; i < positions.size() && i < kToolTipNames; ++i) {
        const tavorin::EventRow& row = view_.row(positions[i]);
        names << QStringLiteral("%1 (%2)").arg(FromCp1251(row.field(tavorin::Name)),
                                               FromCp1251(row.field(tavorin::Country)));
    }
    if (positions.size() > kToolTipNames) {
        // With 33 events on a day the first 30 are named and the last line reads "… и ещё 3".
        names << QString::fromUtf8(kAndMore).arg(positions.size() - kToolTipNames);
    }
    return names.join(QLatin1Char('\n'));
}

void YearCalendarWindow::chooseDay(int month, int day) {
    RunGuarded([this, month, day] {
        // Without this a change still waiting for the timer could make the click select the wrong
        // row.
        refresh();
        const tavorin::DayMarks& marks = marks_.on(month, day);
        if (!marks.marked()) {
            return;
        }
        view_.selectRow(marks.positions.front(), true);
        // Sent after the selection, so that a receiver finds the row already chosen.
        emit eventChosen();
    });
}

void YearCalendarWindow::onYearBoxValueChanged(int year) {
    setWindowTitle(QStringLiteral("Календарь на %1 год").arg(year));
    // Puts the new year in place before anything is counted: showMarks() asks for the marks of
    // year(), which reads it from here. When dates_ is still valid only the marks are worked out
    // again, without another pass over the list.
    marks_ = tavorin::YearMarks(year);
    if (dates_) {
        showMarks();
    } else {
        listChanged();
    }
}

// The page is the list as it is now; the preview draws it again for each
// change of its settings, and its print button prints it.
void YearCalendarWindow::onPrintButtonClicked() {
    RunGuarded([this] {
        const tavorin::print::YearPage page = tavorin::print::YearPageOf(view_, year());
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(tavorin::print::YearPageLayout());
        printer.setDocName(tavorin::print::YearPageTitle(page));
        QPrintPreviewDialog preview(&printer, this);
        preview.setWindowTitle(QStringLiteral("Печать: ") + tavorin::print::YearPageTitle(page));
        // The page is captured by reference, which holds because exec() returns before the page
        // goes out of scope. The inner guard is needed because Qt calls this handler, and an
        // exception must not pass through Qt's code to the outer one.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&page](QPrinter* target) {
            RunGuarded([&] { tavorin::print::PrintYearPage(page, *target); });
        });
        preview.exec();
    });
}

// Drawn whole in memory first, then written as a save writes the list: a
// failure leaves no half file, and an old one whole.
void YearCalendarWindow::onPdfButtonClicked() {
    RunGuarded([this] {
        // Read before the file dialog opens, so the country and year in the suggested name are
        // those of the page that is written.
        const tavorin::print::YearPage page = tavorin::print::YearPageOf(view_, year());
        QString suggested = QStringLiteral("Календарь %1 %2.pdf").arg(page.year).arg(page.country);
        // A slash in the country would otherwise be read as a folder separator.
        suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
        const QString path = FileDialogs::saveFile(this, QString::fromUtf8(kPdfTitle),
                                                   QString::fromUtf8(kPdfFilter), suggested);
        if (path.isEmpty()) {
            return;
        }
        // Comes before the drawing and the writing, so a PDF aimed at the list's own data file is
        // turned down while that file is untouched. The refusal reaches the user through
        // RunGuarded().
        tavorin::RequireOtherThanDataFile(tavorin::ui::PathOf(path), view_.file());
        const QByteArray pdf = tavorin::print::YearPagePdf(page);
        tavorin::WriteFileAtomically(
            tavorin::ui::PathOf(path),
            std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
    });
}

void YearCalendarWindow::onKeyPressed(int key) {
    if (key == Qt::Key_Escape) {
        close();
    }
}

void YearCalendarWindow::showEvent(QShowEvent* event) {
    // The timer leaves a hidden window alone, so a change made meanwhile is read here, before the
    // first paint.
    refresh();
    QWidget::showEvent(event);
}

void YearCalendarWindow::showCountry() {
    countryLabel->setText(QStringLiteral("Страна: ") + FromCp1251(view_.shownCountry()));
}

void YearCalendarWindow::listChanged() {
    // Dropping the dates at once marks them as out of date: a tooltip or double click that comes
    // before the timer reads the list itself, and the timer's own refresh() then returns at once.
    // Starting a running timer only restarts it.
    dates_.reset();
    refreshTimer_.start();
}

// Costs next to nothing while dates_ is set, so callers need not check first. Should reading the
// view throw, dates_ stays empty and the next call tries again.
void YearCalendarWindow::refresh() {
    if (dates_) {
        return;
    }
    dates_.emplace(view_);
    showMarks();
}

// Needs dates_ to be set; both callers see to that. update() only asks for a repaint, so the grids
// draw later, from marks_ as it is then.
void YearCalendarWindow::showMarks() {
    marks_ = dates_->marksOf(year());
    for (MonthGrid* grid : monthGrids) {
        grid->update();
    }
}

} // namespace tavorin::ui
