/*
 * Keeps one process-wide log state: the file name, read once from the profile; a shared file
 * handle; and a count of live scopes. Writes inside any scope share a handle opened in append mode
 * on first use and closed when the outermost scope ends. Writes outside scopes open and close the
 * file each time. ResetRecognitionLog clears everything but the scope count.
 */
#include "RecognitionLog.h"

#include "app/App.h"
#include "platform/system/Clock.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

namespace cbr {
namespace {

struct LogState {
    bool initialised = false;
    std::string name;        // empty: no log
    std::FILE* file = nullptr; // open only inside a scope
    // Nesting depth of live CRecognitionLogScope objects; only the destructor that brings it to
    // zero closes the file.
    int scopes = 0;
};

LogState& state()
{
    static LogState s;
    return s;
}

void closeFile(LogState& s)
{
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

// On the first call of the run: the name, and a fresh file with its "opened" line.
void initialise(LogState& s)
{
    if (s.initialised) return;
    s.initialised = true;
    s.name = GetApp()->GetProfileString("CBR", "Log", "");
    if (s.name.empty()) return;
    std::FILE* f = std::fopen(s.name.c_str(), "w");
    if (!f) return; // a log that cannot be opened writes nothing and is not reported
    const std::time_t now = platform::clock().now();
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char stamp[64] = "";
    std::strftime(stamp, sizeof stamp, "%x %X", &tm);
    std::fprintf(f, "Colorbar Recognition Log opened %s\n", stamp);
    std::fclose(f);
}

void write(const char* format, std::va_list args)
{
    LogState& s = state();
    if (s.scopes > 0) {
        if (!s.file) s.file = std::fopen(s.name.c_str(), "a");
        if (!s.file) return;
        std::vfprintf(s.file, format, args);
        std::fflush(s.file);
        return;
    }
    std::FILE* f = std::fopen(s.name.c_str(), "a");
    if (!f) return;
    std::vfprintf(f, format, args);
    std::fclose(f);
}

} // namespace

bool RecognitionLogEnabled()
{
    LogState& s = state();
    initialise(s);
    return !s.name.empty();
}

void OpenRecognitionLog(const char* format, ...)
{
    LogState& s = state();
    initialise(s);
    if (s.name.empty()) return;
    if (!format) {
        // The shared handle is closed before removal, so the next write in a scope reopens the
        // name and creates a new file.
        closeFile(s);
        std::remove(s.name.c_str());
        return;
    }
    std::va_list args;
    va_start(args, format);
    write(format, args);
    va_end(args);
}

void LogTimestamp()
{
    if (!RecognitionLogEnabled()) return;
    const platform::LocalTime t = platform::clock().localTime();
    OpenRecognitionLog("%02d:%02d:%02d (0x%08lx ticks)\n", t.hour, t.minute, t.second,
                       static_cast<unsigned long>(platform::tickCount()));
}

void ResetRecognitionLog()
{
    LogState& s = state();
    closeFile(s);
    const int scopes = s.scopes;
    // The scope count is kept so that live scopes still balance in their destructors. initialised
    // is false again, so the next call rereads the name and starts a fresh file.
    s = LogState{};
    s.scopes = scopes;
}

CRecognitionLogScope::CRecognitionLogScope()
{
    ++state().scopes;
}

CRecognitionLogScope::~CRecognitionLogScope()
{
    LogState& s = state();
    if (--s.scopes == 0) closeFile(s);
}

} // namespace cbr
