#include "exchange/file_check.h"

#include "exchange/repeats.h"
#include "model/country_view.h"
#include "model/editing.h"
#include "model/errors.h"
#include "model/event.h"
#include "model/validation.h"

namespace tavorin {
namespace {

constexpr std::string_view kBlankLine = "warning: пустая строка; редактор удалит её при загрузке";
constexpr std::string_view kNeverOccurs = "warning: событие не наступает ни в одном году";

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
            fault(number, error.what()); // the load stops at this line
            return;
        }
        if (failure) {
            fault(number, failure->message);
        }
        checkRepeat(number, event);
        if (!failure && !FirstYearOccurring(event)) {
            warn(number, std::string(kNeverOccurs));
        }
        if (event.name.size() > kMaxTypedName) { // Windows-1251: one byte a character
            warn(number, LongNameWarning(event.name.size()));
        }
    }

    // A repeat the calendar would show twice in some year is a fault; one in
    // other years only is how the file keeps an event's history.
    void checkRepeat(std::size_t number, const Event& event) {
        if (const auto earlier = repeats_.find(event)) {
            if (earlier->sameYears) {
                fault(number, "повторяет строку " + std::to_string(earlier->tag));
                return;
            }
            warn(number, "warning: повторяет строку " + std::to_string(earlier->tag) +
                             ", но не в те же годы");
        }
        repeats_.add(event, number);
    }

    std::vector<Finding> findings_;
    RepeatIndex repeats_;
};

} // namespace

std::vector<Finding> CheckList(const EventList& list) {
    return ListChecker().run(list);
}

} // namespace tavorin
