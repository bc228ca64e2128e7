#pragma once
// A list of listeners that a widget calls when something happens to it (a click, a new value, the end
// of an edit). Listeners can be tied to an owner and are skipped once that owner is destroyed.

#include "engine/core/Object.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pitlane::engine {

using ListenerId = uint64_t;

namespace detail {
// A throwing listener must not stop the others, nor the frame.
void LogListenerException(const char* what);
} // namespace detail

template <class... Args> class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener fn) { return Add(std::move(fn), nullptr); }
    // The listener is skipped (and dropped) once the owner is destroyed.
    ListenerId AddListener(const Object* owner, Listener fn) {
        return Add(std::move(fn), owner ? owner->LifeToken() : nullptr);
    }
    void RemoveListener(ListenerId id) {
        std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { _listeners.clear(); }
    size_t listenerCount() const { return _listeners.size(); }

    // Calls every listener in the order added. Listeners added during the call wait for the next one;
    // listeners removed during the call are not called.
    void Invoke(Args... args) {
        std::erase_if(_listeners, [](const Entry& e) { return e.owned && (!e.owner || !e.owner->alive); });
        std::vector<Entry> snapshot = _listeners;
        for (const Entry& e : snapshot) {
            if (!Contains(e.id)) continue;
            if (e.owned && (!e.owner || !e.owner->alive)) continue;
            try {
                e.fn(args...);
            } catch (const std::exception& ex) {
                detail::LogListenerException(ex.what());
            } catch (...) {
                detail::LogListenerException("unknown exception");
            }
        }
    }

  private:
    struct Entry {
        ListenerId id;
        Listener fn;
        std::shared_ptr<detail::Life> owner;
        bool owned;
    };

    ListenerId Add(Listener fn, std::shared_ptr<detail::Life> owner) {
        if (!fn) return 0;
        ListenerId id = ++_nextId;
        bool owned = owner != nullptr;
        _listeners.push_back(Entry{id, std::move(fn), std::move(owner), owned});
        return id;
    }
    bool Contains(ListenerId id) const {
        return std::any_of(_listeners.begin(), _listeners.end(), [id](const Entry& e) { return e.id == id; });
    }

    std::vector<Entry> _listeners;
    ListenerId _nextId = 0;
};

} // namespace pitlane::engine
