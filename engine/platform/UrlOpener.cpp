/*
 * Checks links and folder paths and passes them to an external opener program that runs beside the
 * game. Open filters a URL and OpenFolder turns a path into a file URI; both end in Launch, which
 * spawns the program and stores its pid. Both also reap finished children first, so the pid list
 * does not grow with dead processes. The recording opener checks its input too, but stores text
 * instead of starting anything.
 */
#include "engine/platform/UrlOpener.h"

#include "engine/platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace pitlane::engine {

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// What the log may show of a refused URL: short, and with no control characters.
std::string ForLog(std::string_view url) {
    std::string out;
    // The unsigned cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative,
    // count as below 0x20 and turn into '?'.
    for (char c : url.substr(0, 120))
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (url.size() > 120) out += "...";
    return out;
}

} // namespace

std::string UrlScheme(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !IsAsciiLetter(url[0])) return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        bool ok = IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!ok) return {};
        scheme += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return scheme;
}

bool IsOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > MAX_URL_LENGTH) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    std::string scheme = UrlScheme(url);
    // Skips the scheme and its colon. With no scheme nothing is skipped, and the URL fails both
    // scheme checks below.
    std::string_view rest = url.substr(scheme.size() + (scheme.empty() ? 0 : 1));
    if (scheme == "http" || scheme == "https") {
        if (rest.substr(0, 2) != "//") return false;
        rest.remove_prefix(2);
        // Without any of these characters hostEnd is npos, and substr then takes the whole rest.
        size_t hostEnd = rest.find_first_of("/?#");
        std::string_view authority = rest.substr(0, hostEnd);
        // The host is what follows any user info; it must not be empty.
        size_t at = authority.rfind('@');
        std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
        return !host.empty() && host.front() != ':';
    }
    if (scheme == "mailto") return !rest.empty();
    return false;
}

std::string FileUriForPath(std::string_view absolutePath) {
    if (absolutePath.empty() || absolutePath.front() != '/') return {};
    std::string uri = "file://";
    for (char c : absolutePath) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) return {};
        bool keep = IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                    c == '/';
        uri += keep ? std::string(1, c) : fmt::format("%{:02X}", b);
    }
    return uri;
}

// Does not wait: a program still running carries on after this object is gone.
XdgUrlOpener::~XdgUrlOpener() {
    ReapFinished();
}

bool XdgUrlOpener::ReapFinished() {
    std::erase_if(_children, [](pid_t pid) {
        int status = 0;
        // WNOHANG makes waitpid return 0 for a child still running, which keeps its pid listed.
        // ECHILD means there is no such child left to collect, so that pid is dropped too instead
        // of staying forever.
        pid_t r = waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
    return _children.empty();
}

bool XdgUrlOpener::Open(const std::string& url) {
    ReapFinished();
    if (!IsOpenableUrl(url)) {
        LogSink::Warning(
            fmt::format("Not opening URL \"{}\": only http, https and mailto links are opened", ForLog(url)));
        return false;
    }
    return Launch(url);
}

bool XdgUrlOpener::OpenFolder(const std::string& absolutePath) {
    ReapFinished();
    std::string uri = FileUriForPath(absolutePath);
    // Encoding can turn one byte into three, so the length is checked on the finished URI, not on
    // the path.
    if (uri.empty() || uri.size() > MAX_URL_LENGTH) {
        LogSink::Warning(fmt::format("Not opening folder \"{}\": not an absolute path of printable characters",
                                     ForLog(absolutePath)));
        return false;
    }
    return Launch(uri);
}

bool XdgUrlOpener::Launch(const std::string& url) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The opener reads nothing from the game, and gets a clean signal mask and default handlers.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // The mask and the default set above take effect only with these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // argv needs writable char pointers, hence local copies, which must outlive the spawn call.
    std::string program = _program;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Looks the program up in PATH. The error comes back as the return value, not in errno, so rc
    // is what strerror gets below.
    int rc = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        LogSink::Warning(fmt::format("Could not start {} to open a URL: {}", _program, std::strerror(rc)));
        return false;
    }
    // True from here means the program started, not that it managed to show the page.
    _children.push_back(pid);
    return true;
}

bool RecordingUrlOpener::Open(const std::string& url) {
    // Stored before the check, so refused URLs are recorded as well; OpenFolder below records
    // accepted paths only.
    _urls.push_back(url);
    return IsOpenableUrl(url);
}

bool RecordingUrlOpener::OpenFolder(const std::string& absolutePath) {
    std::string uri = FileUriForPath(absolutePath);
    if (uri.empty()) return false;
    _urls.push_back(uri);
    return true;
}

} // namespace pitlane::engine
