#include "analyzer/core/drawfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace analyzer {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

template <typename Allowed>
bool AllOf(std::string_view s, Allowed allowed) {
    return !s.empty() && std::all_of(s.begin(), s.end(), allowed);
}

// A number token: digits only, at most 255 (leading zeros allowed).
bool IsByteNumber(std::string_view token) {
    unsigned value = 0;
    for (char c : token) {
        if (!IsDigit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) return false;
    }
    return !token.empty();
}

}  // namespace

std::string DrawFileName() {
    return std::to_string(kNumbersPerDraw) + "x" + std::to_string(kHighestNumber) + ".txt";
}

bool CheckLine(std::string_view line, DrawLine& out) {
    // The rule, step by step: trim codes 0 to 32 from both ends, turn every
    // other code below 32 into a space, collapse runs of spaces; then the
    // numbers part is what follows the sixth space from the end, the draw
    // number the head's first token and the date the rest of the head. What
    // survives that normalisation are the line's tokens, the maximal runs of
    // codes above 32, so the steps come down to: exactly eight tokens (seven
    // leave no date, nine or more put a space into it), the first of digits,
    // the second of digits and '.', the last six of digits. One pass over
    // the line finds the tokens without building the normalised copy.
    constexpr int kTokens = 2 + kNumbersPerDraw;
    std::string_view tokens[kTokens];
    int count = 0;
    for (size_t i = 0; i < line.size();) {
        if (static_cast<unsigned char>(line[i]) <= 32) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < line.size() && static_cast<unsigned char>(line[i]) > 32)
            ++i;
        if (count == kTokens) return false;
        tokens[count++] = line.substr(start, i - start);
    }
    if (count != kTokens) return false;
    out.drawNumber = tokens[0];
    out.date = tokens[1];
    const char* first = tokens[2].data();
    const char* last = tokens[kTokens - 1].data() + tokens[kTokens - 1].size();
    out.numbers = std::string_view(first, static_cast<size_t>(last - first));
    return AllOf(out.drawNumber, IsDigit) &&
           AllOf(out.date, [](char c) { return IsDigit(c) || c == '.'; }) &&
           std::all_of(tokens + 2, tokens + kTokens, IsByteNumber);
}

void ParseNumbers(std::string_view numbers, uint8_t* bytes) {
    int j = 0;
    uint32_t value = 0;
    bool inToken = false;
    for (size_t i = 0; i <= numbers.size() && j < kNumbersPerDraw; ++i) {
        const char c = i < numbers.size() ? numbers[i] : ' ';
        if (IsDigit(c)) {
            value = value * 10 + static_cast<uint32_t>(c - '0');
            inToken = true;
        } else if (inToken) {
            bytes[j++] = static_cast<uint8_t>(value);
            value = 0;
            inToken = false;
        }
    }
}

void SortNumbers(uint8_t* a, int n) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i) {
            if (a[i] > a[i + 1]) {
                std::swap(a[i], a[i + 1]);
                swapped = true;
            }
        }
    }
}

void DrawTable::SetDraw(const uint8_t* bytes, int slot) {
    const auto index = static_cast<size_t>(slot);
    if (index == draws_.size()) draws_.emplace_back();
    std::memcpy(draws_.at(index).data(), bytes, kNumbersPerDraw);
}

void DrawTable::GetDraw(uint8_t* bytes, int slot) const {
    std::memcpy(bytes, draws_[static_cast<size_t>(slot)].data(), kNumbersPerDraw);
}

int CalcMaxMin(const uint8_t* draw) {
    // The largest minus the smallest (what sorting a copy and subtracting its
    // ends gives).
    const auto [low, high] = std::minmax_element(draw, draw + kNumbersPerDraw);
    return *high - *low;
}

double CalcAverage(const uint8_t* draw) {
    // The sum times an extended-precision 1/6, rounded once to double.
    return static_cast<double>(static_cast<long double>(CalcSum(draw, kNumbersPerDraw)) *
                               (1.0L / 6.0L));
}

int AverageHundredths(const uint8_t* draw) {
    // Sixths of a whole never lie halfway between two hundredths (100 * sum
    // mod 6 is 0, 2 or 4), so rounding the scaled average is exact.
    return static_cast<int>(std::lround(CalcAverage(draw) * 100.0));
}

int CountOdd(const uint8_t* draw, int n) {
    return static_cast<int>(std::count_if(draw, draw + n, [](uint8_t v) { return v % 2 != 0; }));
}

int CountEven(const uint8_t* draw, int n) {
    return n - CountOdd(draw, n);
}

int CalcSum(const uint8_t* draw, int n) {
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += draw[i];
    return sum;
}

int CalcPrev(const DrawTable& table, int slot) {
    if (slot + 1 >= table.DrawCount()) return 0;
    // Pairs (a, b) with number a of this draw equal to number b of the one
    // before: for each number here, how often it occurs there.
    uint8_t occurrences[256] = {};
    for (uint8_t x : table[slot + 1])
        ++occurrences[x];
    int pairs = 0;
    for (uint8_t x : table[slot])
        pairs += occurrences[x];
    return pairs;
}

}  // namespace analyzer
