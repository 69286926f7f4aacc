// Filter files, the ranges judged by the measures' own rules, the
// back-test and its binomial p-value.
#include <gtest/gtest.h>

#include "analyzer/core/filters.h"

namespace analyzer {
namespace {

// The labels of the bands follow the game's highest number. With 52 numbers a third is 18, which
// gives 1..18, 19..36 and a shorter last band 37..52.
TEST(FiltersTest, TheNamesAreTheCombinationMeasuresAndSharedWithNewest) {
    EXPECT_EQ(FilterNames(common::DravixGame()),
              (std::vector<std::string>{
                  "Max-Min",       "Average",       "Odd",      "Even",     "Min",
                  "Max",           "1..18",         "19..36",   "37..52",   "Sum of 1..18",
                  "Sum of 19..36", "Sum of 37..52", "E > O",    "E < O",    "E = O",
                  "Sum",           "Sum Even",      "Min Even", "Max Even", "Shared with newest"}));
    // Index 6 is the place of the first band, "1..18" in the list above. With 80 numbers a third
    // rounds up to 27, so a label fixed for 52 numbers would fail here.
    EXPECT_EQ(FilterNames(*common::GameOfShapeName("20x80"))[6], "1..27");
}

TEST(FiltersTest, AFileOfEveryKindOfLine) {
    // The text mixes a byte order mark, both kinds of line ending, a blank line, comments and
    // uneven spaces. "E = O" holds an equals sign of its own, so a reader that ends the name at
    // the first one would look for a measure called "E".
    const FilterFile file = ParseFilterText(
        "\xEF\xBB\xBF# a set\r\n"
        "Sum = 120..200\r\n"
        "\r\n"
        "  E = O   =   1 .. 1  \n"
        "Average=20.5..33\n"
        "\t# indented comment\n"
        "Sum of 19..36 = 0..90\n"
        "Shared with newest = 0..1\n",
        common::DravixGame());
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(file.errors.empty()) << file.errors.front();
    const MeasureTable& table = MeasureTable::Of(common::DravixGame());
    // Find gives a pointer that is dereferenced unchecked, so the names used below must be in the
    // game's table.
    const auto measure = [&](const char* name) { return FilterMeasure(*table.Find(name)); };
    // Bounds are held as whole numbers scaled by the measure's decimals. Average has two, so
    // 20.5..33 becomes 2050..3300, while Sum has none and keeps 120..200. The ranges stand in file
    // order.
    const std::vector<FilterRange> expected = {{measure("Sum"), 120, 200},
                                               {measure("E = O"), 1, 1},
                                               {measure("Average"), 2050, 3300},
                                               {measure("Sum of 19..36"), 0, 90},
                                               {FilterMeasure::SharedWithNewest(), 0, 1}};
    EXPECT_EQ(file.set.ranges, expected);
    EXPECT_TRUE(file.set.UsesNewest());
    // Written back: one line per range, the way it reads again.
    EXPECT_EQ(FilterFileText(file.set),
              "Sum = 120..200\nE = O = 1..1\nAverage = 20.50..33.00\nSum of 19..36 = 0..90\n"
              "Shared with newest = 0..1\n");
    // The written text differs from the one read, for example 20.50 for 20.5 and no comments, yet
    // it must give equal ranges in the same order.
    EXPECT_EQ(ParseFilterText(FilterFileText(file.set), common::DravixGame()).set.ranges, expected);
}

TEST(FiltersTest, IncorrectLinesAreToldWithTheirNumbers) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"Sum 120..200", "Error - filter line 2: \"Sum 120..200\" is not NAME = LOW..HIGH!"},
        {"Total = 1..2",
         "Error - filter line 2: no measure is named \"Total\"; the filter "
         "measures are Max-Min, Average, Odd, Even, Min, Max, 1..18, 19..36, "
         "37..52, Sum of 1..18, Sum of 19..36, Sum of 37..52, E > O, E < O, "
         "E = O, Sum, Sum Even, Min Even, Max Even, Shared with newest!"},
        {"First = 1..5", "Error - filter line 2: \"First\" depends on the order of drawing"},
        {"Prev = 0..1",
         "Error - filter line 2: \"Prev\" needs the draw before; a filter has "
         "\"Shared with newest\""},
        {"Sum = 120-200",
         "Error - filter line 2: \"120-200\" is no range LOW..HIGH of whole numbers!"},
        {"Sum = 12.5..200",
         "Error - filter line 2: \"12.5..200\" is no range LOW..HIGH of whole numbers!"},
        {"Sum = ..200", "Error - filter line 2: \"..200\" is no range"},
        {"Average = 1.234..2",
         "Error - filter line 2: \"1.234..2\" is no range LOW..HIGH of numbers with up to two "
         "decimals!"},
        {"Sum = 200..120", "Error - filter line 2: the low bound 200 is above the high bound 120!"},
        {"Odd = 1..3", "Error - filter line 2: \"Odd\" is given twice (line 1)!"},
        {"Sum = 9999999999..1", "Error - filter line 2: \"9999999999..1\" is no range"},
        // A number below every value of the measure, not "no whole number".
        {"Sum = -5..200", "Error - filter line 2: \"-5\" is below the smallest value of Sum, 21!"},
        {"Average = 3..-1.5",
         "Error - filter line 2: \"-1.5\" is below the smallest value of Average, 3.50!"},
        {"Sum = --5..200", "Error - filter line 2: \"--5..200\" is no range"},
        // Names in any case: "odd" is "Odd", given on line 1.
        {"odd = 1..3", "Error - filter line 2: \"Odd\" is given twice (line 1)!"},
        {"FIRST = 1..5", "Error - filter line 2: \"First\" depends on the order of drawing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The tested line is added without a line break, so this also shows that a last line with
        // no ending is read.
        const FilterFile file =
            ParseFilterText("Odd = 2..4\n" + std::string(c.line), common::DravixGame());
        // This has to stop the test when it fails, because errors[0] is read next.
        ASSERT_EQ(file.errors.size(), 1u);
        EXPECT_TRUE(file.errors[0].starts_with(c.error)) << file.errors[0];
        EXPECT_EQ(file.set.ranges.size(), 1u);  // the good line is still read
    }
    // Names are read without regard to case, and written back as the grids
    // show them.
    const FilterFile lower = ParseFilterText(
        "sum = 120..200\nmax-min = 10..40\nSHARED WITH NEWEST = 0..1\n", common::DravixGame());
    ASSERT_TRUE(lower.errors.empty()) << lower.errors.front();
    EXPECT_EQ(FilterFileText(lower.set),
              "Sum = 120..200\nMax-Min = 10..40\nShared with newest = 0..1\n");
    // Every incorrect line, in file order.
    EXPECT_EQ(ParseFilterText("a\nSum = 1..2\nb\n", common::DravixGame()).errors.size(), 2u);
}

