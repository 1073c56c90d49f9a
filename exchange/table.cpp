#include "exchange/table.h"

#include "exchange/errors.h"
#include "exchange/messages.h"
#include "exchange/record.h"
#include "exchange/utf8.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace tavorin {
namespace {

enum class Column : std::size_t { Month, Day, Country, DayOff, Introduced, Withdrawn, Name };
constexpr std::size_t kColumnCount = 7;
constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "month", "day", "country", "day_off", "introduced", "withdrawn", "name"};
// A table without these says nothing useful; the others default to "no".
constexpr std::array<Column, 4> kRequired = {Column::Month, Column::Day, Column::Country,
                                             Column::Name};

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kQuestionMarksName =
    "название из одних вопросительных знаков: так таблица записывает буквы, которых "
    "нет в кодировке, в какой её сохранили; сохраните таблицу в UTF-8";

std::string_view NameOf(Column column) {
    return kColumnNames[static_cast<std::size_t>(column)];
}

// ---- Writing ---------------------------------------------------------------

bool NeedsQuotes(std::string_view field, char delimiter) {
    if (field.empty()) {
        return false;
    }
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    return field.find_first_of("\"\r\n") != std::string_view::npos ||
           field.find(delimiter) != std::string_view::npos || blank(field.front()) ||
           blank(field.back());
}

void AppendField(std::string& out, std::string_view field, char delimiter) {
    if (!NeedsQuotes(field, delimiter)) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

std::string YearText(const std::optional<int>& year) {
    return year ? std::to_string(*year) : std::string();
}

template <typename Fields> void AppendRow(std::string& out, const Fields& fields, char delimiter) {
    bool first = true;
    for (const auto& field : fields) {
        if (!first) {
            out += delimiter;
        }
        first = false;
        AppendField(out, field, delimiter);
    }
    out += kLineEnd;
}

// ---- Reading ---------------------------------------------------------------

[[noreturn]] void ThrowAt(std::size_t line, std::string_view what,
                          SourceErrorKind kind = SourceErrorKind::Fault) {
    throw SourceError("CSV, строка " + std::to_string(line) + ": " + std::string(what), kind);
}

// A source's own text quoted in a message, cut short: a field of garbage
// may be megabytes long. The cut falls between UTF-8 characters.
std::string QuoteForMessage(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) {
        return "«" + std::string(text) + "»";
    }
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return "«" + std::string(text.substr(0, cut)) + "…»";
}

[[noreturn]] void ThrowInColumn(std::size_t line, Column column, std::string_view value,
                                std::string_view what) {
    throw SourceError("CSV, строка " + std::to_string(line) + ", столбец «" +
                      std::string(NameOf(column)) + "»: " + QuoteForMessage(value) + " — " +
                      std::string(what));
}

// CR LF, a lone CR and a lone LF each end one line, as in the data file.
std::size_t CountLineBreaks(std::string_view text) {
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++breaks;
        }
    }
    return breaks;
}

// Names, numbers and quotes all pass through as UTF-8; a text in another
// encoding (a Windows-1251 export, say) is refused rather than mangled.
void RequireUtf8(std::string_view text) {
    if (const auto bad = FirstNonUtf8(text)) {
        ThrowAt(1 + CountLineBreaks(text.substr(0, *bad)), kNotUtf8, SourceErrorKind::Encoding);
    }
}

struct CsvRow {
    std::size_t line = 0; // where the row starts, from 1
    std::vector<std::string> fields;
};

// RFC 4180 rows, one at a time. Unquoted fields are trimmed; a quoted one
// keeps its blanks and may hold delimiters, doubled quotes and line breaks.
class CsvReader {
public:
    CsvReader(std::string_view text, char delimiter)
        : text_(text), delimiter_(delimiter), fieldEnds_{delimiter, '\r', '\n'} {}

    // The next row; false at the end of the text. Throws SourceError for a
    // quote left open or misplaced.
    bool next(CsvRow& row) {
        if (at_ >= text_.size()) {
            return false;
        }
        row.line = line_;
        row.fields.clear();
        while (true) {
            row.fields.push_back(readField());
            if (at_ < text_.size() && text_[at_] == delimiter_) {
                ++at_;
                continue;
            }
            skipLineEnd();
            return true;
        }
    }

private:
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    // CR LF, a lone CR or a lone LF.
    void skipLineEnd() {
        if (at_ < text_.size() && text_[at_] == '\r') {
            ++at_;
            if (at_ < text_.size() && text_[at_] == '\n') {
                ++at_;
            }
        } else if (at_ < text_.size() && text_[at_] == '\n') {
            ++at_;
        }
        ++line_;
    }

