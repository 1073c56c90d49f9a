// The calendar import and export as a user meets them: the two pop-up menu
// items by mouse and keyboard, the file dialogs, the import preview with its
// country, adding, leaving, the errors, and the calendar the export writes.

#include "exchange/icalendar.h"
#include "exchange/import.h"
#include "exchange/table.h"
#include "model/base/cp1251.h"
#include "model/file/event_line.h"
#include "model/view/year_view.h"
#include "tests/ui/ui_test_support.h"
#include "ui/calendar_exchange.h"
#include "ui/event_table_model.h"
#include "ui/file_dialogs.h"
#include "ui/hol.h"
#include "ui/import.h"
#include "ui/message_box.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

using tavorin::ui::EventTableModel;
using tavorin::ui::FileDialogs;
using tavorin::ui::ImportDialog;
using tavorin::ui::MessageBox;
using namespace tavorin::ui::test;

// Drives the import and export commands of the main window by mouse and keyboard, and checks what
// the user sees and what ends up in the files. A test queues the answers of the file dialogs, sets
// up a driver that acts inside the preview while it is open, and then chooses the menu item. The
// driver copies the preview into plain values, which are compared once it has closed. Some tests
// also run the command-line tool on the same files and expect the same plan. The metatype declared
// here lets records stand in a test's data columns.
Q_DECLARE_METATYPE(std::vector<tavorin::Record>)

namespace tavorin {

// How QCOMPARE shows records that differ.
char* toString(const std::vector<Record>& records) {
    QStringList shown;
    // A year that is not given shows as "-", so a failure message tells it apart from a year read
    // as 0.
    const auto year = [](const std::optional<int>& y) { return y ? QString::number(*y) : "-"; };
    for (const Record& r : records) {
        // The last three values go in through one arg() call, which replaces their markers
        // together, so a percent sign followed by a digit in a name is not taken for a marker.
        shown << QString("%1.%2 %3 %4 %5-%6 %7")
                     .arg(r.day)
                     .arg(r.month)
                     .arg(QString::fromStdString(r.country))
                     .arg(r.dayOff)
                     .arg(year(r.introduced), year(r.withdrawn), QString::fromStdString(r.name));
    }
    // QtTest frees the returned text with delete[], which is how memory from qstrdup has to be
    // released.
    return qstrdup(shown.join("; ").toUtf8().constData());
}

} // namespace tavorin

// A slot ending in _data fills the rows for the test of the same name. QtTest runs init() and
// cleanup() around each row, so every row starts with a new list, a new window holder and an empty
// folder for calendars. Tests that need another list replace main_ or rewrite its file before they
// open the window.
class ExchangeCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuItems();
    void menuReachesTheCommands_data();
    void menuReachesTheCommands();
    void importPreview_data();
    void importPreview();
    void typingPlansOnceItPauses();
    void aPickFromTheListPlansAtOnce();
    void longNotesWrap();
    void importAddsAsOneChange_data();
    void importAddsAsOneChange();
    void leavingThePreviewChangesNothing_data();
    void leavingThePreviewChangesNothing();
    void importErrors_data();
    void importErrors();
    void exportWritesTheShownRows_data();
    void exportWritesTheShownRows();
    void importProductionCalendar();
    void importReadsAsTheCommandLine_data();
    void importReadsAsTheCommandLine();
    void importKeepsTheRecordsCountries_data();
    void importKeepsTheRecordsCountries();
    void aRecordNamingNoCountryTakesTheBoxs();
    void productionCalendarForAnotherCountry_data();
    void productionCalendarForAnotherCountry();
    void exportByFormat_data();
    void exportByFormat();
    void exportOntoTheListIsRefused_data();
    void exportOntoTheListIsRefused();
    void exportNamesTheRecordsLeftOut_data();
    void exportNamesTheRecordsLeftOut();
    void exportLeavesOutYearsThatCannotBeRead();
    void exportErrors_data();
    void exportErrors();
    void saveDialogAddsTheExtension();
    void theFilterPickedInTheDialogDecidesTheFormat();
    void severalProductionCalendarsAtOnce();
    void severalFilesOtherThanProductionCalendars();
    void theFilterExtensionAddedReplacesNothingUnasked_data();
    void theFilterExtensionAddedReplacesNothingUnasked();
    void aWindows1251TableIsReadWhenTheUserSays_data();
    void aWindows1251TableIsReadWhenTheUserSays();
    void previewControlsHaveNames();
    void importContinuesTheListsRecordsAsOneStep();

private:
    // init() leaves the window closed, so that a test can still prepare the list file. Call this
    // before choose() or expectNothingChanged(), which take the window from main_.
    Tfrm_hol& open(QStringList arguments = {});
    // A failed check inside this helper returns from the helper only; the calling test runs on.
    // The tests look at the outcome as soon as it returns, so file names, answers and drivers must
    // be set up before the call.
    void choose(QAction* item, const QString& how);
    QString writeSource(const QString& name, const std::string& text) const;
    QString outputPath(const QString& name) const;
    void expectNothingChanged();

    std::unique_ptr<MainWindowUnderTest> main_;
    std::unique_ptr<QTemporaryDir> sources_; // the calendars read and written
};

namespace {

// A yearly day whose name is cut, a yearly holiday, one the list holds for
// RUS (not for BLR), and one whose date moves from year to year.
const std::string kSource = "BEGIN:VCALENDAR\r\n"
                            "VERSION:2.0\r\n"
                            "PRODID:-//Test//Test//RU\r\n"
                            "BEGIN:VEVENT\r\n"
                            "UID:children@test\r\n"
                            "DTSTAMP:20240101T000000Z\r\n"
                            "DTSTART;VALUE=DATE:19500601\r\n"
                            "RRULE:FREQ=YEARLY\r\n"
                            "SUMMARY:Международный день защиты детей\r\n"
                            "END:VEVENT\r\n"
                            "BEGIN:VEVENT\r\n"
                            "UID:russia@test\r\n"
                            "DTSTAMP:20240101T000000Z\r\n"
                            "DTSTART;VALUE=DATE:19920612\r\n"
                            "DTEND;VALUE=DATE:19920613\r\n"
                            "RRULE:FREQ=YEARLY\r\n"
                            "SUMMARY:День России\r\n"
                            "CATEGORIES:HOLIDAY\r\n"
                            "END:VEVENT\r\n"
                            "BEGIN:VEVENT\r\n"
                            "UID:christmas@test\r\n"
                            "DTSTAMP:20240101T000000Z\r\n"
                            "DTSTART;VALUE=DATE:19910107\r\n"
                            "RRULE:FREQ=YEARLY\r\n"
                            "SUMMARY:Рождество\r\n"
                            "CATEGORIES:HOLIDAY\r\n"
                            "END:VEVENT\r\n"
                            "BEGIN:VEVENT\r\n"
                            "UID:payday@test\r\n"
                            "DTSTAMP:20240101T000000Z\r\n"
                            "DTSTART;VALUE=DATE:20000105\r\n"
                            "RRULE:FREQ=MONTHLY\r\n"
                            "SUMMARY:Зарплата\r\n"
                            "END:VEVENT\r\n"
                            "END:VCALENDAR\r\n";

// Russia's 2026: the January holidays, one day off moved, a shortened day.
const std::string kProductionCalendar =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<calendar year=\"2026\" lang=\"ru\" date=\"2025.09.30\" country=\"ru\">\n"
    "<holidays><holiday id=\"1\" title=\"Новогодние каникулы\"/>"
    "<holiday id=\"2\" title=\"Рождество Христово\"/>"
    "<holiday id=\"3\" title=\"День Конституции\"/></holidays>\n<days>\n"
    "<day d=\"01.01\" t=\"1\" h=\"1\"/><day d=\"01.02\" t=\"1\" h=\"1\"/>"
    "<day d=\"01.03\" t=\"1\" h=\"1\"/><day d=\"01.04\" t=\"1\" h=\"1\"/>"
    "<day d=\"01.05\" t=\"1\" h=\"1\"/><day d=\"01.06\" t=\"1\" h=\"1\"/>"
    "<day d=\"01.07\" t=\"1\" h=\"2\"/><day d=\"01.08\" t=\"1\" h=\"1\"/>"
    "<day d=\"01.09\" t=\"1\" f=\"01.03\"/><day d=\"04.30\" t=\"2\"/>"
    "<day d=\"12.12\" t=\"1\" h=\"3\"/>\n</days>\n</calendar>\n";

// The columns are day and month, day-off flag, year introduced, year withdrawn and name, without
// the country. The flag is 0 because the event has no HOLIDAY category, and 1950 comes from its
// start date. The full name has 31 characters against a limit of 30; the cut falls back to the end
// of a whole word, which leaves 25.
const QString kChildrensDay = QString::fromUtf8("01.06|0|1950||Международный день защиты");
const QString kRussiaDay = QString::fromUtf8("12.06|1|1992||День России");
const QString kChristmas = QString::fromUtf8("07.01|1|1991||Рождество");
// The reason a monthly event is skipped does not depend on the country, so this note appears in
// every row of importPreview_data.
const QString kMonthlyNote = QString::fromUtf8("Зарплата: повторяется не раз в год");
// Expected only when planning for RUS, since the sample list holds this day for RUS and not for
// BLR.
const QString kInListNote = QString::fromUtf8("Рождество: такое событие уже есть в списке");
const QString kCutNote =
    QString::fromUtf8("Международный день защиты детей: название сокращено до 30 символов");

// Empty when no row is selected, which then differs from any key a test expects.
QString SelectedKey(Tfrm_hol& window) {
    const auto row = window.countryView().selectedRow();
    return row ? QString::fromLatin1(window.countryView().row(*row).key()) : QString();
}

QStringList Lines(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) {
        lines << list->item(i)->text();
    }
    return lines;
}

constexpr int kCountryColumn = 1; // of the records to be added

// The preview as the user sees it; each added row's columns joined by '|'.
struct Preview {
    QString title;
    bool countryFocused = false;
    QString country;
    // The codes of the drop-down, in the order it lists them.
    QStringList offered;
    QStringList added, skipped, notes; // an added row without its country
    QStringList countries;             // each added row's
    QString countryHint;               // beside the country box when it is not refused
    QStringList counts;                // the three captions
    QString countryMessage;            // shown beside the country box
    bool canAdd = false;
    bool addIsDefault = false;
};

