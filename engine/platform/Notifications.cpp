/*
 * Keeps a list of scheduled notifications, one per id, in memory or mirrored to a JSON file. The
 * file version builds on the memory version: its constructor loads the list, and each change goes
 * to the base class first and is then saved whole. Save writes a temporary file and renames it
 * over the real one, so a failed write leaves the previous list in place. Nothing here fires a
 * notification; the code only stores what is pending.
 */
#include "engine/platform/Notifications.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace pitlane::engine {

namespace {

constexpr int FILE_VERSION = 1;

bool ValidId(const std::string& id) {
    if (!id.empty()) return true;
    LogSink::Warning("Notification not scheduled: it has no id");
    return false;
}

} // namespace

// ---- MemoryNotifications ----

bool MemoryNotifications::Schedule(const std::string& id, const std::string& title, const std::string& body,
                                   std::int64_t fireAt) {
    if (!ValidId(id)) return false;
    LocalNotification item{id, title, body, fireAt};
    // The id is the key: scheduling a known id replaces its title, body and time instead of adding
    // a second entry.
    auto it =
        std::find_if(_items.begin(), _items.end(), [&](const LocalNotification& n) { return n.id == id; });
    if (it != _items.end())
        *it = std::move(item);
    else
        _items.push_back(std::move(item));
    return true;
}

void MemoryNotifications::Cancel(const std::string& id) {
    std::erase_if(_items, [&](const LocalNotification& n) { return n.id == id; });
}

std::vector<LocalNotification> MemoryNotifications::Pending() const {
    std::vector<LocalNotification> out = _items;
    std::sort(out.begin(), out.end(), [](const LocalNotification& a, const LocalNotification& b) {
        // Equal times are ordered by id, so the result does not depend on the order of scheduling:
        // "b" at 50, "c" at 90 and "a" at 90 come out as b, a, c.
        return a.fireAt != b.fireAt ? a.fireAt < b.fireAt : a.id < b.id;
    });
    return out;
}

// ---- FileNotifications ----

FileNotifications::FileNotifications(std::filesystem::path dataDir) : _path(std::move(dataDir) / FILE_NAME) {
    Load();
}

void FileNotifications::Load() {
    _items.clear();
    std::error_code ec;
    // A missing file is normal before the first save, so it gives no warning. The error code keeps
    // exists from throwing.
    if (!std::filesystem::exists(_path, ec)) return;
    std::ifstream in(_path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        LogSink::Warning(fmt::format("Notifications: cannot read {}; starting with none", _path.string()));
        return;
    }
    // The last argument turns exceptions off; broken text, an empty file included, yields a
    // discarded value that is tested next.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("notifications") ||
        !doc["notifications"].is_array()) {
        LogSink::Warning(fmt::format("Notifications: {} is malformed; starting with none", _path.string()));
        return;
    }
    size_t skipped = 0;
    for (const auto& entry : doc["notifications"]) {
        // The order matters: value() throws on anything but an object, so is_object comes first. A
        // missing title or body counts as an empty string, but one of another type rejects the
        // entry.
        bool ok = entry.is_object() && entry.contains("id") && entry["id"].is_string() &&
                  entry.contains("fireAt") && entry["fireAt"].is_number_integer() &&
                  entry.value("title", nlohmann::json("")).is_string() &&
                  entry.value("body", nlohmann::json("")).is_string();
        std::string id = ok ? entry["id"].get<std::string>() : std::string();
        if (!ok || id.empty()) {
            ++skipped;
            continue;
        }
        // The base version is called on purpose: the overriding one would rewrite the file for
        // each entry read. If an id appears twice, the later entry wins.
        MemoryNotifications::Schedule(id, entry.value("title", std::string()),
                                      entry.value("body", std::string()),
                                      entry["fireAt"].get<std::int64_t>());
    }
    if (skipped > 0)
        LogSink::Warning(
            fmt::format("Notifications: skipped {} malformed entries in {}", skipped, _path.string()));
}

bool FileNotifications::Save() const {
    nlohmann::ordered_json doc;
    doc["version"] = FILE_VERSION;
    doc["notifications"] = nlohmann::ordered_json::array();
    // Pending() gives a sorted copy, so the same set of notifications gives the same file.
    for (const auto& n : Pending())
        doc["notifications"].push_back(
            {{"id", n.id}, {"title", n.title}, {"body", n.body}, {"fireAt", n.fireAt}});
    // Texts come from the game; bytes that are not UTF-8 are replaced rather than failing the write.
    std::string text = doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";

    std::error_code ec;
    // A failure here is not checked, because opening the temporary file then fails and is reported
    // below.
    std::filesystem::create_directories(_path.parent_path(), ec);
    std::filesystem::path temporary = _path;
    temporary += ".tmp";
    {
        // The inner block closes the stream before the rename, since Windows does not rename a
        // file that is still open this way.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            LogSink::Error(fmt::format("Notifications: cannot write {}", temporary.string()));
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, _path, ec);
    if (ec) {
        LogSink::Error(fmt::format("Notifications: cannot replace {}: {}", _path.string(), ec.message()));
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

bool FileNotifications::Schedule(const std::string& id, const std::string& title, const std::string& body,
                                 std::int64_t fireAt) {
    // A refused id returns before Save, so the file is not touched. If only Save fails, the result
    // is false but the notification stays in the list, and the next successful save writes it.
    return MemoryNotifications::Schedule(id, title, body, fireAt) && Save();
}

void FileNotifications::Cancel(const std::string& id) {
    size_t before = _items.size();
    MemoryNotifications::Cancel(id);
    // An unknown id changes nothing, so the file is not rewritten.
    if (_items.size() != before) Save();
}

void FileNotifications::CancelAll() {
    MemoryNotifications::CancelAll();
    Save();
}

} // namespace pitlane::engine
