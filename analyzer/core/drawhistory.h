// The draws of one draw file, as read: the game, the draw table (exactly as
// many draws as the file has correct lines, newest first) and each draw's
// number and date texts. Plain data; the document (history.h) adds the grids
// built from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/core/drawfile.h"
#include "analyzer/core/game.h"
#include "analyzer/core/loadmessages.h"
#include "analyzer/core/measures.h"

namespace analyzer {

// What a load tells its caller.
struct LoadReport {
    // The messages to show, exact texts, in order: why the file was not
    // read ("Error - file /abs/path not found!", loadmessages.h), or
    // "Error - incorrect lines: ..." when lines were skipped.
    std::vector<std::string> messages;
    // Whether the file was read. When not, the document is as it was.
    bool read = false;
    // When more than half of the lines are incorrect for the game but are
    // draws of another (wronggame.h): its name, also told in messages.
    std::optional<std::string> likelyGame;
};

// The main grid's rows before any file was read.
constexpr int kMainInitialRows = 5;

class DrawHistory {
  public:
    // The main grid writes averages with this decimal separator.
    DrawHistory(std::string decimalSeparator, const Game& game);

    // Reads and checks a draw file of the game (a UTF-8 byte order mark at
    // its start is skipped; UTF-16 and UTF-32 with theirs are read too,
    // loadmessages.h) and takes its correct lines as the draws, newest
    // first. sorted: the main grid shows each draw's numbers ascending. A
    // file that cannot be read, or is no regular file, changes nothing and
    // gets its message.
    // Memory: the file's bytes while reading, and about as much again for
    // the draws kept.
    LoadReport Load(const std::filesystem::path& path, bool sorted);
    // The same for the text of a draw file already in memory.
    LoadReport LoadText(std::string_view text, bool sorted);

    const Game& GameOf() const { return *game_; }
    const MeasureTable& Measures() const { return MeasureTable::Of(*game_); }

    int DrawCount() const { return draws_.DrawCount(); }
    const DrawTable& Draws() const { return draws_; }
    std::string_view DrawNumber(int slot) const;
    std::string_view Date(int slot) const;
    // The draw before the one in slot (the next older one); empty for the
    // oldest.
    DrawNumbers DrawBefore(int slot) const {
        return slot + 1 < DrawCount() ? draws_[slot + 1] : DrawNumbers{};
    }
    // Whether the last load that read its file was asked for sorted numbers.
    bool Sorted() const { return sorted_; }
    // Whether a file was ever read.
    bool WasRead() const { return read_; }

    // Rows of the main grid: the header and one per draw; 2 after a load
    // that kept no line (its one data row empty); 5 before any file was read.
    int MainRowCount() const;

    const std::string& DecimalSeparator() const { return decimalSeparator_; }

  protected:
    // The draws of slots slot..DrawCount() - 1 of other, with their texts,
    // as if slot were the newest.
    void CopyFrom(const DrawHistory& other, int slot);

  private:
    std::string decimalSeparator_;
    const Game* game_;
    DrawTable draws_;
    // Per draw its number and date, "1234 12.03.2005", at texts_[starts_[i],
    // starts_[i + 1]).
    std::string texts_;
    std::vector<uint64_t> starts_{0};
    bool read_ = false;
    bool sorted_ = false;
};

}  // namespace analyzer
