// A game's draw file and the draw table read from it.
//
// A draw file holds one draw per line, newest first:
//     1234 12.03.2005 5 17 23 34 41 50
// draw number (digits), date (digits and '.'), the game's k numbers, each
// from 1 to n and none twice (common/drawline.h has the rule). TABs and
// repeated spaces separate tokens as well as one space.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/game.h"
#include "common/drawline.h"

namespace analyzer {

using common::CheckLine;
using common::DrawLine;

// The draw file of the game: "6x52.txt".
std::string DrawFileName(const Game& game = kSixOf52);

// The line rule of the 6-of-52 game.
inline bool CheckLine(std::string_view line, DrawLine& out) {
    return common::CheckLine(line, kSixOf52, out);
}

// Converts a numbers part into count bytes (six when not given): runs of
// digits are the tokens, everything else separates them; the first count
// are converted, in order.
inline void ParseNumbers(std::string_view numbers, uint8_t* bytes, int count = kSixOf52.drawn) {
    common::ParseNumbers(numbers, bytes, count);
}

// Sorts the first n bytes ascending (a stable bubble sort, as the tables
// expect; n is at most 20 in every use).
void SortNumbers(uint8_t* a, int n);

// The numbers of one draw, in the order drawn.
using DrawNumbers = std::span<const uint8_t>;

// The draws of a loaded file, slot i for the draw on line i of the correct
// lines (file order, never sorted), k numbers each. The table holds exactly
// DrawCount draws.
class DrawTable {
  public:
    explicit DrawTable(int drawn = kSixOf52.drawn) : drawn_(drawn) {}

    // k: the numbers of every draw.
    int Drawn() const { return drawn_; }
    int DrawCount() const { return static_cast<int>(numbers_.size()) / drawn_; }
    // Copies k bytes into slot, which is at most DrawCount (DrawCount adds a
    // draw).
    void SetDraw(const uint8_t* bytes, int slot);
    void Reserve(size_t count) { numbers_.reserve(count * static_cast<size_t>(drawn_)); }
    void GetDraw(uint8_t* bytes, int slot) const;
    DrawNumbers operator[](int slot) const {
        return {numbers_.data() + static_cast<size_t>(slot) * static_cast<size_t>(drawn_),
                static_cast<size_t>(drawn_)};
    }

  private:
    int drawn_;
    std::vector<uint8_t> numbers_;
};

}  // namespace analyzer