// Copies everything as plain values. The result can be compared after the dialog has closed, and
// QTRY_COMPARE can call this again and again, getting a new reading of the dialog each time.
Preview Read(const ImportDialog& dialog) {
    Preview preview;
    preview.title = dialog.windowTitle();
    const QWidget* focused = dialog.focusWidget();
    // The country box can be typed into, so the focus may sit on the edit field inside it rather
    // than on the box itself; both count. With no focused widget the result is false.
    preview.countryFocused =
        focused == dialog.countryBox || dialog.countryBox->isAncestorOf(focused);
    preview.country = dialog.countryBox->currentText();
    for (int i = 0; i < dialog.countryBox->count(); ++i) {
        preview.offered << dialog.countryBox->itemText(i);
    }
    for (int row = 0; row < dialog.addedList->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = dialog.addedList->topLevelItem(row);
        QStringList columns;
        for (int column = 0; column < dialog.addedList->columnCount(); ++column) {
            // Kept apart from the other columns, so the same expected row, such as kRussiaDay,
            // serves for whatever country the record is planned for.
            if (column == kCountryColumn) {
                preview.countries << item->text(column);
            } else {
                columns << item->text(column);
            }
        }
        preview.added << columns.join('|');
    }
    preview.skipped = Lines(dialog.skippedList);
    preview.notes = Lines(dialog.notesList);
    preview.counts = {dialog.addedLabel->text(), dialog.skippedLabel->text(),
                      dialog.notesLabel->text()};
    // Looked up by object name and allowed to be absent. A label that is absent or hidden leaves
    // countryMessage empty, which the tests read as "not refused".
    const auto* message = dialog.findChild<QLabel*>("countryRefusalLabel");
    if (message != nullptr && message->isVisible()) {
        preview.countryMessage = message->text();
    }
    if (dialog.countryHintLabel->isVisible()) {
        preview.countryHint = dialog.countryHintLabel->text();
    }
    preview.canAdd = dialog.addButton->isEnabled();
    preview.addIsDefault = dialog.addButton->isDefault();
    return preview;
}

// The order must match Preview::counts: to be added, not to be added, notes. Counts(3, 1, 1) is
// the preview of kSource for BLR.
QStringList Counts(int added, int skipped, int notes) {
    return {QString::fromUtf8("Будут добавлены: %1").arg(added),
            QString::fromUtf8("Не будут добавлены: %1").arg(skipped),
            QString::fromUtf8("Замечания: %1").arg(notes)};
}

// Types into the focused field; an empty text types nothing.
void TypeInto(QWidget* window, const QString& text) {
    if (!text.isEmpty()) {
        Type(window, text);
    }
}

// A yearly record as a calendar of ours reads back, its country included.
tavorin::Record Yearly(int month, int day, const char* country, bool dayOff,
                       std::optional<int> introduced, const char* name) {
    // The withdrawal year stays empty, so the record goes on without end. The positions follow the
    // field order of Record.
    return {month, day, country, dayOff, introduced, std::nullopt, name};
}

// What `tavorin-cli import --dry-run` printed and told, and its exit code.
struct CliRun {
    // Stays at -1 when the tool does not start or does not finish, which differs from both 0 for
    // success and 1 for a failed source.
    int exitCode = -1;
    QStringList printed; // its lines
    QString told;
};

// `country` empty: no --country.
CliRun RunCliDryRun(const QString& data, const QStringList& sources, const QString& country) {
    QProcess process;
    QStringList arguments = QStringList{"import", "--dry-run", "-f", data} + sources;
    if (!country.isEmpty()) {
        arguments << "--country" << country;
    }
    process.start(QStringLiteral(TAVORIN_CLI_PATH), arguments);
    CliRun run;
    // Also false when the program could not be started. The caller then gets exit code -1 and
    // empty output, and the QProcess destructor ends a process that is still running after 30
    // seconds.
    if (!process.waitForFinished(30000)) {
        return run;
    }
    run.exitCode = process.exitCode();
    // The output ends with a line break, which would otherwise give one more, empty, entry and
    // never match CliReport().
    run.printed =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.told = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The dry run's report of `plan`, line by line.
QStringList CliReport(const tavorin::ImportPlan& plan) {
    // The order is fixed, as the lists are compared whole: the number added and their lines, the
    // skipped ones, the notes, and the closing line of a dry run.
    QStringList report = {QString::fromUtf8("Добавлено событий: %1").arg(plan.added.size())};
    for (const tavorin::Event& event : plan.added) {
        // Events are held in Windows-1251 and the tool prints UTF-8, so the line is converted
        // before it is compared.
        report << "  " +
                      QString::fromStdString(tavorin::Cp1251ToUtf8(tavorin::LineFromEvent(event)));
    }
    const auto notes = [&report](const char* heading, const std::vector<tavorin::Note>& told) {
        // The heading is printed with its number even when the list is empty, so a plan without
        // notes still has a line ending in 0.
        report << QString::fromUtf8("%1: %2").arg(QString::fromUtf8(heading)).arg(told.size());
        for (const tavorin::Note& note : told) {
            report << "  " + QString::fromStdString(note.subject + ": " + note.reason);
        }
    };
    notes("Пропущено", plan.skipped);
    notes("Замечания", plan.notes);
    report << QString::fromUtf8("Пробный запуск: файл не изменён");
    return report;
}

} // namespace

void ExchangeCommandsTest::initTestCase() {
    PrepareApplication();
}

void ExchangeCommandsTest::init() {
    // In scripted mode the tests find what was asked in shown() and give the answers with
    // queuePath(), queueCancel() and setNextAnswer(). A few tests switch the file dialogs back to
    // the real ones for a while.
    MessageBox::setScripted(true);
    FileDialogs::setScripted(true);
    main_ = std::make_unique<MainWindowUnderTest>(kSampleList);
    sources_ = std::make_unique<QTemporaryDir>();
    // Without the folder the later file checks would fail for reasons that have nothing to do with
    // import or export.
    QVERIFY(sources_->isValid());
}

void ExchangeCommandsTest::cleanup() {
    main_.reset();
    sources_.reset();
}

Tfrm_hol& ExchangeCommandsTest::open(QStringList arguments) {
    return main_->open(std::move(arguments));
}

// Opens the list's pop-up menu and chooses `item`: "menu key" or "Shift+F10"
// then the arrow keys and Enter, or "right button" then a click on the item.
void ExchangeCommandsTest::choose(QAction* item, const QString& how) {
    Tfrm_hol& w = *main_->window();
    QMenu* menu = w.PopupMenu1;
    if (how == "right button") {
        // A point just above the lower edge of the list, under its last row. The next check makes
        // sure no row is there, so the click opens the menu without touching a record; a list long
        // enough to fill the window would fail it.
        const QPoint below(10, w.lst_Hol->viewport()->height() - 5);
        QVERIFY(!w.lst_Hol->indexAt(below).isValid());
        Click(w.lst_Hol->viewport(), Qt::RightButton, below);
        QTRY_VERIFY(menu->isVisible());
        Click(menu, Qt::LeftButton, menu->actionGeometry(item).center());
        return;
    }
    if (how == "menu key") {
        Key(&w, Qt::Key_Menu);
    } else if (how == "Shift+F10") {
        Key(&w, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        QFAIL(qPrintable("unknown way to open the menu: " + how));
    }
    QTRY_VERIFY(menu->isVisible());
    // The number of actions bounds the loop, so an item that the arrow keys cannot reach ends it
    // instead of hanging the test. The comparison after the loop then reports which action was
    // active.
    for (int step = 0; step < menu->actions().size() && menu->activeAction() != item; ++step) {
        Key(menu, Qt::Key_Down);
    }
    QCOMPARE(menu->activeAction(), item);
    Key(menu, Qt::Key_Return);
}

QString ExchangeCommandsTest::writeSource(const QString& name, const std::string& text) const {
    const QString path = sources_->filePath(name);
    // Binary mode keeps the line ends and the bytes just as given, which matters for Windows-1251
    // texts. The stream is a temporary: it is flushed and closed at the end of this statement, so
    // the file is complete when its path is returned.
    std::ofstream(std::filesystem::path(path.toStdString()), std::ios::binary) << text;
    return path;
}

QString ExchangeCommandsTest::outputPath(const QString& name) const {
    // Only forms the path and creates nothing. importErrors relies on that for a file that is not
    // there.
    return sources_->filePath(name);
}

// The list, its count, the file and the Save caption as the window opened.
void ExchangeCommandsTest::expectNothingChanged() {
    Tfrm_hol& w = *main_->window();
    // Fits only a window opened on kSampleList and showing RUS, whose view has five rows. A test
    // that puts another list into main_ has to compare on its own.
    QCOMPARE(KeysOf(w), kRusKeys);
    QCOMPARE(w.statusPanels[0]->text(), RecordCount(5));
    QVERIFY(!w.countryView().dirty());
    QCOMPARE(SaveCaption(w), kBlack);
    // Compares the bytes on disk, so rewriting the file with a different layout would count as a
    // change even if the records were the same.
    QCOMPARE(main_->folder().read(), kSampleList);
}

void ExchangeCommandsTest::menuItems() {
    Tfrm_hol& w = open();
    const QList<QAction*> actions = w.PopupMenu1->actions();
    // The list's commands, the window's commands, then the exchange last.
    QCOMPARE(actions.size(), 12);
    QCOMPARE(actions.mid(0, 3), QList<QAction*>({w.N1, w.N2, w.N3}));
    QVERIFY(actions[3]->isSeparator());
    QCOMPARE(actions.mid(4, 5), QList<QAction*>({w.undoAction, w.redoAction, w.findAction,
                                                 w.yearCalendarAction, w.movingFeastAction}));
    QVERIFY(actions[9]->isSeparator());
    QCOMPARE(actions.mid(10), QList<QAction*>({w.importAction, w.exportAction}));
    QCOMPARE(w.importAction->text(), QString::fromUtf8("Импорт…"));
    QCOMPARE(w.exportAction->text(), QString::fromUtf8("Экспорт…"));
    // The exchange items are reached through the menu alone; a shortcut given to one of them would
    // fail here.
    QVERIFY(w.importAction->shortcut().isEmpty());
    QVERIFY(w.exportAction->shortcut().isEmpty());
    QCOMPARE(w.importAction->objectName(), "importAction");
    QCOMPARE(w.exportAction->objectName(), "exportAction");
}

void ExchangeCommandsTest::menuReachesTheCommands_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("arguments"); // the start month selects a row or none
    // Three ways and two items give six rows; the one after the loops makes seven.
    for (const char* how : {"menu key", "Shift+F10", "right button"}) {
        for (const char* item : {"importAction", "exportAction"}) {
            QTest::addRow("%s, %s", how, item) << how << item << QStringList();
        }
    }
    // July has records in the sample list, so this start month opens the window with a row
    // selected. The other rows pass no argument.
    QTest::newRow("menu key with a row selected, exportAction")
        << "menu key"
        << "exportAction" << QStringList{"7"};
}

