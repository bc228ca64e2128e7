#pragma once
// Opens a web page or a mail form outside the game (store page, privacy policy, support mail). Only
// http, https and mailto links are opened; anything else is refused with a log line.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace pitlane::engine {

// The scheme before ':' in lower case, or empty when the text does not start with one.
std::string UrlScheme(std::string_view url);
// An http or https URL with a host, or a mailto URL with something after the colon; no blanks or
// control characters anywhere, at most MAX_URL_LENGTH bytes.
bool IsOpenableUrl(std::string_view url);
constexpr size_t MAX_URL_LENGTH = 8192;
// A file:// URI for an absolute local path, every byte but unreserved ones and '/' percent-encoded;
// empty for a relative path or one holding control characters.
std::string FileUriForPath(std::string_view absolutePath);

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // True when the URL was handed on; false when refused or the hand-over failed.
    virtual bool Open(const std::string& url) = 0;
    // Shows a local folder in the desktop's file browser; false when refused or the hand-over failed.
    virtual bool OpenFolder(const std::string& absolutePath) = 0;
};

// Hands the URL to the desktop's opener program (xdg-open) as a single argument, never through a
// shell. The program runs on its own; finished ones are reaped on later calls.
class XdgUrlOpener final : public UrlOpener {
  public:
    explicit XdgUrlOpener(std::string program = "xdg-open") : _program(std::move(program)) {}
    ~XdgUrlOpener() override;
    XdgUrlOpener(const XdgUrlOpener&) = delete;
    XdgUrlOpener& operator=(const XdgUrlOpener&) = delete;

    bool Open(const std::string& url) override;
    bool OpenFolder(const std::string& absolutePath) override;
    // Collects programs that have finished; true when none is left running.
    bool ReapFinished();

  private:
    bool Launch(const std::string& argument);

    std::string _program;
    std::vector<pid_t> _children;
};

// Keeps every URL asked for; answers as the real opener would (refusing what it refuses).
class RecordingUrlOpener final : public UrlOpener {
  public:
    bool Open(const std::string& url) override;
    // Records the folder's file:// URI.
    bool OpenFolder(const std::string& absolutePath) override;

    const std::vector<std::string>& urls() const { return _urls; }
    // The last URL asked for, or empty.
    std::string Last() const { return _urls.empty() ? std::string() : _urls.back(); }
    void Clear() { _urls.clear(); }

  private:
    std::vector<std::string> _urls;
};

} // namespace pitlane::engine
