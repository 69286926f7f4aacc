#include "samples/operator_site.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "samples/splitmix64.h"
#include "zip/crc32.h"

namespace samples {
namespace {

struct GameShape {
    const char* archiveName;
    const char* memberName;
    int numbers;    // drawn per draw
    int lowest;     // smallest number
    int highest;    // largest number
    bool distinct;  // no number twice in one draw
    bool daily;     // a draw every day, else Wednesday and Saturday
};

constexpr int kDraws = 250;

constexpr GameShape kShapes[4] = {
    {"orvia_txt.zip", "loto5.txt", 5, 1, 42, true, false},
    {"loto_txt.zip", "loto9.txt", 6, 1, 52, true, false},
    {"loto3_txt.zip", "loto3.txt", 3, 1, 10, true, true},
    {"keno_txt.zip", "keno.txt", 20, 1, 80, true, true},
};

// 12:00:00 on 12 December 2026 as a DOS time (low 16 bits) and date.
constexpr uint32_t kDosTime = ((2026u - 1980u) << 25) | (12u << 21) | (12u << 16) | (12u << 11);

std::string DateText(std::chrono::sys_days day) {
    const std::chrono::year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%02u.%d", static_cast<unsigned>(ymd.day()),
                  static_cast<unsigned>(ymd.month()), static_cast<int>(ymd.year()));
    return text;
}

void Put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<std::string> OperatorResults(int gameIndex) {
    using namespace std::chrono;
    const GameShape& shape = kShapes[gameIndex];
    SplitMix64 random{20261212u + static_cast<uint64_t>(gameIndex)};
    sys_days day = sys_days{year{2024} / January / 3};  // a Wednesday
    std::vector<std::string> lines;
    for (int draw = 1; draw <= kDraws; ++draw) {
        std::string line = std::to_string(draw) + " " + DateText(day) + " " +
                           std::to_string(100000 * (10 + random.Below(90))) + " " +
                           std::to_string(random.Below(4));
        std::vector<bool> used(static_cast<size_t>(shape.highest) + 1);
        for (int i = 0; i < shape.numbers; ++i) {
            int n;
            do
                n = shape.lowest + random.Below(shape.highest - shape.lowest + 1);
            while (shape.distinct && used[static_cast<size_t>(n)]);
            used[static_cast<size_t>(n)] = true;
            line.append(" ").append(std::to_string(n));
        }
        lines.push_back(line);
        day += days{shape.daily ? 1 : (weekday{day} == Wednesday ? 3 : 4)};
    }
    return lines;
}

std::string StoredZipArchive(const std::vector<ZipMember>& members) {
    std::string archive;
    std::string directory;
    for (const ZipMember& m : members) {
        const auto* data = reinterpret_cast<const uint8_t*>(m.data.data());
        const uint32_t crc = zip::Crc32(data, m.data.size());
        const auto size = static_cast<uint32_t>(m.data.size());
        const auto nameLength = static_cast<uint32_t>(m.name.size());
        const auto offset = static_cast<uint32_t>(archive.size());
        // Local header: signature, version 1.0, flags, method 0 (stored),
        // time and date, CRC-32, both sizes, name and extra field lengths.
        Put(archive, 0x04034B50, 4);
        Put(archive, 10, 2);
        Put(archive, 0, 2);
        Put(archive, 0, 2);
        Put(archive, kDosTime, 4);
        Put(archive, crc, 4);
        Put(archive, size, 4);
        Put(archive, size, 4);
        Put(archive, nameLength, 2);
        Put(archive, 0, 2);
        archive += m.name;
        archive += m.data;
        // Central directory entry: signature, made by MS-DOS 1.0, needs 1.0,
        // flags, method, time and date, CRC-32, sizes, name, extra and
        // comment lengths, disk, internal and external attributes (the DOS
        // archive bit), local header offset, name.
        Put(directory, 0x02014B50, 4);
        Put(directory, 10, 2);
        Put(directory, 10, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, kDosTime, 4);
        Put(directory, crc, 4);
        Put(directory, size, 4);
        Put(directory, size, 4);
        Put(directory, nameLength, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0, 2);
        Put(directory, 0x20, 4);
        Put(directory, offset, 4);
        directory += m.name;
    }
    const auto directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    // End of central directory: signature, disk numbers, entry counts on
    // this disk and in all, directory size and offset, comment length.
    const auto count = static_cast<uint32_t>(members.size());
    Put(archive, 0x06054B50, 4);
    Put(archive, 0, 2);
    Put(archive, 0, 2);
    Put(archive, count, 2);
    Put(archive, count, 2);
    Put(archive, static_cast<uint32_t>(directory.size()), 4);
    Put(archive, directoryOffset, 4);
    Put(archive, 0, 2);
    return archive;
}

SampleArchive OperatorArchive(int gameIndex) {
    const GameShape& shape = kShapes[gameIndex];
    SampleArchive sample;
    sample.archiveName = shape.archiveName;
    sample.memberName = shape.memberName;
    for (const std::string& line : OperatorResults(gameIndex))
        sample.results += line + "\r\n";
    const std::string readme =
        "Sample results made up for trying the updater; not real lottery results.\r\n";
    sample.bytes = StoredZipArchive({{"readme.txt", readme}, {sample.memberName, sample.results}});
    return sample;
}

}  // namespace samples