// Each item asks for its file; a cancelled file dialog changes nothing.
void ExchangeCommandsTest::menuReachesTheCommands() {
    QFETCH(QString, how);
    QFETCH(QString, item);
    QFETCH(QStringList, arguments);
    Tfrm_hol& w = open(arguments);
    // Queued before the menu is used, because the command asks for its file while choose() is
    // still at work.
    FileDialogs::queueCancel();
    // The driver has nothing to do: it is here so that openings() can prove that no preview came
    // up after the cancelled dialog.
    ModalDriver<ImportDialog> driver({});
    choose(item == "importAction" ? w.importAction : w.exportAction, how);

    // Waits for the command to ask, and fails if it asks twice. The reference to the first entry
    // below is valid only once there is one.
    QTRY_COMPARE(FileDialogs::shown().size(), 1u);
    const FileDialogs::Shown& shown = FileDialogs::shown().front();
    if (item == "importAction") {
        QCOMPARE(shown.kind, FileDialogs::Kind::Open);
        QCOMPARE(shown.title, QString::fromUtf8("Импорт"));
        // One filter per format, the first of them all.
        QCOMPARE(shown.filter.split(";;"),
                 QStringList({QString::fromUtf8(
                                  "Календари и таблицы (*.ics *.ical *.ifb *.csv *.json *.xml)"),
                              "iCalendar (*.ics *.ical *.ifb)", "CSV (*.csv)", "JSON (*.json)",
                              QString::fromUtf8("Производственный календарь (*.xml)"),
                              QString::fromUtf8("Все файлы (*)")}));
    } else {
        QCOMPARE(shown.kind, FileDialogs::Kind::Save);
        QCOMPARE(shown.title, QString::fromUtf8("Экспорт"));
        QCOMPARE(shown.filter, "iCalendar (*.ics *.ical);;CSV (*.csv);;JSON (*.json)");
        // The name offered is the country shown in the window plus the extension of the first
        // filter.
        QCOMPARE(shown.suggestedName, "RUS.ics");
    }
    QVERIFY(!w.PopupMenu1->isVisible());
    QCOMPARE(driver.openings(), 0);
    QVERIFY(MessageBox::shown().empty());
    // A cancelled export must not leave even an empty file in the folder.
    QVERIFY(QDir(sources_->path()).isEmpty());
    expectNothingChanged();
}

void ExchangeCommandsTest::importPreview_data() {
    QTest::addColumn<QString>("typed"); // into the country box, which has the focus
    QTest::addColumn<QString>("country");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QString>("message"); // beside the country box
    // Of the four events in kSource two are added. The monthly one is skipped for its rule and
    // Christmas because the list holds it for RUS, which gives the captions 2, 2 and 1.
    QTest::newRow("the window's country: one already listed")
        << QString() << QString("RUS") << QStringList{kChildrensDay, kRussiaDay}
        << QStringList{kMonthlyNote, kInListNote} << QStringList{kCutNote} << QString();
    // The list has no BLR record on 7 January, so Christmas moves from the skipped ones to the
    // added ones: 3, 1 and 1.
    QTest::newRow("another country: every yearly one")
        << QString("BLR") << QString("BLR") << QStringList{kChildrensDay, kRussiaDay, kChristmas}
        << QStringList{kMonthlyNote} << QStringList{kCutNote} << QString();
    // Completion supplies the rest of a known code and keeps the letter as it was typed, so the
    // box and the country column both read bLR.
    QTest::newRow("completed from the known codes")
        << QString("b") << QString("bLR") << QStringList{kChildrensDay, kRussiaDay, kChristmas}
        << QStringList{kMonthlyNote} << QStringList{kCutNote} << QString();
    // Said once, at the box; the list keeps only what the calendar itself skipped.
    const QString wrongLength = QString::fromUtf8("Название страны должно состоять из 3 символов");
    // With no valid country no record is planned. The name is not shortened either, so the list of
    // notes is empty, while the monthly event is still reported as skipped.
    QTest::newRow("one character: nothing to add")
        << QString("X") << QString("X") << QStringList() << QStringList{kMonthlyNote}
        << QStringList() << wrongLength;
    // Three characters were typed, but the length is checked after the blank is taken off: "XY"
    // has two and is refused.
    QTest::newRow("a blank ahead: trimmed to two")
        << QString(" XY") << QString(" XY") << QStringList() << QStringList{kMonthlyNote}
        << QStringList() << wrongLength;
}

// The plan follows the country box as it is typed; the preview is left by Esc.
void ExchangeCommandsTest::importPreview() {
    QFETCH(QString, typed);
    QFETCH(QString, country);
    QFETCH(QStringList, added);
    QFETCH(QStringList, skipped);
    QFETCH(QStringList, notes);
    QFETCH(QString, message);
    Tfrm_hol& w = open();
    FileDialogs::queuePath(writeSource("holidays.ics", kSource));
    // One reading is taken before anything is typed and one after. The first shows what the
    // preview opens with, the second what the typed country made of it.
    Preview first, shown;
    bool messageBesideBox = false;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        first = Read(dialog);
        TypeInto(&dialog, typed);
        // The plan follows once the typing pauses.
        const QStringList counts =
            Counts(int(added.size()), int(skipped.size()), int(notes.size()));
        // The plan is not made anew with each key, so reading at once could still show the old
        // one. The captions give a condition to wait for; with nothing typed it holds from the
        // start.
        QTRY_COMPARE(Read(dialog).counts, counts);
        shown = Read(dialog);
        if (const auto* label = dialog.findChild<QLabel*>("countryRefusalLabel")) {
            const QRect box = dialog.countryBox->geometry();
            const QRect at = label->geometry();
            // The label has to begin at or after the right edge of the box, share some height with
            // it, end inside the dialog, and be at least as wide as its text needs.
            messageBesideBox = at.left() >= box.right() && at.top() < box.bottom() &&
                               at.bottom() > box.top() && at.right() < dialog.width() &&
                               label->width() >= label->sizeHint().width(); // not cut off
        }
        Key(&dialog, Qt::Key_Escape);
    });
    choose(w.importAction, "menu key");
    QCOMPARE(driver.openings(), 1);

    QCOMPARE(first.title, QString::fromUtf8("Импорт"));
    QVERIFY(first.countryFocused);
    QCOMPARE(first.country, "RUS");
    QCOMPARE(first.offered, QStringList({"RUS", "ALL", "BLR"}));
    QVERIFY(first.addIsDefault);
    QCOMPARE(first.countryMessage, QString());
    QCOMPARE(shown.country, country);
    QCOMPARE(shown.countryMessage, message);
    if (!message.isEmpty()) {
        QVERIFY(messageBesideBox);
    }
    QCOMPARE(shown.added, added);
    // A calendar of another program names no country: the box gives each one its own.
    QCOMPARE(first.countryHint, QString::fromUtf8("для записей, где страна не указана"));
    // The expected list repeats the country once for each added row, and is empty when nothing is
    // added.
    QCOMPARE(shown.countries, QStringList(added.size(), country));
    QCOMPARE(shown.skipped, skipped);
    QCOMPARE(shown.notes, notes);
    QCOMPARE(shown.counts, Counts(int(added.size()), int(skipped.size()), int(notes.size())));
    // The button follows the plan: a refused country leaves no records, and so nothing to press it
    // for.
    QCOMPARE(shown.canAdd, !added.isEmpty());
    QVERIFY(MessageBox::shown().empty());
    expectNothingChanged();
}

// Each plan shows anew in the list of records to add: a reset of its model.
void ExchangeCommandsTest::typingPlansOnceItPauses() {
    open();
    FileDialogs::queuePath(writeSource("holidays.ics", kSource));
    int duringTyping = -1, afterPause = -1, later = -1;
    Preview shown;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        // Counting resets counts plans, because each new plan resets this model once. The spy is
        // made after the preview has opened, so the first plan is not counted.
        QSignalSpy plans(dialog.addedList->model(), &QAbstractItemModel::modelReset);
        Type(&dialog, "BLR");
        // Taken before the event loop runs for any length of time. A plan made for each letter
        // would give 3 here instead of 0.
        duringTyping = int(plans.count());
        QTRY_VERIFY(plans.count() > 0);
        afterPause = int(plans.count());
        // A second plan for the same typing would fall into this extra second and make later 2
        // instead of 1.
        QTest::qWait(1000); // nothing more to come
        later = int(plans.count());
        shown = Read(dialog);
        Key(&dialog, Qt::Key_Escape);
    });
    choose(main_->window()->importAction, "menu key");
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(duringTyping, 0);
    QCOMPARE(afterPause, 1);
    QCOMPARE(later, 1);
    QCOMPARE(shown.country, "BLR");
    QCOMPARE(shown.added, QStringList({kChildrensDay, kRussiaDay, kChristmas}));
}

