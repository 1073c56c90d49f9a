// The year calendar on paper, from its window as a user gets it: Ctrl+P or
// "Печать…" shows the page in the print preview; "Сохранить в PDF…" or
// Ctrl+Shift+S writes it whole or not at all; and the page is the one
// `tavorin-cli calendar --format pdf` writes. pdfinfo and pdftotext
// (poppler-utils) read the PDFs back where they are installed.

#include "tests/ui/ui_test_support.h"
#include "ui/calendar_exchange.h"
#include "ui/file_dialogs.h"
#include "ui/hol.h"
#include "ui/message_box.h"
#include "ui/year_calendar.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

using tavorin::ui::FileDialogs;
using tavorin::ui::MessageBox;
using tavorin::ui::YearCalendarWindow;
using namespace tavorin::ui::test;

namespace {

// RUS in 2026: New Year and Victory Day off, Women's Day a working day.
const std::string kShortList = FileText({
    "RUS",
    "01 01 ALL 1           Новый год",
    "03 08 ALL 0           Женский день",
    "05 09 RUS 1 1945      День Победы",
    "07 03 BLR 1 1944      День Независимости",
});

// More events than the first page holds: they run on to a second.
std::string LongList() {
    // The country line comes first, then 100 events without year limits, so that they apply in
    // whatever year a test types.
    std::string list = FileText({"RUS"});
    for (int i = 0; i < 100; ++i) {
        // 64 bytes suffice: a line takes 40 in UTF-8, where each Cyrillic letter counts as two,
        // and the closing zero.
        char line[64];
        // Twenty-eight events go to each month, so no date depends on the month's length or a leap
        // year, and no two share a day. i = 30 gives 3 February, RUS, a day off, event 031; i = 99
        // gives 16 April, ALL, a day off, event 100.
        std::snprintf(line, sizeof line, "%02d %02d %s %d           Событие %03d", i / 28 % 12 + 1,
                      i % 28 + 1, i % 2 ? "ALL" : "RUS", i % 3 == 0 ? 1 : 0, i + 1);
        // The literal is UTF-8, the list file Windows-1251, so the line is converted before it is
        // added.
        list += Cp1251(line) + "\r\n";
    }
    return list;
}

// Both programs are needed, since the tests that read PDFs back use one for the page data and the
// other for the text.
bool HavePoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// What a program prints; empty when it fails.
QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // waitForFinished() is false both when the program could not start and when 30 seconds run
    // out. Either way the caller gets an empty string, which the comparisons then reject.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdfinfo's page count and page size ("842 x 595" for A4 landscape).
struct PdfInfo {
    // Stays 0 when pdfinfo fails or prints no such line, a count that no test expects.
    int pages = 0;
    QString size;
};

PdfInfo InfoOf(const QString& pdf) {
    const QString info = Output(QStringLiteral("pdfinfo"), {pdf});
    PdfInfo read;
    // In multiline mode ^ and $ match at each line of the output, not just at its two ends.
    const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                          QRegularExpression::MultilineOption)
                           .match(info);
    read.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    // No $ here, because pdfinfo may add the paper's name after "pts".
    const auto size = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
                                         QRegularExpression::MultilineOption)
                          .match(info);
    if (size.hasMatch()) {
        // Rounded to whole points, so that small differences in the fraction do not matter: 841.89
        // by 595.28 becomes "842 x 595".
        read.size = QStringLiteral("%1 x %2")
                        .arg(qRound(size.captured(1).toDouble()))
                        .arg(qRound(size.captured(2).toDouble()));
    }
    return read;
}

} // namespace

// Each test opens the calendar over a list of its choice, types a year and sets off printing or
// saving through the window's own keys and buttons. File dialogs and message boxes are scripted: a
// test queues the answer before the action and afterwards looks at what was shown. The print
// preview is a real modal dialog and is handled by a driver while it is open.
class YearPrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printShowsThePageInThePreview_data();
    void printShowsThePageInThePreview();
    void savePdfWritesThePage_data();
    void savePdfWritesThePage();
    void cancelledSaveWritesNothing();
    void failedSaveLeavesNoHalfFile_data();
    void failedSaveLeavesNoHalfFile();
    void samePageAsTavorinCli_data();
    void samePageAsTavorinCli();

