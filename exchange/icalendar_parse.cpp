#include "exchange/icalendar_parse.h"

#include "exchange/errors.h"
#include "exchange/utf8.h"
#include "model/file/event_line.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tavorin::ical {
namespace {

// The length of a fold (a line break and the blank that continues the
// line) at `at`, 0 when none is there.
std::size_t FoldAt(std::string_view text, std::size_t at) {
    const std::size_t breakLength = text.substr(at).starts_with("\r\n") ? 2
                                    : text.substr(at).starts_with("\n") ? 1
                                                                        : 0;
    const std::size_t blank = at + breakLength;
    if (breakLength == 0 || blank >= text.size() || (text[blank] != ' ' && text[blank] != '\t')) {
        return 0;
    }
    return breakLength + 1;
}

// Feeds libical a text a piece at a time. libical's own string reader
// looks for the end of the line again for every piece of a long line, which
// makes an 8 MB line cost the square of its length; here each line end is
// found once.
class LineFeed {
public:
    explicit LineFeed(std::string_view text) : text_(text) {}

    static char* Next(char* buffer, std::size_t size, void* feed) {
        return static_cast<LineFeed*>(feed)->next(buffer, size);
    }

private:
    char* next(char* buffer, std::size_t size) {
        if (at_ >= text_.size() || size < 2) {
            return nullptr;
        }
        if (lineEnd_ == std::string_view::npos || lineEnd_ < at_) {
            const std::size_t found = text_.find('\n', at_);
            lineEnd_ = found == std::string_view::npos ? text_.size() - 1 : found;
        }
        const std::size_t count = std::min(lineEnd_ + 1 - at_, size - 1);
        text_.copy(buffer, count, at_);
        buffer[count] = '\0';
        at_ += count;
        return buffer;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t lineEnd_ = std::string_view::npos; // of the line at at_, once found
};

// One physical line: `text` from `at` to its line break, the break included.
std::string_view LineAt(std::string_view text, std::size_t at) {
    const std::size_t end = text.find('\n', at);
    return text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at + 1);
}

bool IsContentLine(std::string_view line, std::string_view content) {
    return EqualsIgnoringCase(Trim(line), content); // the line break is trimmed too
}

} // namespace

std::vector<icalcomponent*> Calendars(icalcomponent* root) {
    switch (icalcomponent_isa(root)) {
    case ICAL_VCALENDAR_COMPONENT:
        return {root};
    case ICAL_XROOT_COMPONENT:
        return Components(root, ICAL_VCALENDAR_COMPONENT);
    default:
        return {};
    }
}

void RequireUtf8(std::string_view text) {
    if (!FirstNonUtf8(text)) {
        return;
    }
    std::string unfolded;
    unfolded.reserve(text.size());
    std::vector<std::size_t> lineStarts; // in `unfolded`, of each line of `text` after the first
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t fold = FoldAt(text, at)) {
            at += fold;
            lineStarts.push_back(unfolded.size());
            continue;
        }
        if (text[at] == '\n') {
            lineStarts.push_back(unfolded.size() + 1);
        }
        unfolded += text[at++];
    }
    if (const auto bad = FirstNonUtf8(unfolded)) {
        const auto line =
            1 + (std::upper_bound(lineStarts.begin(), lineStarts.end(), *bad) - lineStarts.begin());
        throw SourceError(std::string(kNotUtf8) + " (строка " + std::to_string(line) + ")",
                          SourceErrorKind::Encoding);
    }
}

Component ParseText(std::string_view text) {
    LineFeed feed(text);
    icalparser* parser = icalparser_new();
    icalparser_set_gen_data(parser, &feed);
    Component root{icalparser_parse(parser, &LineFeed::Next)};
    icalparser_free(parser);
    return root;
}

CalendarParts SplitEvents(std::string_view text) {
    CalendarParts parts;
    parts.skeleton.reserve(std::min<std::size_t>(text.size(), 1 << 20));
    std::size_t calendars = 0;
    int calendarDepth = 0;
    std::size_t copied = 0; // text before this is in the skeleton or an event
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view line = LineAt(text, at);
        if (IsContentLine(line, "BEGIN:VCALENDAR")) {
            ++calendarDepth;
            ++calendars;
        } else if (IsContentLine(line, "END:VCALENDAR")) {
            --calendarDepth;
        } else if (calendarDepth > 0 && IsContentLine(line, "BEGIN:VEVENT")) {
            std::size_t end = at + line.size();
            int depth = 1;
            while (end < text.size() && depth > 0) {
                const std::string_view inner = LineAt(text, end);
                if (IsContentLine(inner, "END:VEVENT")) {
                    --depth;
                } else if (IsContentLine(inner, "BEGIN:VEVENT")) {
                    ++depth;
                }
                end += inner.size();
            }
            if (depth == 0) {
                parts.skeleton.append(text.substr(copied, at - copied));
                parts.events.push_back({text.substr(at, end - at), calendars - 1});
                copied = end;
                at = end;
                continue;
            }
        }
        at += line.size();
    }
    parts.skeleton.append(text.substr(copied));
    return parts;
}

Component ParseCalendar(std::string_view text) {
    Component root = ParseText(text);
    // libical gives nothing for a text cut off before END:VCALENDAR.
    if (root == nullptr || Calendars(root.get()).empty()) {
        throw SourceError(
            std::string(kNotCalendar) +
                "нет полного блока BEGIN:VCALENDAR … END:VCALENDAR (файл пуст, обрезан "
                "или в другом формате)",
            SourceErrorKind::NotCalendar);
    }
    return root;
}

} // namespace tavorin::ical
