// Subscriptions to the document and to a view: each ends itself, moves, and
// may be made or ended by a listener while it is being told.

#include "model/country_view.h"
#include "model/event_line.h"
#include "model/subscription.h"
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
TEST_F(SubscriptionTest, DocumentListenersChangeWhileTold) {
    LoggingListener first = listener("first");
    LoggingListener second = listener("second");
    LoggingListener third = listener("third");
    LoggingListener late = listener("late");
    Subscription firstSubscription = document_.addListener(first);
    Subscription secondSubscription = document_.addListener(second);
    Subscription thirdSubscription = document_.addListener(third);
    Subscription lateSubscription;
    first.onNews = [&] {
        secondSubscription.reset();
        lateSubscription = document_.addListener(late);
        first.onNews = nullptr;
    };
    third.onNews = [&] { thirdSubscription.reset(); };
    add();
    add();
    EXPECT_EQ(log_, (Strings{"first:added", "third:added", "first:added", "late:added"}));
    EXPECT_EQ(document_.listenerCount(), 3u); // the view, first and late
}

TEST_F(SubscriptionTest, ViewObserversChangeWhileTold) {
    LoggingObserver first = observer("first");
    LoggingObserver second = observer("second");
    LoggingObserver third = observer("third");
    LoggingObserver late = observer("late");
    Subscription firstSubscription = view_.addObserver(first);
    Subscription secondSubscription = view_.addObserver(second);
    Subscription thirdSubscription = view_.addObserver(third);
    Subscription lateSubscription;
    first.onNews = [&] {
        secondSubscription.reset();
        lateSubscription = view_.addObserver(late);
        first.onNews = nullptr;
    };
    third.onNews = [&] { thirdSubscription.reset(); };
    add();
    add();
    EXPECT_EQ(log_,
              (Strings{"first:inserted", "third:inserted", "first:inserted", "late:inserted"}));
    EXPECT_EQ(view_.observerCount(), 2u);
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