private:
    YearCalendarWindow& openCalendar(const std::string& list);
    void showYear(YearCalendarWindow& calendar, int year);
    QString outputPath(const QString& name) const { return output_->filePath(name); }

    // Filled by openCalendar() and not by init(), since the list differs from test to test.
    std::unique_ptr<MainWindowUnderTest> main_;
    // A folder of its own for each data row. The tests compare its whole contents, so nothing else
    // may be written there.
    std::unique_ptr<QTemporaryDir> output_;
};

void YearPrintTest::initTestCase() {
    PrepareApplication();
}

void YearPrintTest::init() {
    MessageBox::setScripted(true);
    MessageBox::clearShown();
    FileDialogs::setScripted(true);
    output_ = std::make_unique<QTemporaryDir>();
}

void YearPrintTest::cleanup() {
    // The window goes first, while the output folder still exists.
    main_.reset();
    output_.reset();
}

// Ctrl+K in the main window over `list`.
YearCalendarWindow& YearPrintTest::openCalendar(const std::string& list) {
    main_ = std::make_unique<MainWindowUnderTest>(list);
    Tfrm_hol& w = main_->open();
    if (!QTest::qWaitForWindowActive(&w)) {
        qWarning("the main window is not active");
    }
    Keys(&w, QKeySequence(Qt::CTRL | Qt::Key_K));
    auto* calendar = w.findChild<YearCalendarWindow*>();
    // This function returns a reference and so cannot leave through QVERIFY; without a calendar
    // the run ends here.
    if (calendar == nullptr || !QTest::qWaitForWindowActive(calendar)) {
        qFatal("Ctrl+K opened no calendar");
    }
    return *calendar;
}

// Types the year over the field's text.
void YearPrintTest::showYear(YearCalendarWindow& calendar, int year) {
    FocusField(calendar.yearBox);
    // Selects the old year so that the typed digits replace it.
    Key(&calendar, Qt::Key_A, Qt::ControlModifier);
    Type(&calendar, QString::number(year));
    QCOMPARE(calendar.year(), year);
}

void YearPrintTest::printShowsThePageInThePreview_data() {
    QTest::addColumn<bool>("byKey"); // else the button
    QTest::addColumn<bool>("longList");
    QTest::addColumn<int>("pages");
    QTest::newRow("Ctrl+P, a short list") << true << false << 1;
    QTest::newRow("the button, a short list") << false << false << 1;
    QTest::newRow("Ctrl+P, a list that runs on") << true << true << 2;
}

// The preview opens on A4 landscape with the year's pages and closes with Esc.
void YearPrintTest::printShowsThePageInThePreview() {
    QFETCH(bool, byKey);
    QFETCH(bool, longList);
    QFETCH(int, pages);
    YearCalendarWindow& calendar = openCalendar(longList ? LongList() : kShortList);
    showYear(calendar, 2026);
    // A count no preview can have: if the driver finds no preview, or no pages appear in time, the
    // comparison with 1 or 2 fails.
    int shownPages = -1;
    QString title;
    QPageLayout layout;
    // The values are copied out and compared after the dialog has closed. A failed QCOMPARE in
    // here would return before Esc is sent and leave the modal dialog open, with the key press or
    // click that opened it still waiting.
    ModalDriver<QPrintPreviewDialog> driver([&](QPrintPreviewDialog& dialog) {
        title = dialog.windowTitle();
        layout = dialog.printer()->pageLayout();
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        // The preview may lay out its pages after it is shown, so the count is awaited while
        // events are processed.
        if (preview != nullptr && QTest::qWaitFor([&] { return preview->pageCount() > 0; })) {
            shownPages = preview->pageCount();
        }
        Key(&dialog, Qt::Key_Escape);
    });
    if (byKey) {
        Keys(&calendar, QKeySequence(Qt::CTRL | Qt::Key_P));
    } else {
        Click(calendar.printButton);
    }
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(shownPages, pages);
    QVERIFY2(title.contains(QString::fromUtf8("Календарь на 2026 год — RUS")), qPrintable(title));
    QCOMPARE(layout.orientation(), QPageLayout::Landscape);
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    // Makes sure Esc really closed the preview, and the next lines that it brought up no message
    // and left the calendar open.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(MessageBox::shown().empty());
    QVERIFY(calendar.isVisible());
}

