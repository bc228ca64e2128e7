#pragma once
// The game's helpers with only class-wide members: money texts with their suffixes, the leaderboard's
// integer form of money, time and ordinal texts, weighted random choice, shared waits, a web request
// wait with a time-out and its response helpers, short ids, scene-tree helpers and the switchable log
// (off in this build).

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fmt/format.h>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pitlane::game {

// A wait that routines share (the cached waits of Util), awaited like any other:
// co_await Util::WaitForSeconds(0.3f, 0.1f). Copies of a shared wait refer to the same wait; a wait too
// short to share is held by value, so asking for one allocates nothing.
class SharedWait {
  public:
    explicit SharedWait(std::shared_ptr<const engine::WaitSpec> held) : _shared(std::move(held)) {}
    explicit SharedWait(engine::WaitSpec own) : _own(std::move(own)) {}

    const engine::WaitSpec& Wait() const { return _shared ? *_shared : _own; }
    operator const engine::WaitSpec&() const { return Wait(); }
    // Which wait this is: the shared one, or this object's own.
    const engine::WaitSpec* get() const { return &Wait(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(engine::Routine::Handle awaiting) const {
        engine::WaitSpec wait = Wait(); // a plain copy: no function, nothing allocated
        wait.await_suspend(awaiting);
    }
    void await_resume() const noexcept {}

  private:
    std::shared_ptr<const engine::WaitSpec> _shared;
    engine::WaitSpec _own;
};

class Util {
  public:
    enum class E_LOGLEVEL { OFF = 0, ON = 1 };

    // The log switch of the Log* helpers; OFF, so their lines are not written.
    static E_LOGLEVEL LogLevel;

    static const std::array<std::string, 6> postfixes;
    // "aa" .. "zz" (first letter outer), built on first use.
    static const std::vector<std::string>& ExtraPostfixes();

    // ---- money ----

    // Below a million in full with a thousands comma; above, four to six leading digits and a suffix
    // counting thousands (1,234K, 12,345aa). With space a blank stands before the suffix (also the empty
    // one). Negative amounts read as their magnitude with a leading minus.
    static std::string FormattedCurrency(double amount, bool space = false);

    // The leaderboard's int form of a money text: the number plus 1,000,000 per suffix step.
    static std::int32_t LeaderboardRepresentationFromFormattedScore(std::string_view text);
    // Back to a money text; a value beyond the suffix tables takes the suffix "xx".
    static std::string FormattedScoreFromLeaderboardRepresentation(std::int32_t value, bool space = false);

    // Upper bounds of plausible lifetime earnings, computed once they are known. The car catalogue sets
    // maxEarningsPerSecond (the top car's coins per second); until then the bounds stay 0.
    static std::function<double()> maxEarningsPerSecond;
    static double highestPossibleEarnings();
    static double highestPossibleEarningsForMe();
    static std::int64_t highestPossibleLeaderboardRepresentation();
    static std::int64_t highestPossibleLeaderboardRepresentationForMe();
    // No score is taken as plausible in this build.
    static bool IsLegitimateLeaderboardRepresentation(std::int64_t score, bool forMe);

    // ---- time and ordinals ----

    // "1:02:05" with the hour, "01:05" or "125:00" without; "00:00:00" for no time left.
    static std::string TimeToString(float seconds, bool includeHour);
    // "1st", "22nd", "113th"; negative numbers take "th".
    static std::string OrdinalSuffix(int n);

    // ---- randomness ----

    // The "util" stream of the runtime's random streams.
    static engine::RandomStream& Random();
    // The index that a draw from 0 to the weights' sum picks: the first whose running total reaches
    // the draw; 0 when none does.
    static size_t WeightedIndex(const std::vector<float>& weights, float draw);
    // A choice picked with the given weights; a default T for no choices.
    template <class T>
    static T WeightedChoice(const std::vector<float>& weights, const std::vector<T>& choices,
                            engine::RandomStream* stream = nullptr) {
        if (choices.empty()) return T{};
        float sum = 0;
        for (size_t i = 0; i < weights.size() && i < choices.size(); ++i)
            sum += weights[i];
        engine::RandomStream& rng = stream ? *stream : Random();
        const float draw = rng.Range(0.0f, sum);
        std::vector<float> used(weights.begin(), weights.begin() + std::min(weights.size(), choices.size()));
        return choices[WeightedIndex(used, draw)];
    }
    template <class T> static void Shuffle(std::vector<T>& list, engine::RandomStream* stream = nullptr) {
        engine::RandomStream& rng = stream ? *stream : Random();
        for (size_t k = list.size(); k > 1;) {
            const int picked = rng.Range(0, static_cast<int>(list.size()));
            --k;
            std::swap(list[static_cast<size_t>(picked)], list[k]);
        }
    }

    // ---- waits ----

    // The wait cache is pruned on every CLEANUP_PERIOD-th request once it holds cleanupSize waits.
    static constexpr int cleanupSize = 60;
    static constexpr int CLEANUP_PERIOD = 1000;

    // A shared wait of `seconds` rounded to steps of `round` (at least 0.1 s, never below one step), one
    // per rounded length; a request shorter than one step gets a wait of exactly its own length, not
    // shared. Every 1000th request with at least 60 waits cached drops the least used half (at most 60)
    // of the lengths ever asked for, keeping the one just asked for; use counts are kept for good.
    static SharedWait WaitForSeconds(float seconds, float round);
    static SharedWait WaitForEndOfFrame();
    static SharedWait WaitForFixedUpdate();
    // The cache as it stands: requests so far, cached lengths, and how often a length was asked for.
    static int wfsCount();
    static size_t CachedWaitCount();
    static bool IsWaitCached(float seconds);
    static int IntervalUses(float seconds);

    // ---- web requests ----

    // Seconds a request may take in WWWTimeout.
    static constexpr float wwwTimeout = 5.0f;
    // A routine for a running request: once it is done, success when it has no error, else fail; fail
    // as well once wwwTimeout seconds of game time have passed without it being done. Either way the
    // routine then lets go of the request and ends; without a request it ends at once. Missing actions
    // are skipped.
    static engine::Routine WWWTimeout(engine::HttpRequestHandle request, std::function<void()> success,
                                      std::function<void()> fail);
    // The status code from response headers: 0 (with an error log) without headers or without a
    // "STATUS" header, else ParseResponseCode of it.
    static int GetResponseCode(const std::map<std::string, std::string>& responseHeaders);
    // The code of a status line such as "HTTP/1.1 404 Not Found": 0 (with an error log) for fewer than
    // three blank-separated pieces or a second piece that is not an integer.
    static int ParseResponseCode(std::string_view statusLine);
    // The name=value pairs of a URI's path and query ("[?|&]([\w\.]+)=([^?|^&]+)"), in match order; a
    // name met again takes the later value in its first place.
    static std::vector<std::pair<std::string, std::string>> ParseQueryString(std::string_view uri);

    // ---- short ids: letter, letter, digit, letter; no I, O, 0 or 1 to mix up ----

    static constexpr std::string_view idLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    static constexpr std::string_view idNumbers = "23456789";
    static constexpr int idLength = 4;
    // A new id from a generator seeded with the system's millisecond tick count.
    static std::string CreateShortId();
    static bool IsValidShortId(std::string_view id);
    // Every character is an id letter or digit.
    static bool HasValidCharactersForShortId(std::string_view id);
    // What a typed character becomes in an id: the upper case of a letter, a digit as it is, else '\0'.
    static char FilterShortIdInput(char c);

    // ---- text ----

    // Swaps each character of the game's 78-character alphabet with the one 39 places on; everything
    // else stays. Applied twice it gives the text back; a missing text counts as empty.
    static std::string Rot39(std::string_view text);
    static std::string Rot39(const char* text) {
        return text ? Rot39(std::string_view(text)) : std::string();
    }
    static constexpr std::string_view ROT39_ALPHABET =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&()*+-./:;=?";

    // ---- scene tree ----

    static void SetLayerRecursively(engine::GameObject* obj, int layer);
    // t itself if it has the name, else the first match among its descendants, depth first.
    static engine::Transform* FindChildRecursive(engine::Transform* t, std::string_view name);
    // The engine's own lookup by name or path first, then each child's subtree in order.
    static engine::Transform* FindDeepChild(engine::Transform* t, std::string_view name);
    // Appends every descendant of t, each after its own descendants, then t itself.
    static void GetTransformList(engine::Transform* t, std::vector<engine::Transform*>& list);
    static engine::Transform* GetRootTransform(engine::Transform* t);
    // Signed angle in degrees from a to b about the normal.
    static float AngleSigned(const engine::Vector3& a, const engine::Vector3& b,
                             const engine::Vector3& normal);

    // ---- logging (written only while LogLevel is ON) ----

    static void Log(std::string_view text) { Write(engine::LogLevel::INFO, text); }
    static void LogWarning(std::string_view text) { Write(engine::LogLevel::WARNING, text); }
    static void LogError(std::string_view text) { Write(engine::LogLevel::ERROR, text); }
    template <class... Args> static void LogFormat(std::string_view format, const Args&... args) {
        if (LogLevel == E_LOGLEVEL::ON) engine::LogSink::Info(Format(format, args...));
    }
    template <class... Args> static void LogWarningFormat(std::string_view format, const Args&... args) {
        if (LogLevel == E_LOGLEVEL::ON) engine::LogSink::Warning(Format(format, args...));
    }
    template <class... Args> static void LogErrorFormat(std::string_view format, const Args&... args) {
        if (LogLevel == E_LOGLEVEL::ON) engine::LogSink::Error(Format(format, args...));
    }

    // Fills numbered placeholders ("{0}", "{1}"); a malformed format comes back as it is.
    template <class... Args> static std::string Format(std::string_view format, const Args&... args) {
        try {
            return fmt::format(fmt::runtime(format), args...);
        } catch (const fmt::format_error&) {
            return std::string(format);
        }
    }

  private:
    static void Write(engine::LogLevel level, std::string_view text) {
        if (LogLevel == E_LOGLEVEL::ON) engine::LogSink::Write(level, text);
    }
};

} // namespace pitlane::game