// Passes gets the draw in drawn order, here starting with 40, so the measures must not depend on
// sorted input. Both bounds belong to a range: a sum of 141 passes 141..141 and fails 142..300.
TEST(FiltersTest, RangesAreJudgedByTheMeasuresOwnRules) {
    const MeasureTable& table = MeasureTable::Of(common::DravixGame());
    // 40 3 22 17 8 51: sum 141, average 23.50, 3 odd, min 3, max 51, spread 48.
    const uint8_t draw[] = {40, 3, 22, 17, 8, 51};
    // Shares 3 and 8 with the draw above, so the shared count is 2: inside 2..2 and just outside
    // 0..1.
    const uint8_t newest[] = {3, 8, 9, 10, 11, 12};
    struct Case {
        const char* line;
        bool passes;
    };
    // An average of 23.50 is compared as 2350, so a low bound of 23.51, held as 2351, already
    // rejects it. The yes-or-no measures count as 1 or 0: three even and three odd numbers make "E
    // = O" 1, and the odd minimum 3 makes "Min Even" 0.
    for (const Case& c :
         {Case{"Sum = 141..141", true}, Case{"Sum = 142..300", false},
          Case{"Average = 23.5..23.5", true}, Case{"Average = 23.51..30", false},
          Case{"Odd = 3..3", true}, Case{"Max-Min = 48..48", true}, Case{"E = O = 1..1", true},
          Case{"Min Even = 1..1", false}, Case{"Shared with newest = 2..2", true},
          Case{"Shared with newest = 0..1", false}}) {
        SCOPED_TRACE(c.line);
        const FilterFile file = ParseFilterText(c.line, common::DravixGame());
        ASSERT_TRUE(file.errors.empty());
        EXPECT_EQ(Passes(table, file.set, draw, newest), c.passes);
    }
    // No newest draw: nothing is shared.
    const FilterFile none = ParseFilterText("Shared with newest = 0..0", common::DravixGame());
    EXPECT_TRUE(Passes(table, none.set, draw, {}));
}

