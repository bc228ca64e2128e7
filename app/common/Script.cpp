/*
 * Turns script text into commands sorted by time and decides whether an expected value matches a
 * seen one. ParseScript checks verbs and argument counts up front, so the code that runs a command
 * can index its arguments directly. A bad line is reported by number and skipped while the rest is
 * still read, so one pass can report several mistakes.
 */
#include "app/common/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <set>
#include <sstream>

namespace pitlane::app {

namespace {
const std::set<std::string> kNoArgs = {"pause", "resume", "focus", "unfocus", "quit"};

const std::set<std::string> kComparisons = {"==", "!=", "<", "<=", ">", ">="};

// The entire text must be one finite number: "5s", " 5", "+5", "inf" and empty text are all
// refused.
bool ParseNumber(const std::string& text, double& out) {
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && std::isfinite(out);
}

bool ParseSeconds(const std::string& text, double& out) {
    return ParseNumber(text, out) && out >= 0;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    // Blank text has no first character to cut from, so it returns early as empty.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

constexpr std::string_view OPTIONS_MARK = "# options:";
} // namespace

bool IsComparison(const std::string& op) {
    return kComparisons.count(op) > 0;
}

// Compares as numbers when both sides are numeric, so a seen 5 equals "5.0"; otherwise as trimmed
// text, where only == and != make sense. why is set only for an ordering operator without two
// numbers.
bool Compare(const std::string& seen, bool seenIsNumber, double seenNumber, const std::string& op,
             const std::string& expected, std::string& why) {
    double want = 0;
    if (seenIsNumber && ParseNumber(expected, want)) {
        if (op == "==") return seenNumber == want;
        if (op == "!=") return seenNumber != want;
        if (op == "<") return seenNumber < want;
        if (op == "<=") return seenNumber <= want;
        if (op == ">") return seenNumber > want;
        // Only >= is left here, provided the operator has passed IsComparison.
        return seenNumber >= want;
    }
    if (op != "==" && op != "!=") {
        why = fmt::format("'{}' needs numbers on both sides", op);
        return false;
    }
    // Holds when the texts' equality agrees with the operator: equal texts for ==, different ones
    // for !=.
    return (Trim(seen) == Trim(expected)) == (op == "==");
}

ParsedScript ParseScript(const std::string& text) {
    ParsedScript result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Tested before comments are stripped, because the options line itself starts with '#'. A
        // later options line replaces an earlier one.
        if (const std::string trimmed = Trim(line); trimmed.rfind(OPTIONS_MARK, 0) == 0) {
            std::istringstream words(trimmed.substr(OPTIONS_MARK.size()));
            result.options.clear();
            for (std::string word; words >> word;)
                result.options.push_back(word);
            continue;
        }
        // A '#' starts a comment anywhere in the line, even inside quotes.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            result.errors.push_back(fmt::format("line {}: {}", number, why));
        };
        if (w.size() < 3 || w[0] != "at") {
            fail("expected 'at SECONDS COMMAND ...'");
            continue;
        }
        ScriptCommand cmd;
        cmd.line = number;
        if (!ParseSeconds(w[1], cmd.at)) {
            fail("bad time '" + w[1] + "'");
            continue;
        }
        cmd.verb = w[2];
        cmd.args.assign(w.begin() + 3, w.end());
        if (cmd.verb == "expect") {
            if (cmd.args.size() < 3 || !IsComparison(cmd.args[1])) {
                fail("expected 'expect SUBJECT OP VALUE' with OP one of == != < <= > >=");
                continue;
            }
            std::string value = cmd.args[2];
            // Words are rejoined with single spaces, so runs of spaces in the value shrink to one.
            for (size_t i = 3; i < cmd.args.size(); ++i)
                value += " " + cmd.args[i];
            // Quotes make an empty expected value possible: "" becomes empty text.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            cmd.args = {cmd.args[0], cmd.args[1], value};
            result.commands.push_back(std::move(cmd));
            continue;
        }
        size_t want = kNoArgs.count(cmd.verb) ? 0 : cmd.verb == "drag" || cmd.verb == "set" ? 2 : 1;
        bool known = kNoArgs.count(cmd.verb) || cmd.verb == "tap" || cmd.verb == "drag" ||
                     cmd.verb == "swipe" || cmd.verb == "key" || cmd.verb == "dump" || cmd.verb == "set";
        if (!known) {
            fail("unknown command '" + cmd.verb + "'");
            continue;
        }
        if (cmd.args.size() != want) {
            fail(fmt::format("'{}' takes {} argument(s)", cmd.verb, want));
            continue;
        }
        if (cmd.verb == "swipe" && cmd.args[0] != "left" && cmd.args[0] != "right" && cmd.args[0] != "up" &&
            cmd.args[0] != "down") {
            fail("swipe takes left, right, up or down");
            continue;
        }
        result.commands.push_back(std::move(cmd));
    }
    // Commands with equal times keep their order in the script, so a set followed by an expect at
    // the same second is checked after the write.
    std::stable_sort(result.commands.begin(), result.commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
    return result;
}

} // namespace pitlane::app
