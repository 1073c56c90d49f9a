#include "exchange/file_check.h"

#include "exchange/messages.h"
#include "exchange/record.h"
#include "exchange/repeats.h"
#include "exchange/utf8.h"
#include "model/base/cp1251.h"
#include "model/base/errors.h"
#include "model/calendar/day_kinds.h"
#include "model/calendar/event.h"
#include "model/calendar/validation.h"
#include "model/view/country_view.h"
#include "model/view/editing.h"

#include <algorithm>
#include <cstdio>

namespace tavorin {
namespace {

constexpr std::string_view kBlankLine = "warning: пустая строка; редактор удалит её при загрузке";

// A name the dialog could not have typed is still shown and saved whole; one
// past the display limit is shown cut.
std::string LongNameWarning(std::size_t length) {
    const std::string count = " (" + std::to_string(length) + ")";
    if (length > kMaxShownName) {
        return "warning: название длиннее " + std::to_string(kMaxShownName) + " символов" + count +
               "; редактор покажет только первые " + std::to_string(kMaxShownName);
    }
    return "warning: название длиннее " + std::to_string(kMaxTypedName) + " символов" + count +
           "; в окне события такое не набрать";
}

// The text with each ASCII control byte (tab aside) written as \xHH: the
// load's error quotes the line's bytes, and none should reach a terminal.
std::string WithoutControlBytes(std::string_view utf8) {
    std::string text;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

// The load's conversion error. The load trims the line first, so a line that
// starts with a blank is read shifted; a month it cannot read is then named
// as the file holds it.
std::string LoadFaultMessage(std::string_view line, const ConversionError& error) {
    const std::string_view text = Trim(line);
    std::string message = error.what();
    if (!text.empty() && text.data() != line.data()) {
        message += ": строка начинается с пробела, и редактор читает её поля со сдвигом";
        try {
            StrToInt(text.substr(0, 2));
        } catch (const ConversionError&) {
            message += "; месяц в файле — «" + Cp1251ToUtf8(line.substr(0, 2)) + "»";
        }
    }
    return WithoutControlBytes(message);
}

bool IsYearField(EntryField field) {
    return field == EntryField::YearIntroduced || field == EntryField::YearWithdrawn;
}

class ListChecker {
public:
    std::vector<Finding> run(const EventList& list) {
        const std::vector<std::string_view> lines = list.lines();
        repeats_.reserve(lines.size());
        for (std::size_t i = 1; i < lines.size(); ++i) { // line 1 is the default country
            checkLine(i + 1, lines[i]);
        }
        return std::move(findings_);
    }

private:
    void fault(std::size_t line, std::string message) {
        findings_.push_back({line, std::move(message), false});
    }
    void warn(std::size_t line, std::string message) {
        findings_.push_back({line, std::move(message), true});
    }

    void checkLine(std::size_t number, std::string_view line) {
        if (Trim(line).empty()) {
            warn(number, std::string(kBlankLine));
            return;
        }
        Event event;
        std::optional<ValidationFailure> failure;
        try {
            // The row a load would build, opened in the dialog.
            const EventRow row(ParseFields(line), 0);
            failure = ValidateEvent(EntryFromRow(row));
            event = EventFromLine(line);
        } catch (const ConversionError& error) {
            fault(number, LoadFaultMessage(line, error)); // the load stops at this line
            return;
        }
        // Read as no year, a year the calendar cannot read would make a
        // withdrawn event permanent; it names the field the dialog would.
        const std::optional<std::string> years = UnreadableYears(line);
        if (years) {
            fault(number, *years);
        }
        if (failure && !(years && IsYearField(failure->focus))) {
            fault(number, failure->message);
        }
        checkRepeat(number, event);
        if (!failure && !years && !FirstYearOccurring(event)) {
            warn(number, "warning: событие " + std::string(kNeverOccurs));
        }
        if (event.name.size() > kMaxTypedName) { // Windows-1251: one byte a character
            warn(number, LongNameWarning(event.name.size()));
        }
    }

    // A repeat the calendar would show twice in some year is a fault; one in
    // other years only is how the file keeps an event's history (a moving
    // feast's records, a holiday brought back), and nothing to tell.
    void checkRepeat(std::size_t number, const Event& event) {
        if (const auto earlier = repeats_.find(event); earlier && earlier->sameYears) {
            fault(number, "повторяет строку " + std::to_string(earlier->tag));
            return;
        }
        repeats_.add(event, number);
    }

    std::vector<Finding> findings_;
    RepeatIndex repeats_;
};

// ---- The file as a whole ----------------------------------------------------

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::size_t kQuotedCharacters = 30; // of a line quoted in a message

bool IsUnprintable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F || byte == 0x98;
}

// The line as the editor shows it, cut for a message; a byte that is no
// character is written as \xHH, so that no control byte reaches a terminal.
std::string Quoted(std::string_view line) {
    const bool cut = line.size() > kQuotedCharacters; // Windows-1251: one byte a character
    std::string shown;
    for (const char c : line.substr(0, kQuotedCharacters)) {
        if (IsUnprintable(c)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return "«" + Cp1251ToUtf8(shown) + (cut ? "…»" : "»");
}

// One line of the file and what ends it, split as EventList splits.
struct TextLine {
    std::string_view text;
    std::string_view end; // "\r\n", "\r", "\n", or empty for the last line
};

std::vector<TextLine> SplitLines(std::string_view bytes) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t stop = bytes.find_first_of("\r\n", start);
        if (stop == std::string_view::npos) {
            lines.push_back({bytes.substr(start), {}});
            break;
        }
        const bool crLf = bytes.substr(stop, 2) == "\r\n";
        const std::size_t endLength = crLf ? 2 : 1;
        lines.push_back({bytes.substr(start, stop - start), bytes.substr(stop, endLength)});
        start = stop + endLength;
    }
    return lines;
}

// The default country the editor takes from the first line must be a code
// of three characters, as the dialog asks of every country.
std::optional<std::string> FirstLineFault(std::string_view first) {
    if (first.size() == 3 && Trim(first).size() == 3) {
        return std::nullopt;
    }
    if (Trim(first).empty()) {
        return "первая строка пуста, а в ней код страны по умолчанию (RUS, ALL…)";
    }
    return "первая строка " + Quoted(first) +
           " — не код страны из 3 символов: редактор возьмёт её за страну по умолчанию";
}

class TextChecker {
public:
    std::vector<Finding> run(std::string_view bytes) {
        if (bytes.empty()) {
            return {}; // the editor starts it as ALL
        }
        const bool marked = bytes.starts_with(kUtf8Mark);
        if (marked) {
            fault(1, "файл начинается с метки порядка байтов UTF-8: редактор покажет её "
                     "в первой строке как " +
                         Quoted(kUtf8Mark));
        }
        std::vector<TextLine> lines = SplitLines(bytes.substr(marked ? kUtf8Mark.size() : 0));
        if (const auto first = FirstLineFault(lines.front().text)) {
            fault(1, *first);
        }
        checkEncoding(lines);
        checkControlBytes(lines);
        checkLineEnds(lines);
        return std::move(findings_);
    }

private:
    void fault(std::size_t line, std::string message) {
        findings_.push_back({line, std::move(message), false});
    }

