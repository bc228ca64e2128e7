#pragma once
// Local notifications the game schedules for later ("your race is ready"). The desktop keeps them in
// a JSON file in the data folder, so what is pending survives a restart and "nothing pending at
// launch" can be checked; tests may use the in-memory one.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pitlane::engine {

struct LocalNotification {
    std::string id;
    std::string title;
    std::string body;
    std::int64_t fireAt = 0; // unix seconds

    bool operator==(const LocalNotification&) const = default;
};

class Notifications {
  public:
    virtual ~Notifications() = default;
    // Schedules a notification; one with the same id is replaced. False for an empty id (logged) or,
    // for the file-backed one, when it could not be stored.
    virtual bool Schedule(const std::string& id, const std::string& title, const std::string& body,
                          std::int64_t fireAt) = 0;
    virtual void Cancel(const std::string& id) = 0;
    virtual void CancelAll() = 0;
    // Everything scheduled and not cancelled, earliest first (ties by id).
    virtual std::vector<LocalNotification> Pending() const = 0;
};

class MemoryNotifications : public Notifications {
  public:
    bool Schedule(const std::string& id, const std::string& title, const std::string& body,
                  std::int64_t fireAt) override;
    void Cancel(const std::string& id) override;
    void CancelAll() override { _items.clear(); }
    std::vector<LocalNotification> Pending() const override;

  protected:
    std::vector<LocalNotification> _items;
};

// Reads FILE_NAME in the data folder at construction and rewrites it (whole, through a temporary
// file) on every change. A missing file is an empty list; a malformed one is an empty list with a
// log line, and is replaced on the next change.
class FileNotifications final : public MemoryNotifications {
  public:
    static constexpr const char* FILE_NAME = "notifications.json";

    explicit FileNotifications(std::filesystem::path dataDir);

    bool Schedule(const std::string& id, const std::string& title, const std::string& body,
                  std::int64_t fireAt) override;
    void Cancel(const std::string& id) override;
    void CancelAll() override;

    const std::filesystem::path& path() const { return _path; }

  private:
    void Load();
    bool Save() const;

    std::filesystem::path _path;
};

} // namespace pitlane::engine
