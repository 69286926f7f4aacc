// Member names against masks, and the test of names that would leave the
// destination folder.
#include <climits>

#include <algorithm>
#include <array>
#include <vector>

#include "zip/unzip.h"

namespace zip {
namespace {

constexpr size_t kMaxMaskLength = 255;  // masks and names are matched on this many characters

// Copies at most kMaxMaskLength characters of text into buffer, upper-casing
// a to z only.
std::string_view UpperCopy(std::string_view text, std::array<char, kMaxMaskLength>& buffer) {
    const size_t n = std::min(text.size(), buffer.size());
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        buffer[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return {buffer.data(), n};
}

}  // namespace

bool WildcardMatch(std::string_view name, std::string_view pattern) {
    // match(i, j): does name[i..] match pattern[j..]? The rule, tried in order:
    //   1. pattern[j..] is exactly "*"                       -> true
    //   2. the name is used up (i == N)                      -> j == P
    //   3. pattern[j] is '*'   -> match(i, j + 1) or match(i + 1, j)
    //   4. pattern[j] is '?' or equals name[i]              -> match(i + 1, j + 1)
    //   5. otherwise                                         -> false
    // Each answer needs only answers of the same or the next i, so the table
    // is filled one row of i at a time, from the end of the name backwards.
    const size_t nameLength = name.size();
    const size_t patternLength = pattern.size();
    const auto isLoneStar = [&](size_t j) { return j + 1 == patternLength && pattern[j] == '*'; };
    std::vector<uint8_t> next(patternLength + 1);  // row i + 1
    std::vector<uint8_t> row(patternLength + 1);   // row i
    for (size_t j = 0; j <= patternLength; ++j)
        next[j] = isLoneStar(j) || j == patternLength;
    for (size_t i = nameLength; i-- > 0;) {
        row[patternLength] = false;
        for (size_t j = patternLength; j-- > 0;) {
            if (isLoneStar(j)) {
                row[j] = true;
            } else if (pattern[j] == '*') {
                row[j] = row[j + 1] || next[j];
            } else if (pattern[j] == '?' || pattern[j] == name[i]) {
                row[j] = next[j + 1];
            } else {
                row[j] = false;
            }
        }
        std::swap(row, next);
    }
    return next[0] != 0;
}

bool MatchMask(std::string_view mask, std::string_view name) {
    mask = mask.substr(0, kMaxMaskLength);
    if (mask.empty() || mask == "*.*") return true;
    std::array<char, kMaxMaskLength> nameBuffer;
    std::array<char, kMaxMaskLength> maskBuffer;
    return WildcardMatch(UpperCopy(name, nameBuffer), UpperCopy(mask, maskBuffer));
}

ZipStatus CheckMemberName(std::string_view name) {
    if (name.empty()) return ZipNoName;
    if (IsUnsafeMemberName(name)) return ZipUnsafePath;
    size_t start = 0;
    while (start < name.size()) {
        const size_t stop = std::min(name.find_first_of("\\/", start), name.size());
        if (stop - start > NAME_MAX) return ZipNameTooLong;
        start = stop + 1;
    }
    return ZipOk;
}

bool IsUnsafeMemberName(std::string_view name) {
    if (name.empty()) return false;
    if (name[0] == '\\' || name[0] == '/') return true;
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.size() >= 2 && name[1] == ':' && isLetter(name[0])) return true;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t stop = std::min(name.find_first_of("\\/", start), name.size());
        if (name.substr(start, stop - start) == "..") return true;
        start = stop + 1;
    }
    return false;
}

}  // namespace zip
