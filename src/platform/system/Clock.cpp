/*
 * Provides the real clock behind the Clock seam, the process-wide switch to an installed clock,
 * and ManualClock's calendar time. clock() returns the installed clock when one is set, and
 * otherwise a system clock created on first use; setClock only swaps the pointer.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

LocalTime fromTm(const std::tm& tm, int millisecond)
{
    // struct tm counts years from 1900 and months from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millisecond, tm.tm_wday};
}

class SystemClock : public Clock {
public:
    // Measured from this clock's creation and cut to 32 bits, so it wraps after about 49.7 days.
    std::uint32_t tickCount() override
    {
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    std::time_t now() override { return std::time(nullptr); }
    LocalTime localTime() override
    {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        // The millisecond comes from the same instant as the seconds, so the two parts agree.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        std::tm tm{};
        ::localtime_r(&seconds, &tm);
        return fromTm(tm, static_cast<int>(ms));
    }
    void sleep(std::uint32_t milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*> installed{nullptr};

} // namespace

Clock& clock()
{
    // The acquire load pairs with setClock's release store, so a clock installed on one thread is
    // seen fully built on another.
    Clock* c = installed.load(std::memory_order_acquire);
    return c ? *c : systemClock();
}

void setClock(Clock* clock)
{
    installed.store(clock, std::memory_order_release);
}

LocalTime ManualClock::localTime()
{
    const std::time_t seconds = now();
    std::tm tm{};
    ::localtime_r(&seconds, &tm);
    // Ticks give both parts: after 2500 ms, now() is two seconds past the start and the
    // millisecond is 500.
    return fromTm(tm, static_cast<int>(ticks_ % 1000));
}

} // namespace platform
