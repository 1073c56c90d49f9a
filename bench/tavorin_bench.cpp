// tavorin-bench: the model driven from the command line, for benchmarks and
// scripted checks. Each command prints one line of key=value words; a model
// error prints its message on stderr and exits 1.

#include "bench/generator.h"
#include "model/base/errors.h"
#include "model/base/fast_paths.h"
#include "model/file/event_line.h"
#include "model/view/country_view.h"
#include "model/view/editing.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tavorin::CountryView;
using tavorin::Document;

// Printed after the message of a UsageError. The result words repeat the printf formats of the
// commands below, so both must change together.
constexpr const char* kUsage =
    "usage:\n"
    "  tavorin-bench generate N FILE [--seed S] [--blank P]\n"
    "      writes N records after a country line, P percent blank lines (0-99)\n"
    "      prints records=N blank=B bytes=Z ms=T\n"
    "  tavorin-bench load FILE [COUNTRY] [--month M]\n"
    "      prints rows=R countries=C dirty=0|1 selected=K fallbacks=F ms=T (T: the load)\n"
    "  tavorin-bench save FILE [COUNTRY]\n"
    "      loads, then saves in place with the shown country as selection\n"
    "      prints lines=L fallbacks=F ms=T (T: load and save)\n"
    "  tavorin-bench edit FILE K [COUNTRY]\n"
    "      loads, deletes K rows spread over the view, edits K rows, saves\n"
    "      prints deleted=D edited=E lines=L fallbacks=F ms=T (T: all of it)\n"
    "  F: how often a fast path gave up and the plain one redid its work (0 when\n"
    "  healthy); TAVORIN_PLAIN turns fast paths plain (model/base/fast_paths.h)\n";

// Marks a mistake in the command line, which main answers with the usage text and exit code 2
// instead of 1.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command's words after its name, as SplitArguments sorts them. Option keys keep their dashes,
// so lookups use "--seed" and not "seed".
struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

// Walks the words once, taking each option together with the word after it; the rest keep their
// order as positionals. {"a.txt", "--month", "3", "RUS"} gives the positionals "a.txt" and "RUS"
// and the option "--month" with "3".
Arguments SplitArguments(const std::vector<std::string>& args,
                         const std::vector<std::string>& knownOptions) {
    Arguments result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A bare "--" and words with a single dash count as positionals.
        if (arg.size() > 2 && arg.starts_with("--")) {
            if (std::find(knownOptions.begin(), knownOptions.end(), arg) == knownOptions.end()) {
                throw UsageError("unknown option " + arg);
            }
            if (i + 1 == args.size()) {
                throw UsageError(arg + " needs a value");
            }
            // The next word is taken as the value whatever it looks like, and the increment stops
            // the loop from seeing it again. A repeated option keeps its last value.
            result.options[arg] = args[++i];
        } else {
            result.positional.push_back(arg);
        }
    }
    return result;
}

// Both bounds are inclusive. Commands call this first, so that they can then index the required
// positionals without checking.
void ExpectPositional(const Arguments& args, std::size_t least, std::size_t most) {
    if (args.positional.size() < least || args.positional.size() > most) {
        throw UsageError("wrong number of arguments");
    }
}

std::uint64_t UnsignedArgument(const std::string& text, const char* what) {
    std::size_t used = 0;
    std::uint64_t value = 0;
    // stoull throws invalid_argument when there is no number and out_of_range when it is too
    // large. Both derive from logic_error and end in the same message through used = 0.
    try {
        value = std::stoull(text, &used);
    } catch (const std::logic_error&) {
        used = 0;
    }
    // stoull stops quietly at the first foreign character: "12x" gives 12 with used at 2, against
    // a length of 3. It also accepts "-1" and wraps it to a huge value, hence the test for the
    // sign.
    if (used == 0 || used != text.size() || text.starts_with('-')) {
        throw UsageError(std::string(what) + " must be a non-negative integer: " + text);
    }
    return value;
}

// A missing argument becomes an empty string, which the commands pass on to LoadEvents as the
// country.
std::string OptionalPositional(const Arguments& args, std::size_t index) {
    return index < args.positional.size() ? args.positional[index] : std::string();
}

