/*
 * Keeps the event lines of one country as rows sorted by key, in step with the shared document. A
 * load walks the document's lines into rows, sorts them once and tells the observers; later edits
 * go row by row through insertRow, replaceRow and removeRow. Rows sit in numbered slots of rows_,
 * order_ lists slot numbers in shown order, and rowOfLine_ leads from a document line to its slot,
 * so the three must agree. The view's own edits reach the document first, with applying_ set so
 * that its callback does not apply them twice; other edits arrive through the line callbacks.
 */
#include "model/country_view.h"

#include "model/collation.h"
#include "model/errors.h"
#include "model/huge_pages.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tavorin {
namespace {

// Offsets are kept in 16 bits: 65535 still fits, while 65536 throws instead of wrapping to 0.
std::uint16_t CheckedEnd(std::size_t end) {
    if (end > std::numeric_limits<std::uint16_t>::max()) {
        throw std::length_error("event row longer than 65535 bytes");
    }
    return static_cast<std::uint16_t>(end);
}

} // namespace

// Packs the key parts and then the fields into one unseparated run of bytes; ends_[0] is where the
// key ends and ends_[i + 1] where field i ends. A 7-byte key with fields of 3 and 0 bytes gives
// ends 7, 10, 10.
template <typename Parts>
void EventRow::store(std::string_view keyParts[], std::size_t keyCount, const Parts& fields) {
    std::size_t keyLength = 0;
    for (std::size_t i = 0; i < keyCount; ++i) {
        keyLength += keyParts[i].size();
    }
    std::size_t end = keyLength;
    for (const auto& field : fields) {
        end += std::string_view(field).size();
    }
    char* out = inline_;
    if (end > kInline) {
        // The check comes before the allocation because a constructor that throws never runs the
        // destructor, so the new block would leak. Once the total passes, the smaller offsets
        // below pass too.
        CheckedEnd(end);
        heap_ = new char[end];
        out = heap_;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < keyCount; ++i) {
        keyParts[i].copy(out + at, keyParts[i].size());
        at += keyParts[i].size();
    }
    ends_[0] = CheckedEnd(at);
    for (int i = 0; i < kFieldCount; ++i) {
        const std::string_view field(fields[i]);
        field.copy(out + at, field.size());
        at += field.size();
        ends_[i + 1] = CheckedEnd(at);
    }
}

EventRow::EventRow(std::string_view key, const EventFields& fields, LineRef line) : line_(line) {
    std::string_view parts[] = {key};
    store(parts, 1, fields);
}

EventRow::EventRow(const LineFields& parsed, LineRef line) : line_(line) {
    std::string_view parts[] = {parsed.keyParts[0], parsed.keyParts[1], parsed.keyParts[2]};
    store(parts, 3, parsed.fields);
}

EventRow::EventRow(const EventRow& other) {
    copyFrom(other);
}

EventRow::EventRow(EventRow&& other) noexcept {
    takeFrom(other);
}

EventRow& EventRow::operator=(const EventRow& other) {
    if (this != &other) {
        // The copy is made before the old bytes are released, so a failed allocation leaves this
        // row as it was.
        EventRow copy(other);
        release();
        takeFrom(copy);
    }
    return *this;
}

EventRow& EventRow::operator=(EventRow&& other) noexcept {
    // Moving a row onto itself must do nothing: release() would discard the very text to be taken.
    if (this != &other) {
        release();
        takeFrom(other);
    }
    return *this;
}

EventRow::~EventRow() {
    release();
}

// Zeroed ends turn the row into an empty inline one, so the stale heap_ is not freed again by a
// later release().
void EventRow::release() {
    if (!isInline()) {
        delete[] heap_;
    }
    ends_.fill(0);
}

// Overwrites the storage without freeing it, as takeFrom does: call either on a new row or after
// release().
void EventRow::copyFrom(const EventRow& other) {
    ends_ = other.ends_;
    line_ = other.line_;
    if (other.isInline()) {
        std::memcpy(inline_, other.inline_, other.size());
    } else {
        heap_ = new char[other.size()];
        std::memcpy(heap_, other.heap_, other.size());
    }
}

