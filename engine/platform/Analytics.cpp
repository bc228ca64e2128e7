/*
 * Turns analytics events into JSON lines appended to a file, and filters the events a recording
 * sink has kept. Send picks the timestamp and hands over to SendAt, which builds the line, opens
 * the file for that one event and reports whether the write worked.
 */
#include "engine/platform/Analytics.h"

#include "engine/platform/Log.h"

#include <fmt/format.h>
#include <fstream>

namespace pitlane::engine {

// Prints the fields as they stand and adds the Z without converting, so the caller must pass a UTC
// time.
std::string IsoUtcText(DateTime at) {
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", at.Year(), at.Month(), at.Day(),
                       at.Hour(), at.Minute(), at.Second(), at.Millisecond());
}

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::filesystem::path file, const Clock* clock)
    : _path(std::move(file)), _clock(clock) {}

void JsonLinesAnalyticsSink::Send(const std::string& eventName, const nlohmann::ordered_json& params) {
    SendAt(eventName, params, _clock ? _clock->Now() : _deviceClock.Now());
}

bool JsonLinesAnalyticsSink::SendAt(const std::string& eventName, const nlohmann::ordered_json& params,
                                    DateTime at) {
    if (eventName.empty()) {
        LogSink::Warning("Analytics: dropped an event without a name");
        return false;
    }
    // The ordered type writes keys in insertion order: time, event, params. A bare parameter value
    // such as 5 becomes {"value":5}.
    nlohmann::ordered_json line;
    line["time"] = IsoUtcText(at);
    line["event"] = eventName;
    // Parameters are always an object in the file, so readers need not guess.
    if (params.is_object())
        line["params"] = params;
    else if (params.is_null())
        line["params"] = nlohmann::ordered_json::object();
    else
        line["params"] = {{"value", params}};
    // Game texts that are not UTF-8 are replaced rather than failing the event (dump would throw).
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    // The error code keeps create_directories from throwing; it isn't read, since a missing folder
    // shows up as a failed open below.
    std::error_code ec;
    if (_path.has_parent_path()) std::filesystem::create_directories(_path.parent_path(), ec);
    // Binary mode keeps the line end a single \n on every platform, and append mode preserves
    // earlier events.
    std::ofstream out(_path, std::ios::binary | std::ios::app);
    out << text;
    // Flushing before the test brings buffered write errors into the stream state, so true isn't
    // returned for text still waiting in memory.
    out.flush();
    if (!out) {
        if (!_failureLogged)
            LogSink::Warning(fmt::format("Analytics: cannot write {}; events are dropped", _path.string()));
        _failureLogged = true;
        return false;
    }
    // Rearms the warning: write results of fail, fail, success, fail log two warnings.
    _failureLogged = false;
    return true;
}

std::vector<AnalyticsEvent> RecordingAnalyticsSink::Named(const std::string& eventName) const {
    std::vector<AnalyticsEvent> out;
    for (const auto& e : _events)
        if (e.name == eventName) out.push_back(e);
    return out;
}

} // namespace pitlane::engine
