/*
 * Tests the replaceable clock and the dynamic library wrapper. A ScopedClock installs a
 * ManualClock as the clock used by tickCount, sleepMs and clock(), and puts the previous one back
 * when its scope ends. A sleep on the manual clock advances time at once and also adds to
 * totalSlept. DynamicLibrary reports failures through error() and a null symbol, and moving one
 * hands the open library to the target.
 */
#include "platform/system/Clock.h"
#include "platform/system/DynamicLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, ManualClockMovesOnlyWhenToldAndSleepsWithoutWaiting)
{
    platform::ManualClock manual;
    {
        platform::ScopedClock scope(manual);
        EXPECT_EQ(platform::tickCount(), 0u);
        platform::sleepMs(60'000); // an hour of sleeps costs nothing
        // The sleep moved time by exactly its length; advance below adds to time but not to
        // totalSlept.
        EXPECT_EQ(platform::tickCount(), 60'000u);
        manual.advance(500);
        EXPECT_EQ(platform::tickCount(), 60'500u);
        EXPECT_EQ(manual.totalSlept(), 60'000u);
        EXPECT_EQ(platform::clock().now(), manual.now());
    }
    EXPECT_NE(&platform::clock(), static_cast<platform::Clock*>(&manual)) << "the scope puts the real clock back";
}

TEST(Clock, RealClockGivesAPlausibleLocalTime)
{
    const platform::LocalTime t = platform::clock().localTime();
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_LE(t.millisecond, 999);
}

TEST(DynamicLibrary, OpensFindsSymbolsAndFailsCleanly)
{
    platform::DynamicLibrary missing;
    EXPECT_FALSE(missing.open("/no/such/libmissing.so"));
    EXPECT_FALSE(missing.error().empty());
    // A library that failed to open yields no symbols.
    EXPECT_EQ(missing.symbol("cos"), nullptr);

    platform::DynamicLibrary libm;
    ASSERT_TRUE(libm.open("libm.so.6")) << libm.error();
    auto cosine = libm.function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(libm.symbol("NoSuchSymbolAnywhere"), nullptr);
    EXPECT_FALSE(libm.error().empty());

    platform::DynamicLibrary moved = std::move(libm);
    EXPECT_TRUE(moved.isOpen());
    // The moved-from object no longer holds the library.
    EXPECT_FALSE(libm.isOpen());
    moved.close();
    EXPECT_FALSE(moved.isOpen());
}

} // namespace
