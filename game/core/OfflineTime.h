#pragma once
// Records a time stamp under "offline_time" and tells how long ago it was, on the cheat-resistant
// clock. An alternative to the garage's own offline clock that nothing else uses yet.

#include "engine/core/GameObject.h"
#include "engine/platform/DateTime.h"
#include "game/core/StoredKeys.h"

namespace pitlane::game {

class OfflineTime : public engine::Component {
  public:
    static constexpr std::string_view OFFLINE_TIME = keys::OFFLINE_TIME.name;

    const char* TypeName() const override { return "OfflineTime"; }

    // Stores now (whole seconds, the stored date-time text) straight in the preferences store.
    void SaveTime();
    // The stored stamp; now when the key is missing or its text does not parse.
    engine::DateTime GetLastTime() const;
    double GetSecondsOffset() const;
    double GetMinutesOffset() const;
    double GetHoursOffset() const;
    void CheckOffline() const;
};

} // namespace pitlane::game
