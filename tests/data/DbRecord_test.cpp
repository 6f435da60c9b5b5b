/*
 * Tests the record layer against two tables the fixture keeps in a directory: master rows keyed by
 * a unique ID, carrying a memo and an array of details, and detail rows keyed by link ID and
 * number. Open's mode picks the work: Write saves the record and its details, and Read loads them
 * by unique ID. As these tests use it, OpenWithFlags(0, ...) deletes the record's row. Each test
 * drives records through Open or a CDbCursor and then checks the stored tables through MasterRows
 * and DetailRows, which return plain tuples. The groups cover saving, round trips, exchange flags,
 * detail array sizing, all-or-nothing saves and deletes, child records, binding limits, key
 * copying, name checks and the cursor.
 */
#include "data/DbRecord.h"

#include "DbTestTables.h"

#include <gtest/gtest.h>

using namespace dbtest;
using Row = std::tuple<int, int, int>;

namespace {

// Helpers shared by the tests. SetDetails(n, base) gives n details whose values the tests later
// read back as base, base+1, and so on, with labels "row <value>".
class DbRecordTest : public TablesFixture {
protected:
    // Saves a new master with `n` details (values base...) and returns its UNIQUE ID.
    int SaveMaster(const std::string& name, int n, int base)
    {
        MasterRecord master;
        master.name = name;
        master.SetDetails(n, base);
        // EXPECT rather than ASSERT, because ASSERT cannot return a value from this helper. A
        // failed save is still reported, and the caller gets whatever ID the record holds.
        EXPECT_TRUE(master.Open(DbMode::Write, 0, Dir()));
        return master.GetUniqueId();
    }

    bool Load(MasterRecord& master, int id, std::uint32_t flags = 0)
    {
        // The unique ID is the read key. The flags are passed to Open unchanged, so exchange flags
        // such as SkipMemos reach the read.
        master.SetUniqueId(id);
        return master.Open(DbMode::Read, flags, Dir());
    }
};

// --- Saving ---------------------------------------------------------------------------

TEST_F(DbRecordTest, SavingWithUniqueIdZeroAppendsAndLearnsTheNumberSavingAgainRewritesTheRow)
{
    // A zero unique ID makes Write append a row and store the new number in the record, with
    // Update cleared. The second save has an ID, so it sets Update and rewrites that one row. A
    // later new record is given a larger ID.
    MasterRecord master;
    master.name = "first";
    ASSERT_TRUE(master.Open(DbMode::Write, 0, Dir()));
    const int id = master.GetUniqueId();
    EXPECT_NE(id, 0);
    EXPECT_FALSE(master.GetFlags() & DbFlag::Update);

    master.name = "renamed";
    ASSERT_TRUE(master.Open(DbMode::Write, 0, Dir()));
    EXPECT_EQ(master.GetUniqueId(), id);
    EXPECT_TRUE(master.GetFlags() & DbFlag::Update) << "a record with an identity is rewritten";

    const auto rows = MasterRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<0>(rows[0]), id);
    EXPECT_EQ(std::get<1>(rows[0]), "renamed");

    MasterRecord second;
    second.name = "second";
    ASSERT_TRUE(second.Open(DbMode::Write, 0, Dir()));
    EXPECT_GT(second.GetUniqueId(), id);
    EXPECT_EQ(MasterRows().size(), 2u);
}

TEST_F(DbRecordTest, SavingADetailWhoseKeyExistsReplacesTheRow)
{
    // The detail key is (link 3, number 1). The second write finds that key and replaces the row,
    // so the table holds only (3, 1, 6).
    DetailRecord row(5, "five");
    row.SetLinkId(3);
    row.SetNumber(1);
    ASSERT_TRUE(row.Open(DbMode::Write, 0, Dir()));
    row.value = 6;
    ASSERT_TRUE(row.Open(DbMode::Write, 0, Dir()));
    EXPECT_EQ(DetailRows(), (std::vector<Row>{{3, 1, 6}}));
}

