// Member name masks: MatchMask and WildcardMatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zip/unzip.h"

namespace zip {
namespace {

// The matching rule exactly as it is defined, recursively. Exponential on
// some patterns, so only ever run on short texts; WildcardMatch must give the
// same answer for every input.
bool RecursiveRule(std::string_view name, std::string_view pattern) {
    if (pattern == "*") return true;
    if (name.empty()) return pattern.empty();
    if (!pattern.empty() && pattern[0] == '*') {
        return RecursiveRule(name, pattern.substr(1)) || RecursiveRule(name.substr(1), pattern);
    }
    if (!pattern.empty() && (pattern[0] == '?' || pattern[0] == name[0])) {
        return RecursiveRule(name.substr(1), pattern.substr(1));
    }
    return false;
}

// Every text of length 0..maxLength over the alphabet.
std::vector<std::string> AllTexts(std::string_view alphabet, size_t maxLength) {
    std::vector<std::string> texts = {""};
    for (size_t begin = 0; begin < texts.size(); ++begin) {
        if (texts[begin].size() == maxLength) continue;
        for (const char c : alphabet)
            texts.push_back(texts[begin] + c);
    }
    return texts;
}

TEST(WildcardMatch, AgreesWithTheRecursiveRuleOnEverySmallCase) {
    const auto names = AllTexts("ab", 5);
    const auto patterns = AllTexts("ab*?", 5);
    for (const auto& pattern : patterns) {
        for (const auto& name : names) {
            ASSERT_EQ(WildcardMatch(name, pattern), RecursiveRule(name, pattern))
                << "name '" << name << "', pattern '" << pattern << "'";
        }
    }
}

TEST(WildcardMatch, TrailingStars) {
    EXPECT_TRUE(WildcardMatch("", "*"));    // a lone star matches even nothing
    EXPECT_FALSE(WildcardMatch("", "**"));  // two stars do not, once the name is used up
    EXPECT_TRUE(WildcardMatch("A", "**"));
    EXPECT_FALSE(WildcardMatch("A", "A**"));
    EXPECT_TRUE(WildcardMatch("AB", "A**"));
    EXPECT_TRUE(WildcardMatch("AB", "A*"));
    EXPECT_TRUE(WildcardMatch("A", "A*"));
    EXPECT_TRUE(WildcardMatch("", ""));
    EXPECT_FALSE(WildcardMatch("A", ""));
}

TEST(WildcardMatch, ManyStarsAgainstALongNameAnswerAtOnce) {
    // Backtracking would try on the order of 255^7 splits here.
    const std::string name(255, 'A');
    EXPECT_FALSE(WildcardMatch(name, "*A*A*A*A*A*A*A*B"));
    EXPECT_TRUE(WildcardMatch(name + "B", "*A*A*A*A*A*A*A*B"));
    EXPECT_FALSE(MatchMask("*a*a*a*a*a*a*a*b", name));
    const std::string stars(200, '*');
    EXPECT_FALSE(WildcardMatch(std::string(2000, 'A'), stars + "B"));
}

struct MaskCase {
    const char* mask;
    const char* name;
    bool matches;
};

// Names the case in test listings.
void PrintTo(const MaskCase& c, std::ostream* out) {
    *out << "mask '" << c.mask << "', name '" << c.name << "'";
}

class MatchMaskTable : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MatchMaskTable, Matches) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(MatchMask(c.mask, c.name), c.matches)
        << "mask '" << c.mask << "', name '" << c.name << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MatchMaskTable,
    ::testing::Values(
        // The whole name must match, from its first character; case of a-z is ignored.
        MaskCase{"loto*.txt", "loto9.txt", true}, MaskCase{"loto*.txt", "LOTO_2005.TXT", true},
        MaskCase{"loto*.txt", "loto.txt", true}, MaskCase{"loto*.txt", "keno.txt", false},
        MaskCase{"loto*.txt", "dir\\loto.txt", false},
        MaskCase{"loto*.txt", "loto9.txt.bak", false}, MaskCase{"loto9*.txt", "loto95.TXT", true},
        MaskCase{"loto9*.txt", "loto8.txt", false}, MaskCase{"LOTO*.TXT", "loto1.txt", true},
        // '*' covers folder separators and dots.
        MaskCase{"*.txt", "a\\b.txt", true}, MaskCase{"*.txt", "a.b.txt", true},
        MaskCase{"*.txt", "a.txt\\b", false},
        // "*.*" and the empty mask match everything, names without a dot too.
        MaskCase{"*.*", "README", true}, MaskCase{"*.*", "", true}, MaskCase{"", "anything", true},
        MaskCase{"*", "README", true}, MaskCase{"*.", "README", false},
        // '?' is exactly one character.
        MaskCase{"?.txt", "a.txt", true}, MaskCase{"?.txt", ".txt", false},
        MaskCase{"?.txt", "ab.txt", false},
        // Only a to z change case: other bytes compare as they are.
        MaskCase{"\xd0\xb1*", "\xd0\xb1.txt", true}, MaskCase{"\xd0\xb1*", "\xd0\x91.txt", false},
        MaskCase{"[a]", "[A]", true}));

TEST(MatchMask, BothTextsCountOnlyTheirFirst255Characters) {
    const std::string a255(255, 'a');
    // The name's 256th character is not seen.
    EXPECT_FALSE(MatchMask("*b", a255 + "b"));
    EXPECT_TRUE(MatchMask(a255, a255 + "b"));
    // Nor is the mask's.
    EXPECT_TRUE(MatchMask(a255 + "x", a255));
}

}  // namespace
}  // namespace zip
