#pragma once
// Where the game's analytics events go. The desktop appends them to a JSON-lines file (one event per
// line: time, event name, parameters); tests record them.

#include "engine/platform/Clock.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pitlane::engine {

class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    virtual void Send(const std::string& eventName, const nlohmann::ordered_json& params) = 0;
};

// Appends {"time":"2026-01-01T12:00:00.000Z","event":name,"params":{...}} lines to a file (its folder
// is created when missing). Events without a name are dropped with a log line; a file that cannot be
// written is logged once, until a write succeeds again.
class JsonLinesAnalyticsSink final : public AnalyticsSink {
  public:
    // Timestamps come from the clock (read as UTC), or from the device clock when none is given; the
    // clock must outlive the sink.
    explicit JsonLinesAnalyticsSink(std::filesystem::path file, const Clock* clock = nullptr);

    void Send(const std::string& eventName, const nlohmann::ordered_json& params) override;
    // With a timestamp supplied by the caller. True when the line was written.
    bool SendAt(const std::string& eventName, const nlohmann::ordered_json& params, DateTime at);

    const std::filesystem::path& path() const { return _path; }

  private:
    std::filesystem::path _path;
    const Clock* _clock;
    DeviceClock _deviceClock;
    bool _failureLogged = false;
};

// "2026-01-01T12:00:00.000Z", the time form of the analytics lines.
std::string IsoUtcText(DateTime at);

struct AnalyticsEvent {
    std::string name;
    nlohmann::ordered_json params;
};

class RecordingAnalyticsSink final : public AnalyticsSink {
  public:
    void Send(const std::string& eventName, const nlohmann::ordered_json& params) override {
        _events.push_back(AnalyticsEvent{eventName, params});
    }
    const std::vector<AnalyticsEvent>& events() const { return _events; }
    // The events of one name, in order.
    std::vector<AnalyticsEvent> Named(const std::string& eventName) const;
    void Clear() { _events.clear(); }

  private:
    std::vector<AnalyticsEvent> _events;
};

} // namespace pitlane::engine
