// The list adapter: rows, colours and fonts as the view holds them, and every
// change the view makes passed on to Qt consistently (QAbstractItemModelTester).

#include "model/view/country_view.h"
#include "model/view/editing.h"
#include "tests/ui/ui_test_support.h"
#include "ui/event_table_model.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using tavorin::ui::EventTableModel;
using namespace tavorin::ui::test;

// Checks the list model on top of a real document loaded from a file with a few records. Each
// fixture object is built from the one before it, from folder to document, view, model and tester,
// and is taken down from the tester backwards. The tests make their changes on the view, through
// ApplyEvent and DeleteEvent, and read the result back from the model as index data, persistent
// indexes and signals, so they see whether the model follows a change it did not make itself.
class EventTableModelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsTheCountryRowsInKeyOrder();
    void cells_data();
    void cells();
    void headers();
    void followsEveryChange();
    void passesOnTheViewsNotices();

private:
    QStringList keys() const;
    int rowOf(const QString& key) const;

    // The order of declaration is the order of dependence: model_ is built from *view_ and view_
    // from *document_. Implicit destruction runs in reverse, so a user goes before what it uses.
    std::unique_ptr<DataFolder> folder_;
    std::unique_ptr<tavorin::Document> document_;
    std::unique_ptr<tavorin::CountryView> view_;
    std::unique_ptr<EventTableModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

namespace {

// The lines stand out of date order, so sorted keys in a test cannot come from file order. The BLR
// record has to stay out of the RUS view and shows up only once the view is loaded for BLR.
const std::string kFile = FileText({
    "RUS",
    "07 28 RUS 0 1988      Крещение Руси",
    "05 09 ALL 1 1945 0000 День Победы",
    "01 07 RUS 1 1991      Рождество",
    "07 03 BLR 1 1944      День Независимости",
    "03 08 ALL 0           Женский день",
});

// Takes month and day as people write them and stores them counted from zero: Entry("RUS", 2, 23,
// ...) holds month 1 and day 22 and shows up under the key 0223RUS. Fields not set here keep the
// defaults of EventEntry.
tavorin::EventEntry Entry(const char* country, int month, int day, const char* name) {
    tavorin::EventEntry entry;
    entry.country = country;
    entry.month = month - 1;
    entry.day = day - 1;
    entry.name = Cp1251(name);
    return entry;
}

} // namespace

// QtTest runs this before every test function and every data row, so edits made by one test never
// reach the next.
void EventTableModelTest::init() {
    folder_ = std::make_unique<DataFolder>(kFile);
    document_ = std::make_unique<tavorin::Document>(folder_->file());
    view_ = std::make_unique<tavorin::CountryView>(*document_);
    model_ = std::make_unique<EventTableModel>(*view_);
    // Attached before the first load, so the change from an empty model to a filled one is checked
    // too. In QtTest mode a broken model rule counts as a failure of the running test.
    tester_ = std::make_unique<QAbstractItemModelTester>(
        model_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // With no country given, the view shows the rows of RUS, the code on the file's first line,
    // together with those of ALL.
    view_->LoadEvents({}, 0);
}

// The tester goes before the model it watches, and the model before the view it reads.
void EventTableModelTest::cleanup() {
    tester_.reset();
    model_.reset();
    view_.reset();
    folder_.reset();
}

QStringList EventTableModelTest::keys() const {
    QStringList result;
    for (int row = 0; row < model_->rowCount(); ++row) {
        result << model_->index(row, EventTableModel::KeyColumn).data().toString();
    }
    return result;
}

int EventTableModelTest::rowOf(const QString& key) const {
    // Gives -1 when no row shows the key. The number is a position at this moment only: a later
    // insert, move or removal makes it stale.
    return static_cast<int>(keys().indexOf(key));
}

void EventTableModelTest::showsTheCountryRowsInKeyOrder() {
    // Four of the five records: 0703BLR belongs to another country and is absent.
    QCOMPARE(keys(), QStringList({"0107RUS", "0308ALL", "0509ALL", "0728RUS"}));
    const int row = rowOf("0509ALL");
    const QStringList expected = {
        "0509ALL", "05", "09", "ALL", "1", "1945", "" /* 0000 */, QString::fromUtf8("День Победы")};
    // The position in expected is the column number, 0 for the key up to 7 for the name. The
    // withdrawal year 0000 of the file has to appear as an empty cell.
    for (int column = 0; column < expected.size(); ++column) {
        QCOMPARE(model_->index(row, column).data().toString(), expected[column]);
    }
    // Ties the model's row number to the view's: both must count the same rows in the same order.
    QCOMPARE(model_->index(row, EventTableModel::LineRefColumn).data().toString(),
             QString::number(view_->row(static_cast<std::size_t>(row)).line()));
    QVERIFY(!(model_->flags(model_->index(row, 1)) & Qt::ItemIsEditable));
}

// The rows cross working and non-working days with ALL and a named country. The flag decides the
// background, and red text as well in column 4; a country other than ALL makes column 3 bold,
// whatever the flag.
void EventTableModelTest::cells_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("column");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text"); // invalid: the list's own colour
    QTest::addColumn<bool>("bold");
    const QColor yellow(255, 245, 190);
    const QColor white(255, 255, 255);
    const QColor red(255, 0, 0);
    // A default QColor is invalid, and so is the value read from an empty QVariant. The two
    // compare equal when the model gives no text colour of its own.
    const QColor none;
    QTest::newRow("non-working ALL: yellow") << "0509ALL" << 1 << yellow << none << false;
    QTest::newRow("non-working ALL: flag in red") << "0509ALL" << 4 << yellow << red << false;
    QTest::newRow("non-working ALL: country not bold") << "0509ALL" << 3 << yellow << none << false;
    QTest::newRow("non-working RUS: country bold") << "0107RUS" << 3 << yellow << none << true;
    QTest::newRow("non-working RUS: name plain") << "0107RUS" << 7 << yellow << none << false;
    QTest::newRow("working RUS: white, bold country") << "0728RUS" << 3 << white << none << true;
    QTest::newRow("working RUS: flag not red") << "0728RUS" << 4 << white << none << false;
    QTest::newRow("working ALL: white, plain") << "0308ALL" << 3 << white << none << false;
}

