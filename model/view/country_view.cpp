/*
 * Keeps the rows of one country in key order, in step with the document's lines, and tells
 * observers of what changes. Rows sit in a store addressed by a fixed id, and order_ lists those
 * ids in display order, so a move shifts ids and not rows. The editing operations change the
 * document under an OwnChange and then the row themselves; changes from elsewhere arrive through
 * the listener methods. Both paths end in insertRow, replaceRow or removeRow, which bracket
 * structural changes with tellBegin and tellEnd. While batchDepth_ is above zero the state still
 * changes, but the news waits for the outermost Batch to end.
 */
#include "model/view/country_view.h"

#include "model/base/check.h"
#include "model/base/errors.h"
#include "model/order/collation.h"
#include "model/view/read_ahead.h"
#include "model/view/view_rows.h"

#include <algorithm>

namespace tavorin {
CountryView::CountryView(Document& document)
    : document_(document), documentSubscription_(document.addListener(*this)) {}

// Runs before the batch test in tell and tellEnd, so the state must hold together at each of these
// points even when nobody is told. As an example of the row rule, ten stored rows of which two
// were removed means eight ids in order_ and two in freeRows_.
void CountryView::checkInvariants() const {
    TAVORIN_CHECK(!selected_ || *selected_ < rowCount(), "the selection lies within the rows");
    TAVORIN_CHECK(!selectedCountry_ || *selectedCountry_ < countries_.size(),
                  "the chosen country is in the list");
    TAVORIN_CHECK(countrySet_.size() == countries_.size(), "each country listed once");
    TAVORIN_CHECK(order_.size() + freeRows_.size() == rows_.size(),
                  "every stored row is shown or free");
    TAVORIN_CHECK(batchDepth_ >= 0, "a batch ends once");
}

template <typename Call> void CountryView::tell(const Call& call) {
    checkInvariants();
    if (batchDepth_ > 0) {
        return; // told as one reset when the batch ends
    }
    TAVORIN_CHECK(open_ == Change::None, "no news inside a change");
    observers_.tell(call);
}

template <typename Call> void CountryView::tellBegin(Change change, const Call& call) {
    if (batchDepth_ > 0) {
        // The outermost batch has opened a Reset; open_ must stay as it is for the batch's
        // destructor to end that pair.
        return;
    }
    TAVORIN_CHECK(open_ == Change::None, "a change begins once the last one ended");
    open_ = change;
    observers_.tell(call);
}

template <typename Call> void CountryView::tellEnd(Change change, const Call& call) {
    checkInvariants();
    if (batchDepth_ > 0) {
        return;
    }
    TAVORIN_CHECK(open_ == change, "a change ends the one begun");
    // Cleared before the observers are called, so one that changes the view from its end handler
    // does not meet a pair still open.
    open_ = Change::None;
    observers_.tell(call);
}

void CountryView::LoadEvents(std::string_view country, std::int32_t startMonth, ReadAhead* ahead) {
    std::string shown;
    std::optional<ViewRows> built;
    // The rows are built over the lines as read, and name the blank ones the
    // load drops. On a read error the view stays as it was.
    document_.load(ahead, this, [&](const EventList& asRead) {
        // The line at first() holds the file's default country. It is copied into `shown`, which
        // the rebuild after the load still needs.
        shown = country.empty() ? asRead.line(asRead.first()) : country;
        built = ahead != nullptr ? ahead->takeRows(shown) : std::nullopt;
        if (!built) {
            built = BuildViewRows(asRead, shown);
        }
        // Document::load removes exactly these lines, which saves it a second pass in search of
        // blank ones.
        return built->blankLines;
    });
    rebuild(shown, startMonth, std::move(built));
}

// On a conversion error the rows built so far are shown (in order) and the
// count and country selection are not refreshed.
void CountryView::rebuild(std::string_view country, std::int32_t startMonth,
                          std::optional<ViewRows> built) {
    // Told before anything is cleared, so observers hear the begin with the old rows still in
    // place. takeRows tells the matching end.
    tellBegin(Change::Reset, [](ViewObserver& o) { o.beginResetRows(); });
    clearView();
    // Added first, so it gets index 0: shownCountry reads the front entry, and the selection below
    // is set to 0.
    addCountry(country);
    if (!built) {
        built = BuildViewRows(list(), country);
    }
    // Taken out now, because `built` is moved from on the next line.
    const std::exception_ptr error = built->error;
    takeRows(std::move(*built), startMonth);
    // The reset pair is already closed here, so the throw leaves no change open. selectedCountry_
    // stays empty from clearView, and shownCount_ keeps its earlier value.
    if (error) {
        tell([](ViewObserver& o) { o.countriesChanged(); });
        std::rethrow_exception(error);
    }
    ShowRecordCount();
    selectedCountry_ = 0;
    tell([](ViewObserver& o) { o.countriesChanged(); });
}

// Leaves shownCount_ alone and tells nobody; the caller brackets it with a reset. The line table
// is marked as not built, so the next lookup makes it from the new rows.
void CountryView::clearView() {
    rows_.clear();
    freeRows_.clear();
    rowOfLine_.clear();
    rowOfLineBuilt_ = false;
    order_.assign({});
    selected_.reset();
    scrollToSelection_ = false;
    countries_.clear();
    countrySet_.clear();
    selectedCountry_.reset();
}

// Takes over rows built for the view's country: their countries join the
// list, and the start month's row is selected.
void CountryView::takeRows(ViewRows built, std::int32_t startMonth) {
    for (const std::string& code : built.countries) {
        addCountry(code);
    }
    rows_ = std::move(built.rows);
    if (const auto startRow = startMonth != 0 ? built.firstRowOf(startMonth) : std::nullopt) {
        const auto found = std::find(built.order.begin(), built.order.end(), *startRow);
        // firstRowOf gives a row id, while a selection is a display position: with the order {4,
        // 0, 7} and start row 7 the selection becomes 2. The id must occur in the order, or the
        // position would equal the row count and fail checkInvariants.
        selected_ = static_cast<std::size_t>(found - built.order.begin());
        scrollToSelection_ = true;
    }
    order_.assign(built.order);
    // Ends the pair begun in rebuild; the selection news has to wait for it, as tell refuses to
    // speak inside a change.
    tellEnd(Change::Reset, [](ViewObserver& o) { o.endResetRows(); });
    tell([](ViewObserver& o) { o.selectionChanged(); });
}

// Changes the list and the set together and tells nobody, so that rebuild can use it while its
// reset is open. AddCountryCode is the variant that tells.
bool CountryView::addCountry(std::string_view code) {
    if (countrySet_.contains(code)) {
        return false;
    }
    countrySet_.emplace(code);
    countries_.emplace_back(code);
    return true;
}

bool CountryView::AddCountryCode(std::string_view code) {
    if (!addCountry(code)) {
        return false;
    }
    tell([](ViewObserver& o) { o.countriesChanged(); });
    return true;
}

void CountryView::removeCountryCode(std::string_view code) {
    const auto found = std::find(countries_.begin(), countries_.end(), code);
    // The first entry is the country shown, so it is never taken out; an unknown code is ignored.
    if (found == countries_.end() || found == countries_.begin()) {
        return;
    }
    const auto index = static_cast<std::size_t>(found - countries_.begin());
    // Looked up before the vector changes, since `code` may be a view of the very string erased
    // below.
    countrySet_.erase(countrySet_.find(code));
    countries_.erase(found);
    // The index follows its entry: with 3 selected, removing entry 1 makes it 2. If the selected
    // entry itself goes, the selection falls back to the country shown, at 0.
    if (selectedCountry_ && *selectedCountry_ == index) {
        selectedCountry_ = 0;
    } else if (selectedCountry_ && *selectedCountry_ > index) {
        --*selectedCountry_;
    }
    tell([](ViewObserver& o) { o.countriesChanged(); });
}

CountryView::Batch::Batch(CountryView& view) : view_(view) {
    // The begin must be told before the depth is raised, as tellBegin is silent from then on. A
    // nested batch just counts.
    if (view_.batchDepth_ == 0) {
        view_.tellBegin(Change::Reset, [](ViewObserver& o) { o.beginResetRows(); });
    }
    ++view_.batchDepth_;
}

CountryView::Batch::~Batch() {
    TAVORIN_CHECK(view_.batchDepth_ > 0, "a batch ends once");
    // Lowered first, so that the news below passes the depth test. An inner batch stops here and
    // leaves the telling to the outer one.
    if (--view_.batchDepth_ > 0) {
        return;
    }
    view_.tellEnd(Change::Reset, [](ViewObserver& o) { o.endResetRows(); });
    view_.tell([](ViewObserver& o) { o.selectionChanged(); });
    view_.tell([](ViewObserver& o) { o.countriesChanged(); });
    // The count last published, which need not equal the present number of rows; with none
    // published yet, nothing is told.
    if (const auto count = view_.shownCount_) {
        view_.tell([count = *count](ViewObserver& o) { o.recordCountShown(count); });
    }
}

// The count is stored even when a batch holds the news back, and the end of the batch then tells
// it.
void CountryView::ShowRecordCount() {
    shownCount_ = rowCount();
    tell([count = *shownCount_](ViewObserver& o) { o.recordCountShown(count); });
}

const EventRow& CountryView::row(std::size_t position) const {
    return rows_[order_.at(position)];
}

void CountryView::selectRow(std::optional<std::size_t> position, bool scroll) {
    // Checked before anything is assigned, so a bad position leaves the old selection. An empty
    // position clears it, and then `scroll` has no effect.
    if (position && *position >= rowCount()) {
        throw ListIndexError("List index out of bounds (" + std::to_string(*position) + ")");
    }
    selected_ = position;
    scrollToSelection_ = scroll && position.has_value();
    tell([](ViewObserver& o) { o.selectionChanged(); });
}

// Rows of equal keys are neighbours: the row is found after a binary search.
std::optional<std::size_t> CountryView::positionOfLine(LineRef line) const {
    buildRowOfLine();
    // Handles beyond the table's end belong to lines that came after it was built and have no row.
    if (line >= rowOfLine_.size() || rowOfLine_[line] == kNoRow) {
        return std::nullopt;
    }
    const std::uint32_t id = rowOfLine_[line];
    // sortedPosition gives the place just after the run of equal keys, so the search walks back
    // from there. If positions 4 to 6 share the key it gives 7, and 6, 5 and 4 are tried in turn.
    for (std::size_t position = sortedPosition(rows_[id].key()); position > 0; --position) {
        if (order_.at(position - 1) == id) {
            return position - 1;
        }
    }
    return std::nullopt;
}

std::size_t CountryView::sortedPosition(std::string_view key,
                                        std::optional<std::size_t> skip) const {
    const std::size_t count = rowCount() - (skip ? 1 : 0);
    const auto keyAt = [&](std::size_t position) {
        // Positions count as if the skipped row were already gone: with `skip` 2, position 1 reads
        // row 1 and position 2 reads row 3.
        if (skip && position >= *skip) {
            ++position;
        }
        return rows_[order_.at(position)].key();
    };
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        // An equal key moves `low` on, so the result lies after all equals. For key B among A, B,
        // B, C the middle 2 is equal and gives low 3, then C at 3 gives high 3, and the result is
        // 3.
        if (CompareCaseSensitive(key, keyAt(middle)) < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

std::size_t CountryView::placeFor(std::string_view key, std::optional<std::size_t> wanted,
                                  std::optional<std::size_t> skip) const {
    const std::size_t count = rowCount() - (skip ? 1 : 0);
    // A wish equal to `count` is allowed and means the end; a larger one falls back to the sorted
    // place.
    if (!wanted || *wanted > count) {
        return sortedPosition(key, skip);
    }
    const auto keyAt = [&](std::size_t position) {
        return rows_[order_.at(skip && position >= *skip ? position + 1 : position)].key();
    };
    // Comparing with the two neighbours is enough because the rows are already in order. For key B
    // among A, B, B, C a wish of 1 is kept, while a wish of 0 fails against A and gives 3.
    const bool afterPrevious = *wanted == 0 || CompareCaseSensitive(keyAt(*wanted - 1), key) <= 0;
    const bool beforeNext = *wanted == count || CompareCaseSensitive(key, keyAt(*wanted)) <= 0;
    return afterPrevious && beforeNext ? *wanted : sortedPosition(key, skip);
}

std::uint32_t CountryView::storeRow(EventRow row) {
    // Read before the row is moved into the store.
    const LineRef line = row.line();
    std::uint32_t id;
    // The slot freed last is used again, so other rows keep their ids and the store grows only
    // when no slot is free.
    if (!freeRows_.empty()) {
        id = freeRows_.back();
        freeRows_.pop_back();
        rows_[id] = std::move(row);
    } else {
        id = static_cast<std::uint32_t>(rows_.size());
        rows_.push_back(std::move(row));
    }
    setRowOfLine(line, id);
    return id;
}

// Fills the table once, from then on kept up by setRowOfLine. It goes by order_ and not by rows_,
// because a freed slot still holds its old row and would make a removed line look shown.
void CountryView::buildRowOfLine() const {
    if (rowOfLineBuilt_) {
        return;
    }
    rowOfLine_.assign(list().endRef(), kNoRow);
    for (const std::uint32_t id : order_.toVector()) {
        const LineRef line = rows_[id].line();
        if (line >= rowOfLine_.size()) {
            rowOfLine_.resize(line + 1, kNoRow);
        }
        rowOfLine_[line] = id;
    }
    rowOfLineBuilt_ = true;
}

void CountryView::setRowOfLine(LineRef line, std::uint32_t id) {
    if (!rowOfLineBuilt_) {
        return; // built from the rows when first needed
    }
    if (line >= rowOfLine_.size()) {
        rowOfLine_.resize(line + 1, kNoRow);
    }
    rowOfLine_[line] = id;
}

std::size_t CountryView::insertRow(EventRow row, std::optional<std::size_t> placeAt) {
    const std::size_t position = placeFor(row.key(), placeAt);
    tellBegin(Change::Insert, [position](ViewObserver& o) { o.beginInsertRow(position); });
    const std::uint32_t id = storeRow(std::move(row));
    order_.insert(position, id);
    // The same row stays selected: with 3 selected, an insert at 3 or above it in the list makes
    // it 4.
    if (selected_ && *selected_ >= position) {
        ++*selected_;
    }
    tellEnd(Change::Insert, [](ViewObserver& o) { o.endInsertRow(); });
    return position;
}

// The new row must belong to the same line as the old one: the id is kept and the line table is
// not touched. With an unchanged key the row stays put, whatever `placeAt` says.
std::size_t CountryView::replaceRow(std::size_t position, EventRow row,
                                    std::optional<std::size_t> placeAt) {
    const std::uint32_t id = order_.at(position);
    scrollToSelection_ = false; // an edited row is not brought into view
    if (row.key() == rows_[id].key()) {
        rows_[id] = std::move(row);
        tell([position](ViewObserver& o) { o.rowChanged(position); });
        return position;
    }
    // Worked out without the row itself, so `to` is its position after the erase below and can be
    // passed straight to the insert.
    const std::size_t to = placeFor(row.key(), placeAt, position);
    if (to != position) {
        tellBegin(Change::Move, [position, to](ViewObserver& o) { o.beginMoveRow(position, to); });
        order_.erase(position);
        order_.insert(to, id);
        if (selected_ == position) {
            // The selection stays with its row as others shift. A move from 2 to 5 turns a
            // selected 4 into 3; a move from 5 to 2 turns a selected 2 into 3.
            selected_ = to;
        } else if (selected_ && position < *selected_ && *selected_ <= to) {
            --*selected_;
        } else if (selected_ && to <= *selected_ && *selected_ < position) {
            ++*selected_;
        }
        rows_[id] = std::move(row);
        tellEnd(Change::Move, [](ViewObserver& o) { o.endMoveRow(); });
    } else {
        rows_[id] = std::move(row);
    }
    // Told after the move has ended, since the new content is separate news and tell allows none
    // inside a pair.
    tell([to](ViewObserver& o) { o.rowChanged(to); });
    return to;
}

void CountryView::removeRow(std::size_t position) {
    const std::uint32_t id = order_.at(position);
    tellBegin(Change::Remove, [position](ViewObserver& o) { o.beginRemoveRow(position); });
    // The id leaves the order and joins the free list before tellEnd, which checks that the two
    // add up to the store. The slot keeps its content, so the line can still be read from it
    // below.
    order_.erase(position);
    freeRows_.push_back(id);
    setRowOfLine(rows_[id].line(), kNoRow);
    // Removing the selected row leaves nothing selected; a selected row further down moves up by
    // one.
    if (selected_ == position) {
        selected_.reset();
    } else if (selected_ && *selected_ > position) {
        --*selected_;
    }
    tellEnd(Change::Remove, [](ViewObserver& o) { o.endRemoveRow(); });
}

// The view's own change of the document: the echo it hears back is ignored.
class CountryView::OwnChange {
public:
    explicit OwnChange(bool& applying) : applying_(applying) {
        TAVORIN_CHECK(!applying_, "the view's own changes do not nest");
        applying_ = true;
    }
    // Resetting in the destructor also covers a document call that throws; otherwise the view
    // would go on ignoring changes made by others.
    ~OwnChange() { applying_ = false; }
    OwnChange(const OwnChange&) = delete;
    OwnChange& operator=(const OwnChange&) = delete;

private:
    bool& applying_;
};

std::optional<std::size_t> CountryView::rowOf(LineRef line,
                                              std::optional<std::size_t> shownAt) const {
    // `shownAt` is just a hint, tested against the line's handle; an outdated one costs a search
    // and cannot pick a wrong row.
    if (shownAt && *shownAt < rowCount() && row(*shownAt).line() == line) {
        return shownAt;
    }
    return positionOfLine(line);
}

CountryView::Placed CountryView::addEvent(std::string text, std::string_view key,
                                          const EventFields& fields) {
    // The lambda ends the OwnChange before insertRow tells observers, so a change made by one of
    // them is not taken for an echo.
    const LineRef line = [&] {
        const OwnChange own(applying_);
        return document_.addLine(std::move(text));
    }();
    return {line, insertRow(EventRow(key, fields, line))};
}

CountryView::Placed CountryView::replaceEvent(LineRef line, std::string text, std::string_view key,
                                              const EventFields& fields,
                                              std::optional<std::size_t> shownAt,
                                              std::optional<std::size_t> placeAt) {
    // The row is found first and changed last. If replaceLine throws because the line is gone, the
    // rows are as they were.
    const auto position = rowOf(line, shownAt);
    {
        const OwnChange own(applying_);
        document_.replaceLine(line, std::move(text));
    }
    if (position) {
        return {line, replaceRow(*position, EventRow(key, fields, line), placeAt)};
    }
    return {line, insertRow(EventRow(key, fields, line), placeAt)};
}

void CountryView::removeEvent(LineRef line, std::optional<std::size_t> shownAt) {
    const auto position = rowOf(line, shownAt);
    {
        const OwnChange own(applying_);
        document_.removeLine(line);
    }
    // A line whose event is not shown has no row, and then the document change is all there is.
    if (position) {
        removeRow(*position);
    }
}

CountryView::Placed CountryView::restoreEvent(LineRef line, std::string_view key,
                                              const EventFields& fields,
                                              std::optional<std::size_t> placeAt) {
    {
        const OwnChange own(applying_);
        // The document announces a restored line as an added one. Without the OwnChange, lineAdded
        // could insert a row as well and the event would show twice.
        document_.restoreLine(line);
    }
    return {line, insertRow(EventRow(key, fields, line), placeAt)};
}

bool CountryView::shows(std::string_view code) const {
    // Events for all countries show under every country. When that entry is itself the one shown,
    // both tests come to the same and only those events pass.
    return code == kAllCountries || code == shownCountry();
}

std::optional<EventRow> CountryView::rowFromLine(LineRef line) const {
    try {
        return EventRow(ParseFields(list().line(line)), line);
    } catch (const ConversionError&) {
        return std::nullopt; // shown once a load reaches it, with its error
    }
}

void CountryView::documentReloaded() {
    // No country listed means that no load has filled this view yet, so there is nothing to
    // follow.
    if (countries_.empty()) {
        return;
    }
    // Has to be a copy: shownCountry views the front of countries_, which rebuild clears before it
    // adds the country.
    const std::string country(shownCountry());
    try {
        rebuild(country, 0);
    } catch (const ConversionError&) {
        // The reader reported it; the rows before it are shown.
    }
}

void CountryView::lineAdded(LineRef line) {
    const std::string_view text = Trim(list().line(line));
    if (applying_ || text.empty()) {
        return;
    }
    // The code joins the list even if its events are not shown or the line does not parse.
    AddCountryCode(CountryOf(text));
    if (shows(CountryOf(text))) {
        if (auto row = rowFromLine(line)) {
            insertRow(std::move(*row));
        }
    }
}

void CountryView::lineReplaced(LineRef line) {
    if (applying_) {
        return;
    }
    // The lookup uses the key stored in the row, so it works although the line's text has already
    // changed.
    const auto position = positionOfLine(line);
    auto row = rowFromLine(line);
    if (position && row) {
        replaceRow(*position, std::move(*row));
    } else if (position) {
        // A shown line that no longer parses loses its row.
        removeRow(*position);
    } else if (row && shows(row->field(Country))) {
        insertRow(std::move(*row));
    }
}

void CountryView::lineRemoved(LineRef line) {
    if (applying_) {
        return;
    }
    // The line is already gone from the list, but its row still holds the handle and key needed to
    // find it.
    if (const auto position = positionOfLine(line)) {
        removeRow(*position);
    }
}

} // namespace tavorin
