#pragma once
// Time through one injectable seam, so deadlines, pauses and time stamps are
// deterministic in tests: the real clock by default, a manual one in tests.

#include <cstdint>
#include <ctime>

namespace platform {

struct LocalTime {
    int year;        // e.g. 2026
    int month;       // 1..12
    int day;         // 1..31
    int hour;        // 0..23
    int minute;      // 0..59
    int second;      // 0..59
    int millisecond; // 0..999
    int dayOfWeek;   // 0 Sunday .. 6 Saturday
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the program started (the tick count); wraps as a 32-bit value.
    virtual std::uint32_t tickCount() = 0;
    virtual std::time_t now() = 0;
    virtual LocalTime localTime() = 0;
    virtual void sleep(std::uint32_t milliseconds) = 0;
};

// The clock every caller uses.
Clock& clock();
// Replaces the clock (null puts the real one back). The caller keeps ownership.
void setClock(Clock* clock);

inline std::uint32_t tickCount() { return clock().tickCount(); }
inline void sleepMs(std::uint32_t milliseconds) { clock().sleep(milliseconds); }

// A clock that moves only when told to; sleep advances it without waiting.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::time_t start = 1767225600 /* 2026-01-01 00:00:00 UTC */) : now_(start) {}
    std::uint32_t tickCount() override { return ticks_; }
    std::time_t now() override { return now_ + ticks_ / 1000; }
    LocalTime localTime() override;
    void sleep(std::uint32_t milliseconds) override { advance(milliseconds); slept_ += milliseconds; }

    void advance(std::uint32_t milliseconds) { ticks_ += milliseconds; }
    std::uint64_t totalSlept() const { return slept_; }

private:
    std::time_t now_;
    std::uint32_t ticks_ = 0;
    std::uint64_t slept_ = 0;
};

// Installs a clock for the life of a scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& c) { setClock(&c); }
    ~ScopedClock() { setClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace platform
