#include "country_view.h"

#include "collation.h"
#include "errors.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace tavorin {
namespace {

ViewObserver& NullObserver() {
    static ViewObserver observer;
    return observer;
}

std::uint16_t CheckedEnd(std::size_t end) {
    if (end > std::numeric_limits<std::uint16_t>::max()) {
        throw std::length_error("event row longer than 65535 bytes");
    }
    return static_cast<std::uint16_t>(end);
}

} // namespace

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
        EventRow copy(other);
        release();
        takeFrom(copy);
    }
    return *this;
}

EventRow& EventRow::operator=(EventRow&& other) noexcept {
    if (this != &other) {
        release();
        takeFrom(other);
    }
    return *this;
}

EventRow::~EventRow() {
    release();
}

void EventRow::release() {
    if (!isInline()) {
        delete[] heap_;
    }
    ends_.fill(0);
}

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

std::string_view EventRow::key() const {
    return {data(), ends_[0]};
}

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

CountryView::CountryView(std::filesystem::path file) : file_(std::move(file)) {}

ViewObserver& CountryView::observer() {
    return observer_ != nullptr ? *observer_ : NullObserver();
}

void CountryView::LoadEvents(std::string_view country, std::int32_t startMonth) {
    try {
        list_ = ReadFile(file_);
    } catch (const FileError&) {
        // The view stays; the empty list must never be saved over the file.
        list_ = EventList();
        list_.markReadFailed();
        throw;
    }
    const std::string shown(country.empty() ? list_.line(list_.first()) : country);
    observer().beginResetRows();
    clearView();
    addCountry(shown);
    std::optional<std::uint32_t> startRow;
    try {
        buildRows(shown, startMonth, startRow);
    } catch (const ConversionError&) {
        publishRows(startRow);
        observer().countriesChanged();
        throw;
    }
    publishRows(startRow);
    ShowRecordCount();
    selectedCountry_ = 0;
    observer().countriesChanged();
}

void CountryView::clearView() {
    rows_.clear();
    freeRows_.clear();
    order_.assign({});
    selected_.reset();
    scrollToSelection_ = false;
    countries_.clear();
    countrySet_.clear();
    selectedCountry_.reset();
}

void CountryView::buildRows(std::string_view country, std::int32_t startMonth,
                            std::optional<std::uint32_t>& startRow) {
    rows_.reserve(list_.size());
    for (LineRef ref = list_.first() + 1; ref < list_.endRef(); ++ref) {
        const std::string_view text = Trim(list_.line(ref));
        if (text.empty()) {
            list_.remove(ref);
            markChanged();
            continue;
        }
        const std::string_view code = CountryOf(text);
        addCountry(code);
        if (code != country && code != kAllCountries) {
            continue;
        }
        const LineFields parsed = ParseFields(text);
        if (startMonth != 0 && parsed.monthNumber == startMonth) {
            startRow = static_cast<std::uint32_t>(rows_.size());
            startMonth = 0;
        }
        rows_.emplace_back(parsed, ref);
    }
}

// Orders the rows built by a load in one stable sort and ends the reset.
void CountryView::publishRows(std::optional<std::uint32_t> startRow) {
    std::vector<std::uint32_t> order =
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
    order_.assign(std::move(order));
    observer().endResetRows();
    observer().selectionChanged();
}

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
        observer().countriesChanged();
    }
}

void CountryView::ShowRecordCount() {
    shownCount_ = rowCount();
    observer().recordCountShown(*shownCount_);
}

void CountryView::SaveEvents(std::string_view selection) {
    const std::vector<LineRef> newRef = tavorin::SaveEvents(list_, file_, selection);
    for (auto& row : rows_) {
        row.setLine(row.line() < newRef.size() ? newRef[row.line()] : kNoLine);
    }
    dirty_ = false;
}

const EventRow& CountryView::row(std::size_t position) const {
    return rows_[order_.at(position)];
}

void CountryView::selectRow(std::optional<std::size_t> position, bool scroll) {
    if (position && *position >= rowCount()) {
        throw ListIndexError("List index out of bounds (" + std::to_string(*position) + ")");
    }
    selected_ = position;
    scrollToSelection_ = scroll && position.has_value();
    observer().selectionChanged();
}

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

std::uint32_t CountryView::storeRow(EventRow row) {
    if (!freeRows_.empty()) {
        const std::uint32_t id = freeRows_.back();
        freeRows_.pop_back();
        rows_[id] = std::move(row);
        return id;
    }
    rows_.push_back(std::move(row));
    return static_cast<std::uint32_t>(rows_.size() - 1);
}

std::size_t CountryView::insertRow(EventRow row) {
    const std::size_t position = sortedPosition(row.key());
    observer().beginInsertRow(position);
    const std::uint32_t id = storeRow(std::move(row));
    order_.insert(position, id);
    if (selected_ && *selected_ >= position) {
        ++*selected_;
    }
    observer().endInsertRow();
    return position;
}

std::size_t CountryView::replaceRow(std::size_t position, EventRow row) {
    const std::uint32_t id = order_.at(position);
    scrollToSelection_ = false; // an edited row is not brought into view
    if (row.key() == rows_[id].key()) {
        rows_[id] = std::move(row);
        observer().rowChanged(position);
        return position;
    }
    const std::size_t to = sortedPosition(row.key(), position);
    if (to != position) {
        observer().beginMoveRow(position, to);
        order_.erase(position);
        order_.insert(to, id);
        if (selected_ == position) {
            selected_ = to;
        } else if (selected_ && position < *selected_ && *selected_ <= to) {
            --*selected_;
        } else if (selected_ && to <= *selected_ && *selected_ < position) {
            ++*selected_;
        }
        rows_[id] = std::move(row);
        observer().endMoveRow();
    } else {
        rows_[id] = std::move(row);
    }
    observer().rowChanged(to);
    return to;
}

void CountryView::removeRow(std::size_t position) {
    const std::uint32_t id = order_.at(position);
    observer().beginRemoveRow(position);
    order_.erase(position);
    freeRows_.push_back(id);
    if (selected_ == position) {
        selected_.reset();
    } else if (selected_ && *selected_ > position) {
        --*selected_;
    }
    observer().endRemoveRow();
}

void CountryView::markChanged() {
    dirty_ = true;
    observer().listChanged();
}

} // namespace tavorin
