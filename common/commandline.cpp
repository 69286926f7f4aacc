/*
 * Sorts a program's arguments into options, plain arguments and options meant for Qt, following a
 * table of rules. ParseArguments walks the arguments once, then goes over the options it found,
 * because an option may stand before the command it belongs to. A mistake doesn't stop the walk:
 * the result carries the first error, so a caller must look at it before relying on the rest.
 * QtArguments turns a list of options back into the argc and argv form, and OptionsHelp prints a
 * rule table as aligned text.
 */
#include "common/commandline.h"

#include <algorithm>
#include <array>

#include "common/version.h"

namespace common {
namespace {

// The options QGuiApplication and QApplication take from a command line
// (Qt's documentation of both classes and of its X11 platform), with one
// dash: those that take a value, then those that take none.
constexpr std::array<std::string_view, 14> kQtOptionsWithValue = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
    "-display",     "-geometry",           "-title",         "-name"};
constexpr std::array<std::string_view, 5> kQtSwitches = {"-reverse", "-widgetcount", "-nograb",
                                                         "-dograb", "-sync"};

bool Contains(std::span<const std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

const OptionRule* FindRule(std::span<const OptionRule> rules, std::string_view name) {
    for (const OptionRule& rule : rules)
        if (rule.name == name) return &rule;
    return nullptr;
}

// A separate value: present, not empty, and no option of its own.
bool IsValue(const std::vector<std::string>& args, size_t i) {
    // A value may begin with one dash, as "-5" does; one beginning with two has to be written as
    // --name=value.
    return i < args.size() && !args[i].empty() && !args[i].starts_with("--");
}

}  // namespace

bool ParsedArguments::Has(std::string_view name) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& option) { return option.first == name; });
}

std::optional<std::string> ParsedArguments::Value(std::string_view name) const {
    for (const auto& [option, value] : options)
        if (option == name) return value;
    // Nothing here means the option was absent; an option given without a value yields an empty
    // string instead.
    return std::nullopt;
}

ParsedArguments ParseArguments(const std::vector<std::string>& args,
                               std::span<const OptionRule> rules, const ParseSettings& settings) {
    ParsedArguments line;
    const auto wrong = [&](const std::string& what) {
        // Later errors often follow from the first, so only that one is kept.
        if (line.error.empty()) line.error = "Error - " + what + "!";
    };
    bool plainOnly = false;  // after "--"
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (plainOnly || arg == "-" || !arg.starts_with("-")) {
            // Tested before the push, so with maxArguments 1 the second argument is the error; it
            // is stored all the same.
            if (line.arguments.size() == settings.maxArguments) wrong("unexpected argument " + arg);
            line.arguments.push_back(arg);
            continue;
        }
        if (arg == "--") {
            plainOnly = true;
            continue;
        }
        if (!arg.starts_with("--")) {
            // One dash: Qt's own options, for a window.
            const std::string_view name = std::string_view(arg).substr(0, arg.find('='));
            if (settings.qtOptions && Contains(kQtSwitches, arg)) {
                line.qtOptions.push_back(arg);
            } else if (settings.qtOptions && Contains(kQtOptionsWithValue, name)) {
                line.qtOptions.push_back(arg);
                // Equal sizes mean there was no "=": "-style=fusion" stays one entry, while
                // "-style" also takes the next argument.
                if (name.size() == arg.size()) {
                    if (i + 1 < args.size()) {
                        // Taken whatever it looks like, even with a leading dash, and skipped by
                        // the loop.
                        line.qtOptions.push_back(args[++i]);
                    } else {
                        wrong(arg + " needs a value");
                    }
                }
            } else {
                wrong("unknown option " + arg);
            }
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionRule* rule = FindRule(rules, name);
        if (!rule) {
            wrong("unknown option " + name);
            continue;
        }
        std::string value;
        if (rule->value.empty()) {
            if (equals != std::string::npos) wrong(name + " takes no value");
        } else if (equals != std::string::npos) {
            // Only the first "=" splits, so "--name=a=b" has the value "a=b".
            value = arg.substr(equals + 1);
            if (value.empty()) wrong(name + " needs " + std::string(rule->needs));
        } else if (IsValue(args, i + 1)) {
            value = args[++i];
        } else {
            wrong(name + " needs " + std::string(rule->needs));
        }
        // Must come before the option is stored, or each one would find itself.
        if (line.Has(name)) wrong(name + " is given twice");
        line.options.emplace_back(name, std::move(value));
        if (rule->command) {
            // The same command repeated is already reported as given twice.
            if (!line.command.empty() && line.command != name)
                wrong(line.command + " and " + name + " do not go together");
            if (line.command.empty()) line.command = name;
        }
    }
    for (const auto& [name, value] : line.options) {
        // Never null, since the first pass stores only names that have a rule.
        const OptionRule* rule = FindRule(rules, name);
        if (rule->onlyWith.empty()) continue;
        // onlyWith names one command or several, separated by spaces.
        bool goes = false;
        std::string commands;
        // For "--a --b" the ends are 3 and 7, and from goes 0, 4, 8, which ends the loop; commands
        // becomes "--a or --b".
        for (size_t from = 0; from < rule->onlyWith.size();) {
            size_t end = rule->onlyWith.find(' ', from);
            if (end == std::string_view::npos) end = rule->onlyWith.size();
            const std::string_view command = rule->onlyWith.substr(from, end - from);
            goes = goes || line.command == command;
            commands += (commands.empty() ? "" : " or ") + std::string(command);
            from = end + 1;
        }
        if (!goes) wrong(name + " goes with " + commands + " only");
    }
    return line;
}

QtArguments::QtArguments(char* program, std::vector<std::string> options)
    : options_(std::move(options)), argv_{program} {
    // The pointers lead into the strings of options_, which must not change while argv_ is in use.
    for (std::string& option : options_)
        argv_.push_back(option.data());
    // Counted before the closing null pointer, which argc leaves out.
    argc_ = static_cast<int>(argv_.size());
    argv_.push_back(nullptr);
}

std::string OptionsHelp(std::span<const OptionRule> rules) {
    const auto head = [](const OptionRule& rule) {
        return std::string(rule.name) +
               (rule.value.empty() ? "" : std::string(" ").append(rule.value));
    };
    size_t width = 0;
    for (const OptionRule& rule : rules)
        width = std::max(width, head(rule).size());
    std::string text;
    for (const OptionRule& rule : rules) {
        const std::string option = head(rule);
        // With a widest head of 10, a head of 6 gets 6 spaces, so every help text starts after 14
        // characters.
        text += "  " + option + std::string(width - option.size() + 2, ' ') +
                std::string(rule.help) + "\n";
    }
    return text;
}

std::string VersionText(std::string_view program) {
    return std::string(program) + " " + kVersion +
           "\n"
           "Copyright (C) 2026 The Dravix developers\n"
           "License GPL-3.0-or-later: GNU GPL version 3 or later "
           "<https://www.gnu.org/licenses/gpl-3.0.html>; there is NO WARRANTY.\n";
}

}  // namespace common