void YearPrintTest::savePdfWritesThePage_data() {
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("written");
    // A name without an extension gets .pdf; one that has it is kept as it is, here also with
    // Cyrillic letters.
    QTest::newRow("Ctrl+Shift+S, the extension added") << true << "year"
                                                       << "year.pdf";
    QTest::newRow("the button, a name of its own") << false << "Год.pdf"
                                                   << "Год.pdf";
}

void YearPrintTest::savePdfWritesThePage() {
    QFETCH(bool, byKey);
    QFETCH(QString, picked);
    QFETCH(QString, written);
    YearCalendarWindow& calendar = openCalendar(kShortList);
    showYear(calendar, 2026);
    // Queued before the key or click, because the save dialog asks for its answer as soon as it
    // would open.
    FileDialogs::queuePath(outputPath(picked));
    if (byKey) {
        Keys(&calendar, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    } else {
        Click(calendar.pdfButton);
    }
    QCOMPARE(FileDialogs::shown().size(), 1u);
    const FileDialogs::Shown& shown = FileDialogs::shown().front();
    QCOMPARE(shown.kind, FileDialogs::Kind::Save);
    QCOMPARE(shown.title, QString::fromUtf8("Сохранить в PDF"));
    QCOMPARE(shown.filter, QStringLiteral("PDF (*.pdf)"));
    QCOMPARE(shown.suggestedName, QString::fromUtf8("Календарь 2026 RUS.pdf"));
    QVERIFY(MessageBox::shown().empty());
    // The folder's full list of files, not just a check that the file exists: a temporary file
    // left beside it, or one under the name without extension, would fail here.
    QCOMPARE(QDir(output_->path()).entryList(QDir::Files), QStringList{written});
    const std::string bytes = ReadBytes(tavorin::ui::PathOf(outputPath(written)));
    // Start and end marks of a PDF; a file cut short would lack the second.
    QVERIFY(bytes.starts_with("%PDF-"));
    QVERIFY(bytes.ends_with("%%EOF\n"));
    if (!HavePoppler()) {
        // Skipping comes after the checks that need no outside program, so those run everywhere.
        QSKIP("poppler-utils is not installed: the PDF is not read back");
    }
    const PdfInfo info = InfoOf(outputPath(written));
    QCOMPARE(info.pages, 1);
    QCOMPARE(info.size, QStringLiteral("842 x 595"));
    // -raw gives the text in the order it was drawn, which puts the parts of one event on one
    // line. 9 May 2026 is a Saturday, hence "сб".
    const QString text =
        Output(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), outputPath(written), "-"});
    QVERIFY2(text.contains(QString::fromUtf8("09.05 сб День Победы выходной")), qPrintable(text));
    QVERIFY(!text.contains(QString::fromUtf8("День Независимости"))); // Belarus's
}

void YearPrintTest::cancelledSaveWritesNothing() {
    YearCalendarWindow& calendar = openCalendar(kShortList);
    FileDialogs::queueCancel();
    Click(calendar.pdfButton);
    QCOMPARE(FileDialogs::shown().size(), 1u);
    QVERIFY(MessageBox::shown().empty());
    // Neither a file nor an empty placeholder may be left after a cancel.
    QVERIFY(QDir(output_->path()).isEmpty());
}

void YearPrintTest::failedSaveLeavesNoHalfFile_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("readOnly"); // an old file there, no write bit for anyone
    QTest::newRow("folder missing") << "missing/year.pdf" << false;
    QTest::newRow("a read-only file") << "old.pdf" << true;
}

