/*
 * Sends every log line through one replaceable process-wide writer, which prints to stderr by
 * default. ScopedLogWriter and LogCapture save the current writer, put their own in its place and
 * restore the saved one when destroyed, so nested ones must end in reverse order.
 */
#include "engine/platform/Log.h"

#include <cstdio>
#include <utility>

namespace pitlane::engine {

namespace {
bool g_quiet = false;

void DefaultWriter(const LogLine& line) {
    // Quiet applies only here; a replaced writer still gets INFO lines.
    if (g_quiet && line.level == LogLevel::INFO) return;
    const char* prefix = line.level == LogLevel::ERROR     ? "[error] "
                         : line.level == LogLevel::WARNING ? "[warn] "
                                                           : "";
    std::fprintf(stderr, "%s%s\n", prefix, line.text.c_str());
}

LogSink::Writer& CurrentWriter() {
    // Created on first use, so logging works even while other static objects are being built.
    static LogSink::Writer writer = DefaultWriter;
    return writer;
}
} // namespace

void LogSink::Write(LogLevel level, std::string_view text) {
    CurrentWriter()(LogLine{level, std::string(text)});
}

void LogSink::SetWriter(Writer writer) {
    CurrentWriter() = writer ? std::move(writer) : Writer(DefaultWriter);
}

void LogSink::SetQuiet(bool quiet) {
    g_quiet = quiet;
}

ScopedLogWriter::ScopedLogWriter(LogSink::Writer writer) : _previous(CurrentWriter()) {
    LogSink::SetWriter(std::move(writer));
}

ScopedLogWriter::~ScopedLogWriter() {
    CurrentWriter() = _previous;
}

LogCapture::LogCapture() : _previous(CurrentWriter()) {
    // The writer holds this object's address, which is why a capture cannot be copied.
    CurrentWriter() = [this](const LogLine& line) { _lines.push_back(line); };
}

LogCapture::~LogCapture() {
    CurrentWriter() = _previous;
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

size_t LogCapture::Count(std::string_view fragment) const {
    size_t n = 0;
    // A line counts once, however often it holds the fragment.
    for (const auto& line : _lines)
        if (line.text.find(fragment) != std::string::npos) ++n;
    return n;
}

} // namespace pitlane::engine
