/*
 * Names a game's draw file, sorts a draw's numbers in place, and copies draws of k bytes into and
 * out of the table's one flat byte vector.
 */
#include "analyzer/core/drawfile.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace analyzer {

std::string DrawFileName(const Game& game) {
    return std::string(game.drawFileName);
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
    const auto k = static_cast<size_t>(drawn_);
    const auto at = static_cast<size_t>(slot) * k;
    // Slots are filled in order: with k = 6 and 12 bytes stored, slot 2 appends, slot 1 overwrites
    // bytes 6 to 11, and slot 3 throws.
    if (at == numbers_.size()) {
        numbers_.insert(numbers_.end(), bytes, bytes + k);
        return;
    }
    if (at > numbers_.size()) throw std::out_of_range("DrawTable::SetDraw past the last draw");
    std::memcpy(numbers_.data() + at, bytes, k);
}

void DrawTable::GetDraw(uint8_t* bytes, int slot) const {
    const DrawNumbers draw = (*this)[slot];
    std::memcpy(bytes, draw.data(), draw.size());
}

}  // namespace analyzer
