// A game's draw file and the draw table read from it.
//
// A draw file holds one draw per line, newest first:
//     1234 12.03.2005 5 17 23 34 41 50
// draw number (digits), date (digits and '.'), the game's k numbers, each
// from 1 to n and none twice (common/drawline.h has the rule). TABs and
// repeated spaces separate tokens as well as one space. A game with a second
// pool adds "+" and its j bonus numbers.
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
std::string DrawFileName(const Game& game);

// Converts a numbers part into count bytes: runs of digits are the tokens,
// everything else separates them; the first count are converted, in order.
using common::ParseNumbers;

// Sorts the first n bytes ascending (a stable bubble sort, as the tables
// expect; n is at most 20 in every use).
void SortNumbers(uint8_t* a, int n);

// The numbers of one draw, in the order drawn.
using DrawNumbers = std::span<const uint8_t>;

// The draws of a loaded file, slot i for the draw on line i of the correct
// lines (file order, never sorted), k main numbers each and, for a game with
// a second pool, j bonus numbers. The table holds exactly DrawCount draws.
// Every measure is of the main numbers: draws[slot] is them alone.
class DrawTable {
  public:
    explicit DrawTable(const Game& game) : drawn_(game.drawn), bonusDrawn_(game.bonusDrawn) {}

    // k: the main numbers of every draw.
    int Drawn() const { return drawn_; }
    // j: the bonus numbers of every draw (0 for a game without them).
    int BonusDrawn() const { return bonusDrawn_; }
    int DrawCount() const { return static_cast<int>(numbers_.size()) / drawn_; }
    // Copies k bytes (and j bonus bytes, for a game with a second pool) into
    // slot, which is at most DrawCount (DrawCount adds a draw).
    void SetDraw(const uint8_t* bytes, int slot, const uint8_t* bonus = nullptr);
    void Reserve(size_t count) {
        numbers_.reserve(count * static_cast<size_t>(drawn_));
        bonus_.reserve(count * static_cast<size_t>(bonusDrawn_));
    }
    void GetDraw(uint8_t* bytes, int slot) const;
    DrawNumbers operator[](int slot) const {
        return {numbers_.data() + static_cast<size_t>(slot) * static_cast<size_t>(drawn_),
                static_cast<size_t>(drawn_)};
    }
    // The bonus numbers of slot, in the order drawn; empty for a game
    // without a second pool.
    DrawNumbers Bonus(int slot) const {
        return {bonus_.data() + static_cast<size_t>(slot) * static_cast<size_t>(bonusDrawn_),
                static_cast<size_t>(bonusDrawn_)};
    }

  private:
    int drawn_;
    int bonusDrawn_;
    std::vector<uint8_t> numbers_;
    std::vector<uint8_t> bonus_;
};

}  // namespace analyzer
