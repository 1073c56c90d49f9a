#pragma once
// The rows of the main window for a country, as tavorin-cli's list, export
// and calendar read them.

#include "model/calendar/event.h"
#include "model/view/country_view.h"
#include "model/view/document.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::cli {

// Whether a record of `list` (past its first line) is of `code` (Windows-1251).
bool ListHasCountry(const EventList& list, std::string_view code);

// The rows of the main window for `country` (empty: the file's default), as
// its load builds them. The file must exist: the model's read creates it; and
// it must load, every line of it, whatever country is shown.
class ShownRows {
public:
    ShownRows(const std::string& file, std::string_view country);

    const CountryView& view() const { return view_; }
    const std::vector<Event>& events() const { return events_; } // one per row, in order
    // Why a row's years cannot be read, by position; none when they can.
    const std::optional<std::string>& unreadableYears(std::size_t position) const {
        return unreadableYears_[position];
    }
    // The country the rows are for, as the window's country box shows it.
    std::string country() const { return std::string(view_.shownCountry()); }

    // A country asked for that no record has shows the ALL records only:
    // most likely a typing error, so it is told, though not refused.
    void warnOfUnknownCountry(const std::string& asked, std::ostream& err) const;

private:
    Document document_;
    CountryView view_;
    std::vector<Event> events_;
    std::vector<std::optional<std::string>> unreadableYears_;
};

} // namespace tavorin::cli