// A heap block changes owner by its pointer, and the source must give it up or both destructors
// would free it. An inline source is copied and keeps its text.
void EventRow::takeFrom(EventRow& other) noexcept {
    ends_ = other.ends_;
    line_ = other.line_;
    if (other.isInline()) {
        std::memcpy(inline_, other.inline_, other.size());
    } else {
        heap_ = other.heap_;
        other.ends_.fill(0); // now an empty inline row
    }
}

// The view points into the row itself, so it ends with the row, and moving an inline row (as when
// rows_ grows) leaves it behind.
std::string_view EventRow::key() const {
    return {data(), ends_[0]};
}

// A field starts where the one before it ends, the key standing before field 0. With ends 7, 10,
// 10, field 0 is bytes 7 to 9 and field 1 is empty.
std::string_view EventRow::field(Field field) const {
    return {data() + ends_[field], static_cast<std::size_t>(ends_[field + 1] - ends_[field])};
}

EventFields EventRow::fields() const {
    EventFields result;
    for (int i = 0; i < kFieldCount; ++i) {
        result[i] = field(static_cast<Field>(i));
    }
    return result;
}

// The document keeps a pointer to this view until the destructor removes it, so the document must
// outlive the view.
CountryView::CountryView(Document& document) : document_(document) {
    document_.addListener(this);
}

CountryView::~CountryView() {
    document_.removeListener(this);
}

void CountryView::addObserver(ViewObserver* observer) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void CountryView::removeObserver(ViewObserver* observer) {
    std::erase(observers_, observer);
}

// Observers must not be added or removed from within a call, since that would change the vector
// being walked.
template <typename Call> void CountryView::tell(const Call& call) {
    for (ViewObserver* observer : observers_) {
        call(*observer);
    }
}

void CountryView::LoadEvents(std::string_view country, std::int32_t startMonth) {
    document_.Read(); // on a read error the view stays as it was
    // An empty country means the file's first line, which names the default. The text is copied
    // because clearView empties countries_, which a caller's view may point into.
    const std::string shown(country.empty() ? list().line(list().first()) : country);
    try {
        rebuild(shown, startMonth);
    } catch (const ConversionError&) {
        // The document has new lines even when a row failed to convert, so the other listeners
        // must still hear of the reload. This view is left out, having just rebuilt itself.
        document_.FinishRead(this);
        throw;
    }
    document_.FinishRead(this);
}

// Rows, countries, count and selection anew for `country` over the lines as
// just read. On a conversion error the rows built so far are shown (in order)
// and the count and country selection are not refreshed.
void CountryView::rebuild(std::string_view country, std::int32_t startMonth) {
    tell([](ViewObserver& o) { o.beginResetRows(); });
    clearView();
    // Added before any line is read so that it is countries_.front(): shows(), documentReloaded()
    // and the selected index 0 rely on the shown country being first.
    addCountry(country);
    std::optional<std::uint32_t> startRow;
    try {
        buildRows(country, startMonth, startRow);
    } catch (const ConversionError&) {
        publishRows(startRow);
        tell([](ViewObserver& o) { o.countriesChanged(); });
        throw;
    }
    publishRows(startRow);
    ShowRecordCount();
    selectedCountry_ = 0;
    tell([](ViewObserver& o) { o.countriesChanged(); });
}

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

namespace {

// The country codes a load has met, packed into integers: nearly every line
// repeats a code already met, and this tells so without hashing a string.
// Says "maybe new" for codes it cannot pack or once it is half full.
class MetCodes {
public:
    // False means the code was surely met before; true only sends the caller on to addCountry,
    // which checks for duplicates itself.
    bool maybeNew(std::string_view code) {
        // Stopping at 2048 used slots of 4096 leaves empty ones, without which the probing loop
        // below might never end.
        if (code.size() > 3 || used_ >= kSlots / 2) {
            return true;
        }
        // The top bit keeps a packed code from being 0, the mark of an empty slot, and the length
        // keeps codes of different sizes apart. "DE" becomes 0x82004544.
        std::uint32_t packed = 0x80000000u | static_cast<std::uint32_t>(code.size()) << 24;
        for (std::size_t i = 0; i < code.size(); ++i) {
            packed |= std::uint32_t{static_cast<unsigned char>(code[i])} << (8 * i);
        }
        // The product wraps at 32 bits and its top 12 bits pick a slot from 0 to 4095; a collision
        // tries the next slot, going round at the end.
        for (std::size_t slot = (packed * 2654435761u) >> 20;; slot = (slot + 1) % kSlots) {
            if (slots_[slot] == packed) {
                return false;
            }
            if (slots_[slot] == 0) {
                slots_[slot] = packed;
                ++used_;
                return true;
            }
        }
    }

private:
    static constexpr std::size_t kSlots = 4096; // the hash above gives 12 bits
    std::array<std::uint32_t, kSlots> slots_{};
    std::size_t used_ = 0;
};

} // namespace

