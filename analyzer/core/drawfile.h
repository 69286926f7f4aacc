// The draw file of the 6-of-52 game and the draw table read from it.
//
// A draw file holds one draw per line, newest first:
//     1234 12.03.2005 5 17 23 34 41 50
// draw number (digits), date (digits and '.'), six numbers (digits, 0 to 255).
// Before the check, codes 0 to 32 are trimmed from both ends, other control
// characters (TAB among them) become spaces and runs of spaces collapse, so
// TABs and repeated spaces separate tokens as well as one space.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace analyzer {

// The game: six numbers drawn from 1 to 52.
constexpr int kNumbersPerDraw = 6;
constexpr int kHighestNumber = 52;

using Draw = std::array<uint8_t, kNumbersPerDraw>;

// "6x52.txt": built from the two game numbers.
std::string DrawFileName();

// A correct draw line's parts, as views into the line.
struct DrawLine {
    std::string_view drawNumber;
    std::string_view date;
    // From the first number token to the last: six tokens of digits with
    // separators between them (spaces, TABs or other control characters).
    std::string_view numbers;
};

// The line rule: true when the line is a correct draw line, and then its
// parts. A number token above 255 (or too long to be a number at all) makes
// the line incorrect.
bool CheckLine(std::string_view line, DrawLine& out);

// Converts a numbers part into six bytes: runs of digits are the tokens,
// everything else separates them; the first six are converted, in order.
void ParseNumbers(std::string_view numbers, uint8_t* bytes);

// Sorts the first n bytes ascending (a stable bubble sort, as the measures
// and tables expect; n is at most 6 in every use).
void SortNumbers(uint8_t* a, int n);

// The draws of a loaded file, slot i for the draw on line i of the correct
// lines (file order, never sorted). The table holds exactly DrawCount draws.
class DrawTable {
  public:
    int DrawCount() const { return static_cast<int>(draws_.size()); }
    // Copies the six bytes into slot, which is at most DrawCount (DrawCount
    // adds a draw).
    void SetDraw(const uint8_t* bytes, int slot);
    void Reserve(size_t count) { draws_.reserve(count); }
    void GetDraw(uint8_t* bytes, int slot) const;
    const Draw& operator[](int slot) const { return draws_[static_cast<size_t>(slot)]; }
    // All draws, newest first.
    std::span<const Draw> View() const { return draws_; }

  private:
    std::vector<Draw> draws_;
};

// Per-draw measures of the main grid.
int CalcMaxMin(const uint8_t* draw);
double CalcAverage(const uint8_t* draw);
// CalcAverage in hundredths, rounded as "%.2f" rounds it.
int AverageHundredths(const uint8_t* draw);
int CountOdd(const uint8_t* draw, int n);
int CountEven(const uint8_t* draw, int n);
int CalcSum(const uint8_t* draw, int n);
// How many numbers of slot i equal a number of slot i + 1 (the draw before
// it); 0 for the last slot.
int CalcPrev(const DrawTable& table, int slot);

}  // namespace analyzer