    std::string readField() {
        const std::size_t start = at_;
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == '"') {
            return readQuoted();
        }
        const std::size_t end = std::min(text_.find_first_of(fieldEnds_, start), text_.size());
        const std::string_view field = text_.substr(start, end - start);
        if (field.find('"') != std::string_view::npos) {
            ThrowAt(line_, "кавычка внутри поля без кавычек");
        }
        at_ = end;
        return std::string(Trim(field));
    }

    std::string readQuoted() {
        const std::size_t openedOn = line_;
        ++at_; // the opening quote
        std::string value;
        while (true) {
            const std::size_t quote = text_.find('"', at_);
            if (quote == std::string_view::npos) {
                ThrowAt(openedOn, "кавычка не закрыта");
            }
            const std::string_view chunk = text_.substr(at_, quote - at_);
            value += chunk;
            line_ += CountLineBreaks(chunk);
            at_ = quote + 1;
            if (at_ < text_.size() && text_[at_] == '"') { // a doubled quote stands for one
                value += '"';
                ++at_;
                continue;
            }
            break;
        }
        skipBlanks();
        if (at_ < text_.size() && text_[at_] != delimiter_ && text_[at_] != '\r' &&
            text_[at_] != '\n') {
            ThrowAt(line_, "после закрывающей кавычки лишние символы");
        }
        return value;
    }

    std::string_view text_;
    char delimiter_;
    std::string fieldEnds_; // where an unquoted field ends
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

// The header's delimiter: a semicolon when the first line that holds more
// than blanks and delimiters has more semicolons than commas outside quotes,
// else a comma. Names hold no delimiter, so one header tells.
char DelimiterOf(std::string_view text) {
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool quoted = false;
    bool filled = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            filled = true;
        } else if (quoted) {
            continue;
        } else if (c == '\r' || c == '\n') {
            if (filled) {
                break;
            }
            commas = semicolons = 0;
        } else if (c == ',') {
            ++commas;
        } else if (c == ';') {
            ++semicolons;
        } else if (c != ' ' && c != '\t') {
            filled = true;
        }
    }
    return semicolons > commas ? ';' : ',';
}

// Empty lines, and rows of empty fields that spreadsheets leave at the end.
bool IsBlankRow(const CsvRow& row) {
    for (const std::string& field : row.fields) {
        if (!Trim(field).empty()) {
            return false;
        }
    }
    return true;
}

// The next row that holds something; false at the end of the text.
bool NextFilledRow(CsvReader& reader, CsvRow& row) {
    while (reader.next(row)) {
        if (!IsBlankRow(row)) {
            return true;
        }
    }
    return false;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// Where each known column stands in a row, from the header.
class ColumnMap {
public:
    explicit ColumnMap(const CsvRow& header) : width_(header.fields.size()) {
        for (std::size_t index = 0; index < header.fields.size(); ++index) {
            place(header, index);
        }
        for (const Column column : kRequired) {
            if (!positions_[static_cast<std::size_t>(column)]) {
                throw SourceError("в CSV нет столбца «" + std::string(NameOf(column)) + "»");
            }
        }
    }

    std::string_view field(const CsvRow& row, Column column) const {
        const auto& position = positions_[static_cast<std::size_t>(column)];
        return position ? std::string_view(row.fields[*position]) : std::string_view();
    }

    void requireWidth(const CsvRow& row) const {
        if (row.fields.size() != width_) {
            ThrowAt(row.line, "полей " + std::to_string(row.fields.size()) + ", а в заголовке " +
                                  std::to_string(width_));
        }
    }

    // Told once the header is known to be one: a text that is no table at
    // all is refused without a note for each of its words.
    void noteUnknown(const CsvRow& header, std::vector<Note>& notes) const {
        for (const std::size_t index : unknown_) {
            notes.push_back({"столбец " + QuoteForMessage(Trim(header.fields[index])),
                             "неизвестный столбец не прочитан"});
        }
    }

private:
    void place(const CsvRow& header, std::size_t index) {
        const std::string name = AsciiLower(Trim(header.fields[index]));
        for (std::size_t known = 0; known < kColumnCount; ++known) {
            if (name != kColumnNames[known]) {
                continue;
            }
            if (positions_[known]) {
                ThrowAt(header.line, "столбец " + QuoteForMessage(name) + " указан дважды");
            }
            positions_[known] = index;
            return;
        }
        unknown_.push_back(index);
    }

    std::array<std::optional<std::size_t>, kColumnCount> positions_;
    std::vector<std::size_t> unknown_;
    std::size_t width_;
};

std::optional<int> OptionalInteger(const CsvRow& row, Column column, std::string_view field) {
    const std::string_view text = Trim(field);
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        ThrowInColumn(row.line, column, text, "не целое число");
    }
    return value;
}