// Walks the lines in file order, as they stand right after a read.
void CountryView::buildRows(std::string_view country, std::int32_t startMonth,
                            std::optional<std::uint32_t>& startRow) {
    const EventList& lines = list();
    rows_.reserve(lines.size());
    MetCodes met;
    // The first line holds the default country, not an event, so the walk starts after it.
    for (LineRef ref = lines.first() + 1; ref < lines.endRef(); ++ref) {
        if (!lines.contains(ref)) {
            continue;
        }
        const std::string_view text = Trim(lines.line(ref));
        if (text.empty()) {
            document_.dropBlankLine(ref);
            continue;
        }
        const std::string_view code = CountryOf(text);
        // Done before the country filter and before parsing, so that countries_ also gets codes
        // whose lines are not shown or fail to convert.
        if (met.maybeNew(code)) {
            addCountry(code);
        }
        if (code != country && code != kAllCountries) {
            continue;
        }
        const LineFields parsed = ParseFields(text);
        // Takes the first match in file order, and zeroing startMonth ends the search. The value
        // is an index into rows_, as the shown position is not known until the sort.
        if (startMonth != 0 && parsed.monthNumber == startMonth) {
            startRow = static_cast<std::uint32_t>(rows_.size());
            startMonth = 0;
        }
        rows_.emplace_back(parsed, ref);
    }
}

// Orders the rows built by a load in one stable sort and ends the reset.
void CountryView::publishRows(std::optional<std::uint32_t> startRow) {
    // Entry p of the result is the index of the row shown at p. Keys c, a, b give 1, 2, 0, so a
    // startRow of 0 is selected at position 2. Being stable, the sort leaves equal keys in file
    // order.
    const SortOrder order =
        StableSortCaseSensitive(rows_.size(), [&](std::uint32_t i) { return rows_[i].key(); });
    if (startRow) {
        for (std::size_t position = 0; position < order.size(); ++position) {
            if (order[position] == *startRow) {
                selected_ = position;
                scrollToSelection_ = true;
                break;
            }
        }
    }
    // The order must be in place before endResetRows, when observers may start asking for rows.
    order_.assign(order);
    tell([](ViewObserver& o) { o.endResetRows(); });
    tell([](ViewObserver& o) { o.selectionChanged(); });
}

// Tells no one, so a load can add many codes and announce them once; AddCountryCode announces each
// new one. The set answers the lookup while the vector keeps the order of arrival.
bool CountryView::addCountry(std::string_view code) {
    if (countrySet_.contains(code)) {
        return false;
    }
    countrySet_.emplace(code);
    countries_.emplace_back(code);
    return true;
}

void CountryView::AddCountryCode(std::string_view code) {
    if (addCountry(code)) {
        tell([](ViewObserver& o) { o.countriesChanged(); });
    }
}

// Inserting or removing a row does not refresh the shown count; it stands until this is called
// again.
void CountryView::ShowRecordCount() {
    shownCount_ = rowCount();
    tell([count = *shownCount_](ViewObserver& o) { o.recordCountShown(count); });
}

const EventRow& CountryView::row(std::size_t position) const {
    return rows_[order_.at(position)];
}

