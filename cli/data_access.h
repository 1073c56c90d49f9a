#pragma once
// Reading the data file and sources without ever creating one, and the
// command line's texts turned into the file's Windows-1251.

#include "model/file/event_list.h"
#include "model/view/document.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavorin::cli {

// Whether the data file is there; false only when nothing of that name is.
// Throws FileError "Cannot open file ..." for a folder of that name.
bool DataFileExists(const std::filesystem::path& path);
// Throws FileError "Cannot open file ..." unless the data file is there:
// reading it through the model would create it.
void RequireDataFile(const std::filesystem::path& path);

// Throws, as `FILE:LINE: reason`, the first record line that stops the
// editor's load: a file that does not load is neither listed, exported nor
// written into. `list` as a load leaves it.
void RequireLoads(const std::filesystem::path& path, const EventList& list);

// The document's file loaded as the editor loads it (Document::load), after
// RequireDataFile, then RequireLoads.
void LoadDataFile(Document& document);

// A country code from the command line in Windows-1251; throws UsageError
// when Windows-1251 cannot hold it.
std::string CountryArgument(std::string_view utf8);

// What a name from the command line (a --format, say) stands for among
// `names`; none for another, as for none given.
template <typename Value>
std::optional<Value> Named(std::string_view name,
                           std::initializer_list<std::pair<std::string_view, Value>> names) {
    for (const auto& [written, value] : names) {
        if (written == name) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace tavorin::cli