void EventTableModelTest::cells() {
    QFETCH(QString, key);
    QFETCH(int, column);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(bool, bold);
    const QModelIndex index = model_->index(rowOf(key), column);
    QCOMPARE(index.data(Qt::BackgroundRole).value<QColor>(), background);
    QCOMPARE(index.data(Qt::ForegroundRole).value<QColor>(), text);
    const QVariant font = index.data(Qt::FontRole);
    // A cell without a font counts as not bold, so the model may leave the role empty for plain
    // text.
    QCOMPARE(font.isValid() && font.value<QFont>().bold(), bold);
}

void EventTableModelTest::headers() {
    const QStringList titles = {"",          "Месяц",      "День",     "Страна", "Не рабочий",
                                "Год ввода", "Год вывода", "Название", ""};
    const int centred[] = {EventTableModel::DayColumn, EventTableModel::CountryColumn,
                           EventTableModel::NonWorkingColumn, EventTableModel::YearIntroducedColumn,
                           EventTableModel::YearWithdrawnColumn};
    QCOMPARE(model_->columnCount(), titles.size());
    for (int column = 0; column < titles.size(); ++column) {
        QCOMPARE(model_->headerData(column, Qt::Horizontal).toString(), titles[column]);
        const bool isCentred =
            std::find(std::begin(centred), std::end(centred), column) != std::end(centred);
        // The mask drops the vertical part of the alignment. A cell giving no alignment would read
        // as 0, not AlignLeft, so the left-aligned columns must say so themselves.
        const auto alignment =
            model_->index(0, column).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask;
        QCOMPARE(alignment, isCentred ? int(Qt::AlignHCenter) : int(Qt::AlignLeft));
    }
}

