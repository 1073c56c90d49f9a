#include "cli/commands.h"
#include "cli/data_access.h"
#include "exchange/file_check.h"
#include "model/file_io.h"

namespace tavorin::cli {

int RunCheck(const CheckArguments& arguments, std::ostream& out) {
    bool faulty = false;
    for (const Finding& finding : CheckFile(ReadWholeFile(arguments.file))) {
        out << arguments.file << ':' << finding.line << ": " << finding.message << '\n';
        faulty = faulty || !finding.warning;
    }
    return faulty ? kExitDataProblem : kExitDone;
}

} // namespace tavorin::cli
