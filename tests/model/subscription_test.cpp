// Subscriptions to the document and to a view: each ends itself, moves, and
// may be made or ended by a listener while it is being told.

#include "model/file/event_line.h"
#include "model/view/country_view.h"
#include "model/view/subscription.h"
#include "tests/model/view_checks.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace tavorin::test {
namespace {

// Logs what it hears under its name, then runs `onNews` (once per news).
struct NewsLog {
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::function<void()> onNews;

    void heard(const char* what) {
        log->push_back(name + ":" + what);
        if (onNews) {
            onNews();
        }
    }
};

struct LoggingListener : DocumentListener, NewsLog {
    void lineAdded(LineRef) override { heard("added"); }
    void lineRemoved(LineRef) override { heard("removed"); }
};

struct LoggingObserver : ViewObserver, NewsLog {
    void endInsertRow() override { heard("inserted"); }
    void endRemoveRow() override { heard("removed"); }
};

using Strings = std::vector<std::string>;

// The same cases for both lists: a document's listeners and a view's observers.
class SubscriptionTest : public DataFileTest {
protected:
    void SetUp() override {
        writeFile(kFourRecords);
        view_.LoadEvents("RUS", 0);
    }

    LoggingListener listener(const std::string& name) {
        LoggingListener l;
        l.log = &log_;
        l.name = name;
        return l;
    }
    LoggingObserver observer(const std::string& name) {
        LoggingObserver o;
        o.log = &log_;
        o.name = name;
        return o;
    }
    // A line added through the view: the document tells "added", the view "inserted".
    void add() {
        const std::string text = "02 23 RUS 0           day";
        const ParsedLine parsed = Parse(text);
        view_.addEvent(text, parsed.key, parsed.fields);
    }

    Document document_{file()};
    CountryView view_{document_};
    Strings log_;
};

TEST_F(SubscriptionTest, EndsWhenItGoesOutOfScope) {
    LoggingListener heard = listener("l");
    LoggingObserver seen = observer("o");
    {
        const Subscription toDocument = document_.addListener(heard);
        const Subscription toView = view_.addObserver(seen);
        EXPECT_EQ(document_.listenerCount(), 2u); // with the view's own
        EXPECT_EQ(view_.observerCount(), 1u);
        add();
    }
    EXPECT_EQ(document_.listenerCount(), 1u);
    EXPECT_EQ(view_.observerCount(), 0u);
    add();
    EXPECT_EQ(log_, (Strings{"l:added", "o:inserted"}));
}

TEST_F(SubscriptionTest, MovedItStaysOneSubscription) {
    LoggingObserver a = observer("a");
    LoggingObserver b = observer("b");
    Subscription held;
    EXPECT_FALSE(held.active());
    {
        Subscription made = view_.addObserver(a);
        held = std::move(made);
        EXPECT_FALSE(made.active()); // NOLINT(bugprone-use-after-move): moved from on purpose
        made.reset();                // ends nothing
    }
    EXPECT_TRUE(held.active());
    EXPECT_EQ(view_.observerCount(), 1u);
    add();

    Subscription other(view_.addObserver(b));
    Subscription moved(std::move(other));
    held = std::move(moved); // a's subscription ends, b's takes its place
    EXPECT_EQ(view_.observerCount(), 1u);
    add();
    held.reset();
    held.reset(); // ending twice is ending once
    EXPECT_EQ(view_.observerCount(), 0u);
    add();
    EXPECT_EQ(log_, (Strings{"a:inserted", "b:inserted"}));
}

// A listener that ends a later one's subscription while told: that one is
// not told again, not even the rest of that news. One that ends its own is
// told no more; one subscribed while told hears the next news, not this one.
// The same for both lists: `make` names a listener, `subscribe` adds it,
// each hears `word` of an added line, and `count` is how many the list holds.
template <typename Make, typename Subscribe>
void ChangeWhileTold(const Make& make, const Subscribe& subscribe, const std::function<void()>& add,
                     const Strings& log, const std::string& word,
                     const std::function<std::size_t()>& count, std::size_t others) {
    auto first = make("first");
    auto second = make("second");
    auto third = make("third");
    auto late = make("late");
    Subscription firstSubscription = subscribe(first);
    Subscription secondSubscription = subscribe(second);
    Subscription thirdSubscription = subscribe(third);
    Subscription lateSubscription;
    first.onNews = [&] {
        secondSubscription.reset();
        lateSubscription = subscribe(late);
        first.onNews = nullptr;
    };
    third.onNews = [&] { thirdSubscription.reset(); };
    add();
    add();
    EXPECT_EQ(log, (Strings{"first:" + word, "third:" + word, "first:" + word, "late:" + word}));
    EXPECT_EQ(count(), others + 2); // first and late
}

TEST_F(SubscriptionTest, DocumentListenersChangeWhileTold) {
    ChangeWhileTold([&](const std::string& name) { return listener(name); },
                    [&](LoggingListener& l) { return document_.addListener(l); }, [&] { add(); },
                    log_, "added", [&] { return document_.listenerCount(); },
                    1); // the view's own
    EXPECT_EQ(document_.listenerCount(), 1u);
}

TEST_F(SubscriptionTest, ViewObserversChangeWhileTold) {
    ChangeWhileTold([&](const std::string& name) { return observer(name); },
                    [&](LoggingObserver& o) { return view_.addObserver(o); }, [&] { add(); }, log_,
                    "inserted", [&] { return view_.observerCount(); }, 0);
    EXPECT_EQ(view_.observerCount(), 0u);
}

// News told while news is told (a listener edits the list): the inner news
// reaches every listener of the moment, and what the inner one ended stays
// ended for the outer one.
TEST_F(SubscriptionTest, NestedNewsKeepsTheList) {
    LoggingListener editor = listener("editor");
    LoggingListener other = listener("other");
    Subscription editorSubscription = document_.addListener(editor);
    Subscription otherSubscription = document_.addListener(other);
    bool removing = false;
    editor.onNews = [&] {
        if (removing) {
            otherSubscription.reset();
            return;
        }
        removing = true;
        document_.removeLine(1); // a record as read
    };
    document_.addLine("02 23 RUS 0           day");
    EXPECT_EQ(log_, (Strings{"editor:added", "editor:removed"}));
    EXPECT_EQ(document_.listenerCount(), 2u);
}

TEST(SubscriptionDeathTest, OneOutlivingItsListIsCaught) {
    if (!kChecksOn) {
        GTEST_SKIP() << "checked in development builds";
    }
    struct Quiet : ViewObserver {};
    EXPECT_DEATH(
        {
            auto list = std::make_unique<ListenerList<ViewObserver>>();
            Quiet quiet;
            Subscription outliving = list->subscribe(quiet);
            list.reset();
        },
        "every subscription ends before its list");
}

} // namespace
} // namespace tavorin::test