TEST(FiltersTest, TheBackTestCountsPassingDrawsAndWhatEachRangeAloneRejects) {
    DrawHistory history(".", common::DravixGame());
    // Lines run from newest to oldest, so the draw before a given one is on the line below it.
    // Draw 5 shares only the 6 with draw 4, and draw 3 shares all six numbers with draw 2.
    history.LoadText(
        "5 5.5 1 2 3 4 5 6\n"         // sum 21; shares 1 with the draw before
        "4 4.4 6 20 30 40 50 52\n"    // sum 198; shares 0
        "3 3.3 7 8 9 10 11 12\n"      // sum 57; shares 6
        "2 2.2 7 8 9 10 11 12\n"      // sum 57; shares 0
        "1 1.1 40 41 42 43 44 45\n",  // sum 255; the oldest
        true);
    FilterFile file = ParseFilterText("Sum = 50..200\nOdd = 3..3\n", common::DravixGame());
    ASSERT_TRUE(file.errors.empty());
    std::optional<BackTest> test = RunBackTest(history, file.set);
    ASSERT_TRUE(test);
    // Odd: 3, 0, 3, 3, 3. Sum: out, in, in, in, out.
    EXPECT_EQ(test->draws, 5);
    EXPECT_EQ(test->passing, 2);
    // Both lists are in the order of the ranges in the file, sum first. Here fails and
    // rejectedAlone agree because no draw breaks both ranges: draws 5 and 1 break only the sum,
    // draw 4 only the odd count.
    EXPECT_EQ(test->fails, (std::vector<int>{2, 1}));
    EXPECT_EQ(test->rejectedAlone, (std::vector<int>{2, 1}));

    // With "Shared with newest" the oldest draw, which has none before it,
    // is left out.
    file = ParseFilterText("Sum = 50..260\nShared with newest = 0..1\n", common::DravixGame());
    // The sum of draw 1, 255, lies within 50..260. Its absence therefore shows in the count of
    // draws, 4 and not 5, and not in the fails.
    test = RunBackTest(history, file.set);
    ASSERT_TRUE(test);
    EXPECT_EQ(test->draws, 4);
    EXPECT_EQ(test->passing, 2);  // draws 4 and 2
    // Draw 5 fails the sum alone, draw 3 the numbers shared alone.
    EXPECT_EQ(test->fails, (std::vector<int>{1, 1}));
    EXPECT_EQ(test->rejectedAlone, (std::vector<int>{1, 1}));
    file = ParseFilterText("Sum = 50..60\nShared with newest = 0..1\n", common::DravixGame());
    test = RunBackTest(history, file.set);
    ASSERT_TRUE(test);
    // Draw 4 fails the sum alone; draw 5 the sum alone; draw 3 only the
    // numbers shared; draw 2 passes.
    EXPECT_EQ(test->passing, 1);
    // The four judged draws add up as one passing, two rejected by the sum (21 and 198) and one by
    // the shared numbers. Each failing draw breaks a single range, so none is counted twice.
    EXPECT_EQ(test->fails, (std::vector<int>{2, 1}));
    EXPECT_EQ(test->rejectedAlone, (std::vector<int>{2, 1}));
    // The flag is set before the run starts. A cancelled run must give an empty result, so that a
    // caller cannot take partial counts for a finished back-test.
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(RunBackTest(history, file.set, &cancel));
}

