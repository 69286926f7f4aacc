/*
 * Pure decisions for a download run: which archive member becomes the draw file, which names are
 * acceptable or are leftovers, what Referer goes out, and how a time is rounded. The functions
 * keep no state between calls and touch no files themselves; BackupName learns what exists through
 * the caller's callback. Choosing a member runs from ChooseResultMember through CompareDraws,
 * which turns dates into integers with DayOf and falls back to CompareNumbers. The name checks
 * share two helpers: SourceFileName relies on IsSafeMemberName, and both leftover tests rely on
 * IsTempName.
 */
#include "updater/core/decisions.h"

#include <algorithm>
#include <cctype>

#include "common/replacedrawfile.h"
#include "updater/core/games.h"

namespace updater {

std::string DefaultBaseUrl() {
    return "http://" + std::string(kOperatorHost) + std::string(kBaseUrlPath);
}

namespace {

// Only the characters of s are lowered, so prefix must be passed in lower case. The cast keeps
// bytes above 127 from reaching tolower as negative values.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(b)) == a;
           });
}

}  // namespace

std::string RefererFor(std::string_view url) {
    // The 8th character is the first after "http://"; an https URL has one
    // character more before its host.
    const size_t hostStart = StartsWithNoCase(url, "https://") ? 8 : 7;
    if (url.size() >= 8) {
        const size_t slash = url.find('/', hostStart);
        if (slash != std::string_view::npos) return std::string(url.substr(0, slash));
    }
    return std::string(url);
}

namespace {

// The day of a DD.MM.YYYY date as one number (YYYYMMDD), or nothing.
std::optional<int> DayOf(std::string_view date) {
    if (date.size() != 10 || date[2] != '.' || date[5] != '.') return std::nullopt;
    int fields[3] = {0, 0, 0};
    const size_t starts[3] = {0, 3, 6};
    const size_t lengths[3] = {2, 2, 4};
    for (int f = 0; f < 3; ++f) {
        for (size_t i = 0; i < lengths[f]; ++i) {
            const char c = date[starts[f] + i];
            if (c < '0' || c > '9') return std::nullopt;
            fields[f] = fields[f] * 10 + (c - '0');
        }
    }
    const int day = fields[0], month = fields[1], year = fields[2];
    if (month < 1 || month > 12 || day < 1) return std::nullopt;
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return std::nullopt;
    // Year first makes integer order equal calendar order: 05.03.2024 gives 20240305, which is
    // above 31.12.2023 as 20231231.
    return year * 10000 + month * 100 + day;
}

// Two draw numbers compared as numbers of any length; a text that is not
// all digits counts as no number, older than every number.
int CompareNumbers(std::string_view a, std::string_view b) {
    const auto digits = [](std::string_view s) {
        return !s.empty() &&
               std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const bool da = digits(a), db = digits(b);
    // One number against a non-number gives 1 or -1 in favour of the number; two non-numbers give
    // 0.
    if (!da || !db) return static_cast<int>(da) - static_cast<int>(db);
    // For a text of zeros the search gives npos, so min strips it all and "000" equals "0".
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    // Without leading zeros the longer number is the larger, so nothing is converted and no length
    // can overflow: "007" against "12" becomes "7" against "12" and gives -1.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return (c > 0) - (c < 0);
}

}  // namespace

int CompareDraws(const DrawStamp& a, const DrawStamp& b) {
    const std::optional<int> dayA = DayOf(a.date), dayB = DayOf(b.date);
    if (dayA && dayB && *dayA != *dayB) return *dayA < *dayB ? -1 : 1;
    return CompareNumbers(a.number, b.number);
}

std::optional<size_t> ChooseResultMember(const std::vector<MemberCandidate>& candidates) {
    if (candidates.empty()) return std::nullopt;
    std::optional<size_t> chosen;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!candidates[i].newest) continue;
        // The >= lets a later candidate replace an equal one, which is how the last listed wins a
        // tie.
        if (!chosen || CompareDraws(*candidates[i].newest, *candidates[*chosen].newest) >= 0)
            chosen = i;
    }
    // The early return for an empty list keeps size() - 1 from wrapping around.
    return chosen ? chosen : candidates.size() - 1;
}

bool IsSafeMemberName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    for (size_t start = 0;;) {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        const std::string_view part = name.substr(start, end - start);
        // A leading, doubled or trailing separator yields an empty part, so "/a", "a//b" and "a/"
        // are all refused here.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == name.size()) return true;
        start = end + 1;
    }
}

std::optional<std::string> BackupName(std::string_view drawFileName,
                                      const std::function<bool(const std::string&)>& exists) {
    return common::BackupName(drawFileName, exists);
}

namespace {

// prefix followed by exactly six letters or digits.
bool IsTempName(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 6) return false;
    return std::all_of(
        name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
}

}  // namespace

bool LooksLikeZip(std::string_view body) {
    return body.starts_with("PK\x03\x04") || body.starts_with("PK\x05\x06") ||
           body.starts_with("PK\x07\x08");
}

std::string SourceFileName(std::string_view url) {
    // The query goes first because it may hold a '/' that rfind would take for the last separator.
    // When neither mark is present, min yields npos and the whole URL stays.
    url = url.substr(0, std::min(url.find('?'), url.find('#')));
    const size_t schemeEnd = url.find("://");
    if (schemeEnd != std::string_view::npos) url.remove_prefix(schemeEnd + 3);
    const size_t slash = url.rfind('/');
    if (slash == std::string_view::npos) return "source.txt";
    const std::string name(url.substr(slash + 1));
    if (name.empty() || name.size() > 100 || name.find('\\') != std::string::npos ||
        name.front() == '.' || !IsSafeMemberName(name))
        return "source.txt";
    return name;
}

bool IsLeftoverName(std::string_view name, bool isFolder) {
    if (isFolder) return IsTempName(name, ".updater-");
    return name == "temp.zip" || IsTempName(name, ".temp.zip.tmp-");
}

bool IsSaveLeftoverName(std::string_view name, std::string_view fileName) {
    return IsTempName(name, std::string(".").append(fileName) + ".tmp-");
}

std::optional<int> GameFromText(std::string_view text) {
    for (int game = 0; game < kGameCount; ++game) {
        if (text == std::to_string(game) || text == GameStem(kGameSites[static_cast<size_t>(game)]))
            return game;
    }
    return std::nullopt;
}

std::chrono::system_clock::time_point AtDosResolution(std::chrono::system_clock::time_point t) {
    using std::chrono::seconds;
    const seconds s = std::chrono::floor<seconds>(t.time_since_epoch());
    // In C++ the remainder of a negative count is negative, so adding 2 and reducing again gives 0
    // or 1 before 1970 too: -3 becomes -4, and 7 becomes 6.
    return std::chrono::system_clock::time_point(seconds(s.count() - (s.count() % 2 + 2) % 2));
}

}  // namespace updater
