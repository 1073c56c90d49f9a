/*
 * Answers Qt's queries for the list straight from the country view's rows and turns the view's
 * change notices into the begin and end calls a Qt model must make. A begin notice raises
 * changeDepth_ before Qt hears of the change, and the matching end notice lowers it only after Qt
 * has been told, so changing() is true in whatever Qt's own signals set off. Notices about one
 * row's content, the selection, the countries or the record count need no such pair and go out
 * directly as signals.
 */
#include "ui/event_table_model.h"

#include "model/base/check.h"
#include "ui/cp1251_text.h"

#include <limits>

namespace tavorin::ui {
namespace {

int ToRow(std::size_t position) {
    TAVORIN_CHECK(position <= static_cast<std::size_t>(std::numeric_limits<int>::max()),
                  "a row number Qt can hold");
    return static_cast<int>(position);
}

// Only the exact text "1" marks a day off; an empty field or other text counts as a working day.
bool IsNonWorking(const EventRow& row) {
    return row.field(NonWorking) == "1";
}

} // namespace

EventTableModel::EventTableModel(CountryView& view, QObject* parent)
    : QAbstractTableModel(parent), view_(view) {
    boldFont_.setBold(true);
    viewSubscription_ = view_.addObserver(*this);
}

int EventTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : ToRow(view_.rowCount());
}

int EventTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventTableModel::data(const QModelIndex& index, int role) const {
    // Past this check the row exists in the view, so the lookup below needs no range test of its
    // own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const EventRow& row = view_.row(static_cast<std::size_t>(index.row()));
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, column);
    case Qt::TextAlignmentRole:
        return static_cast<int>(alignment(column));
    case Qt::BackgroundRole:
        return IsNonWorking(row) ? kNonWorkingBackground : kWorkingBackground;
    case Qt::ForegroundRole:
        if (column == NonWorkingColumn && IsNonWorking(row)) {
            return kNonWorkingFlagText;
        }
        return {};
    case Qt::FontRole:
        // Other rows return nothing here and are drawn in the list's own font.
        if (column == CountryColumn && row.field(Country) != kAllCountries) {
            return boldFont_;
        }
        return {};
    default:
        return {};
    }
}

QVariant EventTableModel::displayText(const EventRow& row, int column) const {
    switch (column) {
    case KeyColumn:
        return FromCp1251(row.key());
    case LineRefColumn:
        return QString::number(row.line());
    default:
        // The columns from MonthColumn to NameColumn must stay in the order of Field:
        // CountryColumn is 3, so it reads field 3 - 1 = 2.
        return FromCp1251(row.field(static_cast<Field>(column - MonthColumn)));
    }
}

Qt::Alignment EventTableModel::alignment(int column) {
    switch (column) {
    case DayColumn:
    case CountryColumn:
    case NonWorkingColumn:
    case YearIntroducedColumn:
    case YearWithdrawnColumn:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant EventTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return static_cast<int>(alignment(section));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // One title for each Column value, in the same order; the key and line columns have empty
    // ones.
    static const char* const kHeaders[ColumnCount] = {
        "", "Месяц", "День", "Страна", "Не рабочий", "Год ввода", "Год вывода", "Название", ""};
    return QString::fromUtf8(kHeaders[section]);
}

Qt::ItemFlags EventTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void EventTableModel::setListFont(const QFont& font) {
    // Assigning the font replaces the bold setting too, so it is set again.
    boldFont_ = font;
    boldFont_.setBold(true);
}

// Qt's begin/end calls must pair up, one change at a time.
void EventTableModel::enterChange() {
    TAVORIN_CHECK(changeDepth_ == 0, "the view's changes do not nest");
    ++changeDepth_;
}

void EventTableModel::leaveChange() {
    TAVORIN_CHECK(changeDepth_ == 1, "a change ends after it began");
    --changeDepth_;
}

void EventTableModel::beginResetRows() {
    enterChange();
    beginResetModel();
}

void EventTableModel::endResetRows() {
    endResetModel();
    leaveChange();
}

void EventTableModel::beginInsertRow(std::size_t position) {
    enterChange();
    beginInsertRows({}, ToRow(position), ToRow(position));
}

void EventTableModel::endInsertRow() {
    endInsertRows();
    leaveChange();
}

void EventTableModel::beginRemoveRow(std::size_t position) {
    enterChange();
    beginRemoveRows({}, ToRow(position), ToRow(position));
}

void EventTableModel::endRemoveRow() {
    endRemoveRows();
    leaveChange();
}

// Row 2 that is to end at 5 is announced to Qt as going before row 6, because row 2 itself still
// counts; row 5 going up to 2 is announced as 2.
void EventTableModel::beginMoveRow(std::size_t from, std::size_t to) {
    enterChange();
    // The view gives the row's final place; Qt wants the place before the move.
    const int destination = ToRow(to > from ? to + 1 : to);
    // Qt refuses a move onto the same place and returns false; endMoveRows must then be skipped,
    // while the change depth is still lowered.
    moving_ = beginMoveRows({}, ToRow(from), ToRow(from), {}, destination);
}

void EventTableModel::endMoveRow() {
    if (moving_) {
        endMoveRows();
    }
    moving_ = false;
    leaveChange();
}

void EventTableModel::rowChanged(std::size_t position) {
    // The whole row is announced, since its background depends on the non-working field and not
    // just on each cell's own text.
    emit dataChanged(index(ToRow(position), 0), index(ToRow(position), ColumnCount - 1));
}

void EventTableModel::selectionChanged() {
    emit selectedRowChanged();
}

void EventTableModel::countriesChanged() {
    emit countryListChanged();
}

void EventTableModel::recordCountShown(std::size_t count) {
    emit recordCountChanged(count);
}

} // namespace tavorin::ui