// A code picked from the drop-down is a whole one: no pause to wait for.
void ExchangeCommandsTest::aPickFromTheListPlansAtOnce() {
    open();
    FileDialogs::queuePath(writeSource("holidays.ics", kSource));
    Preview shown;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        // F4 drops the list down. The keys that follow go to its view, not to the dialog, so the
        // test first waits until the view is visible.
        Key(&dialog, Qt::Key_F4);
        QAbstractItemView* list = dialog.countryBox->view();
        QTRY_VERIFY(list->isVisible());
        // Three presses reach the last of the three codes whether or not the first one was already
        // current, since the list stops at its end.
        Key(list, Qt::Key_Down); // RUS, ALL, BLR
        Key(list, Qt::Key_Down);
        Key(list, Qt::Key_Down);
        Key(list, Qt::Key_Return);
        // Read at once, with no waiting macro: a plan that still waited for the typing pause would
        // show the records for RUS and fail below.
        shown = Read(dialog);
        Key(&dialog, Qt::Key_Escape);
    });
    choose(main_->window()->importAction, "menu key");
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(shown.country, "BLR");
    QCOMPARE(shown.added, QStringList({kChildrensDay, kRussiaDay, kChristmas}));
    QCOMPARE(shown.counts, Counts(3, 1, 1));
}

// A note wider than its list wraps: no horizontal scrolling, all of it shown.
void ExchangeCommandsTest::longNotesWrap() {
    open();
    const std::string longName = "День памяти и скорби, начала Великой Отечественной войны и "
                                 "всех погибших в ней защитников Отечества";
    FileDialogs::queuePath(
        writeSource("long.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n"
                                "UID:long@test\r\nDTSTART;VALUE=DATE:19960622\r\n"
                                "RRULE:FREQ=YEARLY\r\nSUMMARY:" +
                                    longName + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
    QString note;
    int scrollRange = -1;
    QRect item, viewport;
    int textWidth = 0, lineSpacing = 0;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        QListWidget* notes = dialog.notesList;
        // The name is far longer than 30 characters, so shortening it gives exactly one note,
        // which quotes the name in full.
        QTRY_COMPARE(notes->count(), 1);
        note = notes->item(0)->text();
        // The width the note would take on a single line. It is compared with the viewport after
        // the dialog has closed.
        textWidth = notes->fontMetrics().horizontalAdvance(note);
        lineSpacing = notes->fontMetrics().lineSpacing();
        QCoreApplication::processEvents(); // the list lays its items out
        scrollRange = notes->horizontalScrollBar()->maximum();
        item = notes->visualItemRect(notes->item(0));
        viewport = notes->viewport()->rect();
        Key(&dialog, Qt::Key_Escape);
    });
    choose(main_->window()->importAction, "menu key");
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(note, QString::fromStdString(longName) +
                       QString::fromUtf8(": название сокращено до 30 символов"));
    // Guards the checks below: if the note fitted on one line, they would pass without any
    // wrapping.
    QVERIFY2(textWidth > viewport.width(), "the note fits on one line anyway");
    // A maximum of 0 means that there is nothing to scroll to sideways.
    QCOMPARE(scrollRange, 0);
    QVERIFY(item.width() <= viewport.width());
    QVERIFY(item.height() >= 2 * lineSpacing); // on two lines at least
}

void ExchangeCommandsTest::importAddsAsOneChange_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter"); // else a click on Добавить
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("saved"); // the lines a save adds to the file
    // The selected record is the last one of the plan, which follows the order of the calendar.
    // Christmas is already in the list for RUS, so the last one added is the day on 12 June.
    QTest::newRow("Добавить") << QString() << false
                              << QStringList{"0107RUS", "0509ALL", "0601RUS", "0612RUS",
                                             "0703ALL", "0728RUS", "1212RUS"}
                              << QString("0612RUS")
                              << QStringList{"06 01 RUS 0 1950      Международный день защиты",
                                             "06 12 RUS 1 1992      День России"};
    // Here Christmas is added too and comes last in the calendar, so 0107BLR is selected although
    // it sorts to the top. The new BLR rows stay visible in the RUS view.
    QTest::newRow("Enter in the country box, another country")
        << QString("BLR") << true << QStringList{"0107BLR", "0107RUS", "0509ALL", "0601BLR",
                                                 "0612BLR", "0703ALL", "0728RUS", "1212RUS"}
        << QString("0107BLR")
        << QStringList{"01 07 BLR 1 1991      Рождество",
                       "06 01 BLR 0 1950      Международный день защиты",
                       "06 12 BLR 1 1992      День России"};
}

// The planned records join the list at once, the last one selected; the file
// holds them only once saved.
void ExchangeCommandsTest::importAddsAsOneChange() {
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QStringList, keys);
    QFETCH(QString, selected);
    QFETCH(QStringList, saved);
    Tfrm_hol& w = open();
    FileDialogs::queuePath(writeSource("holidays.ics", kSource));
    bool closed = false;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        TypeInto(&dialog, typed);
        // Enter is pressed right after the typing, before the pause that brings a new plan. The
        // records must still be those for BLR, so adding may not use the plan made for the country
        // shown before.
        if (byEnter) {
            Key(&dialog, Qt::Key_Return);
        } else {
            Click(dialog.addButton);
        }
        // Noted inside the driver, while the dialog still exists; the test checks it afterwards.
        closed = !dialog.isVisible();
    });
    choose(w.importAction, "Shift+F10");
    QVERIFY(closed);
    QCOMPARE(KeysOf(w), keys);
    QCOMPARE(SelectedKey(w), selected);
    // Exactly one row may be selected, and it has to be the row of the expected key, so a
    // selection left over from before the import fails here.
    QCOMPARE(w.lst_Hol->selectionModel()->selectedRows(1).size(), 1);
    QCOMPARE(w.lst_Hol->selectionModel()->selectedRows(1).front().row(), keys.indexOf(selected));
    QCOMPARE(w.statusPanels[0]->text(), RecordCount(int(keys.size())));
    QVERIFY(w.countryView().dirty());
    QCOMPARE(SaveCaption(w), kRed);
    // The list in the window has changed, its file has not: nothing reaches the disk before the
    // user saves.
    QCOMPARE(main_->folder().read(), kSampleList);
    QVERIFY(MessageBox::shown().empty());

    // The preview gone, the keyboard is back with the list.
    QTRY_VERIFY(w.isActiveWindow());
    QVERIFY(w.lst_Hol->hasFocus());
    Keys(&w, QKeySequence::Save);
    QCOMPARE(SaveCaption(w), kBlack);
    const std::string file = main_->folder().read();
    QVERIFY(file.starts_with("RUS\r\n"));
    for (const QString& line : saved) {
        // Each line is looked for with its line end, so a longer line that merely starts the same
        // way does not pass.
        QVERIFY2(file.find(Cp1251(line.toStdString()) + "\r\n") != std::string::npos,
                 qPrintable(line));
    }
    // The joined lines have a line end between them but none after the last, hence the 2. With the
    // lines all found and the size exact, nothing else was added or dropped.
    QCOMPARE(file.size(), kSampleList.size() + Cp1251(saved.join("\r\n").toStdString()).size() + 2);
}

void ExchangeCommandsTest::leavingThePreviewChangesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("Esc in the dropped-down country list") << "Esc in drop-down";
    QTest::newRow("Отмена") << "Отмена";
    QTest::newRow("close box") << "close box";
    QTest::newRow("Enter with nothing to add") << "Enter, nothing to add";
}

void ExchangeCommandsTest::leavingThePreviewChangesNothing() {
    QFETCH(QString, how);
    Tfrm_hol& w = open();
    FileDialogs::queuePath(writeSource("holidays.ics", kSource));
    // Becomes true only in the row where Enter meets an empty plan; in the other rows the
    // comparison below expects it to stay false.
    bool stayedOpen = false;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        if (how == "Esc") {
            Key(&dialog, Qt::Key_Escape);
        } else if (how == "Esc in drop-down") {
            Key(&dialog, Qt::Key_F4);
            QAbstractItemView* list = dialog.countryBox->view();
            QTRY_VERIFY(list->isVisible());
            // The key goes to the dropped-down list, yet it must end the preview as well: the
            // check after these branches is the same for this row as for the others.
            Key(list, Qt::Key_Escape);
        } else if (how == "Отмена") {
            Click(dialog.cancelButton);
        } else if (how == "close box") {
            CloseBox(&dialog);
        } else {
            // One character is no valid country, so there is nothing to add and Enter must do
            // nothing. The preview stays open and has to be left with the button.
            Type(&dialog, "X");
            Key(&dialog, Qt::Key_Return);
            stayedOpen = dialog.isVisible();
            Click(dialog.cancelButton);
        }
        if (dialog.isVisible()) {
            QFAIL("the preview stayed open");
        }
    });
    choose(w.importAction, "menu key");
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(stayedOpen, how == "Enter, nothing to add");
    QVERIFY(MessageBox::shown().empty());
    // However the preview was left, the keyboard is back with the list.
    QTRY_VERIFY(w.isActiveWindow());
    QVERIFY(w.lst_Hol->hasFocus());
    expectNothingChanged();
}

void ExchangeCommandsTest::importErrors_data() {
    QTest::addColumn<QString>("source");  // empty: a file that is not there
    QTest::addColumn<QString>("message"); // how the error box's text starts
    // A sentence that names the file.
    const QString notCalendar = QString::fromUtf8(
        "Файл «broken.ics» не является календарём iCalendar: нет полного блока BEGIN:VCALENDAR … "
        "END:VCALENDAR (файл пуст, обрезан или в другом формате).");
    // A calendar that breaks off and a plain text get the same message, because both lack a
    // complete VCALENDAR block.
    QTest::newRow("cut off") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n" << notCalendar;
    QTest::newRow("plain text") << QString::fromUtf8("Новый год, 1 января\n") << notCalendar;
    QTest::newRow("no events") << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n"
                               << QString::fromUtf8("Не удалось импортировать файл «broken.ics»: "
                                                    "в календаре нет событий (VEVENT).");
    // The message names the event by its summary, so the user can find it in the file.
    QTest::newRow("event without a date")
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:x\r\n"
           "END:VEVENT\r\nEND:VCALENDAR\r\n"
        << QString::fromUtf8("Не удалось импортировать файл «broken.ics»: событие «x»: нет даты "
                             "начала (DTSTART).");
    // Only the beginning is fixed. The path and the rest follow it, so the test compares the start
    // and looks for the path.
    QTest::newRow("file gone") << QString() << QString("Cannot open file \"");
}