// The arguments are the trials, the hits and the chance of one hit. The value is two-sided: no
// hits in 10 at one half has the chance 1/1024, and the equally unlikely 10 hits double it.
TEST(FiltersTest, BinomialPValues) {
    EXPECT_DOUBLE_EQ(BinomialPValue(10, 5, 0.5), 1.0);
    EXPECT_NEAR(BinomialPValue(10, 0, 0.5), 2.0 / 1024, 1e-12);
    EXPECT_NEAR(BinomialPValue(10, 10, 0.5), 2.0 / 1024, 1e-12);
    // Nine or more hits happen in 10 + 1 = 11 of the 1024 outcomes, and the mirrored tail of one
    // or fewer adds as many.
    EXPECT_NEAR(BinomialPValue(10, 9, 0.5), 2.0 * 11 / 1024, 1e-12);
    // The edges, where a logarithm or a division by the chance would break down. No trials tell
    // nothing, so the value is 1. With chance 0 no hits are certain and one hit is impossible, and
    // with chance 1 five hits of five are certain.
    EXPECT_DOUBLE_EQ(BinomialPValue(0, 0, 0.3), 1.0);
    EXPECT_DOUBLE_EQ(BinomialPValue(5, 0, 0.0), 1.0);
    EXPECT_DOUBLE_EQ(BinomialPValue(5, 1, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(BinomialPValue(5, 5, 1.0), 1.0);
    // The expected count is 25000 with a standard deviation of about 137, so 30000 lies some 36
    // deviations away. Only an upper limit is checked, as the exact value is extremely small.
    EXPECT_LT(BinomialPValue(100000, 30000, 0.25), 1e-100);
}

TEST(FiltersTest, RangesFromTheGridsTexts) {
    const MeasureTable& table = MeasureTable::Of(common::DravixGame());
    const FilterMeasure sum(*table.Find("Sum"));
    const FilterMeasure average(*table.Find("Average"));
    const FilterMeasure shared = FilterMeasure::SharedWithNewest();
    std::string error;
    // Two blank texts mean that no range was asked for. The caller gets no range, as after a
    // mistake, and tells the two apart by the empty error. This check comes first, while nothing
    // has yet been written to the string.
    EXPECT_FALSE(RangeFromTexts(common::DravixGame(), sum, " ", "", &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(RangeFromTexts(common::DravixGame(), sum, "100", " 200 ", &error),
              (FilterRange{sum, 100, 200}));
    // A blank bound is filled with the measure's own limit. The smallest sum is 1+2+3+4+5+6 = 21,
    // and the largest, used below, is 47+48+49+50+51+52 = 297.
    EXPECT_EQ(RangeFromTexts(common::DravixGame(), sum, "", "200", &error),
              (FilterRange{sum, 21, 200}));
    EXPECT_EQ(RangeFromTexts(common::DravixGame(), sum, "100", "", &error),
              (FilterRange{sum, 100, 297}));
    // The filled bound is scaled like a typed one: 297 / 6 = 49.50 is held as 4950.
    EXPECT_EQ(RangeFromTexts(common::DravixGame(), average, "20.5", "", &error),
              (FilterRange{average, 2050, 4950}));
    EXPECT_EQ(RangeFromTexts(common::DravixGame(), shared, "", "1", &error),
              (FilterRange{shared, 0, 1}));
    EXPECT_FALSE(RangeFromTexts(common::DravixGame(), sum, "x", "", &error));
    EXPECT_EQ(error, "\"x\" is not a whole number");
    // A minus sign before digits is read as a number and then judged against the smallest value,
    // while "-x" below is no number at all. These messages name no measure and no line, unlike
    // those of a filter file.
    EXPECT_FALSE(RangeFromTexts(common::DravixGame(), sum, "-5", "", &error));
    EXPECT_EQ(error, "\"-5\" is below the smallest value, 21");
    EXPECT_FALSE(RangeFromTexts(common::DravixGame(), average, "", "-0.5", &error));
    EXPECT_EQ(error, "\"-0.5\" is below the smallest value, 3.50");
    EXPECT_FALSE(RangeFromTexts(common::DravixGame(), sum, "-x", "", &error));
    EXPECT_EQ(error, "\"-x\" is not a whole number");
    EXPECT_FALSE(RangeFromTexts(common::DravixGame(), average, "1.234", "", &error));
    EXPECT_EQ(error, "\"1.234\" is not a number with up to two decimals");
    EXPECT_FALSE(RangeFromTexts(common::DravixGame(), sum, "200", "100", &error));
    EXPECT_EQ(error, "the low bound 200 is above the high bound 100");
}

TEST(FiltersTest, AFilterMeasureIsAMeasureOfTheTableOrSharedWithNewest) {
    const MeasureTable& table = MeasureTable::Of(common::DravixGame());
    const std::optional<FilterMeasure> sum = FindFilterMeasure(common::DravixGame(), "sum");
    ASSERT_TRUE(sum);
    EXPECT_EQ(sum->GetKind(), FilterMeasure::Kind::Table);
    // The addresses are compared, so the filter measure must refer to the entry of the same table
    // that MeasureTable::Of gives here, not to a copy.
    EXPECT_EQ(&sum->TableMeasure(), table.Find("Sum"));
    EXPECT_EQ(sum->Name(), "Sum");
    const std::optional<FilterMeasure> shared =
        FindFilterMeasure(common::DravixGame(), "SHARED WITH NEWEST");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->GetKind(), FilterMeasure::Kind::SharedWithNewest);
    EXPECT_EQ(shared->Name(), "Shared with newest");
    EXPECT_EQ(shared->Decimals(), 0);
    EXPECT_EQ(FindFilterMeasure(common::DravixGame(), "Average")->Decimals(), 2);
    EXPECT_NE(*sum, *shared);
    // Not filter measures: the order of drawing, the draw before, no measure.
    for (const char* name : {"First", "Prev", "Total"})
        EXPECT_FALSE(FindFilterMeasure(common::DravixGame(), name)) << name;
    // A range is judged by its kind: the table's rule, or the numbers shared
    // with the newest draw.
    const uint8_t ticket[] = {1, 2, 3, 4, 5, 6};
    const uint8_t newest[] = {4, 5, 6, 7, 8, 9};
    // The bounds 0..0 have no effect, because FilterValue gives the value itself and does not
    // judge it. The ticket's sum is 21, and it shares 4, 5 and 6 with the newest draw.
    EXPECT_EQ(FilterValue(table, {*sum, 0, 0}, ticket, newest), 21);
    EXPECT_EQ(FilterValue(table, {*shared, 0, 0}, ticket, newest), 3);
}

}  // namespace
}  // namespace analyzer
