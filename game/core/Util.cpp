/*
 * Converts money and leaderboard scores to and from short text, and gathers helpers for times,
 * ids, HTTP status lines, query strings, waits and the scene tree. FormattedCurrency cuts an
 * amount to a short head and a suffix, LeaderboardRepresentationFromFormattedScore packs such text
 * into one integer, and FormattedScoreFromLeaderboardRepresentation unpacks it, so the three must
 * agree on the order of the suffixes. The highest possible values run through the same formatting
 * and packing. They, the suffix table and the shared waits are file-level state without a lock,
 * cleared by the process reset.
 */
#include "game/core/Util.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "game/core/GameClock.h"
#include "game/core/NumberText.h"
#include "game/core/ZeltPlayerPrefs.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <regex>

namespace pitlane::game {

using engine::Transform;

Util::E_LOGLEVEL Util::LogLevel = Util::E_LOGLEVEL::OFF;
const std::array<std::string, 6> Util::postfixes = {"", "K", "M", "B", "T", "Q"};
std::function<double()> Util::maxEarningsPerSecond;

namespace {
constexpr std::int64_t SUFFIX_STEP = 1'000'000;

std::optional<std::vector<std::string>> g_extraPostfixes;
// Zero means not computed yet in these four, so a result of zero is worked out again at the next
// call.
double g_highestPossibleEarnings = 0;
double g_highestPossibleEarningsForMe = 0;
std::int64_t g_highestPossibleRepresentation = 0;
std::int64_t g_highestPossibleRepresentationForMe = 0;

// The shared waits: one per rounded length, how often each length was asked for, and the request count.
struct WaitCache {
    std::map<float, std::shared_ptr<const engine::WaitSpec>> timeInterval;
    std::map<float, int> intervalUses;
    int wfsCount = 0;
};
WaitCache g_waits;

std::shared_ptr<const engine::WaitSpec> NewWait(engine::WaitSpec wait) {
    return std::make_shared<const engine::WaitSpec>(std::move(wait));
}
const std::shared_ptr<const engine::WaitSpec> g_endOfFrame = NewWait(engine::Wait::EndOfFrame());
const std::shared_ptr<const engine::WaitSpec> g_fixedUpdate = NewWait(engine::Wait::FixedStep());

const bool g_resetRegistered = engine::RegisterProcessReset([] {
    Util::LogLevel = Util::E_LOGLEVEL::OFF;
    Util::maxEarningsPerSecond = nullptr;
    g_extraPostfixes.reset();
    g_highestPossibleEarnings = 0;
    g_highestPossibleEarningsForMe = 0;
    g_highestPossibleRepresentation = 0;
    g_highestPossibleRepresentationForMe = 0;
    g_waits = WaitCache{};
});

// "1234" -> "1,234"; heads of 4 to 6 characters get one comma before their last three. Built by
// appending: GCC 12 at -O3 reports a false overlap (-Wrestrict) for inserts and "x" + a temporary.
std::string WithThousandsComma(std::string_view head) {
    std::string out;
    out.reserve(head.size() + 1);
    if (head.size() >= 4 && head.size() <= 6) {
        out.append(head.substr(0, head.size() - 3));
        out.push_back(',');
        out.append(head.substr(head.size() - 3));
    } else {
        out.append(head);
    }
    return out;
}

std::int32_t ClampToInt32(std::int64_t v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits read as a number, saturating far beyond anything the int form can hold.
std::int64_t ReadDigits(std::string_view digits) {
    std::int64_t n = 0;
    for (char c : digits) {
        // The test comes before the multiplication: n is at most max / 20 when it is multiplied,
        // so n * 10 + 9 still fits in 64 bits, with room for the suffix steps added later.
        if (n > std::numeric_limits<std::int64_t>::max() / 20)
            return std::numeric_limits<std::int64_t>::max() / 20;
        n = n * 10 + (c - '0');
    }
    return n;
}
} // namespace

// Builds the 26 * 26 = 676 suffixes aa to zz on first use. The returned reference is valid until a
// process reset drops the table.
const std::vector<std::string>& Util::ExtraPostfixes() {
    if (!g_extraPostfixes) {
        std::vector<std::string> table;
        table.reserve(26 * 26);
        for (char first = 'a'; first <= 'z'; ++first)
            for (char second = 'a'; second <= 'z'; ++second)
                table.push_back(std::string{first, second});
        g_extraPostfixes = std::move(table);
        engine::LogSink::Info(Format("额外的后缀长度 {0},用于金币单位", g_extraPostfixes->size()));
    }
    return *g_extraPostfixes;
}

std::string Util::FormattedCurrency(double amount, bool space) {
    std::string result;
    if (std::isnan(amount)) {
        result.push_back('0');
        if (space) result.push_back(' ');
        return result;
    }
    // The magnitude is formatted and the sign put in front, so a minus never counts among the digits.
    const bool negative = amount < 0;
    const double magnitude = std::fabs(amount);
    if (magnitude > std::numeric_limits<double>::max()) {
        result = "999,999xx";
    } else {
        // Money rounds halves to even, here as everywhere else (42.5 reads 42).
        const std::string digits = FixedDecimalText(magnitude, 0, HalfRounding::TO_EVEN);
        const size_t length = digits.size();
        const std::string_view all = digits;
        // From seven digits on, the head keeps four to six of them and the rest are cut, not
        // rounded. 1234567 has length 7, so 0 % 3 + 4 = 4 digits stay and it reads 1,234K;
        // 123456789 keeps 2 + 4 = 6 and reads 123,456K; ten digits start again at four.
        result = WithThousandsComma(length < 7 ? all : all.substr(0, (length - 7) % 3 + 4));
        if (space) result.push_back(' ');
        // The number of three-digit groups cut off, which is also the suffix index. Ten digits
        // give 3 / 3 + 1 = 2, hence M; index 6 is the first past postfixes and takes aa.
        const size_t i = length < 7 ? 0 : (length - 7) / 3 + 1;
        if (i < postfixes.size())
            result += postfixes[i];
        else if (i - postfixes.size() < ExtraPostfixes().size())
            result += ExtraPostfixes()[i - postfixes.size()];
        else
            result += "xx";
        // Returns before the sign is added, so -0.4 reads 0 and not -0.
        if (digits == "0") return result;
    }
    if (negative) result.insert(result.begin(), '-');
    return result;
}

// Packs the text as suffix index times one million plus head: 1,234K becomes 1 * 1,000,000 + 1,234
// = 1,001,234. Heads from FormattedCurrency have at most six digits, so they never run into the
// suffix part, and a larger amount never packs to a smaller number. The last suffix, zz, has index
// 681, which keeps such values below 682,000,000 and inside 32 bits.
std::int32_t Util::LeaderboardRepresentationFromFormattedScore(std::string_view text) {
    std::string s;
    for (char c : text)
        if (c != ',' && c != ' ') s.push_back(c);
    bool negative = false;
    std::string_view rest = s;
    if (!rest.empty() && rest.front() == '-') {
        negative = true;
        rest.remove_prefix(1);
    }
    size_t runStart = 0;
    while (runStart < rest.size() && IsDigit(rest[runStart]))
        ++runStart;
    std::int64_t value = ReadDigits(rest.substr(0, runStart));
    // Only the first run of non-digits is looked at, and it must equal a suffix exactly, case
    // included. An unknown run adds nothing, so 12k gives 12.
    if (runStart < rest.size()) {
        size_t runEnd = runStart;
        while (runEnd < rest.size() && !IsDigit(rest[runEnd]))
            ++runEnd;
        const std::string_view run = rest.substr(runStart, runEnd - runStart);
        bool matched = false;
        for (size_t k = 1; k < postfixes.size() && !matched; ++k)
            if (run == postfixes[k]) {
                value += static_cast<std::int64_t>(k) * SUFFIX_STEP;
                matched = true;
            }
        const auto& extra = ExtraPostfixes();
        for (size_t j = 0; j < extra.size() && !matched; ++j)
            if (run == extra[j]) {
                value += static_cast<std::int64_t>(postfixes.size() + j) * SUFFIX_STEP;
                matched = true;
            }
    }
    return ClampToInt32(negative ? -value : value);
}

// Undoes the packing: 1,001,234 splits into index 1 and head 1234 and reads 1,234K. An index past
// the table, 682 or more, reads xx.
std::string Util::FormattedScoreFromLeaderboardRepresentation(std::int32_t value, bool space) {
    // Widened before the sign is dropped, because the lowest 32-bit value has no positive
    // counterpart in 32 bits.
    std::int64_t v = value;
    const bool negative = v < 0;
    if (negative) v = -v;
    const std::int64_t k = v / SUFFIX_STEP;
    std::string suffix;
    if (k < static_cast<std::int64_t>(postfixes.size()))
        suffix = postfixes[static_cast<size_t>(k)];
    else if (k - static_cast<std::int64_t>(postfixes.size()) <
             static_cast<std::int64_t>(ExtraPostfixes().size()))
        suffix = ExtraPostfixes()[static_cast<size_t>(k) - postfixes.size()];
    else
        suffix = "xx";
    std::string out = WithThousandsComma(fmt::format("{}", v % SUFFIX_STEP));
    if (space) out.push_back(' ');
    out += suffix;
    if (negative) out.insert(out.begin(), '-');
    return out;
}

// Stays 0 until maxEarningsPerSecond is set. The first non-zero result is kept, so passing time
// does not raise it before a reset.
double Util::highestPossibleEarnings() {
    if (g_highestPossibleEarnings == 0 && maxEarningsPerSecond) {
        const engine::DateTime since = engine::DateTime::FromYMDHMS(2019, 5, 1, 0, 0, 0);
        g_highestPossibleEarnings =
            maxEarningsPerSecond() * 15 * 100 * GameClock::UnbiasedNow().SecondsSince(since);
    }
    return g_highestPossibleEarnings;
}

double Util::highestPossibleEarningsForMe() {
    if (g_highestPossibleEarningsForMe == 0 && maxEarningsPerSecond) {
        const engine::DateTime now = GameClock::UnbiasedNow();
        // Without a stored launch date the player counts as having started seven days ago, which
        // gives 604,800 seconds of earnings.
        const engine::DateTime launch = ZeltPlayerPrefs::GetTime(keys::LAUNCH_DATE, now.AddDays(-7));
        g_highestPossibleEarningsForMe = maxEarningsPerSecond() * 15 * 100 * now.SecondsSince(launch);
    }
    return g_highestPossibleEarningsForMe;
}

std::int64_t Util::highestPossibleLeaderboardRepresentation() {
    if (g_highestPossibleRepresentation == 0) {
        // Goes through the text so that the limit loses the same digits as a score that was
        // formatted and packed. The parser skips the blank asked for here.
        g_highestPossibleRepresentation =
            LeaderboardRepresentationFromFormattedScore(FormattedCurrency(highestPossibleEarnings(), true));
        LogFormat("<color=red>Highest possible leaderboard representation = {0}</color>",
                  g_highestPossibleRepresentation);
    }
    return g_highestPossibleRepresentation;
}

std::int64_t Util::highestPossibleLeaderboardRepresentationForMe() {
    if (g_highestPossibleRepresentationForMe == 0) {
        g_highestPossibleRepresentationForMe = LeaderboardRepresentationFromFormattedScore(
            FormattedCurrency(highestPossibleEarningsForMe(), true));
        LogFormat("<color=red>Highest possible leaderboard representation FOR ME = {0}</color>",
                  g_highestPossibleRepresentationForMe);
    }
    return g_highestPossibleRepresentationForMe;
}

bool Util::IsLegitimateLeaderboardRepresentation(std::int64_t /*score*/, bool /*forMe*/) {
    return false;
}

std::string Util::TimeToString(float seconds, bool includeHour) {
    if (!(seconds > 0)) return "00:00:00";
    // Whole seconds, held in 64 bits so that no float reaches an overflow.
    const double clamped = std::min(static_cast<double>(seconds), 9.0e15);
    const std::int64_t whole = static_cast<std::int64_t>(std::floor(clamped));
    const std::int64_t secs = whole % 60;
    if (includeHour) {
        // Hours are neither padded nor wrapped at a day: 3725 s reads 1:02:05. Without the hour
        // field the minutes run past 59 instead, and the same time reads 62:05.
        const std::int64_t hours = static_cast<std::int64_t>(std::floor(clamped / 3600.0));
        const std::int64_t minutes = (whole % 3600) / 60;
        return fmt::format("{}:{:02}:{:02}", hours, minutes, secs);
    }
    const std::int64_t minutes = static_cast<std::int64_t>(std::floor(clamped / 60.0));
    return fmt::format("{:02}:{:02}", minutes, secs);
}

// The last two digits are checked because of the teens: 21 gives 21st, but 11 and 111 give 11th
// and 111th. A negative n has negative remainders and takes th.
std::string Util::OrdinalSuffix(int n) {
    const int mod10 = n % 10;
    const int mod100 = n % 100;
    const char* suffix = "th";
    if (mod10 == 1 && mod100 != 11)
        suffix = "st";
    else if (mod10 == 2 && mod100 != 12)
        suffix = "nd";
    else if (mod10 == 3 && mod100 != 13)
        suffix = "rd";
    return fmt::format("{}{}", n, suffix);
}

engine::RandomStream& Util::Random() {
    return engine::StreamFor("util");
}

// Adds up the weights until the total reaches the draw. Weights 2, 3 and 5 give totals 2, 5 and
// 10, so a draw of 4 picks index 1, and a draw equal to a total goes to the lower index. The draw
// must be scaled to the sum of the weights; one above it, or an empty list, gives 0.
size_t Util::WeightedIndex(const std::vector<float>& weights, float draw) {
    float total = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        total += weights[i];
        if (draw <= total) return i;
    }
    return 0;
}

// Shares one wait per rounded length. With round 0.5, a request for 1.3 s is 2.6 steps, rounded to
// 3, so it waits 1.5 s and is cached under 1.5. round is raised to at least 0.1, and a wait
// shorter than round keeps its exact length, uncached and uncounted.
SharedWait Util::WaitForSeconds(float seconds, float round) {
    round = std::max(round, 0.1f);
    if (round > seconds) return SharedWait(engine::Wait::Seconds(seconds));
    const float steps = static_cast<float>(engine::RoundToInt(seconds / round));
    const float key = std::max(round * steps, round);

    auto& cache = g_waits.timeInterval;
    auto found = cache.find(key);
    if (found == cache.end()) found = cache.emplace(key, NewWait(engine::Wait::Seconds(key))).first;
    ++g_waits.intervalUses[key];

    ++g_waits.wfsCount;
    if (g_waits.wfsCount % CLEANUP_PERIOD == 0 && cache.size() >= static_cast<size_t>(cleanupSize)) {
        // Holds on to this request's wait, because the erase below may remove its entry and leave
        // found invalid.
        const std::shared_ptr<const engine::WaitSpec> asked = found->second;
        // Every length ever asked for, least used first (equal counts by length).
        std::vector<std::pair<float, int>> byUse(g_waits.intervalUses.begin(), g_waits.intervalUses.end());
        std::stable_sort(byUse.begin(), byUse.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        // At most half of the known lengths are dropped. The counts still include lengths dropped
        // earlier, for which the erase does nothing.
        const size_t drop = std::min(static_cast<size_t>(cleanupSize), byUse.size() / 2);
        for (size_t i = 0; i < drop; ++i)
            cache.erase(byUse[i].first);
        found = cache.emplace(key, asked).first; // kept if it is still there, put back if it was dropped
    }
    return SharedWait(found->second);
}

SharedWait Util::WaitForEndOfFrame() {
    return SharedWait(g_endOfFrame);
}

SharedWait Util::WaitForFixedUpdate() {
    return SharedWait(g_fixedUpdate);
}

int Util::wfsCount() {
    return g_waits.wfsCount;
}

size_t Util::CachedWaitCount() {
    return g_waits.timeInterval.size();
}

bool Util::IsWaitCached(float seconds) {
    return g_waits.timeInterval.count(seconds) > 0;
}

int Util::IntervalUses(float seconds) {
    const auto it = g_waits.intervalUses.find(seconds);
    return it == g_waits.intervalUses.end() ? 0 : it->second;
}

// Polls once a frame and calls at most one callback: success for a finished request with an empty
// error, fail for an error or a time-out. A null request ends without either. The parameters are
// taken by value so that they live in the coroutine while it is suspended.
engine::Routine Util::WWWTimeout(engine::HttpRequestHandle request, std::function<void()> success,
                                 std::function<void()> fail) {
    if (!request) co_return;
    const double deadline = engine::Time::timeAsDouble() + wwwTimeout;
    bool succeeded = false;
    while (true) {
        // Tested before the deadline, so a request found done in the frame that passes the
        // deadline still counts by its own result.
        if (request->IsDone()) {
            succeeded = request->Error().empty();
            break;
        }
        if (engine::Time::timeAsDouble() > deadline) break;
        co_await engine::Wait::NextFrame();
    }
    if (succeeded && success)
        success();
    else if (!succeeded && fail)
        fail();
    request.reset(); // done with it (a time-out leaves a running request to its client)
}

int Util::GetResponseCode(const std::map<std::string, std::string>& responseHeaders) {
    if (responseHeaders.empty()) {
        LogError("no response headers.");
        return 0;
    }
    const auto status = responseHeaders.find("STATUS");
    if (status == responseHeaders.end()) {
        LogError("response headers has no STATUS.");
        return 0;
    }
    return ParseResponseCode(status->second);
}

int Util::ParseResponseCode(std::string_view statusLine) {
    // Split at every blank, empty pieces included.
    std::vector<std::string_view> pieces;
    for (size_t start = 0;;) {
        const size_t blank = statusLine.find(' ', start);
        pieces.push_back(statusLine.substr(start, blank == std::string_view::npos ? blank : blank - start));
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    // HTTP/1.1 200 OK splits into three pieces and gives 200. The third is required but not read
    // and may be empty, so the line is refused without OK unless a blank follows the code.
    if (pieces.size() < 3) {
        LogErrorFormat("invalid response status: {0}", statusLine);
        return 0;
    }
    std::string_view code = pieces[1];
    if (!code.empty() && code.front() == '+') code.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
    // from_chars stops at the first character it can't use, so 200x would read as 200 without the
    // check of end.
    if (code.empty() || error != std::errc() || end != code.data() + code.size()) {
        LogErrorFormat("invalid response code: {0}", pieces[1]);
        return 0;
    }
    return value;
}

std::vector<std::pair<std::string, std::string>> Util::ParseQueryString(std::string_view uri) {
    // The path and query: after the scheme and host, before any fragment.
    std::string_view rest = uri;
    if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
        rest.remove_prefix(scheme + 3);
        const size_t path = rest.find_first_of("/?#");
        rest = path == std::string_view::npos ? std::string_view() : rest.substr(path);
    }
    if (const size_t fragment = rest.find('#'); fragment != std::string_view::npos)
        rest = rest.substr(0, fragment);

    // Compiled once and reused. A name is made of word characters and dots; a value needs at least
    // one character and ends before ?, |, ^ or &. Nothing is percent-decoded.
    static const std::regex pairs(R"([?|&]([\w\.]+)=([^?|^&]+))");
    std::vector<std::pair<std::string, std::string>> result;
    // The matches point into this string, so it has to outlive the loop.
    const std::string text(rest);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pairs); it != std::sregex_iterator();
         ++it) {
        std::string name = (*it)[1].str();
        std::string value = (*it)[2].str();
        auto same =
            std::find_if(result.begin(), result.end(), [&](const auto& p) { return p.first == name; });
        // A repeated name keeps its first place but takes the last value: ?a=1&b=2&a=3 gives a=3,
        // then b=2.
        if (same != result.end())
            same->second = std::move(value);
        else
            result.emplace_back(std::move(name), std::move(value));
    }
    return result;
}