bool DayOffOf(const CsvRow& row, std::string_view field) {
    const std::string text = AsciiLower(Trim(field));
    if (text == "1" || text == "true" || text == "yes") {
        return true;
    }
    if (text.empty() || text == "0" || text == "false" || text == "no") {
        return false;
    }
    ThrowInColumn(row.line, Column::DayOff, Trim(field), "ожидается 1 или 0");
}

// An empty month or day reads as 0, which the import's entry checks refuse
// for that record alone ("Укажите месяц"), as the dialog does.
Record RecordOf(const CsvRow& row, const ColumnMap& columns) {
    const auto integer = [&](Column column) {
        return OptionalInteger(row, column, columns.field(row, column));
    };
    Record record;
    record.month = integer(Column::Month).value_or(0);
    record.day = integer(Column::Day).value_or(0);
    record.country = columns.field(row, Column::Country);
    record.dayOff = DayOffOf(row, columns.field(row, Column::DayOff));
    record.introduced = integer(Column::Introduced);
    record.withdrawn = integer(Column::Withdrawn);
    record.name = columns.field(row, Column::Name);
    return record;
}

// JSON texts are built one object at a time: a million records never sit in
// memory as JSON values. Each object is indented one level, as in an array.
void AppendIndented(std::string& out, const std::string& object) {
    out += "  ";
    for (const char c : object) {
        out += c;
        if (c == '\n') {
            out += "  ";
        }
    }
}

nlohmann::ordered_json JsonYear(const std::optional<int>& year) {
    return year ? nlohmann::ordered_json(*year) : nlohmann::ordered_json(nullptr);
}

// ---- Reading JSON -------------------------------------------------------------

using Json = nlohmann::json;

// One object of the array made a record; `number` counts the array's
// elements from 1.
class JsonRecordReader {
public:
    Record read(const Json& object, std::size_t number, std::vector<Note>& notes) {
        number_ = number;
        if (!object.is_object()) {
            fail("ожидается объект с полями записи");
        }
        for (const Column column : kRequired) {
            if (!object.contains(NameOf(column))) {
                fail("нет поля «" + std::string(NameOf(column)) + "»");
            }
        }
        noteUnknown(object, notes);
        Record record;
        record.month = integer(object, Column::Month).value_or(0);
        record.day = integer(object, Column::Day).value_or(0);
        record.country = text(object, Column::Country);
        record.dayOff = dayOff(object);
        record.introduced = integer(object, Column::Introduced);
        record.withdrawn = integer(object, Column::Withdrawn);
        record.name = text(object, Column::Name);
        return record;
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw SourceError("JSON, запись " + std::to_string(number_) + ": " + what);
    }

    [[noreturn]] void failIn(Column column, const Json& value, std::string_view what) const {
        fail("поле «" + std::string(NameOf(column)) + "»: " + QuoteForMessage(value.dump()) +
             " — " + std::string(what));
    }

    // Each unknown field once, where it first appears.
    void noteUnknown(const Json& object, std::vector<Note>& notes) {
        for (const auto& [key, value] : object.items()) {
            if (std::find(kColumnNames.begin(), kColumnNames.end(), key) != kColumnNames.end() ||
                !unknown_.insert(key).second) {
                continue;
            }
            notes.push_back({"поле " + QuoteForMessage(key), "неизвестное поле не прочитано"});
        }
    }

    // Null, or no field at all, reads as an empty CSV field does.
    static const Json* valueOf(const Json& object, Column column) {
        const auto found = object.find(NameOf(column));
        return found == object.end() || found->is_null() ? nullptr : &*found;
    }

    std::optional<int> integer(const Json& object, Column column) const {
        const Json* value = valueOf(object, column);
        if (!value) {
            return std::nullopt;
        }
        if (value->is_number_integer()) {
            const auto number = value->get<std::int64_t>();
            if (number >= std::numeric_limits<int>::min() &&
                number <= std::numeric_limits<int>::max()) {
                return static_cast<int>(number);
            }
        }
        failIn(column, *value, "не целое число");
    }

    std::string text(const Json& object, Column column) const {
        const Json* value = valueOf(object, column);
        if (!value) {
            return {};
        }
        if (!value->is_string()) {
            failIn(column, *value, "не строка");
        }
        return value->get<std::string>();
    }

