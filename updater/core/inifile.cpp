#include "updater/core/inifile.h"

namespace updater {
namespace {

// A group name no header can give: the keys under a header without its
// closing ']' belong to no group anyone asks for.
constexpr char kBrokenGroup[] = "\x01";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The character an escape in a value stands for: \n, \r, \t, else the
// character itself (\\, \", ...).
char Unescaped(char c) {
    switch (c) {
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return c;
    }
}

// The value written after '=' on a line.
std::string ParseValue(std::string_view text) {
    text = Trim(text);
    std::string value;
    size_t kept = 0;  // the value without the spaces that end it outside quotes
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && c == ';') break;
        if (c == '\\' && i + 1 < text.size()) c = Unescaped(text[++i]);
        value += c;
        if (quoted || (c != ' ' && c != '\t')) kept = value.size();
    }
    value.resize(kept);
    // QSettings marks its own value types with '@' and doubles a leading
    // '@' of a plain text.
    if (value.starts_with("@@")) return value.substr(1);
    if (value == "@Invalid()") return {};
    return value;
}

// "group/key" split into its group and key; "key" is at the top.
std::pair<std::string, std::string> SplitKey(std::string_view key) {
    const size_t slash = key.rfind('/');
    if (slash == std::string_view::npos) return {{}, std::string(key)};
    return {std::string(key.substr(0, slash)), std::string(key.substr(slash + 1))};
}

}  // namespace

IniText::IniText(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::string group;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string_view trimmed = Trim(line);
        Line entry{group, {}, std::string(line)};
        if (trimmed.starts_with('[')) {
            const size_t close = trimmed.find(']');
            group = close == std::string_view::npos
                        ? kBrokenGroup
                        : std::string(Trim(trimmed.substr(1, close - 1)));
            if (group == "General") group.clear();
            entry.group = group;
        } else if (!trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#') {
            const size_t equals = trimmed.find('=');
            if (equals != std::string_view::npos) entry.key = Trim(trimmed.substr(0, equals));
        }
        lines_.push_back(std::move(entry));
    }
}

std::optional<std::string> IniText::Value(std::string_view key) const {
    const auto [group, name] = SplitKey(key);
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (line->key != name || line->group != group || name.empty()) continue;
        const std::string_view text = line->text;
        return ParseValue(text.substr(text.find('=') + 1));
    }
    return std::nullopt;
}

void IniText::SetValue(std::string_view key, std::string_view value) {
    const auto [group, name] = SplitKey(key);
    Line entry{group, name, name + "=" + IniValueText(value)};
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        if (line->key == name && line->group == group) {
            *line = std::move(entry);
            return;
        }
    }
    // After the last line of the group that is not blank.
    size_t at = lines_.size();
    bool found = false;
    for (size_t i = lines_.size(); i-- > 0;) {
        if (lines_[i].group != group) continue;
        if (!found) at = i + 1;
        found = true;
        if (!Trim(lines_[i].text).empty()) {
            at = i + 1;
            break;
        }
    }
    if (found) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        return;
    }
    if (group.empty()) {  // no top-level line yet: before the first group
        lines_.insert(lines_.begin(), std::move(entry));
        return;
    }
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back({group, {}, {}});
    lines_.push_back({group, {}, "[" + group + "]"});
    lines_.push_back(std::move(entry));
}

std::string IniText::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.text;
        text += '\n';
    }
    return text;
}

std::string IniValueText(std::string_view value) {
    std::string plain =
        value.starts_with('@') ? std::string("@").append(value) : std::string(value);
    bool quote = !plain.empty() && (plain.front() == ' ' || plain.front() == '\t' ||
                                    plain.back() == ' ' || plain.back() == '\t');
    std::string escaped;
    for (const char c : plain) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
            quote = true;
        } else if (c == '\n' || c == '\r' || c == '\t') {
            escaped += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
            quote = true;
        } else if (code < 32 || code == 127) {
            quote = true;  // dropped
        } else {
            if (c == ';' || c == ',' || c == '=' || c == '#') quote = true;
            escaped += c;
        }
    }
    return quote ? "\"" + escaped + "\"" : escaped;
}

}  // namespace updater
