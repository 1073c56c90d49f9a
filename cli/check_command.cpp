#include "cli/commands.h"
#include "cli/data_access.h"
#include "exchange/file_check.h"
#include "model/event_list.h"
#include "model/file_io.h"

namespace tavorin::cli {

int RunCheck(const CheckArguments& arguments, std::ostream& out) {
    const EventList list = EventList::FromBytes(ReadWholeFile(arguments.file));
    bool faulty = false;
    for (const Finding& finding : CheckList(list)) {
        out << arguments.file << ':' << finding.line << ": " << finding.message << '\n';
        faulty = faulty || !finding.warning;
    }
    return faulty ? kExitDataProblem : kExitDone;
}

} // namespace tavorin::cli
