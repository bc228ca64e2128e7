#include "app/common/Script.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <set>
#include <sstream>

namespace pitlane::app {

namespace {
const std::set<std::string> kNoArgs = {"pause", "resume", "focus", "unfocus", "quit"};

bool ParseSeconds(const std::string& text, double& out) {
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && out >= 0;
}
} // namespace

ParsedScript ParseScript(const std::string& text) {
    ParsedScript result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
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
        size_t want = kNoArgs.count(cmd.verb) ? 0 : cmd.verb == "drag" ? 2 : 1;
        bool known = kNoArgs.count(cmd.verb) || cmd.verb == "tap" || cmd.verb == "drag" ||
                     cmd.verb == "swipe" || cmd.verb == "key" || cmd.verb == "dump";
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
    std::stable_sort(result.commands.begin(), result.commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
    return result;
}

} // namespace pitlane::app