// Runs from its construction, so the place of the declaration decides what is measured. The steady
// clock keeps changes of the system time out of the result.
class Stopwatch {
public:
    double milliseconds() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_ = Clock::now();
};

// The cast gives printf exactly the type that %llu expects, whatever integer type the counter has.
unsigned long long Fallbacks() {
    return static_cast<unsigned long long>(tavorin::FastPathFallbacks());
}

// The country the window would hand to a save: the selected entry of the list.
std::string ShownCountry(const CountryView& view, const std::string& asked) {
    // The selection is an optional index into countries(); without one, the country asked for on
    // the command line is used.
    const auto selected = view.selectedCountry();
    return selected ? view.countries()[*selected] : asked;
}

int Generate(const Arguments& args) {
    ExpectPositional(args, 2, 2);
    tavorin::bench::GenerateOptions options;
    options.records = UnsignedArgument(args.positional[0], "N");
    if (auto seed = args.options.find("--seed"); seed != args.options.end()) {
        options.seed = UnsignedArgument(seed->second, "--seed");
    }
    if (auto blank = args.options.find("--blank"); blank != args.options.end()) {
        const std::uint64_t percent = UnsignedArgument(blank->second, "--blank");
        // Checked at 64 bits, before the narrowing below: 4294967297 would otherwise turn into 1
        // and pass.
        if (percent > 99) {
            throw UsageError("--blank must be 0 to 99");
        }
        options.blankPercent = static_cast<std::uint32_t>(percent);
    }
    // Started after the options are parsed, so the time covers generating and writing the file
    // only.
    Stopwatch watch;
    const auto result = tavorin::bench::GenerateFile(options, args.positional[1]);
    std::printf("records=%llu blank=%llu bytes=%llu ms=%.1f\n",
                static_cast<unsigned long long>(result.records),
                static_cast<unsigned long long>(result.blankLines),
                static_cast<unsigned long long>(result.bytes), watch.milliseconds());
    return 0;
}

int Load(const Arguments& args) {
    ExpectPositional(args, 1, 2);
    std::int32_t month = 0;
    if (auto option = args.options.find("--month"); option != args.options.end()) {
        month = tavorin::StrToInt(option->second);
    }
    Stopwatch watch;
    Document document(args.positional[0]);
    CountryView view(document);
    view.LoadEvents(OptionalPositional(args, 1), month);
    // Read before the queries and the printing below, so that they do not count as part of the
    // load.
    const double ms = watch.milliseconds();
    // Row 0 is a valid selection, so the output shows a missing one as -1.
    const auto selected = view.selectedRow();
    std::printf("rows=%zu countries=%zu dirty=%d selected=%lld fallbacks=%llu ms=%.1f\n",
                view.rowCount(), view.countries().size(), view.dirty() ? 1 : 0,
                selected ? static_cast<long long>(*selected) : -1LL, Fallbacks(), ms);
    return 0;
}

int Save(const Arguments& args) {
    ExpectPositional(args, 1, 2);
    const std::string country = OptionalPositional(args, 1);
    Stopwatch watch;
    Document document(args.positional[0]);
    CountryView view(document);
    view.LoadEvents(country, 0);
    // The country is asked of the view after the load, because the selected entry takes precedence
    // over the argument.
    view.SaveEvents(ShownCountry(view, country));
    const double ms = watch.milliseconds();
    std::printf("lines=%zu fallbacks=%llu ms=%.1f\n", view.list().size(), Fallbacks(), ms);
    return 0;
}

