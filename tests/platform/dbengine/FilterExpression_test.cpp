// The filter expression language: what it selects, and the texts it refuses.

#include "EngineFixture.h"

using namespace enginetest;

namespace {

// Each test starts from a fresh NUMBERS.DB holding rows 1 to 6, whose NAME is "odd" for odd
// numbers and "It's" for even ones. The rows below that select on VALUE expect n/2.
class FilterExpressionTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(create(numbersLayout()), dbi::ok);
        table = std::make_unique<Table>(db, "NUMBERS.DB");
        for (std::int32_t n = 1; n <= 6; ++n) ASSERT_EQ(table->appendNumber(n, n % 2 ? "odd" : "It's"), dbi::ok);
    }
    void TearDown() override
    {
        table.reset();
        EngineTest::TearDown();
    }

    DbiResult select(const char* expression, std::vector<std::int32_t>& rows)
    {
        DbiFilterHandle filter = nullptr;
        // Only the expression and the returned handle change between calls. A refused expression
        // returns before anything is activated, so rows keeps whatever it held.
        DbiResult result = DbiAddFilter(table->cursor, 0, 1, false, expression, nullptr, &filter);
        if (result != dbi::ok) return result;
        DbiActivateFilter(table->cursor, filter);
        rows = table->walkAll();
        // The filter is dropped after each walk because the cursor is shared by every row of a
        // test, so each expression is checked on its own.
        DbiDropFilter(table->cursor, filter);
        return result;
    }

    std::unique_ptr<Table> table;
};

TEST_F(FilterExpressionTest, ExpressionsSelectTheirRows)
{
    // Field names match ignoring case ("number"), but text values do not ("ODD" selects nothing).
    // A doubled quote stands for one quote. "NAME > 'a'" picks only the odd rows because 'I' sorts
    // below 'a' in byte order while 'o' sorts above it. "#3" names the third field by number, and
    // a double-quoted name is a field name.
    struct Row {
        const char* expression;
        std::vector<std::int32_t> expected;
    } rows[] = {
        {"NUMBER = 3", {3}},
        {"number <> 3", {1, 2, 4, 5, 6}},
        {"NUMBER != 3", {1, 2, 4, 5, 6}},
        {"NUMBER >= 5", {5, 6}},
        {"NUMBER < 2 or NUMBER > 5", {1, 6}},
        {"NUMBER > 1 AND NUMBER <= 3", {2, 3}},
        {"NOT NUMBER > 2", {1, 2}},
        {"NOT (NUMBER > 2 AND NAME = 'odd')", {1, 2, 4, 6}},
        {"NAME = 'It''s'", {2, 4, 6}},
        {"NAME > 'a'", {1, 3, 5}},
        {"\"VALUE\" = 1.5", {3}},
        {"#3 < 1e0", {1}},
        {"VALUE > -0.5 AND NUMBER < +2", {1}},
        {"((NUMBER = 1))", {1}},
        {"NAME = 'ODD'", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expression);
        std::vector<std::int32_t> selected;
        ASSERT_EQ(select(row.expression, selected), dbi::ok);
        EXPECT_EQ(selected, row.expected);
    }
}

TEST_F(FilterExpressionTest, MalformedExpressionsAreRefused)
{
    // Sixty nested parentheses around a valid comparison are refused, and so is a valid comparison
    // padded to 4010 characters, so both depth and length are bounded.
    std::string deep(60, '(');
    deep += "NUMBER = 1" + std::string(60, ')');
    const std::string tooLong = "NUMBER = 1" + std::string(4000, ' ');
    // These show that field numbers start at 1 and must exist, that text and numbers are not
    // compared with each other or with the bytes field DATA, and that nothing may follow a
    // complete expression.
    const char* rows[] = {
        "",
        "NUMBER",
        "NUMBER =",
        "= 3",
        "MISSING = 3",
        "NUMBER = 'three'",
        "NAME = 3",
        "DATA = 1",
        "NUMBER = 3 AND",
        "(NUMBER = 3",
        "NUMBER = 3)",
        "NAME = 'open",
        "\"NAME = 'x'",
        "NUMBER = 1.2.3",
        "NUMBER ! 3",
        "NUMBER = 3; DROP TABLE data",
        "#0 = 1",
        "#99 = 1",
        "AND = 1",
        "NUMBER = 99999999999999999999",
        deep.c_str(),
        tooLong.c_str(),
    };
    for (const char* expression : rows) {
        SCOPED_TRACE(expression);
        std::vector<std::int32_t> selected;
        EXPECT_EQ(select(expression, selected), dbi::errInvalidFilter);
    }
    std::vector<std::int32_t> none;
    // A null text is a parameter error, not a filter error.
    EXPECT_EQ(select(nullptr, none), dbi::errInvalidParameter);
    // Six rows after all the refusals also shows that no refused filter stayed active on the
    // cursor.
    EXPECT_EQ(table->walkAll().size(), 6u) << "the table is untouched";
}

} // namespace