TEST_F(DbRecordTest, EveryBoundValueRoundTrips)
{
    // Covers one value of each bound kind: a string, a memo containing a newline, a double, a
    // timestamp, array entries 0, 30 and 34, a 64-bit value with its top bit set, a nested name, a
    // negative small integer and a float.
    MasterRecord saved;
    saved.name = "Sheet 1";
    saved.note = "Blanket washed\nafter sheet 12";
    saved.width = 1020.25;
    saved.stamp = LocalTime(2024, 3, 9, 14, 25, 37);
    saved.refl.values[0] = 4.5;
    saved.refl.values[30] = 87.23;
    saved.refl.values[34] = 1.01;
    saved.tags = 0x8000000000002002ull;
    saved.color.name = "Process Cyan";
    saved.small = -12;
    saved.ratio = 0.25f;
    saved.SetDetails(3, 40);
    ASSERT_TRUE(saved.Open(DbMode::Write, 0, Dir()));

    MasterRecord loaded;
    ASSERT_TRUE(Load(loaded, saved.GetUniqueId()));
    EXPECT_EQ(loaded.name, saved.name);
    EXPECT_EQ(loaded.note, saved.note);
    EXPECT_EQ(loaded.count, 3);
    EXPECT_DOUBLE_EQ(loaded.width, 1020.25);
    EXPECT_EQ(loaded.stamp, saved.stamp);
    EXPECT_DOUBLE_EQ(loaded.refl.values[0], 4.5);
    EXPECT_DOUBLE_EQ(loaded.refl.values[30], 87.23);
    EXPECT_DOUBLE_EQ(loaded.refl.values[34], 1.01);
    EXPECT_EQ(loaded.tags, saved.tags);
    EXPECT_EQ(loaded.color.name, "Process Cyan");
    EXPECT_EQ(loaded.small, -12);
    EXPECT_FLOAT_EQ(loaded.ratio, 0.25f);
    // The details come back in number order 0 to 2. Each one carries the master's ID as its link,
    // and values 40 to 42.
    ASSERT_EQ(loaded.details.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.details[i]->value, 40 + i);
        EXPECT_EQ(loaded.details[i]->label, "row " + std::to_string(40 + i));
        EXPECT_EQ(loaded.details[i]->GetLinkId(), saved.GetUniqueId());
        EXPECT_EQ(loaded.details[i]->GetNumber(), i);
    }
}

TEST_F(DbRecordTest, ReadingAMissingRowFails)
{
    // A failed read leaves the record's members as they were: its name still reads "untouched".
    SaveMaster("only", 0, 0);
    MasterRecord master;
    master.name = "untouched";
    EXPECT_FALSE(Load(master, 999));
    EXPECT_EQ(master.name, "untouched");
}

TEST_F(DbRecordTest, AMissingTableFileFailsTheOpen)
{
    MasterRecord master;
    // Both fail: reading a table file name that does not exist, and writing into a folder the test
    // never creates.
    EXPECT_FALSE(master.Open(DbMode::Read, 0, Dir(), "NOSUCH.DB"));
    EXPECT_FALSE(master.Open(DbMode::Write, 0, m_dir.file("no-such-folder")));
}

TEST_F(DbRecordTest, ARecordClassWithoutATableAnswersTrue)
{
    // The base class binds no table, so Open has nothing to exchange and returns true.
    CDbRecord plain;
    EXPECT_TRUE(plain.Open(DbMode::Write, 0, Dir()));
}

// --- Exchange flags -----------------------------------------------------------------------

