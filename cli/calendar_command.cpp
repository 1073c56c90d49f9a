// calendar: the year of a country's events as text in the manner of `cal -y`,
// as JSON a day an object, or as the editor's printed page in PDF. Qt is used here only for the
// PDF, and only once that format is asked for.

#include "cli/commands.h"
#include "cli/output.h"
#include "cli/shown_rows.h"
#include "exchange/year_json.h"
#include "model/base/check.h"
#include "model/base/cp1251.h"
#include "model/calendar/day_kinds.h"
#include "model/calendar/event.h"
#include "model/view/year_view.h"
#include "print/year_page.h"

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <memory>

namespace tavorin::cli {
namespace {

constexpr int kDayWidth = 3; // two digits and the day-off mark
constexpr int kMonthWidth = kDayWidth * kDaysInWeek;
constexpr int kMonthsAcross = 3;
constexpr std::string_view kMonthGap = "  ";
constexpr int kLineWidth =
    kMonthsAcross * kMonthWidth + (kMonthsAcross - 1) * static_cast<int>(kMonthGap.size());
constexpr int kWeeksShown = 6;
constexpr std::string_view kDayOff = "выходной";
// A weekend day the list makes working and a shortened day carry a mark of
// their own, as the day off carries its star, and the legend under the
// months says what they mean when the year has them.
constexpr char kDayOffMark = '*';
constexpr char kWorkingWeekendMark = '+';
constexpr char kShortenedMark = '~';
constexpr std::string_view kLegend = "* выходной, + рабочий выходной день, ~ сокращённый день";
constexpr std::string_view kRed = "\x1b[31m";
constexpr std::string_view kNormal = "\x1b[0m";

// Characters, not bytes, of a UTF-8 text: what a terminal's columns count.
int Columns(std::string_view utf8) {
    return static_cast<int>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string Padded(std::string_view text, int columns) {
    return std::string(text) +
           std::string(static_cast<std::size_t>(std::max(0, columns - Columns(text))), ' ');
}

std::string Centred(std::string_view text, int columns) {
    const int left = std::max(0, (columns - Columns(text)) / 2);
    return Padded(std::string(static_cast<std::size_t>(left), ' ') + std::string(text), columns);
}

std::string TrimmedRight(std::string line) {
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// One line of a month, `kMonthWidth` columns: its name, its day names, or
// week `week` (0 the first, which holds the 1st) of its days.
std::string MonthLine(const YearMarks& marks, int month, int line, bool colour) {
    if (line == 0) {
        return Centred(kMonthNames[static_cast<std::size_t>(month - 1)], kMonthWidth);
    }
    if (line == 1) {
        std::string names;
        for (const std::string_view name : kWeekdayNames) {
            names += std::string(name) + ' ';
        }
        return names;
    }
    const int year = marks.year();
    const int first = WeekdayFromMonday(year, month, 1);
    std::string days;
    for (int column = 0; column < kDaysInWeek; ++column) {
        const int day = (line - 2) * kDaysInWeek + column - first + 1;
        if (day < 1 || day > DaysInMonth(year, month)) {
            days += std::string(kDayWidth, ' ');
            continue;
        }
        std::string number = day < 10 ? " " : ""; // appended, see below
        number += std::to_string(day);
        const DayKind kind = marks.kindOf(month, day);
        if (marks.on(month, day).dayOff) {
            number += kDayOffMark;
            days += colour ? std::string(kRed) + number + std::string(kNormal) : number;
        } else if (IsShortened(kind)) {
            days += number + kShortenedMark;
        } else if (kind == DayKind::WorkingWeekend) {
            days += number + kWorkingWeekendMark;
        } else {
            days += number + ' ';
        }
    }
    return days;
}

// Whether a day of the year is a working weekend day or a shortened one.
bool HasOwnKinds(const YearMarks& marks) {
    for (int month = 1; month <= kMonthsInYear; ++month) {
        for (int day = 1; day <= DaysInMonth(marks.year(), month); ++day) {
            const DayKind kind = marks.kindOf(month, day);
            if (kind == DayKind::WorkingWeekend || IsShortened(kind)) {
                return true;
            }
        }
    }
    return false;
}

std::string CalendarText(const std::string& title, const YearMarks& marks,
                         const std::vector<YearEvent>& events, bool colour) {
    std::string text = TrimmedRight(Centred(title, kLineWidth)) + "\n";
    for (int first = 1; first <= kMonthsInYear; first += kMonthsAcross) {
        text += '\n';
        for (int line = 0; line < 2 + kWeeksShown; ++line) {
            std::string row;
            for (int month = first; month < first + kMonthsAcross; ++month) {
                // Appended piece by piece: g++ 12 at -O3 warns falsely of overlapping copies
                // (-Wrestrict, GCC bug 105329) on a sum of two temporaries.
                if (month != first) {
                    row += kMonthGap;
                }
                row += MonthLine(marks, month, line, colour);
            }
            text += TrimmedRight(row) + '\n';
        }
    }
    const int year = marks.year();
    if (HasOwnKinds(marks)) {
        text += '\n' + std::string(kLegend) + '\n';
    }
    text += '\n';
    if (events.empty()) {
        return text + "В " + std::to_string(year) + " году событий нет\n";
    }
    text += "События " + std::to_string(year) + " года:\n";
    std::vector<std::string> names;
    int nameColumns = 0;
    for (const YearEvent& event : events) {
        names.push_back(ReportName(Cp1251ToUtf8(event.name)));
        nameColumns = std::max(nameColumns, Columns(names.back()));
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
        const YearEvent& event = events[i];
        std::string line = TwoDigits(event.day) + '.' + TwoDigits(event.month) + ' ' +
                           std::string(kWeekdayNames[static_cast<std::size_t>(event.weekday)]) +
                           ' ' + Padded(names[i], nameColumns);
        if (event.dayOff) {
            line += "  " + std::string(kDayOff);
        }
        text += TrimmedRight(line) + '\n';
    }
    return text;
}

int ThisYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

bool ToStandardOutput(const std::string& output) {
    return output.empty() || output == kStandardStream;
}

// --format, else pdf for an output named .pdf, else text.
std::string CalendarFormat(const CalendarArguments& arguments) {
    if (!arguments.format.empty()) {
        return arguments.format;
    }
    std::string extension = std::filesystem::path(arguments.output).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension == ".pdf" ? "pdf" : "text";
}

// Qt set up to draw one run's page: an application unless the caller has
// one (no window is shown, so no display is needed), and Qt's messages on
// the run's error stream. All is put back as it was when the page is done,
// so that a next run in the same process starts as this one did.
class Drawing {
public:
    explicit Drawing(std::ostream& err) : previousMessages_(messages_) {
        messages_ = &err;
        previousHandler_ = qInstallMessageHandler(&Drawing::tell);
        if (QCoreApplication::instance() != nullptr) {
            TAVORIN_CHECK(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr,
                          "the caller's application draws with Qt GUI");
            return;
        }
        // An option rather than QT_QPA_PLATFORM: the environment stays the caller's.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            argv_[argc_++] = platformOption_.data();
            argv_[argc_++] = platform_.data();
        }
        application_ = std::make_unique<QGuiApplication>(argc_, argv_.data());
    }
    ~Drawing() {
        application_.reset();
        qInstallMessageHandler(previousHandler_);
        messages_ = previousMessages_;
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

private:
    // Qt's notes on its own set-up (no XDG_RUNTIME_DIR, say) are no concern
    // of the command's user; its errors still are.
    static void tell(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if ((type == QtCriticalMsg || type == QtFatalMsg) && messages_ != nullptr) {
            *messages_ << "tavorin-cli: " << message.toStdString() << '\n';
        }
    }

    static inline std::ostream* messages_ = nullptr; // a handler is a plain function
    std::ostream* previousMessages_;
    QtMessageHandler previousHandler_ = nullptr;
    // The application keeps argc and argv and may take options out of argv:
    // its own, for each run.
    std::string name_ = "tavorin-cli";
    std::string platformOption_ = "-platform";
    std::string platform_ = "offscreen";
    int argc_ = 1;
    std::array<char*, 4> argv_{name_.data(), nullptr, nullptr, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

} // namespace

int RunCalendar(const CalendarArguments& arguments, const StandardOutputKind& output,
                std::ostream& out, std::ostream& err) {
    const std::string format = CalendarFormat(arguments);
    const bool toTerminal = ToStandardOutput(arguments.output) && output.terminal;
    if (format == "pdf" && toTerminal) {
        throw UsageError("PDF не выводится на терминал: укажите -o ФАЙЛ или перенаправьте вывод");
    }
    const ShownRows rows(arguments.file, arguments.country);
    rows.warnOfUnknownCountry(arguments.country, err);
    const int year = arguments.year.value_or(ThisYear());
    if (format == "pdf") {
        const Drawing drawing(err);
        const QByteArray pdf = print::YearPagePdf(print::YearPageOf(rows.view(), year));
        WriteOutput(arguments.output, arguments.file,
                    std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())), out);
        return kExitDone;
    }
    const YearMarks marks = ShownDates(rows.view()).marksOf(year);
    if (format == "json") {
        WriteOutput(arguments.output, arguments.file,
                    WriteYearJson(marks, EventsOfYear(rows.view(), marks)), out);
        return kExitDone;
    }
    const std::string title =
        "Календарь на " + std::to_string(year) + " год — " + Cp1251ToUtf8(rows.country());
    // Red for days off on a terminal only: a file or a pipe gets the text plain.
    const bool colour = toTerminal && output.colour;
    WriteOutput(arguments.output, arguments.file,
                CalendarText(title, marks, EventsOfYear(rows.view(), marks), colour), out);
    return kExitDone;
}

} // namespace tavorin::cli