std::string Util::CreateShortId() {
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    // Its own generator: the game's seeded streams stay untouched, so runs stay reproducible.
    engine::RandomStream rng(static_cast<std::uint64_t>(ticks));
    auto letter = [&] {
        return idLetters[static_cast<size_t>(rng.Range(0, static_cast<int>(idLetters.size())))];
    };
    std::string id;
    id.push_back(letter());
    id.push_back(letter());
    id.push_back(idNumbers[static_cast<size_t>(rng.Range(0, static_cast<int>(idNumbers.size())))]);
    id.push_back(letter());
    return id;
}

bool Util::IsValidShortId(std::string_view id) {
    // The length is settled first, because the positions below are read without a bounds check.
    if (id.size() != static_cast<size_t>(idLength)) return false;
    auto isLetter = [](char c) { return idLetters.find(c) != std::string_view::npos; };
    return isLetter(id[0]) && isLetter(id[1]) && idNumbers.find(id[2]) != std::string_view::npos &&
           isLetter(id[3]);
}

// Looks at characters only, not at length or position, so an empty or half-typed id passes.
bool Util::HasValidCharactersForShortId(std::string_view id) {
    return std::all_of(id.begin(), id.end(), [](char c) {
        return idNumbers.find(c) != std::string_view::npos || idLetters.find(c) != std::string_view::npos;
    });
}

