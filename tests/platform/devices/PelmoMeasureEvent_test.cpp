/*
 * Checks a typed property bag and the event that reads scan properties from it. The bag stores
 * named values with a type, an element size and a count. A read succeeds only when all three match
 * the stored entry and the caller's buffer can hold the values. The event shares the bag through a
 * shared pointer and builds per-index names by appending the decimal index, so data set 12 is read
 * from "SpectralDataSet12". An event built without a bag fails every read.
 */
#include "platform/devices/PelmoMeasureEvent.h"

#include <gtest/gtest.h>

using devices::PropertyBag;
using devices::ValueType;

namespace {

TEST(PropertyBag, ReadsNeedTheSameTypeElementSizeAndCount)
{
    PropertyBag bag;
    const float values[3] = {1.5f, 2.5f, 3.5f};
    bag.setFloatArray("Data", values, 3);
    bag.setInt16("Count", 3);

    float out[4] = {};
    // The 16-byte buffer is larger than the 12 bytes needed, and the extra room is accepted.
    EXPECT_TRUE(bag.get("Data", ValueType::Float, 4, 3, out, sizeof out));
    EXPECT_EQ(out[2], 3.5f);
    // Refused in turn: wrong type, wrong element size, count too small, count too large, an absent
    // name, and a stored Int16 read as Int32.
    struct Row { const char* name; ValueType type; int size; int count; } refused[] = {
        {"Data", ValueType::Double, 8, 3}, {"Data", ValueType::Float, 8, 3}, {"Data", ValueType::Float, 4, 2},
        {"Data", ValueType::Float, 4, 4},  {"Missing", ValueType::Float, 4, 3}, {"Count", ValueType::Int32, 4, 1},
    };
    for (const Row& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(bag.get(r.name, r.type, r.size, r.count, out, sizeof out));
    }
    // 8 bytes cannot hold three 4-byte floats.
    EXPECT_FALSE(bag.get("Data", ValueType::Float, 4, 3, out, 8)) << "a buffer too small for the values";
    // Per its message, 3 is a byte count that is no whole number of 2-byte Int16 elements.
    EXPECT_FALSE(bag.set("Bad", ValueType::Int16, 2, values, 3)) << "byte count that does not fit the type";
}

TEST(PropertyBag, TextIsCutTo255Characters)
{
    PropertyBag bag;
    bag.setText("Long", std::string(300, 'x'));
    std::string text;
    ASSERT_TRUE(bag.getText("Long", text));
    EXPECT_EQ(text.size(), 255u);
}

TEST(PelmoMeasureEvent, ReadsTheScanProperties)
{
    auto bag = std::make_shared<PropertyBag>();
    bag->setInt16("NumWavelengths", 35);
    bag->setInt16("NumSpectralDataSets", 13);
    float spectrum[35];
    for (int i = 0; i < 35; ++i) spectrum[i] = static_cast<float>(i);
    bag->setFloatArray("SpectralDataSet12", spectrum, 35);
    bag->setFloat("PatchBeginXPos12", 40.25f);

    CPelmoMeasureEvent event(bag);
    std::uint16_t n = 0;
    ASSERT_TRUE(event.GetNumWavelengths(n));
    EXPECT_EQ(n, 35);
    ASSERT_TRUE(event.GetNumSpectralDataSets(n));
    EXPECT_EQ(n, 13);
    float out[35] = {};
    ASSERT_TRUE(event.GetSpectralDataSet(12, out, 35)) << "data set 12 is named with the digits 1 and 2";
    EXPECT_EQ(out[34], 34.0f);
    EXPECT_FALSE(event.GetSpectralDataSet(12, out, 31)) << "the wrong count";
    // No "SpectralDataSet1" was stored, and the stored "SpectralDataSet12" does not answer for it.
    EXPECT_FALSE(event.GetSpectralDataSet(1, out, 35));
    EXPECT_FALSE(event.GetSpectralDataSet(-1, out, 35));
    float begin = 0;
    ASSERT_TRUE(event.GetFloat("PatchBeginXPos12", begin));
    EXPECT_EQ(begin, 40.25f);
    EXPECT_FALSE(event.GetFloat("PatchEndXPos12", begin));

    CPelmoMeasureEvent empty;
    EXPECT_FALSE(empty.GetNumWavelengths(n));
}

} // namespace