    // Told once, at the first such line, with how many there are.
    template <typename Matches>
    std::optional<std::size_t> firstOf(const std::vector<TextLine>& lines, const Matches& matches,
                                       std::size_t& count) {
        std::optional<std::size_t> first;
        count = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (matches(lines[i])) {
                first = first.value_or(i + 1);
                ++count;
            }
        }
        return first;
    }

    static std::string howMany(std::size_t count) {
        return count > 1 ? " (таких строк: " + std::to_string(count) + ")" : "";
    }

    void checkEncoding(const std::vector<TextLine>& lines) {
        std::size_t count = 0;
        const auto first = firstOf(
            lines, [](const TextLine& line) { return LooksLikeUtf8Text(line.text); }, count);
        if (first) {
            fault(*first, "текст в UTF-8, а не в Windows-1251: редактор покажет " +
                              Quoted(lines[*first - 1].text) + howMany(count));
        }
    }

    // Control bytes and the one byte Windows-1251 leaves unassigned stand for
    // no character the list can show: the editor shows something else.
    void checkControlBytes(const std::vector<TextLine>& lines) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string_view text = lines[i].text;
            const auto found = std::find_if(text.begin(), text.end(), IsUnprintable);
            if (found != text.end()) {
                const auto byte = static_cast<unsigned char>(*found);
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", byte);
                fault(i + 1, "байт " + std::string(hex) + " в позиции " +
                                 std::to_string(found - text.begin() + 1) +
                                 " — не печатный символ Windows-1251: редактор покажет его не так, "
                                 "как он записан");
            }
        }
    }

    // A save writes CR LF after every line; the last line may end without one.
    void checkLineEnds(const std::vector<TextLine>& lines) {
        std::size_t count = 0;
        const auto first = firstOf(
            lines, [](const TextLine& line) { return !line.end.empty() && line.end != "\r\n"; },
            count);
        if (first) {
            const std::string_view end = lines[*first - 1].end == "\n" ? "LF" : "CR";
            findings_.push_back({*first,
                                 "warning: строка кончается на " + std::string(end) +
                                     ", а не на CR LF; сохранение запишет CR LF" + howMany(count),
                                 true});
        }
    }

    std::vector<Finding> findings_;
};

std::vector<Finding> CheckText(std::string_view bytes) {
    return TextChecker().run(bytes);
}

// A day-off record and a working-day marker on one date in a year they
// share: the day counts as a day off (see day_kinds.h), which the marker's
// author did not mean, or the day off is wrong. Told at the marker's line.
void AddDayKindConflicts(const EventList& list, std::vector<Finding>& findings) {
    for (const RecordConflict& conflict : DayKindConflicts(list)) {
        const std::size_t line = conflict.marker + std::size_t{1};
        std::string message = conflict.dayOff == conflict.marker
                                  ? std::string("рабочий день по названию, а отмечен выходным")
                                  : "рабочий день, а строка " +
                                        std::to_string(conflict.dayOff + std::size_t{1}) +
                                        " в тот же день — выходной";
        findings.push_back({line, message + "; день считается выходным", false});
    }
    std::ranges::stable_sort(findings, {}, &Finding::line);
}

} // namespace

std::vector<Finding> CheckList(const EventList& list) {
    std::vector<Finding> findings = ListChecker().run(list);
    AddDayKindConflicts(list, findings);
    return findings;
}

std::optional<Finding> FirstLoadFault(const EventList& list) {
    const std::vector<LineRef> refs = list.refs();
    for (std::size_t i = 1; i < refs.size(); ++i) { // line 1 is the default country
        const std::string_view line = list.line(refs[i]);
        if (Trim(line).empty()) {
            continue;
        }
        try {
            ParseFields(line);
        } catch (const ConversionError& error) {
            return Finding{refs[i] + std::size_t{1}, LoadFaultMessage(line, error), false};
        }
    }
    return std::nullopt;
}

std::vector<Finding> CheckFile(const std::string& bytes) {
    std::vector<Finding> findings = CheckText(bytes);
    std::vector<Finding> lines = CheckList(EventList::FromBytes(bytes));
    findings.insert(findings.end(), std::make_move_iterator(lines.begin()),
                    std::make_move_iterator(lines.end()));
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return findings;
}

} // namespace tavorin