// The error box; the old file whole, nothing beside it.
void YearPrintTest::failedSaveLeavesNoHalfFile() {
    QFETCH(QString, target);
    QFETCH(bool, readOnly);
    const std::string old = "an old file";
    if (readOnly) {
        QFile file(outputPath(target));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old.data(), static_cast<qint64>(old.size()));
        // Closed before the write permission is taken away, so that the old contents are on disk
        // first.
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // Taken after the old file is in place and before the save. Hidden entries are included, so a
    // temporary file under a dotted name would show up in the second listing.
    const QStringList before =
        QDir(output_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    YearCalendarWindow& calendar = openCalendar(kShortList);
    FileDialogs::queuePath(outputPath(target));
    Keys(&calendar, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(MessageBox::shown().size(), 1u);
    QCOMPARE(MessageBox::shown().front().kind, MessageBox::Kind::Error);
    // Just the beginning is compared, which leaves room for a reason after it.
    QVERIFY2(MessageBox::shown().front().text.startsWith("Cannot create file \"" +
                                                         outputPath(target) + "\"."),
             qPrintable(MessageBox::shown().front().text));
    QCOMPARE(
        QDir(output_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        before);
    if (readOnly) {
        // On POSIX systems a rename can replace a read-only file, since that needs write
        // permission on the folder alone. Saving by way of a temporary file therefore has to
        // respect the target's own permissions for this to hold.
        QCOMPARE(ReadBytes(tavorin::ui::PathOf(outputPath(target))), old);
    }
}

void YearPrintTest::samePageAsTavorinCli_data() {
    QTest::addColumn<bool>("longList");
    QTest::addColumn<int>("year");
    QTest::newRow("a short list, 2025") << false << 2025;
    QTest::newRow("a list that runs on, 2027") << true << 2027;
}

// The window and tavorin-cli draw the same pages: the same count and the
// same text where it stands.
void YearPrintTest::samePageAsTavorinCli() {
    QFETCH(bool, longList);
    QFETCH(int, year);
    YearCalendarWindow& calendar = openCalendar(longList ? LongList() : kShortList);
    showYear(calendar, year);
    const QString editor = outputPath(QStringLiteral("editor.pdf"));
    FileDialogs::queuePath(editor);
    Click(calendar.pdfButton);
    QVERIFY(MessageBox::shown().empty());

    const QString cli = outputPath(QStringLiteral("cli.pdf"));
    QProcess process;
    // The program reads the list file from disk, the window its loaded document. Nothing is edited
    // in this test, so both work from the same events.
    process.start(QStringLiteral(TAVORIN_CLI_PATH),
                  {QStringLiteral("calendar"), QStringLiteral("-f"),
                   QString::fromStdString(main_->folder().file().string()),
                   QStringLiteral("--year"), QString::number(year), QStringLiteral("--format"),
                   QStringLiteral("pdf"), QStringLiteral("-o"), cli});
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    // The order of a PDF's objects varies from run to run; its pages do not.
    const auto pageObjects = [](const QString& path) {
        const std::string bytes = ReadBytes(tavorin::ui::PathOf(path));
        int pages = 0;
        // The line break in the search text matters: it keeps "/Type /Pages", the node above the
        // pages, out of the count. This works on the bytes alone and so needs no poppler-utils.
        for (std::size_t at = bytes.find("/Type /Page\n"); at != std::string::npos;
             at = bytes.find("/Type /Page\n", at + 1)) {
            ++pages;
        }
        return pages;
    };
    QCOMPARE(pageObjects(editor), longList ? 2 : 1);
    QCOMPARE(pageObjects(cli), pageObjects(editor));
    if (!HavePoppler()) {
        QSKIP("poppler-utils is not installed: the PDFs are not read back");
    }
    const PdfInfo fromEditor = InfoOf(editor);
    QCOMPARE(fromEditor.pages, longList ? 2 : 1);
    QCOMPARE(InfoOf(cli).pages, fromEditor.pages);
    const QString text =
        Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), editor, "-"});
    // Also guards the next comparison: if pdftotext failed for both files, two empty texts would
    // be equal.
    QVERIFY(text.contains(QString::fromUtf8("Календарь на %1 год — RUS").arg(year)));
    // -layout keeps the text where it stands on the page, so a shifted column shows up as well as
    // a changed word.
    QCOMPARE(Output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), cli, "-"}), text);
}

// Supplies main(); the moc include below belongs to the Q_OBJECT class defined in this source
// file.
QTEST_MAIN(YearPrintTest)
#include "tst_year_print.moc"
