/*
 * Keeps the draws as flat byte arrays, k main bytes and j bonus bytes per slot, which SetDraw
 * fills by overwriting a slot or appending one.
 */
#include "analyzer/core/drawfile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace analyzer {

std::string DrawFileName(const Game& game) {
    return game.DrawFileName();
}

void SortNumbers(uint8_t* a, int n) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i) {
            // The strict comparison lets equal values stay put; with >= they would swap forever
            // and the loop would not end.
            if (a[i] > a[i + 1]) {
                std::swap(a[i], a[i + 1]);
                swapped = true;
            }
        }
    }
}

void DrawTable::SetDraw(const uint8_t* bytes, int slot, const uint8_t* bonus) {
    const auto k = static_cast<size_t>(drawn_);
    const auto j = static_cast<size_t>(bonusDrawn_);
    const auto at = static_cast<size_t>(slot) * k;
    // With k = 6 and three draws the array holds 18 bytes: slot 3 starts at 18 and appends, slot 4
    // starts at 24 and throws, so no gap can arise.
    if (at > numbers_.size()) throw std::out_of_range("DrawTable::SetDraw past the last draw");
    if (at == numbers_.size()) {
        numbers_.insert(numbers_.end(), bytes, bytes + k);
        bonus_.resize(bonus_.size() + j);
    } else {
        std::memcpy(numbers_.data() + at, bytes, k);
    }
    if (j > 0) {
        uint8_t* to = bonus_.data() + static_cast<size_t>(slot) * j;
        if (bonus) {
            std::memcpy(to, bonus, j);
        } else {
            std::memset(to, 0, j);
        }
    }
}

void DrawTable::GetDraw(uint8_t* bytes, int slot) const {
    const DrawNumbers draw = (*this)[slot];
    std::memcpy(bytes, draw.data(), draw.size());
}

}  // namespace analyzer
