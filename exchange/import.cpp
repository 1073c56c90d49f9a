#include "exchange/import.h"

#include "exchange/errors.h"

// Being written: placeholders so that the rest links.
namespace tavorin {

std::optional<SourceFormat> SourceFormatOf(const std::filesystem::path&) {
    return std::nullopt;
}

SourceRecords ReadSource(std::string_view, SourceFormat) {
    throw SourceError("import is not built yet");
}

ImportPlan PlanImport(const EventList&, const SourceRecords&, const ImportOptions&) {
    throw SourceError("import is not built yet");
}

} // namespace tavorin