void CountryView::selectRow(std::optional<std::size_t> position, bool scroll) {
    // Checked before anything is assigned, so a bad position leaves the old selection. No position
    // clears the selection, and scroll is then ignored.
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
    if (line >= rowOfLine_.size() || rowOfLine_[line] == kNoRow) {
        return std::nullopt;
    }
    const std::uint32_t id = rowOfLine_[line];
    // sortedPosition gives the place after the last equal key, so the walk goes backwards through
    // the equals. For keys a, b, b, c and the first b it starts at 3, tries position 2 and finds
    // the row at 1.
    for (std::size_t position = sortedPosition(rows_[id].key()); position > 0; --position) {
        if (order_.at(position - 1) == id) {
            return position - 1;
        }
    }
    return std::nullopt;
}

// Finds the first position whose key is greater, so a new row goes after its equals. With `skip`
// the search acts as if that row were already taken out: in a, c, e with position 0 skipped, key d
// gives 1, the place to insert at once a is erased.
std::size_t CountryView::sortedPosition(std::string_view key,
                                        std::optional<std::size_t> skip) const {
    const std::size_t count = rowCount() - (skip ? 1 : 0);
    const auto keyAt = [&](std::size_t position) {
        if (skip && position >= *skip) {
            ++position;
        }
        return rows_[order_.at(position)].key();
    };
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (CompareCaseSensitive(key, keyAt(middle)) < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// A slot freed by removeRow is used again before rows_ grows. Slot numbers do not change while a
// row is shown, which is what lets order_ and rowOfLine_ hold them.
std::uint32_t CountryView::storeRow(EventRow row) {
    const LineRef line = row.line();
    std::uint32_t id;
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

// Made on the first lookup, so a load that is never searched by line does not pay for it. It goes
// through order_ rather than rows_ because freed slots still hold their old rows.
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

std::size_t CountryView::insertRow(EventRow row) {
    const std::size_t position = sortedPosition(row.key());
    tell([position](ViewObserver& o) { o.beginInsertRow(position); });
    const std::uint32_t id = storeRow(std::move(row));
    order_.insert(position, id);
    // A selection at or below the new row moves down with its row: with position 2 selected,
    // inserting at 2 makes it 3.
    if (selected_ && *selected_ >= position) {
        ++*selected_;
    }
    tell([](ViewObserver& o) { o.endInsertRow(); });
    return position;
}

// The row keeps its slot and rowOfLine_ is not touched, so the new row must belong to the same
// document line as the old one.
std::size_t CountryView::replaceRow(std::size_t position, EventRow row) {
    const std::uint32_t id = order_.at(position);
    scrollToSelection_ = false; // an edited row is not brought into view
    if (row.key() == rows_[id].key()) {
        rows_[id] = std::move(row);
        tell([position](ViewObserver& o) { o.rowChanged(position); });
        return position;
    }
    const std::size_t to = sortedPosition(row.key(), position);
    if (to != position) {
        tell([position, to](ViewObserver& o) { o.beginMoveRow(position, to); });
        order_.erase(position);
        order_.insert(to, id);
        // The selection follows its row. Rows between the two places shift by one to close the
        // gap: moving 1 to 3 turns a selected 2 into 1, and moving 3 to 1 turns a selected 1 into
        // 2.
        if (selected_ == position) {
            selected_ = to;
        } else if (selected_ && position < *selected_ && *selected_ <= to) {
            --*selected_;
        } else if (selected_ && to <= *selected_ && *selected_ < position) {
            ++*selected_;
        }
        // Stored after the order has changed but before endMoveRow, so observers find the new text
        // at the new position.
        rows_[id] = std::move(row);
        tell([](ViewObserver& o) { o.endMoveRow(); });
    } else {
        rows_[id] = std::move(row);
    }
    tell([to](ViewObserver& o) { o.rowChanged(to); });
    return to;
}

void CountryView::removeRow(std::size_t position) {
    const std::uint32_t id = order_.at(position);
    tell([position](ViewObserver& o) { o.beginRemoveRow(position); });
    order_.erase(position);
    freeRows_.push_back(id);
    // The freed slot keeps its row until storeRow reuses it, so its line can still be read here.
    setRowOfLine(rows_[id].line(), kNoRow);
    if (selected_ == position) {
        selected_.reset();
    } else if (selected_ && *selected_ > position) {
        --*selected_;
    }
    tell([](ViewObserver& o) { o.endRemoveRow(); });
}

// The view's own change of the document: the echo it hears back is ignored.
class CountryView::OwnChange {
public:
    // The destructor clears the flag even if the document throws; otherwise the view would go on
    // ignoring other changes.
    explicit OwnChange(bool& applying) : applying_(applying) { applying_ = true; }
    ~OwnChange() { applying_ = false; }
    OwnChange(const OwnChange&) = delete;
    OwnChange& operator=(const OwnChange&) = delete;

private:
    bool& applying_;
};

// shownAt is a hint that may be out of date: it counts only if the row there still belongs to
// `line`, else the line is looked up.
std::optional<std::size_t> CountryView::rowOf(LineRef line,
                                              std::optional<std::size_t> shownAt) const {
    if (shownAt && *shownAt < rowCount() && row(*shownAt).line() == line) {
        return shownAt;
    }
    return positionOfLine(line);
}

CountryView::Placed CountryView::addEvent(std::string text, std::string_view key,
                                          const EventFields& fields) {
    const LineRef line = [&] {
        // The flag covers the document call alone and is cleared before the row is inserted. While
        // it is set, lineAdded returns early and registers no country, so a new code needs its own
        // AddCountryCode call.
        const OwnChange own(applying_);
        return document_.addLine(std::move(text));
    }();
    return {line, insertRow(EventRow(key, fields, line))};
}

CountryView::Placed CountryView::replaceEvent(LineRef line, std::string text, std::string_view key,
                                              const EventFields& fields,
                                              std::optional<std::size_t> shownAt) {
    const auto position = rowOf(line, shownAt);
    {
        const OwnChange own(applying_);
        document_.replaceLine(line, std::move(text));
    }
    // A line that had no row gets one here whatever its country; the caller decides whether it
    // belongs in this view.
    if (position) {
        return {line, replaceRow(*position, EventRow(key, fields, line))};
    }
    return {line, insertRow(EventRow(key, fields, line))};
}

void CountryView::removeEvent(LineRef line, std::optional<std::size_t> shownAt) {
    // This position still holds after the document call, because the ignored callback leaves
    // order_ alone.
    const auto position = rowOf(line, shownAt);
    {
        const OwnChange own(applying_);
        document_.removeLine(line);
    }
    if (position) {
        removeRow(*position);
    }
}

// The line comes back under its old handle, while the row is built anew from the key and fields
// given and sorted in again.
CountryView::Placed CountryView::restoreEvent(LineRef line, std::string_view key,
                                              const EventFields& fields) {
    {
        const OwnChange own(applying_);
        document_.restoreLine(line);
    }
    return {line, insertRow(EventRow(key, fields, line))};
}

// Before the first load countries_ is empty, and just the lines for all countries count as shown.
bool CountryView::shows(std::string_view code) const {
    return code == kAllCountries || (!countries_.empty() && code == countries_.front());
}

std::optional<EventRow> CountryView::rowFromLine(LineRef line) const {
    try {
        return EventRow(ParseFields(list().line(line)), line);
    } catch (const ConversionError&) {
        return std::nullopt; // shown once a load reaches it, with its error
    }
}

void CountryView::documentReloaded() {
    if (countries_.empty()) {
        return;
    }
    // Copied because rebuild clears countries_ while still using the name.
    const std::string country = countries_.front();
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
    // The code is registered even when the line belongs to another country and gets no row.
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
    const auto position = positionOfLine(line);
    auto row = rowFromLine(line);
    // A shown line whose new text cannot be parsed loses its row, and a line not shown before
    // gains one if its new country is shown.
    if (position && row) {
        replaceRow(*position, std::move(*row));
    } else if (position) {
        removeRow(*position);
    } else if (row && shows(row->field(Country))) {
        insertRow(std::move(*row));
    }
}

void CountryView::lineRemoved(LineRef line) {
    if (applying_) {
        return;
    }
    // Works although the document has already dropped the line: the lookup uses the view's own
    // stored rows and keys, not the line's text.
    if (const auto position = positionOfLine(line)) {
        removeRow(*position);
    }
}

} // namespace tavorin