// Raises a to z to capitals without using the locale, and returns the null character for input
// that belongs to neither alphabet.
char Util::FilterShortIdInput(char c) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (idLetters.find(upper) != std::string_view::npos) return upper;
    if (idNumbers.find(c) != std::string_view::npos) return c;
    return '\0';
}

// Applying it twice restores the text: index 10 goes to 49, and 49 + 39 = 88 wraps back to 10.
// Characters outside the alphabet stay as they are.
std::string Util::Rot39(std::string_view text) {
    static_assert(ROT39_ALPHABET.size() == 78, "Rot39 swaps the two halves of a 78-character alphabet");
    std::string out(text);
    for (char& c : out)
        if (const size_t at = ROT39_ALPHABET.find(c); at != std::string_view::npos)
            c = ROT39_ALPHABET[(at + 39) % ROT39_ALPHABET.size()];
    return out;
}

void Util::SetLayerRecursively(engine::GameObject* obj, int layer) {
    if (!obj) return;
    obj->SetLayer(layer);
    for (Transform* child : obj->transform()->children())
        SetLayerRecursively(child->gameObject(), layer);
}

// Depth first, testing t before its children, so t itself can be the result and a deep match in an
// earlier branch wins over a shallow one in a later branch.
Transform* Util::FindChildRecursive(Transform* t, std::string_view name) {
    if (!t) return nullptr;
    if (t->gameObject()->name() == name) return t;
    for (Transform* child : t->children())
        if (Transform* found = FindChildRecursive(child, name)) return found;
    return nullptr;
}

// Unlike FindChildRecursive, this does not compare the name of t itself, and it asks Find at each
// level before going down into the children.
Transform* Util::FindDeepChild(Transform* t, std::string_view name) {
    if (!t) return nullptr;
    if (Transform* direct = t->Find(name)) return direct;
    for (Transform* child : t->children())
        if (Transform* found = FindDeepChild(child, name)) return found;
    return nullptr;
}

// Children go in before their parent, so t comes last. Entries already in list are kept.
void Util::GetTransformList(Transform* t, std::vector<Transform*>& list) {
    if (!t) return;
    for (Transform* child : t->children())
        GetTransformList(child, list);
    list.push_back(t);
}

Transform* Util::GetRootTransform(Transform* t) {
    return t ? t->root() : nullptr;
}

// Angle from a to b in degrees, -180 to 180, positive when the cross product of a and b points
// along normal: from the x axis to the y axis it is 90 with normal +z and -90 with -z. normal
// needs length 1, since it scales only the sine part; the lengths of a and b cancel out.
float Util::AngleSigned(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& normal) {
    return std::atan2(glm::dot(normal, glm::cross(a, b)), glm::dot(a, b)) * engine::RAD2DEG;
}

} // namespace pitlane::game
