/*
 * Keeps named event managers and delivers each event to the handlers listed under its name, in the
 * order they were attached. Every manager holds two records: _listerners, the lists that dispatch
 * walks, and _handlers, the registry that refuses a second attachment. Adding and removing a
 * handler touch both, whereas dispatch prunes only the lists.
 */
#include "game/core/EventManager.h"

#include "engine/core/Runtime.h"
#include "engine/platform/Log.h"

#include <algorithm>

namespace pitlane::game {

namespace {
std::map<std::string, std::unique_ptr<EventManager>>& Managers() {
    static std::map<std::string, std::unique_ptr<EventManager>> managers = [] {
        std::map<std::string, std::unique_ptr<EventManager>> m;
        m[EventManager::DEFAULT] = std::make_unique<EventManager>();
        return m;
    }();
    return managers;
}

EventManager* g_defaultManager = nullptr;

const bool g_resetRegistered = engine::RegisterProcessReset([] {
    auto& managers = Managers();
    managers.clear();
    managers[EventManager::DEFAULT] = std::make_unique<EventManager>();
    // The cached pointer refers to a manager that clear() has just destroyed; Instance looks up
    // the new one on its next call.
    g_defaultManager = nullptr;
});
} // namespace

// The id is stored beside the reference because it must outlive the owner: it still identifies the
// handler, and tells a destroyed owner from one never given.
EventHandlerDelegate::EventHandlerDelegate(engine::Object* owner, std::string key, Function function)
    : _owner(owner), _ownerId(owner ? owner->InstanceId() : 0), _key(std::move(key)),
      _function(std::move(function)) {}

EventManager& EventManager::Instance() {
    if (!g_defaultManager) g_defaultManager = Managers()[DEFAULT].get();
    return *g_defaultManager;
}

EventManager& EventManager::Get(const std::string& name) {
    if (name.empty() || name == DEFAULT) return Instance();
    auto& slot = Managers()[name];
    if (!slot) slot = std::make_unique<EventManager>();
    return *slot;
}

void EventManager::AddEventListener(const std::string& type, const EventHandlerDelegate& handler) {
    if (type.empty()) return;
    if (_handlers.count(IdOf(handler))) {
        engine::LogSink::Error("CSEvent重复侦听");
        return;
    }
    _handlers[IdOf(handler)] = 1;
    _listerners[type].push_back(handler);
}

void EventManager::RemoveEventListener(const std::string& type, const EventHandlerDelegate& handler) {
    if (type.empty()) return;
    if (auto it = _listerners.find(type); it != _listerners.end()) {
        auto& list = it->second;
        auto last = std::find(list.rbegin(), list.rend(), handler);
        // Turns the reverse iterator into a forward one to the same element, as erase needs;
        // base() alone would point one past it.
        if (last != list.rend()) list.erase(std::next(last).base());
        if (list.empty()) _listerners.erase(it);
    }
    _handlers.erase(IdOf(handler));
}

void EventManager::DispatchEvent(const std::string& type, const EventParam& param) {
    if (type.empty()) return;
    auto it = _listerners.find(type);
    if (it == _listerners.end()) return;
    // Handlers may attach or remove handlers while they run: call a copy of the list.
    const std::vector<EventHandlerDelegate> handlers = it->second;
    bool anyGone = false;
    for (const auto& handler : handlers) {
        // Tested right before each call, since an earlier handler may have destroyed this owner.
        if (handler.OwnerGone()) {
            anyGone = true;
            continue;
        }
        handler.Invoke(param);
    }
    if (!anyGone) return;
    // Looked up afresh, because a handler may have erased this list and left the first iterator
    // invalid.
    if (auto again = _listerners.find(type); again != _listerners.end()) {
        std::erase_if(again->second, [](const EventHandlerDelegate& h) { return h.OwnerGone(); });
        if (again->second.empty()) _listerners.erase(again);
    }
}

bool EventManager::HasEventListener(const EventHandlerDelegate& handler) const {
    return _handlers.count(IdOf(handler)) > 0;
}

bool EventManager::HasEventListener(const std::string& type) const {
    if (type.empty()) return false;
    // Being present is enough, as a list that becomes empty is erased from the map.
    return _listerners.count(type) > 0;
}

void EventManager::Destory() {
    _listerners.clear();
}

} // namespace pitlane::game
