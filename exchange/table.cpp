#include "exchange/table.h"

#include "exchange/errors.h"

// Being written: placeholders so that the rest links.
namespace tavorin {

std::string WriteCsv(const std::vector<Event>&) {
    throw SourceError("CSV export is not built yet");
}

SourceRecords ReadCsv(std::string_view) {
    throw SourceError("CSV import is not built yet");
}

std::string WriteJson(const std::vector<Event>&) {
    throw SourceError("JSON export is not built yet");
}

} // namespace tavorin
