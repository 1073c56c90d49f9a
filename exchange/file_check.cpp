#include "exchange/file_check.h"

// Being written: placeholder so that the rest links.
namespace tavorin {

std::vector<Finding> CheckList(const EventList&) {
    return {};
}

} // namespace tavorin
