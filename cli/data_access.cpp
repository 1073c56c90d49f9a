/*
 * Guards the commands' access to the data file: a path is looked at first, then loaded, then its
 * list searched for a line that stops a load, each failure thrown for RunCli to report.
 */
#include "cli/data_access.h"

#include "cli/commands.h"
#include "exchange/file_check.h"
#include "exchange/import.h"
#include "model/file/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tavorin::cli {
bool DataFileExists(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A missing path can set `error` too, so this test must precede the next one, or an absent
    // file would throw instead of giving false.
    if (status.type() == std::filesystem::file_type::not_found) {
        return false;
    }
    if (error) {
        ThrowCannotOpen(path, error.value()); // a folder on the way that may not be searched
    }
    if (std::filesystem::is_directory(status)) {
        ThrowCannotOpen(path, EISDIR);
    }
    return true;
}

void RequireDataFile(const std::filesystem::path& path) {
    if (!DataFileExists(path)) {
        ThrowCannotOpen(path, ENOENT);
    }
}

void RequireLoads(const std::filesystem::path& path, const EventList& list) {
    if (const std::optional<Finding> fault = FirstLoadFault(list)) {
        throw std::runtime_error(path.string() + ':' + std::to_string(fault->line) + ": " +
                                 fault->message);
    }
}

void LoadDataFile(Document& document) {
    RequireDataFile(document.file());
    document.load();
    RequireLoads(document.file(), document.list());
}

std::string CountryArgument(std::string_view utf8) {
    // One byte a character from here on: three Cyrillic letters, six bytes in UTF-8, become three,
    // which RequireImportCountry relies on when it compares size() with 3.
    std::optional<std::string> country = Utf8ToCp1251(utf8);
    if (!country) {
        throw UsageError("код страны «" + std::string(utf8) + "» не записать в Windows-1251");
    }
    return *country;
}

} // namespace tavorin::cli
