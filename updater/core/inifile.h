// The settings file's text: INI as QSettings writes it and people edit it.
//
//     baseUrl=http://www.lottery-operator.example/main/
//     [limits]
//     downloadMaxMiB=64
//
// Keys before the first group, or in the group "General", are top-level
// ("baseUrl"); a key in a group is named "group/key" ("limits/downloadMaxMiB").
// A value may be quoted ("..."), with \\, \", \n, \r and \t inside quotes;
// outside quotes a ';' starts a comment. Lines starting with ';' or '#'
// are comments. Setting a value rewrites its line, or adds one at the end
// of its group; every other line stays as it was, so keys the updater does
// not know survive a save.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace updater {

class IniText {
  public:
    explicit IniText(std::string_view text = {});

    // The value of key ("key" or "group/key"): the last line that sets it.
    std::optional<std::string> Value(std::string_view key) const;
    void SetValue(std::string_view key, std::string_view value);

    // The text, lines ended by LF.
    std::string Text() const;

  private:
    struct Line {
        std::string group;  // "" at the top
        std::string key;    // "" for a group header, a comment or a blank line
        std::string text;   // the line as it stands
    };
    std::vector<Line> lines_;
};

// A value as a line of the file writes it: quoted when it has spaces at an
// end, a character that means something to the INI syntax, or a control
// character (which are escaped or, but for TAB, CR and LF, dropped).
std::string IniValueText(std::string_view value);

}  // namespace updater