// Deletes up to `count` rows evenly spread over the view, as a user would one by one.
std::size_t DeleteSpread(CountryView& view, std::size_t count) {
    const std::size_t rows = view.rowCount();
    // Asking for more rows than there are means all of them. The clamp also keeps the stride below
    // at 1 or more, and the zero test avoids a division by zero.
    count = std::min(count, rows);
    if (count == 0) {
        return 0;
    }
    const std::size_t stride = rows / count;
    // Stands in for the user and agrees to every question DeleteEvent asks.
    const auto yes = [](const tavorin::Question&) { return true; };
    std::size_t deleted = 0;
    // With 10 rows and a count of 3 the stride is 3: rows 0, 3 and 6 of the original view are
    // selected at positions 0, 2 and 4. With a stride of 1 the position stays 0 and the view is
    // emptied from the top.
    for (std::size_t i = 0; i < count; ++i) {
        // The i-th target sat at i * stride; i rows above it are gone by now.
        view.selectRow(i * (stride - 1));
        deleted += tavorin::DeleteEvent(view, yes) ? 1 : 0;
    }
    return deleted;
}

// A changed name on every edit, and every fourth edit a new day so the row moves.
tavorin::EventEntry Edited(tavorin::EventEntry entry, std::size_t round) {
    // Moves the first character to the end, so "Anna" becomes "nnaA" and the length stays the
    // same. A name of one character or none cannot change that way and grows by a '!' instead.
    if (entry.name.size() > 1) {
        entry.name = entry.name.substr(1) + entry.name.front();
    } else {
        entry.name += '!';
    }
    // Rounds 0, 4, 8 and so on change the day. A negative day becomes 0, 5 becomes 6, and 27 wraps
    // to 0.
    if (round % 4 == 0) {
        entry.day = entry.day < 0 ? 0 : (entry.day + 1) % 28;
    }
    // A negative month is replaced in every round, not only when the day changes.
    if (entry.month < 0) {
        entry.month = 0;
    }
    return entry;
}

std::size_t EditSpread(CountryView& view, std::size_t count) {
    // Counted afresh, since Edit runs this after DeleteSpread has shortened the view.
    const std::size_t rows = view.rowCount();
    count = std::min(count, rows);
    if (count == 0) {
        return 0;
    }
    const std::size_t stride = rows / count;
    for (std::size_t i = 0; i < count; ++i) {
        // No correction for vanished rows as in DeleteSpread: 10 rows and a count of 3 give
        // positions 0, 3 and 6. The entry is read from the row at that position now, after any
        // moves by earlier edits.
        const std::size_t position = i * stride;
        view.selectRow(position);
        // The edit's cost is measured; no undo history is kept.
        static_cast<void>(tavorin::ApplyEvent(
            view, tavorin::ApplyMode::Edit, Edited(tavorin::EntryFromRow(view.row(position)), i)));
    }
    return count;
}

int Edit(const Arguments& args) {
    ExpectPositional(args, 2, 3);
    const std::size_t count = UnsignedArgument(args.positional[1], "K");
    const std::string country = OptionalPositional(args, 2);
    Stopwatch watch;
    Document document(args.positional[0]);
    CountryView view(document);
    view.LoadEvents(country, 0);
    // Deleting comes first, so the edits work on what is left. With 5 rows and K = 3, three
    // deletions leave only two rows to edit.
    const std::size_t deleted = DeleteSpread(view, count);
    const std::size_t edited = EditSpread(view, count);
    view.SaveEvents(ShownCountry(view, country));
    const double ms = watch.milliseconds();
    std::printf("deleted=%zu edited=%zu lines=%zu fallbacks=%llu ms=%.1f\n", deleted, edited,
                view.list().size(), Fallbacks(), ms);
    return 0;
}

// Picks the command by its first word and gives each one its own list of options, so "--month"
// after "save" is refused as unknown. The return value becomes the exit code.
int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        throw UsageError("no command");
    }
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "generate") {
        return Generate(SplitArguments(rest, {"--seed", "--blank"}));
    }
    if (command == "load") {
        return Load(SplitArguments(rest, {"--month"}));
    }
    if (command == "save") {
        return Save(SplitArguments(rest, {}));
    }
    if (command == "edit") {
        return Edit(SplitArguments(rest, {}));
    }
    throw UsageError("unknown command " + command);
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit must show as a failed write, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        // Skips the program name. Each command prints its result line as its last step, so one
        // that throws leaves nothing on stdout.
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        // This handler must stand before the one for std::exception, which is a base of UsageError
        // and would otherwise catch it and return 1.
        std::cerr << "tavorin-bench: " << error.what() << '\n' << kUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