// Inserts, moves both ways, in-place changes and removals: the tester checks
// every signal, and every row's persistent index must still designate the
// same record (its line reference) afterwards, which only holds when each
// change was announced at the right positions.
void EventTableModelTest::followsEveryChange() {
    // ApplyEvent takes no row number: in Edit mode it works on the selected row, so the selection
    // must come first.
    const auto edit = [this](std::size_t row, tavorin::EventEntry entry) {
        view_->selectRow(row);
        // The model's signals are under test, not what undoes the edit.
        static_cast<void>(tavorin::ApplyEvent(*view_, tavorin::ApplyMode::Edit, entry));
    };
    const auto yes = [](const tavorin::Question&) { return true; };
    struct Step {
        const char* what;
        std::function<void()> change;
        QStringList keys;
    };
    // The steps build on each other, and their row numbers mean the list the step before left. The
    // first edit turns row 0 into 0612RUS, which lands in row 3, and the next edit picks it up
    // there. Changing the order changes which records are edited.
    const Step steps[] = {
        {"add",
         [&] {
             static_cast<void>(tavorin::ApplyEvent(*view_, tavorin::ApplyMode::Add,
                                                   Entry("RUS", 2, 23, "Защитник")));
         },
         {"0107RUS", "0223RUS", "0308ALL", "0509ALL", "0728RUS"}},
        {"edit moving down",
         [&] { edit(0, Entry("RUS", 6, 12, "Россия")); },
         {"0223RUS", "0308ALL", "0509ALL", "0612RUS", "0728RUS"}},
        {"edit moving up",
         [&] { edit(3, Entry("RUS", 1, 1, "Новый год")); },
         {"0101RUS", "0223RUS", "0308ALL", "0509ALL", "0728RUS"}},
        {"edit in place",
         [&] { edit(0, Entry("RUS", 1, 1, "Новый год!")); },
         {"0101RUS", "0223RUS", "0308ALL", "0509ALL", "0728RUS"}},
        {"delete",
         [&] {
             view_->selectRow(2);
             static_cast<void>(tavorin::DeleteEvent(*view_, yes));
         },
         {"0101RUS", "0223RUS", "0509ALL", "0728RUS"}},
    };
    for (const Step& step : steps) {
        // Persistent indexes are kept up to date by Qt only through what the model announces. The
        // line reference is stored as text beside each one, before the change, to compare with
        // later.
        std::vector<std::pair<QPersistentModelIndex, QString>> tracked;
        for (int row = 0; row < model_->rowCount(); ++row) {
            const QModelIndex index = model_->index(row, EventTableModel::LineRefColumn);
            tracked.emplace_back(index, index.data().toString());
        }
        step.change();
        const QStringList shownKeys = keys();
        QVERIFY2(shownKeys == step.keys,
                 qPrintable(QString("%1: keys %2, expected %3")
                                .arg(step.what, shownKeys.join(' '), step.keys.join(' '))));
        int valid = 0;
        for (const auto& [index, line] : tracked) {
            if (!index.isValid()) {
                continue;
            }
            ++valid;
            const QString shownLine = index.data().toString();
            QVERIFY2(shownLine == line,
                     qPrintable(QString("%1: row %2 designates line %3, before it was %4")
                                    .arg(step.what)
                                    .arg(index.row())
                                    .arg(shownLine, line)));
        }
        // Adding to 4 rows leaves min(5, 4) = 4 valid indexes, deleting from 5 leaves min(4, 5) =
        // 4, and an edit of 5 rows must keep all 5. An edit announced as a removal and an
        // insertion would lose one index and fail here.
        const int stillValid = std::min<int>(model_->rowCount(), int(tracked.size()));
        QVERIFY2(valid == stillValid, qPrintable(QString("%1: %2 indexes valid, expected %3")
                                                     .arg(step.what)
                                                     .arg(valid)
                                                     .arg(stillValid)));
    }
    view_->LoadEvents("BLR", 0);
    // 0308ALL, deleted by the last step, is back: nothing was saved, and loading a country starts
    // from the stored records again.
    QCOMPARE(keys(), QStringList({"0308ALL", "0509ALL", "0703BLR"}));
}

void EventTableModelTest::passesOnTheViewsNotices() {
    QSignalSpy selection(model_.get(), &EventTableModel::selectedRowChanged);
    QSignalSpy countries(model_.get(), &EventTableModel::countryListChanged);
    QSignalSpy count(model_.get(), &EventTableModel::recordCountChanged);
    // The notices are under test, not what undoes the add.
    static_cast<void>(
        tavorin::ApplyEvent(*view_, tavorin::ApplyMode::Add, Entry("UKR", 8, 24, "Независимость")));
    // UKR occurs nowhere in the file, so this add brings a new code into the list of countries.
    QCOMPARE(countries.count(), 1);
    // Only a lower bound: the model may announce the selection more than once during one add.
    QVERIFY(selection.count() >= 1);
    QCOMPARE(count.count(), 1);
    // Four rows were shown; the added one joins them although its country is not the one shown.
    QCOMPARE(count.front().front().toULongLong(), 5ull);
}

QTEST_MAIN(EventTableModelTest)
#include "tst_event_table_model.moc"
