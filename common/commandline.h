// The programs' command lines, read before any window or application object
// exists, so that --help, --version and a wrong command line never need a
// display. A program lists its options in a table, one row each:
//
//     constexpr common::OptionRule kOptions[] = {
//         {"--as-of", "N", "a draw number", "as of the newest draw numbered N"},
//         {"--export", "GRID", "a grid", "print that grid", true},
//         {"--help", "", "", "print this text", true},
//     };
//     const common::ParsedArguments line =
//         common::ParseArguments(args, kOptions, {.maxArguments = 1});
//     if (line.Has("--help")) ...
//
// An option is written "--name VALUE" or "--name=VALUE"; a next argument
// that starts with "--" is another option, never a value. After "--" every
// argument is a plain one. Messages are the programs' own texts ("Error -
// --as-of needs a draw number!").
//
// Plain C++.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

// One option of a command line.
struct OptionRule {
    constexpr OptionRule(std::string_view name_, std::string_view value_, std::string_view needs_,
                         std::string_view help_, bool command_ = false,
                         std::string_view onlyWith_ = {})
        : name(name_),
          value(value_),
          needs(needs_),
          help(help_),
          command(command_),
          onlyWith(onlyWith_) {}

    std::string_view name;   // "--as-of"
    std::string_view value;  // its value in the usage ("N"); empty: it takes none
    std::string_view needs;  // the value in words, for "Error - --as-of needs a draw number!"
    std::string_view help;   // one line for --help
    // The option says what the program does (--export, --help): one at most.
    bool command;
    // The command option it belongs to ("--out" to "--chart"), or several
    // separated by spaces ("--generate --wheel"); empty: any.
    std::string_view onlyWith;
};

// What the parser allows beyond the rules.
struct ParseSettings {
    // Plain arguments (a file, a URL) allowed at most.
    size_t maxArguments = std::numeric_limits<size_t>::max();
    // Collect Qt's own options ("-style fusion", "-platform xcb") for the
    // QApplication of a window, instead of refusing them.
    bool qtOptions = false;
};

// A command line read by a table of rules.
struct ParsedArguments {
    // Each option given, with its value ("" when it takes none), in order.
    std::vector<std::pair<std::string, std::string>> options;
    // The command option given ("--export"); empty when none was.
    std::string command;
    // The arguments that are no option, in order.
    std::vector<std::string> arguments;
    // Qt's own options with their values, in order (ParseSettings::qtOptions).
    std::vector<std::string> qtOptions;
    // The first thing wrong (an unknown option, a value missing, an option
    // given twice, two commands, an argument too many); empty when none.
    // The rest of the line is read all the same, so that --help counts
    // wherever it stands.
    std::string error;

    bool Has(std::string_view name) const;
    // The option's value, when it was given.
    std::optional<std::string> Value(std::string_view name) const;
};

// The argc and argv a QApplication of a window takes: the program's name
// and Qt's own options (ParsedArguments::qtOptions), with argv[argc] null as
// a C main has it. The application keeps both: this must outlive it.
class QtArguments {
  public:
    QtArguments(char* program, std::vector<std::string> options);
    QtArguments(const QtArguments&) = delete;
    QtArguments& operator=(const QtArguments&) = delete;
    int& Argc() { return argc_; }
    char** Argv() { return argv_.data(); }

  private:
    std::vector<std::string> options_;
    std::vector<char*> argv_;
    int argc_;
};

// Reads args, the arguments after the program's name.
ParsedArguments ParseArguments(const std::vector<std::string>& args,
                               std::span<const OptionRule> rules, const ParseSettings& settings);

// The options part of a --help text: one line per rule, "  --as-of N  help",
// the help texts aligned.
std::string OptionsHelp(std::span<const OptionRule> rules);

// The --version text: the program's name and the project's version, the
// copyright and the licence, each line ending in a line end.
std::string VersionText(std::string_view program);

}  // namespace common