// The error box, no preview, and the list as it was.
void ExchangeCommandsTest::importErrors() {
    QFETCH(QString, source);
    QFETCH(QString, message);
    Tfrm_hol& w = open();
    const QString path = source.isEmpty()
                             ? outputPath("gone.ics")
                             : writeSource("broken.ics", source.toUtf8().toStdString());
    FileDialogs::queuePath(path);
    ModalDriver<ImportDialog> driver({});
    choose(w.importAction, "right button");
    QCOMPARE(driver.openings(), 0);
    QCOMPARE(MessageBox::shown().size(), 1u);
    QCOMPARE(MessageBox::shown().front().kind, MessageBox::Kind::Error);
    const QString& text = MessageBox::shown().front().text;
    // The messages for broken calendars are compared in full. The one for a file that cannot be
    // opened is not, as its text holds a path that changes from run to run.
    if (source.isEmpty()) {
        QVERIFY2(text.startsWith(message), qPrintable(text));
        QVERIFY(text.contains(path));
    } else {
        QCOMPARE(text, message);
    }
    expectNothingChanged();
}

void ExchangeCommandsTest::exportWritesTheShownRows_data() {
    QTest::addColumn<QString>("chosen"); // typed into the window's country box first
    QTest::addColumn<QString>("picked"); // the name given in the save dialog
    QTest::addColumn<QString>("written");
    QTest::addColumn<std::vector<tavorin::Record>>("records");
    // The records stand in the order of the window's rows. The name picked has no extension and
    // gets that of the filter.
    QTest::newRow("the start country, extension added")
        << QString() << QString("calendar") << QString("calendar.ics")
        << std::vector<tavorin::Record>{Yearly(1, 7, "RUS", true, 1991, "Рождество"),
                                        Yearly(5, 9, "ALL", true, 1945, "День Победы"),
                                        Yearly(7, 3, "ALL", false, std::nullopt, "Июльский день"),
                                        Yearly(7, 28, "RUS", false, 1988, "Крещение Руси"),
                                        Yearly(12, 12, "RUS", true, 1993, "День Конституции")};
    // One typed letter picks BLR in the window's box. The extension .ical belongs to the iCalendar
    // filter as .ics does, so nothing is added to the name.
    QTest::newRow("another country, own extension kept")
        << QString("B") << QString("belarus.ical") << QString("belarus.ical")
        << std::vector<tavorin::Record>{Yearly(5, 9, "ALL", true, 1945, "День Победы"),
                                        Yearly(7, 3, "ALL", false, std::nullopt, "Июльский день"),
                                        Yearly(7, 3, "BLR", true, 1944, "День Независимости")};
}

// What the window shows, in its order, read back from the file written.
void ExchangeCommandsTest::exportWritesTheShownRows() {
    QFETCH(QString, chosen);
    QFETCH(QString, picked);
    QFETCH(QString, written);
    QFETCH(std::vector<tavorin::Record>, records);
    Tfrm_hol& w = open();
    // The focus goes back to the list after the country is typed, so that the menu key opens the
    // menu of the list and not one of the box.
    if (!chosen.isEmpty()) {
        FocusField(w.cmb_Region);
        Type(&w, chosen);
        FocusField(w.lst_Hol);
    }
    const QString country = w.cmb_Region->currentText();
    FileDialogs::queuePath(outputPath(picked));
    choose(w.exportAction, "menu key");

    QCOMPARE(FileDialogs::shown().back().suggestedName, country + ".ics");
    QVERIFY(MessageBox::shown().empty());
    const std::string text = ReadBytes(tavorin::ui::PathOf(outputPath(written)));
    QVERIFY(!text.empty());
    QVERIFY(text.find("X-WR-CALNAME:Tavorin — " + country.toStdString()) != std::string::npos);
    // The file is read with the program's own reader and compared whole, so the order, the
    // countries and the open or given years must all survive the way out and back.
    QCOMPARE(tavorin::ReadICalendar(text).records, records);
    // An export only reads the list and must not leave it marked as changed.
    QVERIFY(!w.countryView().dirty());
}

// A production calendar, whatever country the window shows, is planned for
// its own: the preview starts with it, and once added, 1 to 9 January are
// days off of that country's year. Its shortened day is added as the CLI adds
// it, and no note speaks of a command-line option.
void ExchangeCommandsTest::importProductionCalendar() {
    Tfrm_hol& w = open();
    // The window is put on BLR first, so a preview that opens with RUS can only have taken the
    // country from the calendar.
    FocusField(w.cmb_Region);
    Type(&w, "B");
    FocusField(w.lst_Hol);
    QCOMPARE(w.cmb_Region->currentText(), "BLR");
    FileDialogs::queuePath(
        writeSource("days.txt", kProductionCalendar)); // told by its root element
    Preview shown;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        // The calendar has eleven days: 1 to 9 January, 30 April and 12 December. Two of them, 7
        // January and 12 December, are days off in the list already, which leaves 9 to add and 2
        // skipped, with no notes.
        QTRY_COMPARE(Read(dialog).counts, Counts(9, 2, 0));
        shown = Read(dialog);
        Key(&dialog, Qt::Key_Return);
    });
    choose(w.importAction, "menu key");
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(shown.country, "RUS");
    QCOMPARE(shown.skipped,
             QStringList({QString::fromUtf8("Рождество Христово: 07.01.2026: в "
                                            "списке уже есть выходной в этот день"),
                          QString::fromUtf8("День Конституции: 12.12.2026: в "
                                            "списке уже есть выходной в этот день")}));
    QVERIFY(SwitchTo(w));            // the preview closed
    // Answers the question that comes when the country is changed while the import is still
    // unsaved.
    MessageBox::setNextAnswer(true); // the switch saves the change first
    FocusField(w.cmb_Region);
    QTest::qWait(QApplication::keyboardInputInterval() + 100); // a new search, not "BR"
    Type(&w, "R");
    FocusField(w.lst_Hol);
    QCOMPARE(w.cmb_Region->currentText(), "RUS");
    const tavorin::YearMarks marks = tavorin::ShownDates(w.countryView()).marksOf(2026);
    // Eight of these days come from the import and 7 January from the list's own record. The view
    // has to show them as one unbroken run.
    for (int day = 1; day <= 9; ++day) {
        QVERIFY2(marks.on(1, day).dayOff, qPrintable(QString::number(day)));
    }
    // The day after the last holiday must stay unmarked, so the import did not run past its data.
    QVERIFY(!marks.on(1, 10).marked());
    QVERIFY(marks.on(4, 30).marked() && !marks.on(4, 30).dayOff); // the shortened day
    // Days of a production calendar hold for their year only: 9 January, imported for 2026, is an
    // ordinary day in 2027.
    QVERIFY(!tavorin::ShownDates(w.countryView()).marksOf(2027).on(1, 9).marked());
}

void ExchangeCommandsTest::importReadsAsTheCommandLine_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("iCalendar") << "holidays.ics" << QByteArray::fromStdString(kSource);
    // The extension in capitals must be recognised like the small one.
    QTest::newRow("CSV") << "rows.CSV"
                         << QByteArray("month,day,country,day_off,introduced,withdrawn,name\r\n"
                                       "1,7,RUS,1,,,Рождество\r\n"
                                       "3,8,ALL,0,,,Женский день\r\n");
    QTest::newRow("JSON") << "rows.json"
                          << QByteArray(
                                 R"([{"month":6,"day":12,"country":"RUS","day_off":true,)"
                                 R"("introduced":1992,"withdrawn":null,"name":"День России"}])");
    // The same calendar under two names: .txt says nothing about the format, so the root element
    // has to tell it, while .xml in the next row points to it by name.
    QTest::newRow("production calendar by its root")
        << "days.txt" << QByteArray::fromStdString(kProductionCalendar);
    QTest::newRow("production calendar by its name")
        << "days.xml" << QByteArray::fromStdString(kProductionCalendar);
    // The two bytes at the end are not valid UTF-8, so the table has to fail in the editor and in
    // the tool alike.
    QTest::newRow("a fault in a table") << "bad.csv"
                                        << QByteArray("month,day,country,day_off,introduced,"
                                                      "withdrawn,name\r\n1,7,RUS,1,,,\xC0\xE1\r\n");
    QTest::newRow("no calendar") << "empty.ics" << QByteArray("BEGIN:VCALENDAR\r\n");
}

// The editor's import and `tavorin-cli import` tell a file and read it
// through the same door: what the editor reads, planned for the country it
// offers, is what the command line reports for that country, and a file that
// fails fails for the same reason.
void ExchangeCommandsTest::importReadsAsTheCommandLine() {
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    const QString data = writeSource("Tavorin.txt", Cp1251("RUS\r\n"
                                                           "01 07 RUS 1           Рождество\r\n"
                                                           "01 01 ALL 1           Новый год\r\n"));
    // Read from the same file that the tool is given, so both sides plan against the same records.
    // The list holds 7 January for RUS, which some of the sources bring again.
    const tavorin::EventList list = tavorin::EventList::FromBytes(ReadBytes(data.toStdString()));
    const QString path = writeSource(name, text.toStdString());
    // Stays empty when reading throws; the rest of the test takes that as its sign to compare the
    // errors instead of the plans.
    std::optional<tavorin::ui::ImportFile> file;
    QString failure;
    try {
        file = tavorin::ui::ReadImportFiles({path}, list, "RUS");
    } catch (const tavorin::SourceError& error) {
        failure = QString::fromUtf8(error.what());
    }

    // The box's country is the command line's --country for a production
    // calendar and for records that name none; a record naming its own keeps it.
    const bool namesNone = !file || file->productionCalendars() ||
                           std::ranges::all_of(file->source.records, [](const auto& record) {
                               return record.country.empty();
                           });
    // For a file that could not be read the country is RUS, the same one the editor was given.
    // When records name their own countries, no --country is passed at all.
    const CliRun cli =
        RunCliDryRun(data, {path}, namesNone ? (file ? file->country : "RUS") : QString());
    const QString& told = cli.told;
    if (!file) {
        // Both word the error of the one reader, each in its own way.
        const std::string bytes = text.toStdString();
        // Reads the bytes once more, directly, to get hold of the error itself. The editor wraps
        // its text with the file name, the tool puts the path before it.
        try {
            (void)tavorin::ReadImportSource(
                bytes, *tavorin::DetectSource(path.toStdString(), bytes), list);
            // Reached only if the direct reading succeeds where the editor failed, which would
            // mean that the two do not read alike.
            QFAIL("the source reads");
        } catch (const tavorin::SourceError& error) {
            QCOMPARE(failure,
                     QString::fromStdString(tavorin::SourceFailure(name.toStdString(), error)));
            QCOMPARE(cli.exitCode, 1);
            QVERIFY2(told.contains(path + ": " + QString::fromUtf8(error.what())),
                     qPrintable(told));
        }
        return;
    }
    QVERIFY2(cli.exitCode == 0, qPrintable(told));
    const tavorin::ImportPlan plan = tavorin::ui::PlanImportFile(*file, list, file->country);
    // Keeps the comparison below from passing on two empty reports.
    QVERIFY(!plan.added.empty());
    QCOMPARE(cli.printed, CliReport(plan));
}

