#pragma once
// The named event bus: handlers take one object argument. A handler (the same function on the same
// object) can be attached once per manager across all event names. A handler whose owner has been
// destroyed is skipped and dropped from its list when its event is dispatched.

#include "engine/core/Object.h"

#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace pitlane::game {

// The record the bus carries from the race board to the earning track's boss button.
struct EventInfo {
    bool infoBool = false;
    engine::Ref<engine::Object> obj;
    std::string msg;
};

// The one argument of an event: any value (an EventInfo, usually), or empty.
using EventParam = std::any;

class EventHandlerDelegate {
  public:
    using Function = std::function<void(const EventParam&)>;

    EventHandlerDelegate() = default;
    // A handler identified by its owner (may be null: never skipped) and a key naming the function.
    EventHandlerDelegate(engine::Object* owner, std::string key, Function function);

    // The member function `method` on `owner`; its identity is (owner, method).
    template <class C, class M>
    static EventHandlerDelegate Of(C* owner, void (M::*method)(const EventParam&)) {
        std::string key = typeid(M).name();
        key.push_back('#');
        char bytes[sizeof method];
        std::memcpy(bytes, &method, sizeof method);
        key.append(bytes, sizeof bytes);
        return EventHandlerDelegate(owner, std::move(key),
                                    [owner, method](const EventParam& param) { (owner->*method)(param); });
    }

    // Same function on the same object.
    bool operator==(const EventHandlerDelegate& other) const {
        return _ownerId == other._ownerId && _key == other._key;
    }
    bool HasOwner() const { return _ownerId != 0; }
    // The owner was given and has been destroyed since.
    bool OwnerGone() const { return _ownerId != 0 && !_owner; }
    void Invoke(const EventParam& param) const {
        if (_function) _function(param);
    }

    std::uint64_t ownerId() const { return _ownerId; }
    const std::string& key() const { return _key; }

  private:
    engine::Ref<engine::Object> _owner;
    std::uint64_t _ownerId = 0; // instance ids are never reused, unlike addresses
    std::string _key;
    Function _function;
};

class EventManager {
  public:
    static constexpr const char* DEFAULT = "Default";
    static constexpr const char* RACE_AREA_BOSS_INFO = "race_area_boss_info";
    static constexpr const char* RACE_AD_INFO = "race_ad_info";
    static constexpr const char* START_RACE = "start_race";

    // The default manager.
    static EventManager& Instance();
    // The default manager for no name or "Default"; else the manager of that name, created on first use.
    static EventManager& Get(const std::string& name = "");

    void AddEventListener(const std::string& type, const EventHandlerDelegate& handler);
    void RemoveEventListener(const std::string& type, const EventHandlerDelegate& handler);
    void DispatchEvent(const std::string& type, const EventParam& param = {});
    // The handler is in this manager's registry.
    bool HasEventListener(const EventHandlerDelegate& handler) const;
    // The event name has a list of handlers.
    bool HasEventListener(const std::string& type) const;
    // Empties every list of handlers but keeps the registry, so those handlers cannot be attached again.
    void Destory();

  private:
    using HandlerId = std::pair<std::uint64_t, std::string>;
    static HandlerId IdOf(const EventHandlerDelegate& handler) { return {handler.ownerId(), handler.key()}; }

    std::map<std::string, std::vector<EventHandlerDelegate>> _listerners;
    std::map<HandlerId, int> _handlers;
};

} // namespace pitlane::game
