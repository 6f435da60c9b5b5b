// The detail hooks of the tables whose rows become objects of several classes
// (patches, by their stored type) or fresh objects for each read (inks,
// limits, limit sets).

#include "data/PatchTable.h"

#include "DbTestTables.h"

#include "colour/PatchDef.h"
#include "data/InkTable.h"
#include "data/LimitSetTable.h"
#include "data/LimitTable.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class DetailHookTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::OpenDbSession()); }

    // PATCH.DB with one row per (number, type, tint), all of bar `link`.
    void MakePatchRows(std::int32_t link, const std::vector<std::pair<std::int32_t, std::int32_t>>& typeAndTint)
    {
        CPatchTable table;
        table.SetDirectory(m_dir.path());
        ASSERT_TRUE(table.Create());
        ASSERT_TRUE(table.Open());
        for (std::size_t i = 0; i < typeAndTint.size(); ++i) {
            std::memset(table.GetRecordBuffer(), 0, table.GetRecordSize());
            const std::int32_t number = static_cast<std::int32_t>(i);
            ASSERT_TRUE(table.PutLongField(0, &link));
            ASSERT_TRUE(table.PutLongField(1, &number));
            ASSERT_TRUE(table.PutLongField(CPatchTable::kPatchTypeField, &typeAndTint[i].first));
            ASSERT_TRUE(table.PutLongField(CPatchTable::kTintTypeField, &typeAndTint[i].second));
            ASSERT_TRUE(table.InsertRecord());
        }
    }

    testsupport::TempDir m_dir;
};

// Before each row is read, the element becomes a patch of the row's type (and
// tint), whatever the array held there.
TEST_F(DetailHookTest, PatchRowsBecomePatchesOfTheirStoredType)
{
    MakePatchRows(5, {{0, 0}, {1, 50}, {2, 0}, {3, 0}, {4, 25}, {5, 0}, {6, 0}, {7, 0}, {8, 0}});
    CPatchTable table;
    table.SetDirectory(m_dir.path());
    ASSERT_TRUE(table.Open());

    std::vector<std::unique_ptr<CPatchDef>> patches;
    for (int i = 0; i < 3; ++i)
        patches.push_back(CreatePatch(kPatchSolid, 0));
    CDbRecordArrayOf<CPatchDef> array(patches);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(table.PrepareDetail(array, 5, i, DbMode::Read));
        ASSERT_NE(nullptr, patches.at(static_cast<std::size_t>(i)));
        EXPECT_EQ(i, patches[static_cast<std::size_t>(i)]->GetPatchType());
    }
    EXPECT_EQ(50, patches[1]->GetTintType());
    EXPECT_EQ(25, patches[4]->GetTintType());
}

// A row of a code the patch factory does not make (such as the old code 9 of
// a table that was never converted) cannot be read; nor can a missing row.
TEST_F(DetailHookTest, PatchRowsOfNoPatchTypeAreRefused)
{
    MakePatchRows(5, {{9, 0}, {-1, 0}});
    CPatchTable table;
    table.SetDirectory(m_dir.path());
    ASSERT_TRUE(table.Open());
    std::vector<std::unique_ptr<CPatchDef>> patches;
    CDbRecordArrayOf<CPatchDef> array(patches);
    EXPECT_FALSE(table.PrepareDetail(array, 5, 0, DbMode::Read));
    EXPECT_FALSE(table.PrepareDetail(array, 5, 1, DbMode::Read));
    EXPECT_FALSE(table.PrepareDetail(array, 5, 2, DbMode::Read));
    EXPECT_FALSE(table.PrepareDetail(array, 6, 0, DbMode::Read));
}

TEST_F(DetailHookTest, WritingAPatchStoresItsTypeAndTint)
{
    MakePatchRows(1, {});
    CPatchTable table;
    table.SetDirectory(m_dir.path());
    ASSERT_TRUE(table.Open());
    std::vector<std::unique_ptr<CPatchDef>> patches;
    patches.push_back(CreatePatch(kPatchGrayBalanceTint, 75));
    patches.push_back(nullptr);
    CDbRecordArrayOf<CPatchDef> array(patches);

    ASSERT_TRUE(table.PrepareDetail(array, 1, 0, DbMode::Write));
    std::int32_t type = 0, tint = 0;
    ASSERT_TRUE(table.GetLongField(CPatchTable::kPatchTypeField, &type));
    ASSERT_TRUE(table.GetLongField(CPatchTable::kTintTypeField, &tint));
    EXPECT_EQ(kPatchGrayBalanceTint, type);
    EXPECT_EQ(75, tint);

    EXPECT_FALSE(table.PrepareDetail(array, 1, 1, DbMode::Write)); // missing element
    EXPECT_FALSE(table.PrepareDetail(array, 1, 2, DbMode::Write)); // beyond the array
}

TEST_F(DetailHookTest, OpeningWithTheOwnNameFlagTakesThePatchFileName)
{
    MakePatchRows(1, {{0, 0}});
    CPatchTable table;
    table.OpenIn(m_dir.path(), "OTHER.DB", 0x200);
    EXPECT_EQ("PATCH.DB", table.GetFileName());
    EXPECT_TRUE(table.IsOpen());

    CPatchTable renamed;
    renamed.OpenIn(m_dir.path(), "OTHER.DB", 0x1); // bit 0: name only, no open
    EXPECT_EQ("OTHER.DB", renamed.GetFileName());
    EXPECT_FALSE(renamed.IsOpen());
}

// A plain record, to see whether an element is the same object after a read.
class Element : public CDbRecord {
public:
    int marker = 0;
};

// Inks, limits and limit sets are made afresh for every row read; writing
// needs the element.
TEST_F(DetailHookTest, InkLimitAndLimitSetElementsAreFreshForEachRead)
{
    std::vector<std::unique_ptr<CDbTable>> tables;
    tables.push_back(std::make_unique<CInkTable>());
    tables.push_back(std::make_unique<CLimitTable>());
    tables.push_back(std::make_unique<CLimitSetTable>());
    for (const std::unique_ptr<CDbTable>& table : tables) {
        SCOPED_TRACE(table->GetFileName());
        std::vector<std::unique_ptr<Element>> elements;
        elements.push_back(std::make_unique<Element>());
        elements[0]->marker = 7;
        CDbRecordArrayOf<Element> array(elements);

        ASSERT_TRUE(table->PrepareDetail(array, 3, 0, DbMode::Read));
        ASSERT_NE(nullptr, elements[0]);
        EXPECT_EQ(0, elements[0]->marker); // a new element, not the old one read into
        ASSERT_TRUE(table->PrepareDetail(array, 3, 2, DbMode::Read));
        EXPECT_EQ(3u, elements.size());
        EXPECT_NE(nullptr, elements[2]);

        EXPECT_TRUE(table->PrepareDetail(array, 3, 2, DbMode::Write));
        EXPECT_FALSE(table->PrepareDetail(array, 3, 1, DbMode::Write)); // the gap the read left
        EXPECT_FALSE(table->PrepareDetail(array, 3, 5, DbMode::Write));
        EXPECT_FALSE(table->PrepareDetail(array, 3, -1, DbMode::Read));
    }
}

} // namespace
