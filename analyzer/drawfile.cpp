/*
 * Takes draw file lines apart, stores the draws as bytes and computes measures of a single draw or
 * of two neighbours. CheckLine splits and validates a line into strings; ParseNumbers then
 * converts the numbers part without testing it again, so it should be given only text that
 * CheckLine accepted. SetDraw puts the bytes into a slot of the DrawTable, from which CalcPrev
 * reads.
 */
#include "drawfile.h"

#include <algorithm>
#include <cstring>

namespace analyzer {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllOf(const std::string& s, bool (*allowed)(char)) {
    // The emptiness test is needed because all_of is true for an empty string.
    return !s.empty() && std::all_of(s.begin(), s.end(), allowed);
}

// Every token of a numbers part (digits and single spaces) is at most 255.
bool NumbersFitInBytes(const std::string& numbers) {
    unsigned value = 0;
    for (char c : numbers) {
        if (c == ' ') {
            value = 0;
            continue;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Leaving as soon as 255 is passed also keeps value small, so a long run of digits cannot
        // wrap round to an acceptable number.
        if (value > 255) return false;
    }
    return true;
}

}  // namespace

std::string DrawFileName() {
    return std::to_string(kNumbersPerDraw) + "x" + std::to_string(kHighestNumber) + ".txt";
}

// The three outputs are filled even when the result is false. "12 1.2.2003 5 17 23 34 41 50" gives
// "12", "1.2.2003" and "5 17 23 34 41 50".
bool CheckLine(const std::string& line, std::string& numbers, std::string& drawNumber,
               std::string& date) {
    // 1-2. Trim, put one space in front, control characters to spaces, runs
    // of spaces to one.
    std::string s = " ";
    s.reserve(line.size() + 1);
    size_t b = 0;
    size_t e = line.size();
    while (b < e && static_cast<unsigned char>(line[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(line[e - 1]) <= 32)
        --e;
    for (size_t i = b; i < e; ++i) {
        char c = line[i];
        if (static_cast<unsigned char>(c) < 32) c = ' ';
        if (c == ' ' && s.back() == ' ') continue;
        s.push_back(c);
    }

    // 3. The sixth space from the end starts the numbers part; the head lies
    // between the leading space and it.
    size_t p = std::string::npos;
    int spaces = 0;
    for (size_t i = s.size(); i-- > 0;) {
        // Runs of spaces are already single and the end is trimmed, so the part after this space
        // holds exactly kNumbersPerDraw tokens. A line of six numbers alone stops at the leading
        // space, which leaves the head empty and the line refused.
        if (s[i] == ' ' && ++spaces == kNumbersPerDraw) {
            p = i;
            break;
        }
    }
    std::string head;
    if (p != std::string::npos) {
        numbers.assign(s, p + 1);
        if (p > 0) head.assign(s, 1, p - 1);
    } else {
        numbers.clear();
    }

    // 4. Draw number up to the head's first space, the date after it.
    const size_t space = head.find(' ');
    // Without a space in the head, space is npos and the whole head becomes the draw number; the
    // date is then empty and fails the check below.
    drawNumber.assign(head, 0, space);
    date = space == std::string::npos ? std::string() : head.substr(space + 1);
    const size_t db = date.find_first_not_of(' ');
    date = db == std::string::npos ? std::string()
                                   : date.substr(db, date.find_last_not_of(' ') - db + 1);

    // 5. Character classes, none empty; 6. every number fits in a byte.
    return AllOf(drawNumber, IsDigit) &&
           AllOf(date, [](char c) { return IsDigit(c) || c == '.'; }) &&
           AllOf(numbers, [](char c) { return IsDigit(c) || c == ' '; }) &&
           NumbersFitInBytes(numbers);
}

void ParseNumbers(const std::string& numbers, uint8_t* bytes) {
    int j = 0;
    uint32_t value = 0;
    bool inToken = false;
    // The index runs one past the end, where a space is assumed, so that the last token is stored
    // too. With too few tokens the remaining bytes stay untouched.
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
    // Bubble sort in place: a pass without a swap proves the order and ends it.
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
    // Doubling keeps filling slot by slot cheap: slot 100 of a table of 100 makes it 200. The
    // index + 1 covers an empty table and a slot far ahead. DrawCount is not changed here.
    if (index >= Draws.size()) Draws.resize(std::max(index + 1, Draws.size() * 2));
    std::memcpy(Draws[index].data(), bytes, kNumbersPerDraw);
}

void DrawTable::GetDraw(uint8_t* bytes, int slot) const {
    std::memcpy(bytes, Draws[static_cast<size_t>(slot)].data(), kNumbersPerDraw);
}

int CalcMaxMin(const uint8_t* draw) {
    // Sorted in a copy, so the caller's draw keeps its order.
    uint8_t copy[kNumbersPerDraw];
    std::memcpy(copy, draw, kNumbersPerDraw);
    SortNumbers(copy, kNumbersPerDraw);
    return copy[kNumbersPerDraw - 1] - copy[0];
}

double CalcAverage(const uint8_t* draw) {
    // The sum times an extended-precision 1/6, rounded once to double.
    return static_cast<double>(static_cast<long double>(CalcSum(draw, kNumbersPerDraw)) *
                               (1.0L / 6.0L));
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
    // The last draw has no neighbour to compare with and gives 0. The test uses DrawCount because
    // Draws may have been grown beyond the slots in use.
    if (slot + 1 >= table.DrawCount) return 0;
    const Draw& a = table[slot];
    const Draw& b = table[slot + 1];
    int pairs = 0;
    for (uint8_t x : a)
        pairs += static_cast<int>(std::count(b.begin(), b.end(), x));
    return pairs;
}

}  // namespace analyzer