void ExchangeCommandsTest::importKeepsTheRecordsCountries_data() {
    QTest::addColumn<QString>("exported");
    QTest::addColumn<QString>("filter");
    QTest::newRow("CSV") << "rus.csv"
                         << "CSV (*.csv)";
    QTest::newRow("JSON") << "rus.json"
                          << "JSON (*.json)";
    // No filter is named here; the name already carries the extension of iCalendar.
    QTest::newRow("iCalendar") << "rus.ics" << QString();
}

// The RUS view exported and imported into a list of nothing but its default
// country ALL: each record keeps the country it was exported with, and the
// preview shows it.
void ExchangeCommandsTest::importKeepsTheRecordsCountries() {
    QFETCH(QString, exported);
    QFETCH(QString, filter);
    FileDialogs::queuePath(outputPath(exported), filter);
    choose(open().exportAction, "menu key");
    QVERIFY(MessageBox::shown().empty());

    // Replaces the window and its list, while the exported file stays in sources_. A reference
    // obtained from the first open() must not be used after this.
    main_ = std::make_unique<MainWindowUnderTest>(FileText({"ALL"}));
    Tfrm_hol& w = open();
    QCOMPARE(w.cmb_Region->currentText(), "ALL");
    FileDialogs::queuePath(outputPath(exported));
    Preview shown;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        shown = Read(dialog);
        Key(&dialog, Qt::Key_Return);
    });
    choose(w.importAction, "menu key");
    QCOMPARE(driver.openings(), 1);
    // The box offers ALL, the country of the new list, yet the column beside each record still
    // shows where it came from.
    QCOMPARE(shown.country, "ALL");
    QCOMPARE(shown.countries, QStringList({"RUS", "ALL", "ALL", "RUS", "RUS"}));
    QCOMPARE(shown.countryHint, QString::fromUtf8("для записей, где страна не указана"));
    // The list began without a single record, so the same five keys as in the exported view mean
    // that all of them arrived with their countries.
    QCOMPARE(KeysOf(w), kRusKeys);
}

// Records that name their country keep it; one that names none takes the box's.
void ExchangeCommandsTest::aRecordNamingNoCountryTakesTheBoxs() {
    open();
    FileDialogs::queuePath(writeSource("rows.csv",
                                       "month,day,country,day_off,introduced,withdrawn,name\r\n"
                                       "3,8,,0,,,Женский день\r\n"
                                       "3,22,KAZ,1,,,Наурыз\r\n"));
    Preview shown;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        Type(&dialog, "BLR");
        QTRY_COMPARE(Read(dialog).country, "BLR");
        // The box shows the new code as soon as it is typed, but the records follow only after the
        // pause, so this needs a wait of its own.
        QTRY_COMPARE(Read(dialog).countries, QStringList({"BLR", "KAZ"}));
        shown = Read(dialog);
        Key(&dialog, Qt::Key_Escape);
    });
    choose(main_->window()->importAction, "menu key");
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(shown.countries, QStringList({"BLR", "KAZ"}));
    // The first record has a blank country field and the second says KAZ. Typing BLR must change
    // the country of the first one only.
    QCOMPARE(shown.added, QStringList({QString::fromUtf8("08.03|0|||Женский день"),
                                       QString::fromUtf8("22.03|1|||Наурыз")}));
    expectNothingChanged();
}

void ExchangeCommandsTest::productionCalendarForAnotherCountry_data() {
    QTest::addColumn<bool>("ownCountry"); // the calendar's country="by" kept
    QTest::addColumn<QString>("first");   // the country the preview starts with
    QTest::addColumn<QString>("hint");    // beside the box at first
    QTest::addColumn<QString>("typed");
    // The hint tells the two cases apart: a calendar that names its country speaks for all its
    // days, and one that does not asks the user to check the code.
    QTest::newRow("its own country, then RUS")
        << true << "BLR" << QString::fromUtf8("для всех дней календаря") << "RUS";
    QTest::newRow("no country of its own, then BLR")
        << false << "RUS" << QString::fromUtf8("в календаре страна не указана: проверьте код")
        << "BLR";
}

// The list holds 2 January as a RUS day off. A production calendar planned
// for the country typed is read again for it: its days off are checked
// against that country's records, and the preview is what
// `tavorin-cli import --country` adds and skips.
void ExchangeCommandsTest::productionCalendarForAnotherCountry() {
    QFETCH(bool, ownCountry);
    QFETCH(QString, first);
    QFETCH(QString, hint);
    QFETCH(QString, typed);
    main_ = std::make_unique<MainWindowUnderTest>(
        FileText({"RUS", "01 02 RUS 1           Новогодние каникулы",
                  "05 09 ALL 1 1945      "
                  "День Победы"}));
    Tfrm_hol& w = open();
    std::string calendar = ReadBytes(std::filesystem::path(TAVORIN_PRODCAL_DIR) / "by2024.xml");
    if (!ownCountry) {
        // The attribute is taken out together with the blank before it, so the element stays well
        // formed. If the data file ever spells it differently, the check below fails rather than
        // testing an unchanged calendar.
        const std::string attribute = " country=\"by\"";
        const std::size_t at = calendar.find(attribute);
        QVERIFY(at != std::string::npos);
        calendar.erase(at, attribute.size());
    }
    const QString path = writeSource("by-2024.xml", calendar);
    FileDialogs::queuePath(path);
    Preview before, after;
    tavorin::ImportPlan plan;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        before = Read(dialog);
        Type(&dialog, typed);
        QTRY_COMPARE(Read(dialog).country, typed);
        // Planned for it once every record shown is of it.
        QTRY_COMPARE(Read(dialog).countries, QStringList(dialog.plan().added.size(), typed));
        after = Read(dialog);
        // The plan is copied while the dialog still exists, as the report of the tool is compared
        // with it later.
        plan = dialog.plan();
        Key(&dialog, Qt::Key_Escape);
    });
    choose(w.importAction, "menu key");
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(before.country, first);
    QCOMPARE(before.countryHint, hint);
    const QString january2 =
        QString::fromUtf8("Новый год: 02.01.2024: в списке уже есть выходной в этот день");
    // The day off on 2 January belongs to RUS alone. It may stop the calendar's day only while the
    // plan is for RUS, which is before the typing in one row and after it in the other.
    QCOMPARE(before.skipped.contains(january2), first == "RUS");
    QCOMPARE(after.skipped.contains(january2), typed == "RUS");
    QCOMPARE(after.countries, QStringList(after.added.size(), typed));
    // The preview was left with Esc, so the list file is as it was and the tool plans against the
    // same records.
    const CliRun cli = RunCliDryRun(main_->folder().file().c_str(), {path}, typed);
    QVERIFY2(cli.exitCode == 0, qPrintable(cli.told));
    QCOMPARE(cli.printed, CliReport(plan));
    QCOMPARE(after.counts,
             Counts(int(plan.added.size()), int(plan.skipped.size()), int(plan.notes.size())));
}

void ExchangeCommandsTest::exportByFormat_data() {
    QTest::addColumn<QString>("picked");  // the name given in the save dialog
    QTest::addColumn<QString>("filter");  // the filter picked there
    QTest::addColumn<QString>("written"); // the file written, in the filter's format
    QTest::newRow("CSV") << "rows.csv"
                         << "CSV (*.csv)"
                         << "rows.csv";
    // An extension that differs only in its letter case counts as the filter's own and is not
    // added again.
    QTest::newRow("JSON, the extension in capitals") << "rows.JSON"
                                                     << "JSON (*.json)"
                                                     << "rows.JSON";
    // The filter wins over the name: .csv stays as part of the name, and .json is put after it.
    QTest::newRow("another format's extension") << "rows.csv"
                                                << "JSON (*.json)"
                                                << "rows.csv.json";
    QTest::newRow("an extension of none") << "rows.txt"
                                          << "CSV (*.csv)"
                                          << "rows.txt.csv";
}

// The shown rows in the format the filter picked asks for, read back by its reader.
void ExchangeCommandsTest::exportByFormat() {
    QFETCH(QString, picked);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    Tfrm_hol& w = open();
    FileDialogs::queuePath(outputPath(picked), filter);
    choose(w.exportAction, "menu key");
    QVERIFY(MessageBox::shown().empty());
    // Compares all the files in the folder, so a second file under the name typed, or anything
    // else left behind, fails as well.
    QCOMPARE(QDir(sources_->path()).entryList(QDir::Files), QStringList{written});
    const std::string text = ReadBytes(tavorin::ui::PathOf(outputPath(written)));
    const tavorin::SourceRecords read =
        filter.startsWith("CSV") ? tavorin::ReadCsv(text) : tavorin::ReadJson(text);
    // Every shown row must have been written. Only the first one is then compared field by field.
    QCOMPARE(read.records.size(), std::size_t(kRusKeys.size()));
    QCOMPARE(read.records.front(), Yearly(1, 7, "RUS", true, 1991, "Рождество"));
}

void ExchangeCommandsTest::exportOntoTheListIsRefused_data() {
    QTest::addColumn<bool>("hard"); // a hard link, else a symbolic one
    QTest::newRow("a symbolic link to the list") << false;
    QTest::newRow("a hard link to the list") << true;
}

