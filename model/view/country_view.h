#pragma once
// What the main window shows of the document: the events of one country plus
// the "ALL" ones, ordered by their keys, the list of known country codes, the
// record count and the selected row. Every row designates a present line of
// the document holding its fields; the view keeps that so, whoever changes
// the document.

#include "model/file/event_line.h"
#include "model/file/event_list.h"
#include "model/view/document.h"
#include "model/view/event_row.h"
#include "model/view/row_order.h"
#include "model/view/view_rows.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tavorin {

class ReadAhead; // model/view/read_ahead.h

// Told of every change of the rows, so a view adapter can follow (the
// begin/end pairs bracket the change, as item views expect: one pair at a
// time, never nested, and no other news inside a pair). Every method has an
// empty default. A view has any number of observers.
class ViewObserver {
public:
    virtual ~ViewObserver() = default;
    virtual void beginResetRows() {}
    virtual void endResetRows() {}
    virtual void beginInsertRow(std::size_t /*position*/) {}
    virtual void endInsertRow() {}
    virtual void beginRemoveRow(std::size_t /*position*/) {}
    virtual void endRemoveRow() {}
    // `to` is the position the row has once the move is done. Qt's
    // beginMoveRows wants the position before the move instead: to + 1 when
    // moving down (to > from), `to` when moving up.
    virtual void beginMoveRow(std::size_t /*from*/, std::size_t /*to*/) {}
    virtual void endMoveRow() {}
    virtual void rowChanged(std::size_t /*position*/) {}
    virtual void selectionChanged() {}
    virtual void countriesChanged() {}
    virtual void recordCountShown(std::size_t /*count*/) {}
};

class CountryView : private DocumentListener {
public:
    explicit CountryView(Document& document);
    CountryView(const CountryView&) = delete;
    CountryView& operator=(const CountryView&) = delete;

    // Told until the subscription ends, which must be before the view goes.
    [[nodiscard]] Subscription addObserver(ViewObserver& observer) {
        return observers_.subscribe(observer);
    }
    std::size_t observerCount() const { return observers_.size(); }
    Document& document() { return document_; }
    const Document& document() const { return document_; }
    const std::filesystem::path& file() const { return document_.file(); }

    // Loads the file (Document::load) and rebuilds rows, country list, count
    // and selection. An empty country means the file's default country; month
    // 0 selects nothing. `ahead`, when given, is the editor's early read: the
    // load takes its lines, and the rows it built when they are of `country`.
    // On a conversion error the rows built so far stay (in order) and the count
    // and country selection are not refreshed; on a read error the rows and
    // countries stay as they were and the list is the empty, unsaveable one.
    void LoadEvents(std::string_view country, std::int32_t startMonth, ReadAhead* ahead = nullptr);
    // Appends `code` unless an identical (case-sensitive) entry is there;
    // true when it was appended.
    bool AddCountryCode(std::string_view code);
    // Takes back a code that an add appended; the country shown stays.
    void removeCountryCode(std::string_view code);
    // Publishes the number of rows (observer's recordCountShown).
    void ShowRecordCount();
    // Writes the file (see tavorin::SaveEvents); every row stays on its own
    // record; Dirty is cleared. On failure nothing changes.
    void SaveEvents(std::string_view selection) { document_.save(selection); }

    bool dirty() const { return document_.dirty(); }
    // The user declined to save: the changes are dropped by the next load.
    void discardChanges() { document_.discardChanges(); }

    const EventList& list() const { return document_.list(); }

    std::size_t rowCount() const { return order_.size(); }
    const EventRow& row(std::size_t position) const; // display order
    // Every row in display order with its position; linear, where a loop
    // over row(position) is not.
    template <typename Visit> void forEachRow(const Visit& visit) const {
        std::size_t position = 0;
        order_.forEach([&](std::uint32_t id) { visit(position++, rows_[id]); });
    }
    std::optional<std::size_t> selectedRow() const { return selected_; }
    // The row of a line, if the view shows it.
    std::optional<std::size_t> positionOfLine(LineRef line) const;
    // `scroll`: the window brings the row into view (see selectionNeedsScroll).
    void selectRow(std::optional<std::size_t> position, bool scroll = false);
    // Set when a load picked the start month's row or an add selected the new
    // row: the window scrolls it into view.
    bool selectionNeedsScroll() const { return scrollToSelection_; }

    const std::vector<std::string>& countries() const { return countries_; }
    // The country whose events the rows are (the country box's entry, first
    // in the list); "ALL" before any load has listed one.
    std::string_view shownCountry() const {
        return countries_.empty() ? kAllCountries : std::string_view(countries_.front());
    }
    std::optional<std::size_t> selectedCountry() const { return selectedCountry_; }
    // The count last published; none before the first completed load.
    std::optional<std::size_t> shownRecordCount() const { return shownCount_; }

