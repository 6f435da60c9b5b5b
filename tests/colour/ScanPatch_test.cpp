/*
 * Tests turning a measurement's property bag into scan patches, copying patches, sorting pointer
 * arrays, mapping a patch position to a key number, and averaging spectra into a group that
 * remembers its most chromatic member. scan() writes a patch count, a value count and, for each
 * patch, a float array plus begin and end positions under indexed names; the loading tests then
 * remove or retype single properties to reach each refusal. A load either replaces the array or
 * appends to it, and the tests pin down which failures leave earlier patches in place and which
 * empty the array.
 */
#include "colour/ReflectanceGroup.h"
#include "colour/ScanPatch.h"
#include "platform/devices/PelmoMeasureEvent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A scan of `count` patches with `values` values each: patch n reads n + 1 at
// every wavelength and 10 + n in the further values, and lies at
// [10 n, 10 n + 6] mm.
std::shared_ptr<devices::PropertyBag> scan(int count, int values, int declaredValues = -1)
{
    auto bag = std::make_shared<devices::PropertyBag>();
    // declaredValues lets the declared value count differ from the number of floats actually
    // written.
    bag->setInt16("NumWavelengths", static_cast<std::int16_t>(declaredValues < 0 ? values : declaredValues));
    bag->setInt16("NumSpectralDataSets", static_cast<std::int16_t>(count));
    for (int n = 0; n < count; ++n) {
        std::vector<float> data(static_cast<std::size_t>(values), static_cast<float>(n + 1));
        // Values past the 31st become the further values, 10 + n, so they differ from the
        // reflectances.
        for (int w = 31; w < values; ++w) data[static_cast<std::size_t>(w)] = static_cast<float>(10 + n);
        const std::string i = std::to_string(n);
        bag->setFloatArray("SpectralDataSet" + i, data.data(), values);
        bag->setFloat("PatchBeginXPos" + i, static_cast<float>(10 * n));
        bag->setFloat("PatchEndXPos" + i, static_cast<float>(10 * n + 6));
    }
    return bag;
}

TEST(ScanPatchArray, LoadsSpectraPositionsAndWidths)
{
    CScanPatchArray patches;
    ASSERT_TRUE(patches.LoadFromMeasurement(CPelmoMeasureEvent(scan(3, 31)), false));
    ASSERT_EQ(patches.GetSize(), 3);
    const CScanPatch* p = patches.GetAt(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetState(), 1);
    EXPECT_EQ(p->GetBegin(), 20.0);
    // Width is end minus begin: 26 - 20 = 6 for patch 2.
    EXPECT_EQ(p->GetWidth(), 6.0);
    EXPECT_EQ(p->GetReflectances()->GetAt(0), 3.0);
    EXPECT_EQ(p->GetReflectances()->GetAt(30), 3.0);
    // A freshly loaded patch's current curve is the same pointer as its own reflectances.
    EXPECT_EQ(p->GetCurrentReflectances(), p->GetReflectances());
    // Out-of-range indices give null rather than failing.
    EXPECT_EQ(patches.GetAt(3), nullptr);
    EXPECT_EQ(patches.GetAt(-1), nullptr);
}