TEST_F(DbRecordTest, SkipFlagsLeaveTheirPartsAlone)
{
    // Each case loads into a record pre-filled with "mine", "my note" and one detail of value 99.
    // A member the flags skip therefore keeps its own value.
    MasterRecord saved;
    saved.name = "stored";
    saved.note = "stored note";
    saved.SetDetails(2, 10);
    ASSERT_TRUE(saved.Open(DbMode::Write, 0, Dir()));
    const int id = saved.GetUniqueId();

    struct Case {
        const char* name;
        std::uint32_t flags;
        bool nameRead, noteRead, detailsRead;
    } cases[] = {
        {"memos skipped", DbFlag::SkipMemos, true, false, true},
        {"keys only", DbFlag::KeysOnly | DbFlag::SkipDetails, false, true, false},
        {"details skipped", DbFlag::SkipDetails, true, true, false},
        {"first detail skipped", DbFlag::SkipFirstDetail, true, true, false},
        {"second detail skipped", DbFlag::SkipSecondDetail, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MasterRecord loaded;
        loaded.name = "mine";
        loaded.note = "my note";
        loaded.SetDetails(1, 99);
        ASSERT_TRUE(Load(loaded, id, c.flags));
        EXPECT_EQ(loaded.name, c.nameRead ? "stored" : "mine");
        EXPECT_EQ(loaded.note, c.noteRead ? "stored note" : "my note");
        ASSERT_FALSE(loaded.details.empty());
        EXPECT_EQ(loaded.details[0]->value, c.detailsRead ? 10 : 99);
    }
}

TEST_F(DbRecordTest, AReadWithLinkValueZeroDoesNotPutTheLink)
{
    DetailRecord stored(7, "seven");
    stored.SetLinkId(5);
    stored.SetNumber(1);
    ASSERT_TRUE(stored.Open(DbMode::Write, 0, Dir()));

    // The link field lies on the key's LINK ID: with a link value of 0 the key
    // put before it stands, and the row is found; the stored link is read back.
    std::int32_t link = 0;
    DetailRecord byKey;
    // link points at a local integer. The read writes the stored link back through it, so after
    // the read it holds 5.
    byKey.link = &link;
    byKey.SetLinkId(5);
    byKey.SetNumber(1);
    ASSERT_TRUE(byKey.Open(DbMode::Read, 0, Dir()));
    EXPECT_EQ(byKey.value, 7);
    EXPECT_EQ(link, 5);

    // A non-zero link value is put over the key, so (9, 1) is looked for.
    link = 9;
    DetailRecord linked;
    linked.link = &link;
    linked.SetLinkId(5);
    linked.SetNumber(1);
    // No row has the key (9, 1), so the read fails.
    EXPECT_FALSE(linked.Open(DbMode::Read, 0, Dir()));
}

// Fetch mode reads the row the cursor is on: the record's old link value is
// not put over it, so the link read back is the row's own.
TEST_F(DbRecordTest, AFetchReadsTheRowsOwnLinkValue)
{
    AppendDetailRow(4, 0, 40);
    AppendDetailRow(6, 0, 60);
    std::int32_t link = 99;
    DetailRecord record;
    record.link = &link;
    // The cursor opens the record's table in the fixture directory. Each FetchNext copies the next
    // row into record, and its link goes through the same pointer.
    CDbCursor cursor(&record, Dir());
    ASSERT_TRUE(cursor.FetchNext());
    EXPECT_EQ(link, 4);
    ASSERT_TRUE(cursor.FetchNext());
    EXPECT_EQ(link, 6);
    EXPECT_EQ(record.value, 60);
}

TEST_F(DbRecordTest, ATextReadIntoAMemberBoundAsANumberFailsAndLeavesTheMember)
{
    DetailRecord stored(1, "text");
    stored.SetLinkId(1);
    ASSERT_TRUE(stored.Open(DbMode::Write, 0, Dir()));

    DetailRecord loaded;
    // labelAsNumber binds the text label column as a number. The read fails, and wrongLabel still
    // holds -77.
    loaded.labelAsNumber = true;
    loaded.SetLinkId(1);
    EXPECT_FALSE(loaded.Open(DbMode::Read, 0, Dir()));
    EXPECT_EQ(loaded.wrongLabel, -77);
}

TEST_F(DbRecordTest, EveryValueTypeCodeThatSelectsNothingFailsTheExchange)
{
    // For each code, binding fSmall with that code makes Write fail without adding a row. A clean
    // save then makes a row exist, a Read with the bad code fails and leaves member at 1234, and
    // the closing delete empties the table again. The empty-table check on the next code relies on
    // that delete.
    for (int code : {11, 14, 15, 255, -1}) {
        SCOPED_TRACE(code);
        std::int32_t member = 1234;
        MasterRecord master;
        master.name = "never stored";
        master.extraBindings = [&](CDbTable& table) { table.BindField(fSmall, &member, code); };
        EXPECT_FALSE(master.Open(DbMode::Write, 0, Dir()));
        EXPECT_TRUE(MasterRows().empty()) << "a refused exchange writes nothing";

        master.extraBindings = {};
        ASSERT_TRUE(master.Open(DbMode::Write, 0, Dir()));
        master.extraBindings = [&](CDbTable& table) { table.BindField(fSmall, &member, code); };
        EXPECT_FALSE(master.Open(DbMode::Read, 0, Dir()));
        EXPECT_EQ(member, 1234);
        master.extraBindings = {};
        ASSERT_TRUE(master.OpenWithFlags(0, Dir()));
    }
}

// --- Detail arrays --------------------------------------------------------------------------

TEST_F(DbRecordTest, ReadingAMasterWhoseCountIsSmallerThanItsArrayDeletesTheSurplus)
{
    // The stored count is 2 and the array has 5 elements. The read trims the array to 2, holding
    // 20 and 21.
    const int id = SaveMaster("two rows", 2, 20);
    MasterRecord loaded;
    loaded.SetDetails(5, 0);
    ASSERT_TRUE(Load(loaded, id));
    ASSERT_EQ(loaded.details.size(), 2u);
    EXPECT_EQ(loaded.details[0]->value, 20);
    EXPECT_EQ(loaded.details[1]->value, 21);
}

TEST_F(DbRecordTest, ACountOfZeroEmptiesTheArray)
{
    const int id = SaveMaster("no rows", 0, 0);
    MasterRecord loaded;
    // A stored count of 0 removes all four elements the record had before the read.
    loaded.SetDetails(4, 0);
    ASSERT_TRUE(Load(loaded, id));
    EXPECT_TRUE(loaded.details.empty());
}

TEST_F(DbRecordTest, AnArrayShorterThanTheCountGrowsWithDefaultElements)
{
    // The record starts with no details and the stored count is 3. The array grows to three
    // elements, and the third holds 30 + 2 = 32.
    const int id = SaveMaster("three rows", 3, 30);
    MasterRecord loaded;
    ASSERT_TRUE(Load(loaded, id));
    ASSERT_EQ(loaded.details.size(), 3u);
    EXPECT_EQ(loaded.details[2]->value, 32);
}

TEST_F(DbRecordTest, WithoutABoundCountTheArraySizeIsTheCount)
{
    // With bindCount false, count is not stored. The write saves as many details as the array
    // holds (3), and the read keeps the array's own 2 elements. Details[1] holds 1 + 1 = 2.
    MasterRecord saved;
    saved.bindCount = false;
    saved.SetDetails(3, 1);
    saved.count = 0; // not bound: the array's size decides
    ASSERT_TRUE(saved.Open(DbMode::Write, 0, Dir()));
    EXPECT_EQ(DetailRows().size(), 3u);

    MasterRecord loaded;
    loaded.bindCount = false;
    loaded.SetDetails(2, 0);
    ASSERT_TRUE(Load(loaded, saved.GetUniqueId()));
    ASSERT_EQ(loaded.details.size(), 2u);
    EXPECT_EQ(loaded.details[1]->value, 2);
}

// A detail read stops at the first row of another link: the rows of the next
// master are never taken for this one's, and the short read fails.
TEST_F(DbRecordTest, ADetailReadAgainstFewerRowsThanTheCountFailsAndTakesNoRowOfTheNextMaster)
{
    // The first master has details (first, 0..2) and the second has (second, 0..1). Because second
    // equals first + 1, the second master's rows come right after the first's in key order.
    const int first = SaveMaster("first", 3, 10);
    const int second = SaveMaster("second", 2, 50);
    ASSERT_EQ(second, first + 1);

    // The first master's third row goes missing.
    DetailRecord lost;
    lost.SetLinkId(first);
    lost.SetNumber(2);
    // Deletes the row with key (first, 2). The first master now has 2 rows against a stored count
    // of 3, and the next row in key order is (second, 0), with value 50.
    ASSERT_TRUE(lost.OpenWithFlags(0, Dir()));

    MasterRecord loaded;
    loaded.SetDetails(1, 77);
    EXPECT_FALSE(Load(loaded, first));
    for (const auto& detail : loaded.details)
        EXPECT_NE(detail->value, 50) << "a row of the next master was read";

    // At the end of the table the short read fails just as well.
    DetailRecord lastRow;
    // Removes (second, 1), so the second master runs short with no row after it.
    lastRow.SetLinkId(second);
    lastRow.SetNumber(1);
    ASSERT_TRUE(lastRow.OpenWithFlags(0, Dir()));
    MasterRecord atEnd;
    EXPECT_FALSE(Load(atEnd, second));
}

// A damaged master row whose count is far above its detail rows fails the read
// like any short read, without reserving memory for the rows it claims
// (2^31 - 1 rows once made the read ask for hundreds of gigabytes at once).
TEST_F(DbRecordTest, AHugeStoredCountFailsTheReadWithoutAllocatingForIt)
{
    const int id = SaveMaster("damaged", 3, 10);
    SaveMaster("next", 2, 50);
    {
        // The table is opened in a block so it closes before Load. MoveFirst lands on the damaged
        // master, the first in key order, and its count becomes the largest 32-bit signed value.
        MasterTable table;
        table.SetDirectory(Dir());
        ASSERT_TRUE(table.Open());
        ASSERT_TRUE(table.MoveFirst());
        const std::int32_t huge = 0x7FFFFFFF;
        ASSERT_TRUE(table.PutLongField(fCount, &huge));
        ASSERT_TRUE(table.ModifyRecord());
    }
    MasterRecord loaded;
    loaded.SetDetails(1, 77);
    EXPECT_FALSE(Load(loaded, id));
    // After the failed read, the one-element array still holds 77.
    ASSERT_EQ(loaded.details.size(), 1u) << "no element is touched";
    EXPECT_EQ(loaded.details[0]->value, 77);
}

// More rows than one block read takes (about 10,000 of DETAIL.DB) arrive in
// several, in order.
TEST_F(DbRecordTest, ADetailArrayLargerThanOneBlockReadComesBackWhole)
{
    // 12000 rows is more than one block read takes, so the rows arrive in several blocks. The loop
    // stops at the first wrong row, so one fault gives one failure line.
    constexpr int kRows = 12000;
    const int id = SaveMaster("large", kRows, 0);
    SaveMaster("next", 2, 50);
    MasterRecord loaded;
    ASSERT_TRUE(Load(loaded, id));
    ASSERT_EQ(loaded.details.size(), static_cast<std::size_t>(kRows));
    for (int i = 0; i < kRows; ++i) {
        if (loaded.details[i]->value != i || loaded.details[i]->GetNumber() != i) {
            ADD_FAILURE() << "row " << i << " holds " << loaded.details[i]->value;
            break;
        }
    }
}

TEST_F(DbRecordTest, DeletingAMasterDeletesExactlyItsStoredNumberOfDetailRows)
{
    // The delete reads the stored count of 3 and removes numbers 0 to 2 of first. Row (first, 7)
    // lies beyond that count and stays, as do the second master's rows.
    const int first = SaveMaster("first", 3, 10);
    const int second = SaveMaster("second", 2, 50);
    AppendDetailRow(first, 7, 17); // a row beyond the first master's count

    MasterRecord victim;
    victim.SetUniqueId(first);
    ASSERT_TRUE(victim.OpenWithFlags(0, Dir()));
    EXPECT_EQ(DetailRows(), (std::vector<Row>{{first, 7, 17}, {second, 0, 50}, {second, 1, 51}}));
    ASSERT_EQ(MasterRows().size(), 1u);
    EXPECT_EQ(std::get<0>(MasterRows()[0]), second);
}

TEST_F(DbRecordTest, DeletingAMasterWithFewerDetailRowsThanItsCountLeavesTheNextMastersRows)
{
    // The first master loses row 2 before it is deleted. The delete removes numbers 0 and 1 and
    // stops without touching (second, 0).
    const int first = SaveMaster("first", 3, 10);
    const int second = SaveMaster("second", 2, 50);
    DetailRecord lost;
    lost.SetLinkId(first);
    lost.SetNumber(2);
    ASSERT_TRUE(lost.OpenWithFlags(0, Dir()));

    MasterRecord victim;
    victim.SetUniqueId(first);
    ASSERT_TRUE(victim.OpenWithFlags(0, Dir()));
    EXPECT_EQ(DetailRows(), (std::vector<Row>{{second, 0, 50}, {second, 1, 51}}));

    // A master without any detail row goes as well.
    AppendDetailRow(second + 5, 0, 1);
    MasterRecord empty;
    empty.name = "no rows stored";
    empty.count = 0;
    // The master is saved with count 0. The three rows left afterwards (second's two plus the
    // appended one) show that its delete removed no detail row.
    ASSERT_TRUE(empty.Open(DbMode::Write, 0, Dir()));
    empty.count = 2; // whatever the member says, the stored count is read first
    ASSERT_TRUE(empty.OpenWithFlags(0, Dir()));
    EXPECT_EQ(DetailRows().size(), 3u);
}

// --- All or nothing -------------------------------------------------------------------------

TEST_F(DbRecordTest, ASaveThatFailsAtADetailRowLeavesBothTablesAsTheyWere)
{
    // failDetailAt = 2 makes the third detail's write fail. For a new master, neither the master
    // row nor any detail appears.
    const int other = SaveMaster("other", 2, 60);
    const auto mastersBefore = MasterRows();
    const auto detailsBefore = DetailRows();

    MasterRecord fresh;
    fresh.name = "never";
    fresh.note = "never stored";
    fresh.SetDetails(4, 0);
    fresh.failDetailAt = 2;
    EXPECT_FALSE(fresh.Open(DbMode::Write, 0, Dir()));
    EXPECT_EQ(MasterRows(), mastersBefore);
    EXPECT_EQ(DetailRows(), detailsBefore);

    // An existing master: its row, memo and detail rows stay as stored.
    MasterRecord existing;
    // Changes the name, the memo and the first detail, and adds a third detail. The failed save
    // leaves every row as stored.
    ASSERT_TRUE(Load(existing, other));
    existing.name = "changed";
    existing.note = "changed note";
    existing.details[0]->value = 1000;
    existing.details.push_back(std::make_unique<DetailRecord>(1001, "extra"));
    existing.count = 3;
    existing.failDetailAt = 2;
    EXPECT_FALSE(existing.Open(DbMode::Write, 0, Dir()));
    EXPECT_EQ(MasterRows(), mastersBefore);
    EXPECT_EQ(DetailRows(), detailsBefore);

    // The same save without the fault goes through.
    existing.failDetailAt = -1;
    ASSERT_TRUE(existing.Open(DbMode::Write, 0, Dir()));
    // After a clean save: value 1000 replaces 60, 61 is kept, and the added detail is stored as
    // number 2.
    EXPECT_EQ(DetailRows(), (std::vector<Row>{{other, 0, 1000}, {other, 1, 61}, {other, 2, 1001}}));
}

TEST_F(DbRecordTest, ASaveRefusedByTheTableLayerPartWayLeavesTheRowsAsTheyWere)
{
    // Here the table layer refuses the third row itself, because labelAsNumber is set, rather than
    // a test hook. The first row's change to 500 is undone as well.
    const int id = SaveMaster("master", 3, 0);
    const auto detailsBefore = DetailRows();
    MasterRecord master;
    ASSERT_TRUE(Load(master, id));
    master.details[0]->value = 500;
    master.details[2]->labelAsNumber = true; // the third row cannot be written
    EXPECT_FALSE(master.Open(DbMode::Write, 0, Dir()));
    EXPECT_EQ(DetailRows(), detailsBefore);
}

TEST_F(DbRecordTest, ADeleteThatFailsAtTheDetailsPutsTheMasterBackWithItsMemo)
{
    MasterRecord saved;
    saved.name = "kept";
    saved.note = std::string(3000, 'n');
    saved.SetDetails(2, 5);
    ASSERT_TRUE(saved.Open(DbMode::Write, 0, Dir()));
    const auto mastersBefore = MasterRows();

    MasterRecord victim;
    victim.SetUniqueId(saved.GetUniqueId());
    // The detail table is kept from opening, so the delete fails at the details. The master row,
    // with its 3000-character memo, is put back and both details remain.
    victim.detailTableUnopened = true;
    EXPECT_FALSE(victim.OpenWithFlags(0, Dir()));
    EXPECT_EQ(MasterRows(), mastersBefore);
    EXPECT_EQ(DetailRows().size(), 2u);

    MasterRecord loaded;
    ASSERT_TRUE(Load(loaded, saved.GetUniqueId()));
    EXPECT_EQ(loaded.note, saved.note);
    EXPECT_EQ(loaded.details.size(), 2u);
}

// --- Child records ------------------------------------------------------------------------------

TEST_F(DbRecordTest, AChildRecordIsWrittenAndReadByItsLinkAndNumber)
{
    // The child is stored as detail number 100, linked to the master's ID. The second master's
    // child gives the load a wrong candidate to avoid.
    MasterRecord saved;
    saved.withChild = true;
    saved.child.value = 314;
    saved.child.label = "child";
    ASSERT_TRUE(saved.Open(DbMode::Write, 0, Dir()));
    const int id = saved.GetUniqueId();
    EXPECT_EQ(DetailRows(), (std::vector<Row>{{id, 100, 314}}));

    MasterRecord other;
    other.withChild = true;
    other.child.value = 271;
    ASSERT_TRUE(other.Open(DbMode::Write, 0, Dir()));

    MasterRecord loaded;
    loaded.withChild = true;
    ASSERT_TRUE(Load(loaded, id));
    EXPECT_EQ(loaded.child.value, 314);
    EXPECT_EQ(loaded.child.label, "child");
    EXPECT_EQ(loaded.child.GetLinkId(), id);
    EXPECT_EQ(loaded.child.GetNumber(), 100);
}

TEST_F(DbRecordTest, AMissingChildRowFailsTheReadInsteadOfTakingAnotherMastersChild)
{
    MasterRecord first;
    first.withChild = true;
    ASSERT_TRUE(first.Open(DbMode::Write, 0, Dir()));
    MasterRecord second;
    second.withChild = true;
    second.child.value = 2;
    ASSERT_TRUE(second.Open(DbMode::Write, 0, Dir()));

    DetailRecord lost;
    // With (first, 100) gone, the next detail row in key order is the second master's child, value
    // 2. The read must fail rather than take it.
    lost.SetLinkId(first.GetUniqueId());
    lost.SetNumber(100);
    ASSERT_TRUE(lost.OpenWithFlags(0, Dir()));

    MasterRecord loaded;
    loaded.withChild = true;
    EXPECT_FALSE(Load(loaded, first.GetUniqueId()));
    EXPECT_NE(loaded.child.value, 2);
}

// --- Binding capacities ---------------------------------------------------------------------

TEST_F(DbRecordTest, BindingMoreThanAListHoldsFailsTheExchangeClearly)
{
    // Each case adds one binding too many through extraBindings, which Open calls while it binds.
    // For keys, 4 are added after the record's own one, and for fields 31 are added after its
    // nine. The locals are static so the objects they point at outlive the lambda call.
    std::int32_t spare = 0;
    struct Case {
        const char* name;
        std::function<bool(CDbTable&)> overfill; // one binding too many
        const char* error;
    } cases[] = {
        {"keys",
         [&](CDbTable& t) {
             for (int i = 0; i < 4; ++i) // after the record's own key
                 t.BindIntKey(fCount, &spare);
             return t.BindIntKey(fCount, &spare);
         },
         "key field list full: at most 5 bindings"},
        {"fields",
         [&](CDbTable& t) {
             for (int i = 0; i < 31; ++i) // after the record's own nine
                 t.BindInt(fCount, &spare);
             return t.BindInt(fCount, &spare);
         },
         "field list full: at most 40 bindings"},
        {"memos", [&](CDbTable& t) { return t.BindMemo(fNote, nullptr); }, "memo list full: at most 1 bindings"},
        {"link", [&](CDbTable& t) { return t.BindLink(fCount, &spare); }, "link field list full: at most 1 bindings"},
        {"details",
         [&](CDbTable& t) {
             static std::vector<std::unique_ptr<DetailRecord>> none;
             for (int i = 0; i < 8; ++i)
                 t.AddDetailArray(std::make_unique<DetailTable>(), &spare, nullptr, none);
             return t.AddDetailArray(std::make_unique<DetailTable>(), &spare, nullptr, none);
         },
         "detail array list full: at most 8 bindings"},
        {"children",
         [&](CDbTable& t) {
             static DetailRecord child;
             for (int i = 0; i < 5; ++i)
                 t.AddChildRecord(&spare, nullptr, &child);
             return t.AddChildRecord(&spare, nullptr, &child);
         },
         "child record list full: at most 5 bindings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // lastBound starts true, so the later check shows that the last bind call itself returned
        // false.
        bool lastBound = true;
        std::string error;
        MasterRecord master;
        master.name = "overfull";
        // The error text is read straight after the overfill, from the table Open passed in. No
        // master row may be written.
        master.extraBindings = [&](CDbTable& table) {
            lastBound = c.overfill(table);
            error = table.GetBindingError();
        };
        EXPECT_FALSE(master.Open(DbMode::Write, 0, Dir()));
        EXPECT_FALSE(lastBound);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(MasterRows().empty());
    }
}

TEST_F(DbRecordTest, ResetBindingsClearsTheOverflow)
{
    MasterTable table;
    // kMaxKeys binds succeed and the next one fails and sets the overflow flag. ResetBindings
    // clears the flag and empties the list, so a bind succeeds again. The null member pointers are
    // never read because nothing is exchanged.
    for (int i = 0; i < CDbTable::kMaxKeys; ++i)
        EXPECT_TRUE(table.BindIntKey(0, nullptr));
    EXPECT_FALSE(table.BindIntKey(0, nullptr));
    EXPECT_TRUE(table.HasBindingOverflow());
    table.ResetBindings();
    EXPECT_FALSE(table.HasBindingOverflow());
    EXPECT_TRUE(table.BindIntKey(0, nullptr));
}

// --- Keys, names -------------------------------------------------------------------------------

TEST_F(DbRecordTest, CopyKeysCopiesTheThreeKeysAndClearsModeAndFlags)
{
    // CopyKeys copies the link, unique and number keys. It puts the target's mode back to Read and
    // its flags to 0, whatever they held before.
    DetailRecord source;
    source.SetLinkId(1);
    source.SetUniqueId(2);
    source.SetNumber(3);
    DetailRecord target;
    target.SetMode(DbMode::Write);
    target.SetFlags(DbFlag::Update | DbFlag::SkipMemos);
    target.CopyKeys(source);
    EXPECT_EQ(target.GetLinkId(), 1);
    EXPECT_EQ(target.GetUniqueId(), 2);
    EXPECT_EQ(target.GetNumber(), 3);
    EXPECT_EQ(target.GetMode(), DbMode::Read);
    EXPECT_EQ(target.GetFlags(), 0u);
}

TEST_F(DbRecordTest, IsNameUniqueAnswersOneZeroAndMinusOne)
{
    // IsNameUnique returns 1 when no row has exactly that name, and names compare case-sensitively
    // with no prefix match ("Press" gives 1). It returns 0 when a row matches. It returns -1 for a
    // missing table file, a field that is not a string, or a record with no table.
    SaveMaster("Press 1", 0, 0);
    SaveMaster("press 2", 0, 0);
    MasterRecord probe;
    EXPECT_EQ(probe.IsNameUnique(fName, "Press 2", Dir()), 1) << "names compare case-sensitively";
    EXPECT_EQ(probe.IsNameUnique(fName, "press 2", Dir()), 0);
    EXPECT_EQ(probe.IsNameUnique(fName, "Press 1", Dir()), 0);
    EXPECT_EQ(probe.IsNameUnique(fName, "Press", Dir()), 1);
    EXPECT_EQ(probe.IsNameUnique(fName, "Press 1", Dir(), "NOSUCH.DB"), -1);
    EXPECT_EQ(probe.IsNameUnique(fCount, "Press 1", Dir()), -1) << "not a string field";
    CDbRecord tableless;
    EXPECT_EQ(tableless.IsNameUnique(0, "x", Dir()), -1);
}

// --- Cursor --------------------------------------------------------------------------------------

TEST_F(DbRecordTest, FetchNextOnACursorWhoseTableFailedToOpenAnswersFalse)
{
    // The cursor's table failed to open, so every cursor call returns false. A cursor built with a
    // null record fails the same way.
    DetailRecord record;
    CDbCursor cursor(&record, Dir(), "NOSUCH.DB");
    EXPECT_FALSE(cursor.IsOpen());
    EXPECT_FALSE(cursor.FetchNext());
    EXPECT_FALSE(cursor.ReadByKey());
    EXPECT_FALSE(cursor.WriteRecord());
    EXPECT_FALSE(cursor.DeleteCurrent());
    EXPECT_FALSE(cursor.MoveToBegin());
    bool found = true;
    EXPECT_FALSE(cursor.FindString(dLabel, "x", found));
    EXPECT_FALSE(cursor.ReplaceString(dLabel, "x", "y"));
    EXPECT_FALSE(cursor.SetRange(1, 0, 2));
    EXPECT_FALSE(cursor.ResetRange());

    CDbCursor withoutRecord(nullptr, Dir());
    EXPECT_FALSE(withoutRecord.FetchNext());
}

TEST_F(DbRecordTest, ACursorWalksEveryRowInKeyOrder)
{
    // Rows appended out of key order come back sorted by link, then number. FetchNext sets the
    // Fetch flag on the record, and MoveToBegin restarts at the first row.
    AppendDetailRow(2, 0, 20);
    AppendDetailRow(1, 1, 11);
    AppendDetailRow(1, 0, 10);
    DetailRecord record;
    CDbCursor cursor(&record, Dir());
    ASSERT_TRUE(cursor.IsOpen());
    std::vector<Row> seen;
    while (cursor.FetchNext())
        seen.emplace_back(record.GetLinkId(), record.GetNumber(), record.value);
    EXPECT_EQ(seen, (std::vector<Row>{{1, 0, 10}, {1, 1, 11}, {2, 0, 20}}));
    EXPECT_TRUE(record.GetFlags() & DbFlag::Fetch);

    ASSERT_TRUE(cursor.MoveToBegin());
    ASSERT_TRUE(cursor.FetchNext());
    EXPECT_EQ(record.value, 10);
}

TEST_F(DbRecordTest, ACursorReadsWritesAndDeletesByKey)
{
    // ReadByKey reads with the cursor's own record's key, while ReadRecordByKey reads into another
    // record. WriteRecord rewrites (1, 1) as 111, and WriteOtherRecord adds (3, 0). DeleteCurrent
    // removes the row last fetched, (1, 0).
    AppendDetailRow(1, 0, 10);
    AppendDetailRow(1, 1, 11);
    DetailRecord record;
    CDbCursor cursor(&record, Dir());
    ASSERT_TRUE(cursor.IsOpen());

    record.SetLinkId(1);
    record.SetNumber(1);
    ASSERT_TRUE(cursor.ReadByKey());
    EXPECT_EQ(record.value, 11);

    DetailRecord other;
    other.SetLinkId(1);
    other.SetNumber(0);
    ASSERT_TRUE(cursor.ReadRecordByKey(&other));
    EXPECT_EQ(other.value, 10);

    record.value = 111;
    ASSERT_TRUE(cursor.WriteRecord());
    DetailRecord added(30, "added");
    added.SetLinkId(3);
    ASSERT_TRUE(cursor.WriteOtherRecord(&added));
    EXPECT_EQ(DetailRows(), (std::vector<Row>{{1, 0, 10}, {1, 1, 111}, {3, 0, 30}}));

    ASSERT_TRUE(cursor.MoveToBegin());
    ASSERT_TRUE(cursor.FetchNext());
    ASSERT_TRUE(cursor.DeleteCurrent());
    EXPECT_EQ(DetailRows(), (std::vector<Row>{{1, 1, 111}, {3, 0, 30}}));
}

TEST_F(DbRecordTest, ACursorFindsAndReplacesStrings)
{
    // Using each label's length as its link (4, 7 and 6) gives the three rows distinct keys.
    for (const char* label : {"Cyan", "Magenta", "Yellow"}) {
        DetailRecord row(0, label);
        row.SetLinkId(static_cast<std::int32_t>(std::strlen(label)));
        ASSERT_TRUE(row.Open(DbMode::Write, 0, Dir()));
    }
    DetailRecord record;
    CDbCursor cursor(&record, Dir());
    bool found = false;
    // FindString matches case-sensitively and reports the match through found. A field that is not
    // a string makes the call fail.
    ASSERT_TRUE(cursor.FindString(dLabel, "Magenta", found));
    EXPECT_TRUE(found);
    ASSERT_TRUE(cursor.FindString(dLabel, "magenta", found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(cursor.FindString(dValue, "Cyan", found)) << "not a string field";

    ASSERT_TRUE(cursor.ReplaceString(dLabel, "Yellow", "Black"));
    // The first replace leaves no "Yellow" behind, so the second call fails.
    EXPECT_FALSE(cursor.ReplaceString(dLabel, "Yellow", "Black"));
    ASSERT_TRUE(cursor.FindString(dLabel, "Black", found));
    EXPECT_TRUE(found);
}

TEST_F(DbRecordTest, ACursorRangeExcludesBothEnds)
{
    // SetRange(1, 5, 7) keeps only links strictly between 5 and 7, which is 6 alone. ResetRange
    // followed by MoveToBegin brings back all 9 rows.
    for (int link = 1; link <= 9; ++link)
        AppendDetailRow(link, 0, link * 10);
    DetailRecord record;
    CDbCursor cursor(&record, Dir());
    ASSERT_TRUE(cursor.SetRange(1, 5, 7));
    std::vector<int> links;
    while (cursor.FetchNext())
        links.push_back(record.GetLinkId());
    EXPECT_EQ(links, (std::vector<int>{6}));

    ASSERT_TRUE(cursor.ResetRange());
    ASSERT_TRUE(cursor.MoveToBegin());
    int rows = 0;
    while (cursor.FetchNext())
        ++rows;
    EXPECT_EQ(rows, 9);
}

} // namespace