    bool dayOff(const Json& object) const {
        const Json* value = valueOf(object, Column::DayOff);
        if (!value) {
            return false;
        }
        if (value->is_boolean()) {
            return value->get<bool>();
        }
        if (value->is_number_integer()) {
            const auto number = value->get<std::int64_t>(); // wraps only far above 1
            if (number == 0 || number == 1) {
                return number == 1;
            }
        }
        failIn(Column::DayOff, *value, "ожидается true или false");
    }

    std::size_t number_ = 0;
    std::set<std::string> unknown_;
};

// A spreadsheet that saves a table in an encoding without Cyrillic writes a
// "?" for each letter it cannot hold, and a name of question marks only is
// all that is left of one: the import keeps it, and says so at its place.
void NoteQuestionMarks(SourceRecords& source) {
    const std::string_view name = Trim(source.records.back().name);
    if (!name.empty() && name.find_first_not_of("? \t") == std::string_view::npos) {
        source.notes.push_back(
            {std::string(name), source.places.back() + ": " + std::string(kQuestionMarksName)});
    }
}

// The line of a byte position from 1, as the parser counts its positions.
std::size_t LineAt(std::string_view text, std::size_t position) {
    return 1 + CountLineBreaks(text.substr(0, std::min(position, text.size())));
}

} // namespace

std::string WriteCsv(const std::vector<Event>& events, const CsvLayout& layout) {
    std::string out = layout.byteOrderMark ? std::string(kByteOrderMark) : std::string();
    AppendRow(out, kColumnNames, layout.delimiter);
    for (const Event& event : events) {
        const Record record = RecordFromEvent(event);
        AppendRow(out,
                  std::array<std::string, kColumnCount>{
                      std::to_string(record.month), std::to_string(record.day), record.country,
                      record.dayOff ? "1" : "0", YearText(record.introduced),
                      YearText(record.withdrawn), record.name},
                  layout.delimiter);
    }
    return out;
}

SourceRecords ReadCsv(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    RequireUtf8(text);
    CsvReader reader(text, DelimiterOf(text));
    CsvRow row;
    if (!NextFilledRow(reader, row)) {
        throw SourceError("в CSV нет строки заголовка");
    }
    SourceRecords source;
    source.asStored = true;
    const ColumnMap columns(row);
    columns.noteUnknown(row, source.notes);
    while (NextFilledRow(reader, row)) {
        columns.requireWidth(row);
        source.records.push_back(RecordOf(row, columns));
        source.places.push_back("строка " + std::to_string(row.line));
        NoteQuestionMarks(source);
    }
    return source;
}

SourceRecords ReadJson(std::string_view text) {
    SourceRecords source;
    source.asStored = true;
    JsonRecordReader reader;
    std::size_t elements = 0;
    // Each element is made a record as soon as it is parsed, then dropped: a
    // million records never sit in memory as JSON values.
    const Json::parser_callback_t take = [&](int depth, Json::parse_event_t event, Json& parsed) {
        const bool whole = event == Json::parse_event_t::value ||
                           event == Json::parse_event_t::object_end ||
                           event == Json::parse_event_t::array_end;
        if (depth == 0 && (event == Json::parse_event_t::object_start ||
                           (event == Json::parse_event_t::value && !parsed.is_array()))) {
            throw SourceError("JSON: ожидается массив записей");
        }
        if (depth != 1 || !whole) {
            return true;
        }
        ++elements;
        source.records.push_back(reader.read(parsed, elements, source.notes));
        source.places.push_back("запись " + std::to_string(elements));
        NoteQuestionMarks(source);
        return false;
    };
    try {
        [[maybe_unused]] const Json emptied = Json::parse(text.begin(), text.end(), take);
    } catch (const Json::parse_error& error) {
        const bool utf8 = std::string_view(error.what()).find("UTF-8") != std::string_view::npos;
        throw SourceError("JSON, строка " + std::to_string(LineAt(text, error.byte)) + ": " +
                              std::string(utf8 ? kNotUtf8 : "текст не разобрать как JSON"),
                          utf8 ? SourceErrorKind::Encoding : SourceErrorKind::Fault);
    }
    return source;
}

std::string WriteJson(const std::vector<Event>& events) {
    if (events.empty()) {
        return "[]\n";
    }
    std::string out = "[\n";
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Record record = RecordFromEvent(events[i]);
        nlohmann::ordered_json object;
        object["month"] = record.month;
        object["day"] = record.day;
        object["country"] = record.country;
        object["day_off"] = record.dayOff;
        object["introduced"] = JsonYear(record.introduced);
        object["withdrawn"] = JsonYear(record.withdrawn);
        object["name"] = record.name;
        AppendIndented(out, object.dump(2));
        out += i + 1 < events.size() ? ",\n" : "\n";
    }
    out += "]\n";
    return out;
}

} // namespace tavorin
