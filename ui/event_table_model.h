#pragma once
// The main list's Qt model: a thin adapter over the country view's rows (no
// copy of the data), following the view's changes through its observer. It
// also carries the row colours and fonts.

#include "model/view/country_view.h"
#include "print/day_look.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>

namespace tavorin::ui {

class EventTableModel : public QAbstractTableModel, private ViewObserver {
    Q_OBJECT
public:
    enum Column {
        KeyColumn,
        MonthColumn,
        DayColumn,
        CountryColumn,
        NonWorkingColumn,
        YearIntroducedColumn,
        YearWithdrawnColumn,
        NameColumn,
        LineRefColumn,
        ColumnCount
    };

    // The year calendar marks a day off in the same colours, on paper too.
    static inline const QColor kNonWorkingBackground = tavorin::print::kDayOffBackground;
    static inline const QColor kWorkingBackground{255, 255, 255};
    static inline const QColor kNonWorkingFlagText = tavorin::print::kDayOffNumber;

    // Follows `view` from here until the model goes, which must be first.
    explicit EventTableModel(CountryView& view, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list's font, the base of the bold country cells.
    void setListFont(const QFont& font);
    // True between the begin and end of a change the view makes.
    bool changing() const { return changeDepth_ > 0; }

signals:
    void selectedRowChanged();
    void countryListChanged();
    void recordCountChanged(qulonglong count);

private:
    QVariant displayText(const EventRow& row, int column) const;
    static Qt::Alignment alignment(int column);

    void enterChange();
    void leaveChange();
    void beginResetRows() override;
    void endResetRows() override;
    void beginInsertRow(std::size_t position) override;
    void endInsertRow() override;
    void beginRemoveRow(std::size_t position) override;
    void endRemoveRow() override;
    void beginMoveRow(std::size_t from, std::size_t to) override;
    void endMoveRow() override;
    void rowChanged(std::size_t position) override;
    void selectionChanged() override;
    void countriesChanged() override;
    void recordCountShown(std::size_t count) override;

    CountryView& view_;
    QFont boldFont_;
    int changeDepth_ = 0;
    bool moving_ = false; // false for a move that leaves the row where it is
    Subscription viewSubscription_;
};

} // namespace tavorin::ui
