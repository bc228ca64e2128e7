#pragma once
// One sink for every log line the game writes: the always-on lines and the switchable ones.
// Texts are UTF-8 and kept verbatim (rich-text tags such as <color=green> stay as text).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pitlane::engine {

enum class LogLevel { INFO, WARNING, ERROR };

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
  public:
    using Writer = std::function<void(const LogLine&)>;

    // Writes one line to the current writer (stderr unless replaced).
    static void Write(LogLevel level, std::string_view text);
    static void Info(std::string_view text) { Write(LogLevel::INFO, text); }
    static void Warning(std::string_view text) { Write(LogLevel::WARNING, text); }
    static void Error(std::string_view text) { Write(LogLevel::ERROR, text); }

    // Replaces the writer; an empty writer restores the default stderr writer.
    static void SetWriter(Writer writer);
    // When quiet, the default writer drops INFO lines (the runner's --quiet, benchmarks).
    static void SetQuiet(bool quiet);
};

// Routes every line to a writer while it lives, then puts back the writer that was there before.
class ScopedLogWriter {
  public:
    explicit ScopedLogWriter(LogSink::Writer writer);
    ~ScopedLogWriter();
    ScopedLogWriter(const ScopedLogWriter&) = delete;
    ScopedLogWriter& operator=(const ScopedLogWriter&) = delete;

  private:
    LogSink::Writer _previous;
};

// Captures every line written while it lives; tests use it to check log output.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear() { _lines.clear(); }

  private:
    std::vector<LogLine> _lines;
    LogSink::Writer _previous;
};

} // namespace pitlane::engine