// A calendar written over the list through another of its names would
// replace it with a listing of the shown rows: refused, the list kept.
void ExchangeCommandsTest::exportOntoTheListIsRefused() {
    QFETCH(bool, hard);
    const std::filesystem::path list = main_->folder().file();
    // The link lies in another folder under another name, so comparing paths as text would not
    // show that it leads to the list.
    const std::filesystem::path link = tavorin::ui::PathOf(outputPath("list.ics"));
    if (hard) {
        // A hard link can only be made within one file system, so the list's folder and the one
        // for calendars must share it.
        std::filesystem::create_hard_link(list, link);
    } else {
        std::filesystem::create_symlink(list, link);
    }
    const std::string before = main_->folder().read();
    Tfrm_hol& w = open();
    FileDialogs::queuePath(outputPath("list.ics"));
    choose(w.exportAction, "menu key");

    QCOMPARE(MessageBox::shown().size(), 1u);
    QCOMPARE(MessageBox::shown().front().kind, MessageBox::Kind::Error);
    QVERIFY2(MessageBox::shown().front().text.contains("это сам список событий"),
             qPrintable(MessageBox::shown().front().text));
    QCOMPARE(main_->folder().read(), before);
    // The link has to survive as it was: writing a new file in its place would have turned the
    // symbolic link into an ordinary file.
    QCOMPARE(std::filesystem::is_symlink(link), !hard);
}

void ExchangeCommandsTest::exportNamesTheRecordsLeftOut_data() {
    QTest::addColumn<int>("never"); // records that never occur
    QTest::addColumn<int>("listed");
    QTest::newRow("two") << 2 << 2;
    // The box stops after 20 names, and its last line gives the remaining number, 23 - 20 = 3.
    QTest::newRow("more than the box lists") << 23 << 20;
}

// The calendar is written without them, and a plain box names them.
void ExchangeCommandsTest::exportNamesTheRecordsLeftOut() {
    QFETCH(int, never);
    QFETCH(int, listed);
    std::string file = FileText({"RUS", "03 08 RUS 1           Женский день"});
    // Odd numbers make a 30 February, even ones a record introduced in 2000 and withdrawn in 1990.
    // The number ends each name, so the records stay distinct and can be looked for one by one.
    for (int i = 1; i <= never; ++i) {
        // 30 February, or withdrawn before it was introduced
        file +=
            Cp1251(i % 2 ? "02 30 RUS 0           Нет дня " : "05 01 RUS 0 2000 1990 Отменён ") +
            std::to_string(i) + "\r\n";
    }
    // Written before the window opens, so that the window loads this list and not the sample.
    main_->folder().write(file);
    Tfrm_hol& w = open();
    FileDialogs::queuePath(outputPath("out.ics"));
    choose(w.exportAction, "Shift+F10");

    QCOMPARE(MessageBox::shown().size(), 1u);
    const MessageBox::Shown& box = MessageBox::shown().front();
    QCOMPARE(box.kind, MessageBox::Kind::Plain);
    QCOMPARE(box.title, QString::fromUtf8("Экспорт"));
    // With 23 such records the text has 22 lines: a heading, 20 names and the line for the rest.
    // Taking off the first and the last must leave exactly the number listed.
    QStringList lines = box.text.split('\n');
    QCOMPARE(lines.takeFirst(), QString::fromUtf8("Календарь сохранён без этих записей:"));
    if (never > listed) {
        QCOMPARE(lines.takeLast(), QString::fromUtf8("… и ещё %1").arg(never - listed));
    }
    QCOMPARE(lines.size(), listed);
    for (const QString& line : lines) {
        QVERIFY2(line.endsWith(QString::fromUtf8(": не наступает ни в одном году")),
                 qPrintable(line));
    }
    // One record of each kind is looked for by name: a date that does not exist and years in the
    // wrong order are given the same reason.
    QVERIFY(lines.contains(QString::fromUtf8("Нет дня 1: не наступает ни в одном году")));
    QVERIFY(lines.contains(QString::fromUtf8("Отменён 2: не наступает ни в одном году")));
    const auto read =
        tavorin::ReadICalendar(ReadBytes(tavorin::ui::PathOf(outputPath("out.ics")))).records;
    QCOMPARE(read,
             std::vector<tavorin::Record>{Yearly(3, 8, "RUS", true, std::nullopt, "Женский день")});
}

// A year the companion calendar cannot read either ("2OO5", letters O) is no
// "no year": the record stays out of the calendar and is named, rather than
// becoming a rule that never ends.
void ExchangeCommandsTest::exportLeavesOutYearsThatCannotBeRead() {
    main_->folder().write(
        FileText({"RUS", "03 08 RUS 1           Женский день", "11 07 RUS 1 1996 2OO5 Согласие"}));
    Tfrm_hol& w = open();
    FileDialogs::queuePath(outputPath("out.ics"));
    choose(w.exportAction, "Shift+F10");
    QCOMPARE(MessageBox::shown().size(), 1u);
    const QString text = MessageBox::shown().front().text;
    // Only the name and the colon are checked, not the wording of the reason.
    QVERIFY2(text.contains(QString::fromUtf8("Согласие: ")), qPrintable(text));
    const auto read =
        tavorin::ReadICalendar(ReadBytes(tavorin::ui::PathOf(outputPath("out.ics")))).records;
    // The first record alone comes back, so the one with the unreadable year did not slip in
    // without its end.
    QCOMPARE(read,
             std::vector<tavorin::Record>{Yearly(3, 8, "RUS", true, std::nullopt, "Женский день")});
}

void ExchangeCommandsTest::exportErrors_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("folder missing") << "missing/out.ics";
    QTest::newRow("a folder in the way") << "folder.ics";
}

// The error box; nothing is left behind, and what stood there stays.
void ExchangeCommandsTest::exportErrors() {
    QFETCH(QString, target);
    // Made for both rows. The folder of the second row bears the very name to be written and is
    // not empty, so it cannot simply be replaced.
    QVERIFY(QDir(sources_->path()).mkpath("folder.ics/inside"));
    Tfrm_hol& w = open();
    FileDialogs::queuePath(outputPath(target));
    choose(w.exportAction, "right button");

    QCOMPARE(MessageBox::shown().size(), 1u);
    QCOMPARE(MessageBox::shown().front().kind, MessageBox::Kind::Error);
    QVERIFY2(MessageBox::shown().front().text.startsWith("Cannot create file \"" +
                                                         outputPath(target) + "\"."),
             qPrintable(MessageBox::shown().front().text));
    // Hidden entries are listed too, so a temporary file left behind by a failed write would show
    // up. The folder named in the first row must not have been created either.
    QCOMPARE(
        QDir(sources_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{"folder.ics"});
    QVERIFY(QDir(outputPath("folder.ics/inside")).exists());
    expectNothingChanged();
}

// The real save dialog, opened where the last file was picked: a name typed
// without an extension gets the filter's.
void ExchangeCommandsTest::saveDialogAddsTheExtension() {
    Tfrm_hol& w = open();
    // This first export runs through the scripted dialog; it also gives the file to compare with
    // at the end.
    FileDialogs::queuePath(outputPath("first.ics")); // remembers the folder
    choose(w.exportAction, "menu key");
    QVERIFY(QFileInfo::exists(outputPath("first.ics")));

    // From here the program opens a real QFileDialog, which the driver handles, until scripted
    // mode is switched on again below.
    FileDialogs::setScripted(false);
    QString folder, offered;
    ModalDriver<QFileDialog> driver([&](QFileDialog& dialog) {
        folder = dialog.directory().absolutePath();
        // The object name is the one Qt gives the name field of its own file dialog; a dialog of
        // the platform would have no such child.
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (name == nullptr) {
            return;
        }
        offered = name->text();
        FocusField(name);
        // Selects the offered name, so that typing replaces it instead of adding to it.
        Keys(&dialog, QKeySequence::SelectAll);
        Type(&dialog, "holidays");
        Key(&dialog, Qt::Key_Return);
    });
    choose(w.exportAction, "menu key");
    FileDialogs::setScripted(true);
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(folder, QDir(sources_->path()).absolutePath());
    QCOMPARE(offered, "RUS.ics");
    QVERIFY(MessageBox::shown().empty());
    QVERIFY(QFileInfo::exists(outputPath("holidays.ics")));
    // Both exports come from the same unchanged view, so the way the name was chosen must make no
    // difference to the records.
    QCOMPARE(
        tavorin::ReadICalendar(ReadBytes(tavorin::ui::PathOf(outputPath("holidays.ics")))).records,
        tavorin::ReadICalendar(ReadBytes(tavorin::ui::PathOf(outputPath("first.ics")))).records);
}

// The filter picked in the dialog itself, a name typed with another extension.
void ExchangeCommandsTest::theFilterPickedInTheDialogDecidesTheFormat() {
    Tfrm_hol& w = open();
    FileDialogs::queuePath(outputPath("first.ics")); // remembers the folder
    choose(w.exportAction, "menu key");
    FileDialogs::setScripted(false);
    QString filter;
    ModalDriver<QFileDialog> driver([&](QFileDialog& dialog) {
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (types == nullptr || name == nullptr) {
            return;
        }
        FocusField(types);
        // One step down from the first filter. The selected filter is read straight away and
        // compared after the dialog has closed.
        Key(&dialog, Qt::Key_Down); // iCalendar, CSV
        filter = dialog.selectedNameFilter();
        FocusField(name);
        Keys(&dialog, QKeySequence::SelectAll);
        Type(&dialog, "holidays.txt");
        Key(&dialog, Qt::Key_Return);
    });
    choose(w.exportAction, "menu key");
    FileDialogs::setScripted(true);
    QCOMPARE(driver.openings(), 1);
    QCOMPARE(filter, "CSV (*.csv)");
    QVERIFY(MessageBox::shown().empty());
    // Nothing may appear under the name as typed: it gets the extension of the filter added to it
    // and is not used on its own.
    QVERIFY(!QFileInfo::exists(outputPath("holidays.txt")));
    const std::string text = ReadBytes(tavorin::ui::PathOf(outputPath("holidays.txt.csv")));
    QCOMPARE(tavorin::ReadCsv(text).records.size(), std::size_t(kRusKeys.size()));
}

// Two years' files picked in the dialog at once are read together, as the
// command line reads its sources.
void ExchangeCommandsTest::severalProductionCalendarsAtOnce() {
    Tfrm_hol& w = open();
    QStringList paths;
    for (const char* year : {"2024", "2025"}) {
        // Copies the two calendars into the test's folder, where the real file dialog can pick
        // them together.
        paths << writeSource(QStringLiteral("by-%1.xml").arg(year),
                             ReadBytes(std::filesystem::path(TAVORIN_PRODCAL_DIR) /
                                       (std::string("by") + year + ".xml")));
    }
    FileDialogs::setScripted(false);
    bool several = false;
    // Two drivers wait side by side, one for each class of dialog: this one serves the file dialog
    // and the next one the preview that follows it.
    ModalDriver<QFileDialog> files([&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        if (name == nullptr) {
            return;
        }
        // This mode is what lets a QFileDialog accept more than one file.
        several = dialog.fileMode() == QFileDialog::ExistingFiles;
        dialog.setDirectory(sources_->path());
        FocusField(name);
        // Names in quotes with a blank between them are how several files are typed into the field
        // of Qt's dialog.
        Type(&dialog, R"("by-2024.xml" "by-2025.xml")");
        Key(&dialog, Qt::Key_Return);
    });
    Preview shown;
    tavorin::ImportPlan plan;
    ModalDriver<ImportDialog> preview([&](ImportDialog& dialog) {
        shown = Read(dialog);
        plan = dialog.plan();
        Key(&dialog, Qt::Key_Escape);
    });
    choose(w.importAction, "menu key");
    FileDialogs::setScripted(true);
    QCOMPARE(files.openings(), 1);
    QVERIFY(several);
    QCOMPARE(preview.openings(), 1);
    QCOMPARE(shown.country, "BLR");
    // Both years: Радуница on 14 May 2024 and on 29 April 2025.
    for (const char* radunitsa : {"14.05|1|2024|", "29.04|1|2025|"}) {
        // One day that moves from year to year is looked for on its date in each year, so reading
        // only one of the two files would fail.
        QVERIFY2(std::ranges::any_of(shown.added,
                                     [radunitsa](const QString& row) {
                                         return row.startsWith(QString::fromUtf8(radunitsa)) &&
                                                row.endsWith(QString::fromUtf8("Радуница"));
                                     }),
                 radunitsa);
    }
    // The tool gets the same two files and the country the preview opened with, and must arrive at
    // the same plan.
    const CliRun cli = RunCliDryRun(main_->folder().file().c_str(), paths, "BLR");
    QVERIFY2(cli.exitCode == 0, qPrintable(cli.told));
    QCOMPARE(cli.printed, CliReport(plan));
    expectNothingChanged();
}

// Only production calendars are read together; two tables are refused, as
// the command line refuses them.
void ExchangeCommandsTest::severalFilesOtherThanProductionCalendars() {
    open();
    const std::string table = "month,day,country,day_off,introduced,withdrawn,name\r\n"
                              "3,8,ALL,0,,,Женский день\r\n";
    // Each table would be accepted alone, and their contents are the same, so only the number of
    // files can be the ground for the refusal.
    FileDialogs::queuePaths({writeSource("a.csv", table), writeSource("b.csv", table)});
    ModalDriver<ImportDialog> driver({});
    choose(main_->window()->importAction, "menu key");
    QCOMPARE(driver.openings(), 0);
    QCOMPARE(MessageBox::shown().size(), 1u);
    QCOMPARE(MessageBox::shown().front().kind, MessageBox::Kind::Error);
    QCOMPARE(MessageBox::shown().front().text,
             QString::fromUtf8("несколько источников читаются только как производственные "
                               "календари."));
    expectNothingChanged();
}

void ExchangeCommandsTest::theFilterExtensionAddedReplacesNothingUnasked_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("replaced") << true;
    QTest::newRow("kept") << false;
}

