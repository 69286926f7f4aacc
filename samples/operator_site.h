// The sample operator site: made-up results of the four games in the
// operator's line format, packed into the archives the updater downloads.
// Generated sample data, not real lottery results.
//
// An operator result line: draw number, date, two further fields (here a
// jackpot and a count of winners), then the numbers drawn; oldest draw
// first, lines ended by CR LF.
#pragma once

#include <string>
#include <vector>

namespace samples {

struct SampleArchive {
    std::string archiveName;  // the file name on the site, e.g. "loto_txt.zip"
    std::string memberName;   // the result file inside, selected by the game's mask
    std::string results;      // the result file's text
    std::string bytes;        // the whole archive
};

// The result lines of the game (index 0 to 3), oldest first.
std::vector<std::string> OperatorResults(int gameIndex);

struct ZipMember {
    std::string name;
    std::string data;
};

// A ZIP archive of stored (uncompressed) members, in the given order,
// written on MS-DOS with one fixed date and time.
std::string StoredZipArchive(const std::vector<ZipMember>& members);

// The site's archive of the game: a "readme.txt" and the result file.
SampleArchive OperatorArchive(int gameIndex);

}  // namespace samples