    // The editing operations' changes: the document's line and the row
    // together. A row shows the fields given (as the dialog gave them), under
    // `key`; it takes its sorted place, and the selected row follows the rows
    // that move under it. Each throws ListIndexError when the line is gone.
    // `shownAt`, when given, is where the caller sees the line's row: it
    // spares a search. `placeAt`, when given, is where the row goes if its key
    // keeps the order there, as undo needs to bring a row back among its
    // equals exactly where it stood; otherwise after every equal key.
    struct Placed {
        LineRef line;
        std::size_t position; // of the row
    };
    Placed addEvent(std::string text, std::string_view key, const EventFields& fields);
    // The row moves only when its key changes; a line without a row gets one.
    Placed replaceEvent(LineRef line, std::string text, std::string_view key,
                        const EventFields& fields,
                        std::optional<std::size_t> shownAt = std::nullopt,
                        std::optional<std::size_t> placeAt = std::nullopt);
    void removeEvent(LineRef line, std::optional<std::size_t> shownAt = std::nullopt);
    // Brings a removed line back, shown with `fields`.
    Placed restoreEvent(LineRef line, std::string_view key, const EventFields& fields,
                        std::optional<std::size_t> placeAt = std::nullopt);

    // Many changes told as one: while a Batch lives, observers hear nothing;
    // when the outermost one ends they hear a reset of the rows, then the
    // selection, the countries and the record count as they are. A list view
    // follows one reset at once where a row at a time would cost it seconds.
    class Batch {
    public:
        explicit Batch(CountryView& view);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        CountryView& view_;
    };

private:
    class OwnChange;

    // The begin/end pair told last and not yet ended.
    enum class Change : std::uint8_t { None, Reset, Insert, Remove, Move };

    // Changes made by others (another window, an import): rows follow.
    void documentReloaded() override;
    void lineAdded(LineRef line) override;
    void lineReplaced(LineRef line) override;
    void lineRemoved(LineRef line) override;

    // At its sorted place, or at `placeAt` when the order allows it there.
    std::size_t insertRow(EventRow row, std::optional<std::size_t> placeAt = std::nullopt);
    // Moves only on a new key.
    std::size_t replaceRow(std::size_t position, EventRow row,
                           std::optional<std::size_t> placeAt = std::nullopt);
    void removeRow(std::size_t position);
    // Rows, countries, count and selection anew for `country` over the lines
    // as just loaded; `built`: rows built for it already.
    void rebuild(std::string_view country, std::int32_t startMonth,
                 std::optional<ViewRows> built = std::nullopt);
    // A row for a line changed by others; none when the line does not parse.
    std::optional<EventRow> rowFromLine(LineRef line) const;
    bool shows(std::string_view code) const;
    std::optional<std::size_t> rowOf(LineRef line, std::optional<std::size_t> shownAt) const;
    // News outside any change: to every observer unless a batch holds it back.
    template <typename Call> void tell(const Call& call);
    // A change's begin and end, each checked against the pair open.
    template <typename Call> void tellBegin(Change change, const Call& call);
    template <typename Call> void tellEnd(Change change, const Call& call);
    // What every edit keeps, checked at each piece of news (all O(1)).
    void checkInvariants() const;

    // Where a row of `key` goes: after every row of a lower or equal key,
    // the row at `skip` (if any) not counted.
    std::size_t sortedPosition(std::string_view key,
                               std::optional<std::size_t> skip = std::nullopt) const;
    // `wanted` when a row of `key` keeps the order there (`skip` as above),
    // else its sorted position.
    std::size_t placeFor(std::string_view key, std::optional<std::size_t> wanted,
                         std::optional<std::size_t> skip = std::nullopt) const;
    std::uint32_t storeRow(EventRow row);
    bool addCountry(std::string_view code);
    void clearView();
    void takeRows(ViewRows built, std::int32_t startMonth);

    Document& document_;
    ListenerList<ViewObserver> observers_;
    Change open_ = Change::None;
    bool applying_ = false; // the view's own change: the document's echo is ignored
    int batchDepth_ = 0;    // observers hear nothing while above 0
    ViewRows::Rows rows_;   // storage; never reordered, holes reused
    std::vector<std::uint32_t> freeRows_;
    static constexpr std::uint32_t kNoRow = UINT32_MAX;
    // By line handle; built at the first edit, so a load costs nothing more.
    mutable std::vector<std::uint32_t> rowOfLine_;
    mutable bool rowOfLineBuilt_ = false;
    void buildRowOfLine() const;
    void setRowOfLine(LineRef line, std::uint32_t id);
    RowOrder order_; // display order of row indices
    std::optional<std::size_t> selected_;
    bool scrollToSelection_ = false;
    std::vector<std::string> countries_;
    // The same codes, for O(1) lookups by string_view (no string built per line).
    struct CodeHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view code) const {
            return std::hash<std::string_view>{}(code);
        }
    };
    std::unordered_set<std::string, CodeHash, std::equal_to<>> countrySet_;
    std::optional<std::size_t> selectedCountry_;
    std::optional<std::size_t> shownCount_;
    // Last: the view hears the document only while all of the above lives.
    Subscription documentSubscription_;
};

} // namespace tavorin
