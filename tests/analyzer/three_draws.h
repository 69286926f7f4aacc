// The small history the number and chart tests share.
#pragma once

namespace analyzer {

// Hits: 1 twice, 2 to 17 once, 18 to 52 never. Sums 21, 57, 76 (newest
// first).
inline constexpr char kThreeDraws[] =
    "3 03.01.2001 1 2 3 4 5 6\r\n"
    "2 02.01.2001 7 8 9 10 11 12\r\n"
    "1 01.01.2001 1 13 14 15 16 17\r\n";

}  // namespace analyzer
