#pragma once
// Listeners that end their own subscription. A list hands out a Subscription
// for each listener it takes; the listener is told until that subscription
// is destroyed, reset or moved over. Whoever listens holds on to what it
// listens to, so a subscription must end before its list does: a development
// build checks that, and that the list is not destroyed while it tells.
//
// Telling walks the list as it stood when the news began. A listener may
// subscribe others or end subscriptions while being told: one added then is
// told from the next news on, one removed then is not told again, not even
// for the rest of that news. Removed entries are swept once the outermost
// telling is over.

#include "model/base/check.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tavorin {

class ListenerListCore;

class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept
        : list_(std::exchange(other.list_, nullptr)), id_(other.id_) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            list_ = std::exchange(other.list_, nullptr);
            id_ = other.id_;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    // Ends it now; nothing when it has ended already.
    inline void reset();
    bool active() const { return list_ != nullptr; }

private:
    friend class ListenerListCore;
    Subscription(ListenerListCore* list, std::uint64_t id) : list_(list), id_(id) {}

    ListenerListCore* list_ = nullptr;
    std::uint64_t id_ = 0;
};

// The bookkeeping of ListenerList, apart from the listener's type.
class ListenerListCore {
public:
    ListenerListCore(const ListenerListCore&) = delete;
    ListenerListCore& operator=(const ListenerListCore&) = delete;

    std::size_t size() const { return live_; }

protected:
    ListenerListCore() = default;
    ~ListenerListCore() {
        TAVORIN_CHECK(live_ == 0, "every subscription ends before its list");
        TAVORIN_CHECK(depth_ == 0, "a list is not destroyed while it tells");
    }

    Subscription subscribe(void* listener) {
        TAVORIN_CHECK(listener != nullptr, "a listener is an object");
        entries_.push_back({listener, nextId_});
        ++live_;
        return Subscription(this, nextId_++);
    }

    template <typename Visit> void each(const Visit& visit, const void* except) {
        ++depth_;
        const Telling telling(*this);
        // Entries are only marked while telling, never erased: indexes hold.
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            void* const listener = entries_[i].listener;
            if (listener != nullptr && listener != except) {
                visit(listener);
            }
        }
    }

private:
    friend class Subscription;

    struct Entry {
        void* listener; // null once unsubscribed while telling
        std::uint64_t id;
    };

    // Ends a telling, also when a listener throws.
    class Telling {
    public:
        explicit Telling(ListenerListCore& list) : list_(list) {}
        ~Telling() {
            if (--list_.depth_ == 0 && list_.marked_) {
                std::erase_if(list_.entries_, [](const Entry& e) { return e.listener == nullptr; });
                list_.marked_ = false;
            }
        }
        Telling(const Telling&) = delete;
        Telling& operator=(const Telling&) = delete;

    private:
        ListenerListCore& list_;
    };

    void unsubscribe(std::uint64_t id) {
        for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
            if (entry->id == id && entry->listener != nullptr) {
                --live_;
                if (depth_ > 0) {
                    entry->listener = nullptr;
                    marked_ = true;
                } else {
                    entries_.erase(entry);
                }
                return;
            }
        }
        TAVORIN_CHECK(false, "a subscription ends once, in its own list");
    }

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    std::size_t live_ = 0; // entries not marked
    int depth_ = 0;        // tellings under way, nested ones included
    bool marked_ = false;  // entries to sweep once depth_ is back at 0
};

void Subscription::reset() {
    if (list_ != nullptr) {
        std::exchange(list_, nullptr)->unsubscribe(id_);
    }
}

// The listeners of one kind of news, in the order they subscribed.
template <typename Listener> class ListenerList : public ListenerListCore {
public:
    ListenerList() = default;

    [[nodiscard]] Subscription subscribe(Listener& listener) {
        return ListenerListCore::subscribe(&listener);
    }

    // Calls `call(listener)` for every listener but `except`.
    template <typename Call> void tell(const Call& call, const Listener* except = nullptr) {
        each([&call](void* listener) { call(*static_cast<Listener*>(listener)); }, except);
    }
};

} // namespace tavorin