// The dialog asked about the name typed, not about the one the filter's
// extension makes: a file of that name is replaced only when the user says so.
void ExchangeCommandsTest::theFilterExtensionAddedReplacesNothingUnasked() {
    QFETCH(bool, replace);
    Tfrm_hol& w = open();
    // This is the name that the typed rows.txt becomes once the filter's extension is added, so
    // the export runs into a file that is already there.
    const QString existing = writeSource("rows.txt.csv", "kept\r\n");
    FileDialogs::queuePath(outputPath("rows.txt"), "CSV (*.csv)");
    MessageBox::setNextAnswer(replace);
    choose(w.exportAction, "menu key");
    QCOMPARE(MessageBox::shown().size(), 1u);
    QCOMPARE(MessageBox::shown().front().kind, MessageBox::Kind::Confirmation);
    QCOMPARE(MessageBox::shown().front().text,
             QString::fromUtf8("Файл «rows.txt.csv» уже есть. Заменить его?"));
    const std::string text = ReadBytes(tavorin::ui::PathOf(existing));
    // After yes the file holds the exported rows; after no it still has the bytes written above.
    if (replace) {
        QCOMPARE(tavorin::ReadCsv(text).records.size(), std::size_t(kRusKeys.size()));
    } else {
        QCOMPARE(text, "kept\r\n");
    }
    // Saying no must not make the export fall back on the name without the added extension.
    QVERIFY(!QFileInfo::exists(outputPath("rows.txt")));
}

void ExchangeCommandsTest::aWindows1251TableIsReadWhenTheUserSays_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("read as Windows-1251") << true;
    QTest::newRow("left") << false;
}

// What a spreadsheet in a Russian Windows saves: the message says what the
// file is and asks whether to read it so; no command-line option in it.
void ExchangeCommandsTest::aWindows1251TableIsReadWhenTheUserSays() {
    QFETCH(bool, yes);
    Tfrm_hol& w = open();
    FileDialogs::queuePath(
        writeSource("rows.csv", Cp1251("month,day,country,day_off,introduced,withdrawn,name\r\n"
                                       "3,8,ALL,0,,,Женский день\r\n")));
    // Set before the menu is used: the question comes as soon as the file has been read, ahead of
    // any preview.
    MessageBox::setNextAnswer(yes);
    Preview shown;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        shown = Read(dialog);
        Key(&dialog, Qt::Key_Escape);
    });
    choose(w.importAction, "menu key");
    QCOMPARE(MessageBox::shown().size(), 1u);
    const MessageBox::Shown& asked = MessageBox::shown().front();
    QCOMPARE(asked.kind, MessageBox::Kind::Question);
    QVERIFY2(
        asked.text.startsWith(QString::fromUtf8(
            "Не удалось импортировать файл «rows.csv»: CSV, строка 2: текст не в кодировке UTF-8")),
        qPrintable(asked.text));
    QVERIFY2(asked.text.endsWith(QString::fromUtf8("прочитать его в этой кодировке?")),
             qPrintable(asked.text));
    // Looks for two hyphens, which is how an option of the command-line tool would show in the
    // text.
    QVERIFY(!asked.text.contains("--"));
    // No preview after a refusal, and exactly one after the file has been read in the other
    // encoding.
    QCOMPARE(driver.openings(), yes ? 1 : 0);
    if (yes) {
        QCOMPARE(shown.added, QStringList({QString::fromUtf8("08.03|0|||Женский день")}));
    }
    expectNothingChanged();
}

void ExchangeCommandsTest::previewControlsHaveNames() {
    // The dialog is made on its own and never shown, as object names and spoken names do not
    // depend on a loaded file.
    ImportDialog dialog;
    const std::pair<const char*, const char*> controls[] = {
        {"countryBox", "Страна"},
        {"addedList", "Будут добавлены"},
        {"skippedList", "Не будут добавлены"},
        {"notesList", "Замечания"},
        {"addButton", "Добавить"},
        {"cancelButton", "Отмена"},
    };
    for (const auto& [name, spoken] : controls) {
        QWidget* widget = dialog.findChild<QWidget*>(name);
        QVERIFY2(widget != nullptr, name);
        // A widget may have several spoken names; it is enough that one of them contains the
        // expected word.
        QVERIFY2(SpokenNames(widget).join('|').contains(QString::fromUtf8(spoken)), name);
    }
}

// A year that follows on a record of the list moves that record's
// withdrawal year on: the preview says so, Enter applies it with the new
// record, and one Ctrl+Z takes both back.
void ExchangeCommandsTest::importContinuesTheListsRecordsAsOneStep() {
    // The record ends in 2026, the year in which the first row of the table begins. Same day,
    // country, flag and name, so it continues this record instead of making a second one.
    const std::string list = FileText({"RUS", "01 02 RUS 1 2025 2026 Праздник"});
    main_ = std::make_unique<MainWindowUnderTest>(list);
    Tfrm_hol& w = open();
    FileDialogs::queuePath(writeSource("next.csv",
                                       "month,day,country,day_off,introduced,withdrawn,name\r\n"
                                       "1,2,RUS,1,2026,2027,Праздник\r\n"
                                       "5,1,RUS,1,2026,2027,Май\r\n"));
    QString added;
    ModalDriver<ImportDialog> driver([&](ImportDialog& dialog) {
        QTRY_VERIFY(dialog.addButton->isEnabled());
        added = dialog.addedLabel->text();
        Key(&dialog, Qt::Key_Return);
    });
    choose(w.importAction, "Shift+F10");
    QCOMPARE(driver.openings(), 1);
    // Two rows were read: the one for 1 May is new, the one for 2 January only lengthens a record.
    // They are counted apart in the caption.
    QCOMPARE(added, QString::fromUtf8("Будут добавлены: 1, продлены: 1"));
    // Reads the list held in memory, not the file, since nothing is saved in this test.
    const auto lines = [&w] {
        QStringList texts;
        for (const std::string_view line : w.countryView().list().lines()) {
            texts << QString::fromStdString(tavorin::Cp1251ToUtf8(line));
        }
        return texts;
    };
    const QStringList imported = {"RUS", QString::fromUtf8("01 02 RUS 1 2025 2027 Праздник"),
                                  QString::fromUtf8("05 01 RUS 1 2026 2027 Май")};
    QCOMPARE(lines(), imported);
    QTRY_VERIFY(w.isActiveWindow());
    // A single undo has to bring back the year 2026 and remove the May record. Two separate
    // changes would leave one of them in place.
    Key(&w, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(lines(), QStringList({"RUS", QString::fromUtf8("01 02 RUS 1 2025 2026 Праздник")}));
    QCOMPARE(KeysOf(w), QStringList({"0102RUS"}));
    // Redo must likewise restore both parts at once, giving the same lines as right after the
    // import.
    Key(&w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(lines(), imported);
}

QTEST_MAIN(ExchangeCommandsTest)
#include "tst_exchange_commands.moc"