TEST(ScanPatchArray, ValueCountDecidesTheFurtherValues)
{
    struct Row { const char* name; int values; bool loads; double further; } rows[] = {
        {"35 values fill the further four", 35, true, 11.0},
        {"31 values leave them 0", 31, true, 0.0},
        {"30 values are refused", 30, false, 0.0},
        {"36 values are refused", 36, false, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScanPatchArray patches;
        ASSERT_TRUE(patches.LoadFromMeasurement(CPelmoMeasureEvent(scan(1, 31)), false)); // something held before
        const bool loaded = patches.LoadFromMeasurement(CPelmoMeasureEvent(scan(2, row.values)), false);
        EXPECT_EQ(loaded, row.loads);
        if (!row.loads) {
            EXPECT_EQ(patches.GetSize(), 1) << "a refused scan leaves the array untouched";
            continue;
        }
        ASSERT_EQ(patches.GetSize(), 2);
        EXPECT_EQ(patches.GetAt(0)->GetReflectances()->GetAt(30), 1.0);
        std::uint16_t words[35] = {};
        patches.GetAt(1)->GetReflectances()->GetAllAsWords(words);
        // Patch 1 reads 2.0 everywhere, which is 200 hundredths.
        EXPECT_EQ(words[30], 200u);
        // With 35 values, patch 1's further values are 11, which is 1100 hundredths; with 31
        // values they stay 0.
        for (int i = 31; i < 35; ++i) EXPECT_EQ(words[i], static_cast<std::uint16_t>(row.further * 100.0));
    }
}

TEST(ScanPatchArray, RefusesAScanWithoutPatchesOrCounts)
{
    CScanPatchArray patches;
    EXPECT_FALSE(patches.LoadFromMeasurement(CPelmoMeasureEvent(scan(0, 31)), false));
    auto noCount = scan(2, 31);
    noCount->remove("NumSpectralDataSets");
    EXPECT_FALSE(patches.LoadFromMeasurement(CPelmoMeasureEvent(noCount), false));
    auto wrongType = scan(2, 31);
    wrongType->setFloat("NumWavelengths", 31.0f); // a float where a 16-bit count belongs
    EXPECT_FALSE(patches.LoadFromMeasurement(CPelmoMeasureEvent(wrongType), false));
    // None of the three refusals left a patch behind.
    EXPECT_EQ(patches.GetSize(), 0);
}

TEST(ScanPatchArray, AppendsOrReplaces)
{
    CScanPatchArray patches;
    ASSERT_TRUE(patches.LoadFromMeasurement(CPelmoMeasureEvent(scan(2, 31)), true)); // empty: plain load
    ASSERT_TRUE(patches.LoadFromMeasurement(CPelmoMeasureEvent(scan(3, 31)), true));
    ASSERT_EQ(patches.GetSize(), 5);
    EXPECT_EQ(patches.GetAt(2)->GetReflectances()->GetAt(0), 1.0); // the appended scan's first patch
    ASSERT_TRUE(patches.LoadFromMeasurement(CPelmoMeasureEvent(scan(3, 31)), false));
    // Without append, the third scan replaces all five patches.
    EXPECT_EQ(patches.GetSize(), 3);
}

TEST(ScanPatchArray, AReadFailurePartWayEmptiesTheArrayEvenWhenAppending)
{
    struct Row { const char* name; std::string missing; } rows[] = {
        {"spectrum", "SpectralDataSet3"},
        {"begin", "PatchBeginXPos3"},
        {"end", "PatchEndXPos3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScanPatchArray patches;
        ASSERT_TRUE(patches.LoadFromMeasurement(CPelmoMeasureEvent(scan(4, 31)), false));
        auto broken = scan(10, 31);
        // Only patch 3 of ten loses a property, after patches 0 to 2 have been read without
        // trouble.
        broken->remove(row.missing);
        EXPECT_FALSE(patches.LoadFromMeasurement(CPelmoMeasureEvent(broken), true));
        // The array is emptied, not restored: the four earlier patches are gone too, unlike the
        // refusals above, which leave it untouched.
        EXPECT_EQ(patches.GetSize(), 0);
    }
}

TEST(ScanPatch, CopiesKeepTheirOwnCurrentCurve)
{
    CScanPatchArray source;
    ASSERT_TRUE(source.LoadFromMeasurement(CPelmoMeasureEvent(scan(2, 31)), false));
    source.GetAt(1)->SetIndex(7);
    CScanPatchArray copy;
    copy = source;
    copy = copy; // self-assignment changes nothing
    ASSERT_EQ(copy.GetSize(), 2);
    const CScanPatch* c = copy.GetAt(1);
    // Each copied patch is a new object, not a shared pointer.
    EXPECT_NE(c, source.GetAt(1));
    EXPECT_EQ(c->GetIndex(), 7);
    // The copy's current curve points at its own reflectances, not at the source's.
    EXPECT_EQ(c->GetCurrentReflectances(), c->GetReflectances());
    EXPECT_EQ(c->GetReflectances()->GetAt(5), 2.0);

    CScanPatch assigned;
    assigned = *source.GetAt(0);
    EXPECT_EQ(assigned.GetCurrentReflectances(), assigned.GetReflectances());
    EXPECT_EQ(assigned.GetBegin(), 0.0);
    // Assigning a single patch carries its position and width along.
    EXPECT_EQ(assigned.GetWidth(), 6.0);
}

TEST(ScanPatch, NewPatchDefaults)
{
    CScanPatch p;
    EXPECT_EQ(p.GetState(), 0);
    EXPECT_EQ(p.GetIndex(), -1);
    EXPECT_EQ(p.GetWidth(), 0.0);
    EXPECT_EQ(p.GetBegin(), 0.0);
    EXPECT_EQ(p.GetPatchType(), 7);
    EXPECT_TRUE(p.GetReflectances()->IsZero());
}

int compareInts(const void* a, const void* b)
{
    // SortPointerArray hands the comparator pointers to elements that are themselves int pointers,
    // so the value compared is two dereferences away.
    const int x = **static_cast<const int* const*>(a);
    const int y = **static_cast<const int* const*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

TEST(SortPointerArray, SortsThePointersByTheCallersOrder)
{
    int values[] = {5, 1, 4, 2, 3};
    std::vector<int*> empty;
    // An empty array returns 0; a single element returns 1 and stays where it is.
    EXPECT_EQ(SortPointerArray(empty, compareInts), 0);
    std::vector<int*> one{&values[0]};
    EXPECT_EQ(SortPointerArray(one, compareInts), 1);
    EXPECT_EQ(one[0], &values[0]);
    std::vector<int*> all{&values[0], &values[1], &values[2], &values[3], &values[4]};
    EXPECT_EQ(SortPointerArray(all, compareInts), 1);
    // The pointers are reordered, not the values: after sorting, all[i] points at i + 1.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(*all[static_cast<std::size_t>(i)], i + 1);
}

TEST(KeyNumberFromPosition, KeyBoundaries)
{
    // Key width 10, 8 keys, first key 1 unless stated, total width 100.
    struct Row {
        const char* name;
        double keyWidth;
        int side;
        bool centred;
        double firstKey;
        int keyCount;
        double begin, width, total;
        int key;
        bool inside;
    } rows[] = {
        {"centre inside key 1", 10, 1, false, 1, 8, 0, 4, 100, 1, true},
        {"centre exactly 0 is key 1", 10, 1, false, 1, 8, -2, 4, 100, 1, true},
        {"x / width = 2.0 belongs to key 3", 10, 1, false, 1, 8, 18, 4, 100, 3, true},
        {"just below the boundary", 10, 1, false, 1, 8, 17.9, 4, 100, 2, true},
        {"centre before the keys", 10, 1, false, 1, 8, -5, 4, 100, 1, false},
        {"centre beyond the last key", 10, 1, false, 1, 8, 85, 4, 100, 8, false},
        {"last key exactly filled", 10, 1, false, 1, 8, 75, 4, 100, 8, true},
        {"first key 3 shifts two keys", 10, 1, false, 3, 8, 0, 4, 100, 3, true},
        // Side 4 mirrors: begin 0, width 10, total 100 puts the centre at 95.
        {"side 4 mirrors", 10, 4, false, 1, 12, 0, 10, 100, 10, true},
        {"side 0 mirrors", 10, 0, false, 1, 12, 0, 10, 100, 10, true},
        // Centred: 8 keys of 10 over a sheet of 60 add (80 - 60) / 2 = 10.
        {"centred", 10, 1, true, 1, 8, 0, 4, 60, 2, true},
        {"no key width", 0, 1, false, 1, 8, 10, 4, 100, 1, false},
        {"negative key width", -10, 1, false, 1, 8, 10, 4, 100, 1, false},
        {"not a number", 10, 1, false, 1, 8, std::numeric_limits<double>::quiet_NaN(), 4, 100, 1, false},
    };
    // The centre is begin + width / 2, and the key is the whole part of centre / key width plus
    // the first key. Begin 18 and width 4 give centre 20, and 20 / 10 = 2.0, so key 3. Begin 85
    // gives centre 87 and key 9, past the 8 keys, so key 8 comes back marked outside. Begin -5
    // gives centre -3, key 1, outside.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The -99 shows whether the key gets written: every row, failures included, expects a real
        // key.
        int key = -99;
        const bool inside =
            KeyNumberFromPosition(r.keyWidth, r.side, r.centred, r.firstKey, r.keyCount, r.begin, r.width, r.total, key);
        // Refused widths and NaN positions still report key 1, so only the returned flag tells
        // them apart from a real key 1.
        EXPECT_EQ(key, r.key);
        EXPECT_EQ(inside, r.inside);
    }
}

CReflectances flat(double value)
{
    CReflectances r;
    // Only the 31 reflectances are set; the further values stay 0.
    for (int i = 0; i < 31; ++i) r.SetAt(i, value);
    return r;
}

// A red-ish curve: high above 600 nm, low below.
CReflectances redish(double high, double low)
{
    CReflectances r;
    for (int i = 0; i < 31; ++i) r.SetAt(i, i >= 20 ? high : low);
    return r;
}

TEST(ReflectanceGroup, SingleMemberIsTheCombinedCurve)
{
    CReflectanceGroup group;
    const CReflectances c = redish(80.0, 10.0);
    ASSERT_TRUE(group.Add(c));
    EXPECT_EQ(group.GetCount(), 1);
    // The mean of a single member is that member, value for value.
    for (int i = 0; i < 31; ++i) EXPECT_EQ(group.GetCombined().GetAt(i), c.GetAt(i));
    // A curve of 80 from index 20 on and 10 below it gives a C* above 20.
    EXPECT_GT(group.GetBestChroma(), 20.0);
    EXPECT_EQ(group.GetBestMember(), group.GetMember(0));
}

TEST(ReflectanceGroup, MeanOfMembersAndTheMostChromaticKept)
{
    CReflectanceGroup group;
    ASSERT_TRUE(group.Add(flat(50.0)));
    EXPECT_EQ(group.GetBestMember(), nullptr) << "a neutral has C* 0, not above the start";
    ASSERT_TRUE(group.Add(redish(80.0, 10.0)));
    ASSERT_TRUE(group.Add(redish(60.0, 30.0)));
    EXPECT_EQ(group.GetCount(), 3);
    // The combined curve is the plain mean: 90 / 3 = 30 at index 0, and 190 / 3 at index 30.
    EXPECT_NEAR(group.GetCombined().GetAt(0), (50.0 + 10.0 + 30.0) / 3.0, 1e-12);
    EXPECT_NEAR(group.GetCombined().GetAt(30), (50.0 + 80.0 + 60.0) / 3.0, 1e-12);
    // The 80/10 curve is more chromatic than the 60/30 one, so member 1 is the best.
    EXPECT_EQ(group.GetBestMember(), group.GetMember(1));
}

TEST(ReflectanceGroup, EqualChromaKeepsTheFirst)
{
    CReflectanceGroup group;
    ASSERT_TRUE(group.Add(redish(80.0, 10.0)));
    ASSERT_TRUE(group.Add(redish(80.0, 10.0)));
    // A tie does not replace the best member, so only a strictly higher chroma takes over.
    EXPECT_EQ(group.GetBestMember(), group.GetMember(0));
}

} // namespace
