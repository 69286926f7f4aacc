/*
 * Turns the bytes of a draw history of unknown layout into draws of one game, newest first where
 * the order can be told, with a report of what was recognised. ImportHistory runs the stages in
 * order: the bytes become UTF-8, JSON or a separator gives rows of fields, a sample of the rows
 * decides the columns, and then every row is checked and read. Dates, order and draw numbers are
 * settled last, because they depend on all draws together. The layout ties the stages together:
 * detection fills it, the row reader follows it, and the end of the import completes it. A row
 * that does not fit is left out and counted; a failure of the whole file is a text in the result's
 * error.
 */
#include "common/importer.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>

#include "common/textfile.h"

namespace common {

namespace {

using namespace std::string_view_literals;

// --- Encoding ------------------------------------------------------------------

// Windows-1252's characters of 0x80..0x9F (0: none, read as U+FFFD).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Appends one character as UTF-8. Example: 0xE9 is below 0x800, so it becomes 0xC0 | 3 = 0xC3 and
// 0x80 | 0x29 = 0xA9.
void AppendCodePoint(std::string& out, uint32_t c) {
    // A no-break space separates like a space; a dash between numbers is a '-'.
    if (c == 0xA0 || c == 0x202F || c == 0x2007) c = ' ';
    // The splitting and parsing further down compares single bytes with ' ' and '-'. Left as
    // sequences of two or three bytes, these spaces and dashes would not part the numbers of
    // "5–12–33", and the field would count as no number.
    if (c == 0x2013 || c == 0x2012 || c == 0x2212) c = '-';
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Outside 0x80..0x9F a byte is its own code point here, so 0xE9 gives U+00E9. Inside that range
// the table decides.
uint32_t Cp1252(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return b;
    const char16_t c = kCp1252High[b - 0x80];
    return c ? c : 0xFFFD;
}

// The length of the well-formed UTF-8 sequence at text[i] (of a character
// above 0x7F) and its code point; 0 when there is none.
size_t Utf8Sequence(std::string_view text, size_t i, uint32_t& c) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = at(i);
    size_t n = 0;
    uint32_t min = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above would pass
    // U+10FFFF, so neither has a branch. min is the smallest code point that needs n bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, c = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, c = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, c = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is none; this check also keeps at(i + k) within
    // the text.
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (at(i + k) & 0x3F);
    }
    // Refuses overlong forms (0xE0 0x80 0x80 gives 0, below min 0x800), values past the end of
    // Unicode and surrogates. c may have been written by then, so callers use it only when the
    // result is not 0.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return n;
}

// The text as UTF-8, whatever it came in; encoding names what it was.
std::string DecodeText(std::string_view bytes, std::string& encoding) {
    std::string utf8;
    bool bom = false;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
        bom = true;
    } else if (std::optional<std::string> wide = FromUtf16Or32(bytes)) {
        // The four-byte marks are looked for in full, because the little-endian UTF-32 mark starts
        // with the two bytes of the UTF-16 one; testing 0xFF 0xFE alone would name both UTF-16.
        encoding = bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv)
                       ? "UTF-32 with a byte order mark"
                       : "UTF-16 with a byte order mark";
        // The converted text moves into utf8, which outlives the view that bytes becomes on the
        // next line.
        utf8 = std::move(*wide);
        bytes = utf8;
        bom = true;
    }
    // Has to come after the conversion: in UTF-16 or UTF-32 the zero bytes belong to ordinary
    // characters, and cutting at the first one would leave next to nothing.
    bytes = UpToNul(bytes);
    // The first pass only counts. A sequence counts once however long it is, a stray once per
    // byte; the loop's ++i adds the last step after i += n - 1.
    size_t sequences = 0, strays = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) continue;
        uint32_t c;
        const size_t n = Utf8Sequence(bytes, i, c);
        if (n) {
            ++sequences;
            i += n - 1;
        } else {
            ++strays;
        }
    }
    // A text of high bytes none of which is UTF-8 is Windows-1252 through and
    // through; one that is mostly UTF-8 has a few Windows-1252 bytes in it.
    const bool wholeCp1252 = !bom && strays > 0 && strays > sequences;
    std::string out;
    out.reserve(bytes.size() + strays);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        uint32_t c = 0;
        // In a text taken for Windows-1252 throughout, two high bytes that happen to form a UTF-8
        // sequence are still two characters, so the test for sequences is skipped.
        const size_t n = wholeCp1252 ? 0 : Utf8Sequence(bytes, i, c);
        if (n) {
            i += n - 1;
        } else {
            c = Cp1252(b);
        }
        AppendCodePoint(out, c);
    }
    // encoding already has its name when the text came as UTF-16 or UTF-32.
    if (encoding.empty()) {
        if (wholeCp1252) {
            encoding = "Windows-1252";
        } else {
            encoding = bom ? "UTF-8 with a byte order mark" : "UTF-8";
            if (strays > 0)
                encoding += ", " + std::to_string(strays) + (strays == 1 ? " byte" : " bytes") +
                            " read as Windows-1252";
        }
    }
    return out;
}

// --- Rows ------------------------------------------------------------------------

struct Row {
    uint32_t line = 0;
    std::vector<std::string> fields;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Takes off control characters below 32 as well as blanks. The result is a view into s and lives
// no longer than s does.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || static_cast<unsigned char>(s.front()) < 32))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || static_cast<unsigned char>(s.back()) < 32))
        s.remove_suffix(1);
    return s;
}

// Splits a line into its fields: by sep (double quotes around a field as in
// CSV), or by runs of spaces and TABs when sep is ' '.
void SplitFields(std::string_view line, char sep, std::vector<std::string>& out) {
    out.clear();
    const size_t n = line.size();
    size_t i = 0;
    // Runs of blanks part the fields here, so there are no empty fields, and a blank line gives no
    // field at all. With any other separator a blank line gives one empty field; IsBlankRow
    // accepts both.
    if (sep == ' ') {
        while (i < n) {
            while (i < n && IsBlank(line[i]))
                ++i;
            if (i >= n) break;
            size_t start = i;
            while (i < n && !IsBlank(line[i]))
                ++i;
            out.emplace_back(line.substr(start, i - start));
        }
        return;
    }
    while (true) {
        // The test against sep matters for TAB, which is a blank itself: without it "1<TAB><TAB>3"
        // would lose its empty middle field and the 3 would move one column to the left.
        while (i < n && line[i] != sep && IsBlank(line[i]))
            ++i;
        std::string field;
        if (i < n && line[i] == '"') {
            ++i;
            while (i < n) {
                if (line[i] == '"') {
                    // A doubled quote inside quotes stands for one quote character; a single one
                    // closes the field. A quote that is not closed runs to the end of the line,
                    // because lines are split before fields.
                    if (i + 1 < n && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // Characters between the closing quote and the separator are kept as part of the
            // field.
            while (i < n && line[i] != sep)
                field += line[i++];
            out.emplace_back(Trim(field));
        } else {
            const size_t start = i;
            while (i < n && line[i] != sep)
                ++i;
            out.emplace_back(Trim(line.substr(start, i - start)));
        }
        // Leaving here, before the step over a separator, makes "1;2;" three fields: after the
        // last ';' the loop runs once more and adds an empty one.
        if (i >= n) break;
        ++i;  // the separator
    }
}

// Calls f(lineNumber, line) for each line of text (as ForEachLine splits them).
template <typename F>
void ForEachNumberedLine(std::string_view text, F&& f) {
    uint32_t number = 0;
    // Hands f's result back to ForEachLine, so f returns whatever that function expects of its
    // callback.
    ForEachLine(text, [&](std::string_view line) { return f(++number, line); });
}

// --- JSON ------------------------------------------------------------------------

struct JsonValue {
    enum class Type { Null, Scalar, Array, Object } type = Type::Null;
    std::string text;               // a scalar's text
    std::vector<std::string> keys;  // an object's keys, with its values in items
    std::vector<JsonValue> items;
    uint32_t line = 0;
};

// A recursive-descent reader over a view of the text, which has to outlive it. Parse is called
// once per object, since the position and the line count run on from call to call. After a failure
// Line() is where reading stopped, which the error message quotes.
class JsonParser {
  public:
    explicit JsonParser(std::string_view text) : s_(text) {}

    bool Parse(JsonValue& out) {
        if (!Value(out, 0)) return false;
        Skip();
        // Anything but blanks after the root value makes the text invalid.
        return pos_ == s_.size();
    }
    uint32_t Line() const { return line_; }

  private:
    static constexpr int kMaxDepth = 64;
    std::string_view s_;
    size_t pos_ = 0;
    uint32_t line_ = 1;

    void Skip() {
        while (pos_ < s_.size() && IsBlank(s_[pos_])) {
            // Counts "\n", "\r\n" and a lone "\r" as one line end each: a '\r' before '\n' is
            // passed over, and the '\n' counts.
            if (s_[pos_] == '\n' ||
                (s_[pos_] == '\r' && (pos_ + 1 >= s_.size() || s_[pos_ + 1] != '\n')))
                ++line_;
            ++pos_;
        }
    }
    // After an item of an object or array: a ',' means another item follows
    // (more stays true), the closing bracket ends the list (more becomes
    // false); anything else is no JSON.
    bool NextItem(char close, bool& more) {
        // A trailing comma is refused by the caller's next turn: an object then wants a '"', and
        // an array's Value finds no character before the ']'.
        Skip();
        if (pos_ >= s_.size()) return false;
        if (s_[pos_] == ',') {
            ++pos_;
            return true;
        }
        if (s_[pos_] != close) return false;
        ++pos_;
        more = false;
        return true;
    }
    bool String(std::string& out) {
        // Called with pos_ on the opening quote. False means that the text ended before the
        // closing quote or that an escape is malformed.
        ++pos_;  // the opening quote
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return true;
            if (c == '\n') ++line_;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return false;
            const char e = s_[pos_++];
            switch (e) {
                // Escaped control characters become a space, so a line break within a JSON text
                // still parts numbers like any blank.
                case 'n':
                case 't':
                case 'r':
                case 'b':
                case 'f':
                    out += ' ';
                    break;
                case 'u': {
                    if (pos_ + 4 > s_.size()) return false;
                    uint32_t c16 = 0;
                    const auto r = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, c16, 16);
                    // from_chars stops at the first character that is no hex digit, so fewer than
                    // four digits fail here.
                    if (r.ptr != s_.data() + pos_ + 4) return false;
                    pos_ += 4;
                    // Half of a surrogate pair is no character by itself. The halves are not
                    // joined, so a pair gives two U+FFFD.
                    AppendCodePoint(out, (c16 >= 0xD800 && c16 <= 0xDFFF) ? 0xFFFD : c16);
                    break;
                }
                default:
                    out += e;
            }
        }
        return false;
    }
    bool Value(JsonValue& out, int depth) {
        // Limits the recursion, so that a file of nothing but '[' ends in an error and not in an
        // exhausted stack. The root has depth 0.
        if (depth > kMaxDepth) return false;
        Skip();
        if (pos_ >= s_.size()) return false;
        // Taken after Skip, so a row reports the line its '{' or '[' stands on.
        out.line = line_;
        const char c = s_[pos_];
        if (c == '{') {
            out.type = JsonValue::Type::Object;
            ++pos_;
            Skip();
            if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
            for (bool more = true; more;) {
                Skip();
                if (pos_ >= s_.size() || s_[pos_] != '"') return false;
                std::string key;
                if (!String(key)) return false;
                Skip();
                if (pos_ >= s_.size() || s_[pos_] != ':') return false;
                ++pos_;
                JsonValue value;
                if (!Value(value, depth + 1)) return false;
                // keys and items grow together: items[i] is the value of keys[i], which
                // FlattenJson relies on. Repeated keys are both kept.
                out.keys.push_back(std::move(key));
                out.items.push_back(std::move(value));
                if (!NextItem('}', more)) return false;
            }
            return true;
        }
        if (c == '[') {
            out.type = JsonValue::Type::Array;
            ++pos_;
            Skip();
            if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
            for (bool more = true; more;) {
                JsonValue value;
                if (!Value(value, depth + 1)) return false;
                out.items.push_back(std::move(value));
                if (!NextItem(']', more)) return false;
            }
            return true;
        }
        if (c == '"') {
            out.type = JsonValue::Type::Scalar;
            return String(out.text);
        }
        // A number, true, false or null: its characters up to the next
        // delimiter.
        const size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] != ',' && s_[pos_] != ']' && s_[pos_] != '}' &&
               !IsBlank(s_[pos_]))
            ++pos_;
        // No character before the delimiter means that a value is missing, as in "[1,]" or
        // "{\"a\":}".
        if (pos_ == start) return false;
        out.text = std::string(s_.substr(start, pos_ - start));
        out.type = out.text == "null" ? JsonValue::Type::Null : JsonValue::Type::Scalar;
        return true;
    }
};

bool IsScalar(const JsonValue& v) {
    return v.type != JsonValue::Type::Array && v.type != JsonValue::Type::Object;
}

// The first array of objects or arrays: the root, or one inside it.
const JsonValue* FindRows(const JsonValue& v, int depth = 0) {
    // Bounds the search through nested objects. Members are tried in file order and depth first,
    // so the first fitting list wins.
    if (depth > 8) return nullptr;
    // Only the first item decides whether an array is a list of rows. An array that starts with a
    // scalar is not searched further.
    if (v.type == JsonValue::Type::Array && !v.items.empty() && !IsScalar(v.items[0])) return &v;
    if (v.type != JsonValue::Type::Object) return nullptr;
    for (const JsonValue& member : v.items)
        if (const JsonValue* rows = FindRows(member, depth + 1)) return rows;
    return nullptr;
}

constexpr size_t kMaxJsonColumns = 256;

// The fields of one object: a scalar as its text, a list of scalars joined
// by spaces (one field of numbers), anything deeper under its path.
void FlattenJson(const JsonValue& v, const std::string& key, std::map<std::string, size_t>& columns,
                 std::vector<std::string>& names, std::vector<std::string>& fields) {
    // Stores one value under its column name. A new name gets the next free index in order of
    // first appearance, and the row grows to reach it; columns and names are shared by all rows,
    // so a key has the same index in each. Past kMaxJsonColumns a new name is dropped while known
    // ones still take values. A key repeated within one object keeps its last value.
    const auto put = [&](const std::string& name, std::string text) {
        auto it = columns.find(name);
        if (it == columns.end()) {
            if (names.size() >= kMaxJsonColumns) return;
            it = columns.emplace(name, names.size()).first;
            names.push_back(name);
        }
        if (fields.size() <= it->second) fields.resize(it->second + 1);
        fields[it->second] = std::move(text);
    };
    if (v.type == JsonValue::Type::Object) {
        for (size_t i = 0; i < v.keys.size(); ++i) {
            const std::string& k = v.keys[i];
            // Nested keys make a path: "numbers" inside "draw" becomes the column "draw.numbers",
            // and item 0 of a list of objects adds "[0]".
            FlattenJson(v.items[i], key.empty() ? k : key + "." + k, columns, names, fields);
        }
        return;
    }
    if (v.type == JsonValue::Type::Array) {
        // [5,12,33] becomes the one field "5 12 33", which ListOf takes apart again. The column
        // detection then treats it like a text field holding several numbers.
        if (std::all_of(v.items.begin(), v.items.end(), IsScalar)) {
            std::string joined;
            for (const JsonValue& item : v.items) {
                if (!joined.empty()) joined += ' ';
                joined += item.text;
            }
            put(key, std::move(joined));
            return;
        }
        for (size_t i = 0; i < v.items.size(); ++i)
            FlattenJson(v.items[i], key + "[" + std::to_string(i) + "]", columns, names, fields);
        return;
    }
    put(key, std::string(Trim(v.text)));
}

// The rows of a JSON text, with a header row of the objects' keys.
bool JsonRows(std::string_view text, std::vector<Row>& rows, std::string& error) {
    JsonParser parser(text);
    JsonValue root;
    if (!parser.Parse(root)) {
        error = "Error - the JSON of the file cannot be read (line " +
                std::to_string(parser.Line()) + ")!";
        return false;
    }
    const JsonValue* list = FindRows(root);
    if (!list) {
        error = "Error - the JSON of the file holds no list of draws!";
        return false;
    }
    std::map<std::string, size_t> columns;
    std::vector<std::string> names;
    Row header;
    // Row 0 is kept for the header, whose names are complete only after the last object has been
    // flattened. The rest of the import relies on the draws starting at row 1.
    rows.push_back(header);
    for (const JsonValue& item : list->items) {
        Row row;
        row.line = item.line;
        // A row that is a plain list has no keys, so its values fill the fields by position and
        // add no names.
        if (item.type == JsonValue::Type::Array &&
            std::all_of(item.items.begin(), item.items.end(), IsScalar)) {
            for (const JsonValue& v : item.items)
                row.fields.emplace_back(Trim(v.text));
        } else {
            FlattenJson(item, "", columns, names, row.fields);
        }
        rows.push_back(std::move(row));
    }
    rows[0].fields = names;
    rows[0].line = list->line;
    // Later objects can bring new keys, which leaves earlier rows shorter than the header; the
    // padding gives them empty fields there.
    for (Row& row : rows)
        row.fields.resize(std::max(row.fields.size(), names.size()));
    return true;
}

// --- Values ------------------------------------------------------------------------

constexpr int kNotNumber = -1;
// Stands for every number too long to matter: it lies above the highest number of any game, so
// range checks refuse it, and v = v * 10 + digit is never run on a long row of digits.
constexpr int kTooLarge = 1000;

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A field that is one whole number: its value (kTooLarge above 999), else kNotNumber.
int NumberOf(std::string_view s) {
    if (!AllDigits(s)) return kNotNumber;
    // Zeros in front go before the length is checked: "0007" is 7, while "1000" still has four
    // digits and gives kTooLarge. One digit stays, so "000" is 0.
    while (s.size() > 1 && s.front() == '0')
        s.remove_prefix(1);
    if (s.size() > 3) return kTooLarge;
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// '/' and '-' part dates too, so "2025-08-29" also counts as a list of three. DetectColumns
// therefore weighs lists against dates in each column. '.' is not here: "31.01.2025" is no list.
bool IsListSeparator(char c) {
    return c == '|' || c == '-' || c == ',' || c == ' ' || c == '+' || c == ';' || c == '/' ||
           c == '\t';
}

// The numbers of a field holding several apart by '|', '-', ',', '+' or
// spaces: how many (0 when a part is no number), and their values.
int ListOf(std::string_view s, std::vector<int>* values) {
    // Separators in a row count as one, so "5, 12 | 33" gives 3 with 5, 12 and 33, and a field of
    // one number gives 1. When a later part is no number the result is 0 although values may hold
    // the parts before it, so callers look at the count first.
    if (values) values->clear();
    int count = 0;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsListSeparator(s[i]))
            ++i;
        if (i >= s.size()) break;
        const size_t start = i;
        while (i < s.size() && !IsListSeparator(s[i]))
            ++i;
        const int v = NumberOf(s.substr(start, i - start));
        if (v == kNotNumber) return 0;
        if (values) values->push_back(v);
        ++count;
    }
    return count;
}

// --- Dates -------------------------------------------------------------------------

struct DateValue {
    enum class Kind : uint8_t { None, Exact, Numeric } kind = Kind::None;
    // Exact: y, m, d. Numeric: a, b and the year y of "a/b/y".
    int y = 0, a = 0, b = 0;
    bool yearFirst = false;  // written year first (2025-08-29, 2025.08.29.)
};

// 2000 is a leap year by the second half; 1900 is not.
bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
// m has to be 1 to 12, since it indexes the table; ValidDate checks it before it calls this.
int DaysIn(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
bool ValidDate(int y, int m, int d) {
    return y >= 1800 && y <= 2199 && m >= 1 && m <= 12 && d >= 1 && d <= DaysIn(y, m);
}
// Packs a date as yyyymmdd, so 31 January 2025 is 20250131 and a plain comparison of two values
// puts them in time order. 0 means no date and, being smaller than any date, needs care when
// sorting.
int32_t Packed(int y, int m, int d) {
    return ValidDate(y, m, d) ? y * 10000 + m * 100 + d : 0;
}

// Expects lower case. Takes the full name or its first three letters, and "sept"; other cuts such
// as "janu" are refused. 0 means no month.
int MonthOf(std::string_view word) {
    static constexpr std::string_view kMonths[] = {"january",   "february", "march",    "april",
                                                   "may",       "june",     "july",     "august",
                                                   "september", "october",  "november", "december"};
    if (word.size() < 3) return 0;
    for (int m = 0; m < 12; ++m) {
        if (word == kMonths[m] ||
            (word.size() <= kMonths[m].size() && kMonths[m].starts_with(word) &&
             (word.size() == 3 || word == "sept")))
            return m + 1;
    }
    return 0;
}

// Takes the full name or a start of it of 3 to 5 letters: "wed", "tues" and "thurs" pass.
bool IsWeekday(std::string_view word) {
    static constexpr std::string_view kDays[] = {"monday", "tuesday",  "wednesday", "thursday",
                                                 "friday", "saturday", "sunday"};
    if (word.size() < 3) return false;
    for (std::string_view d : kDays)
        if (d == word || (d.starts_with(word) && word.size() <= 5)) return true;
    return false;
}

// The number of digits as written decides, not the value: "25" is 2025, "69" is 2069, "70" is
// 1970, while a year of three or four digits is taken as it stands.
int FullYear(std::string_view digits, int v) {
    return digits.size() <= 2 ? (v < 70 ? 2000 + v : 1900 + v) : v;
}

// Returns Kind::None as soon as anything in the field does not belong to a date, so prose and
// lists of numbers are not taken for one. Weekdays, "of" and endings such as "1st" are passed
// over. A date with a month's name or with the year first is Exact; "a/b/y" stays Numeric, because
// the field alone may not tell day from month, and is settled by Resolve after all rows are read.
DateValue ParseDate(std::string_view field) {
    DateValue date;
    if (field.empty() || field.size() > 64) return date;
    std::string lower;
    for (char c : field)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A time of day after the date ("2025-01-31T20:00", "31.01.2025 20:00")
    // says nothing of the day.
    if (const size_t t = lower.find('t');
        t != std::string::npos && t > 0 && std::isdigit(static_cast<unsigned char>(lower[t - 1])) &&
        t + 1 < lower.size() && std::isdigit(static_cast<unsigned char>(lower[t + 1])))
        lower.resize(t);
    struct Token {
        std::string_view text;
        char before;  // the character before it
    };
    std::vector<Token> numbers;
    int month = 0;
    bool dashes = false;
    std::string_view s = lower;
    size_t i = 0;
    char before = ' ';
    while (i < s.size()) {
        if (!std::isalnum(static_cast<unsigned char>(s[i]))) {
            if (s[i] == ':') break;
            before = s[i] == '-' ? '-' : before == '-' ? '-' : s[i];
            if (s[i] == '-') dashes = true;
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < s.size() && std::isalnum(static_cast<unsigned char>(s[i])))
            ++i;
        std::string_view word = s.substr(start, i - start);
        // A word followed by a time ("20:00") ends the date.
        if (i < s.size() && s[i] == ':') break;
        size_t digits = 0;
        while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits])))
            ++digits;
        if (digits > 0) {
            const std::string_view suffix = word.substr(digits);
            if (!suffix.empty() && suffix != "st" && suffix != "nd" && suffix != "rd" &&
                suffix != "th")
                return date;
            // Keeps value() below within an int. It also means that a date written without
            // separators, such as 20250829, is not recognised.
            if (digits > 4) return date;
            numbers.push_back({word.substr(0, digits), before});
        } else if (const int m = MonthOf(word)) {
            if (month) return date;
            month = m;
        } else if (!IsWeekday(word) && word != "of") {
            return date;
        }
        before = ' ';
    }
    const auto value = [](std::string_view digits) {
        int v = 0;
        for (char c : digits)
            v = v * 10 + (c - '0');
        return v;
    };
    if (month) {
        // With the month given as a word, a day and a year have to be left.
        if (numbers.size() != 2) return date;
        std::string_view day = numbers[0].text, year = numbers[1].text;
        // A number of four digits or above 31 cannot be the day, so "2025 jan 31" is turned round
        // to day 31, year 2025. In "jan 5 25" the first number stays the day.
        if (day.size() == 4 || value(day) > 31) std::swap(day, year);
        const int y = FullYear(year, value(year));
        if (!ValidDate(y, month, value(day))) return date;
        date = {DateValue::Kind::Exact, y, month, value(day)};
        return date;
    }
    // Without a month's name exactly three numbers are needed.
    if (numbers.size() != 3) return date;
    const std::string_view a = numbers[0].text, b = numbers[1].text, c = numbers[2].text;
    if (a.size() == 4) {
        if (b.size() > 2 || c.size() > 2 || !ValidDate(value(a), value(b), value(c))) return date;
        date = {DateValue::Kind::Exact, value(a), value(b), value(c), true};
        return date;
    }
    // a/b/y: a two-digit year only between '.' or '/' (1-5-23 is a list of
    // numbers more likely than a date).
    if (a.size() > 2 || b.size() > 2 || (c.size() != 4 && (c.size() != 2 || dashes))) return date;
    const int y = FullYear(c, value(c));
    const int va = value(a), vb = value(b);
    // One valid reading is enough. "31/01/2025" works day first only, "04/05/2025" both ways, and
    // "31/31/2025" is refused.
    if (!ValidDate(y, vb, va) && !ValidDate(y, va, vb)) return date;
    date = {DateValue::Kind::Numeric, y, va, vb};
    return date;
}

int32_t Resolve(const DateValue& d, DateOrder order) {
    switch (d.kind) {
        case DateValue::Kind::None:
            return 0;
        case DateValue::Kind::Exact:
            return Packed(d.y, d.a, d.b);
        case DateValue::Kind::Numeric:
            // YearFirst is read day first here, as a Numeric date has its year last. An order that
            // does not suit the value gives 0: "31/01/2025" taken month first has no date.
            return order == DateOrder::MonthFirst ? Packed(d.y, d.a, d.b) : Packed(d.y, d.b, d.a);
    }
    return 0;
}

// --- Header names --------------------------------------------------------------

std::string Normalized(std::string_view header) {
    // "Draw No." becomes "drawno", so the name tests below ignore case, spaces and punctuation.
    std::string s;
    for (char c : header)
        if (std::isalnum(static_cast<unsigned char>(c)))
            s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Contains(std::string_view s, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return s.find(w) != std::string_view::npos; });
}

// Expects a normalized name and looks for parts of it, so "luckystar1" matches. Such a name counts
// against a column of main numbers and for one of bonus numbers.
bool IsBonusHeader(const std::string& h) {
    return Contains(h, {"bonus", "star", "extra", "joker", "power", "mega", "lucky", "zusatz",
                        "super", "additional", "plus", "euro"});
}

// Letters, then digits: Nr1, Ball 1, N1, V2, Number 1.
bool IsNumberHeader(const std::string& h) {
    // Something has to follow the letters and be all digits. The words ruled out after that keep
    // columns such as "Match 5" or "Prize 1" from passing for numbers drawn.
    size_t letters = 0;
    while (letters < h.size() && std::isalpha(static_cast<unsigned char>(h[letters])))
        ++letters;
    return letters < h.size() && AllDigits(std::string_view(h).substr(letters)) &&
           !IsBonusHeader(h) &&
           !Contains(h,
                     {"prize", "win", "hit", "match", "class", "tier", "rank", "amount", "count"});
}

bool IsOtherHeader(const std::string& h) {
    return h == "id" || h == "no" || h == "nr" ||
           Contains(h, {"week",  "draw", "year",    "date",   "datum", "day",   "month",
                        "prize", "win",  "jackpot", "amount", "hits",  "match", "payout",
                        "total", "sum",  "count",   "class",  "tier",  "rank",  "time"});
}

// Compares the whole normalized name, not parts: "Draw" numbers the draws, "Draw date" does not.
bool IsDrawNumberHeader(std::string_view raw) {
    const std::string h = Normalized(raw);
    // Checked on the raw text, because Normalized keeps letters and digits only and would leave
    // nothing of "#".
    if (Trim(raw) == "#" || Trim(raw) == "\xE2\x84\x96") return true;
    static constexpr std::string_view kNames[] = {
        "draw",   "drawno", "drawnumber", "drawnr",  "drawid",  "no",     "nr",
        "number", "id",     "sorsz",      "sorszam", "ziehung", "tirage", "tiragen"};
    return std::find(std::begin(kNames), std::end(kNames), h) != std::end(kNames);
}

constexpr size_t kSampleHead = 2000;  // the first rows the layout is told from
constexpr size_t kSampleTail = 500;   // and the last ones

// --- Layout detection ------------------------------------------------------------

// A virtual column: a whole field, or one number of a field holding several.
struct Source {
    ImportCell cell;
};

// The value of a cell in a row: the number, kNotNumber, or kMissing.
constexpr int kMissing = -2;

// Reads cells of a row and remembers the last field it took apart, so the six numbers of one field
// cost one ListOf. kMissing means that there is no such field or number, or an empty field;
// kNotNumber means that there is text that is no number. Both are negative and fail any range
// check.
class CellReader {
  public:
    int Value(const std::vector<std::string>& fields, const ImportCell& cell) {
        if (cell.column < 0 || static_cast<size_t>(cell.column) >= fields.size()) return kMissing;
        const std::string& f = fields[static_cast<size_t>(cell.column)];
        if (f.empty()) return kMissing;
        if (cell.part < 0) return NumberOf(f);
        // The remembered list is recognised by address, not by content, so Reset has to be called
        // before each row.
        if (&f != lastField_ || f.data() != lastData_) {
            lastField_ = &f;
            lastData_ = f.data();
            lastCount_ = ListOf(f, &values_);
        }
        if (lastCount_ == 0) return kNotNumber;
        if (cell.part >= lastCount_) return kMissing;
        return values_[static_cast<size_t>(cell.part)];
    }
    // Needed between rows: TextRows::ForEachRow refills the same vector, so the next row's string
    // can stand at the same address with other numbers in it, and the old list would be used
    // again.
    void Reset() { lastField_ = nullptr; }

  private:
    const std::string* lastField_ = nullptr;
    const char* lastData_ = nullptr;
    int lastCount_ = 0;
    std::vector<int> values_;
};

std::string ColumnRange(const std::vector<ImportCell>& cells) {
    if (cells.empty()) return "none";
    // Cells that are parts of one field are named as that field; otherwise the first and last
    // column make the range.
    if (cells.front().part >= 0 &&
        std::all_of(cells.begin(), cells.end(),
                    [&](const ImportCell& c) { return c.column == cells.front().column; }))
        return "column " + std::to_string(cells.front().column + 1) + " (one field)";
    if (cells.size() == 1) return "column " + std::to_string(cells.front().column + 1);
    return "columns " + std::to_string(cells.front().column + 1) + "-" +
           std::to_string(cells.back().column + 1);
}

struct Detection {
    ImportLayout layout;
    std::vector<std::string> detected;
    std::vector<std::string> choices;
    std::string error;
};

struct Sample {
    std::vector<std::string> header;
    std::vector<const Row*> rows;
};

// Whether values (in 1..highest, none twice, none in taken) make a draw's part.
bool FitsPool(const int* values, size_t count, int highest, const std::bitset<128>* taken,
              std::bitset<128>* seen) {
    std::bitset<128> mine;
    for (size_t i = 0; i < count; ++i) {
        // The range is checked before the bitset is read: kMissing, kNotNumber and kTooLarge
        // (1000) fail here and are not used as an index into 128 bits. highest is at most 99.
        const int v = values[i];
        if (v < 1 || v > highest || mine[static_cast<size_t>(v)]) return false;
        if (taken && (*taken)[static_cast<size_t>(v)]) return false;
        mine[static_cast<size_t>(v)] = true;
    }
    // seen is written only for a part that fits, so a caller can pass it on as the taken numbers
    // of the next part.
    if (seen) *seen = mine;
    return true;
}

std::string SeparatorName(char sep) {
    switch (sep) {
        case '\t':
            return "tab";
        case ' ':
            return "space";
        default:
            return std::string(1, sep);
    }
}

// The runs of numbers, the draw-number column and the date column of a sample.
Detection DetectColumns(const Sample& sample, const Game& game, const ImportOptions& options) {
    // Works on the sample alone. Options that name a column win over detection. The order matters:
    // bonus numbers are searched to the right of the main run, and the draw-number and date
    // columns are chosen among columns that neither of them uses.
    Detection d;
    size_t columns = sample.header.size();
    for (const Row* row : sample.rows)
        columns = std::max(columns, row->fields.size());
    // Bounds the counts per column for files with very long lines.
    columns = std::min<size_t>(columns, 512);
    const auto headerOf = [&](int column) {
        return static_cast<size_t>(column) < sample.header.size()
                   ? Normalized(sample.header[static_cast<size_t>(column)])
                   : std::string();
    };
    const size_t rowCount = sample.rows.size();

    // Dates and lists per column.
    std::vector<size_t> dates(columns, 0), lists(columns, 0), wholes(columns, 0);
    std::vector<std::map<int, size_t>> listWidths(columns);
    for (const Row* row : sample.rows) {
        for (size_t c = 0; c < columns && c < row->fields.size(); ++c) {
            const std::string& f = row->fields[c];
            if (f.empty()) continue;
            // A field can count as a date and as a list at once, as "2025-08-29" does; the two
            // counts are compared below.
            if (ParseDate(f).kind != DateValue::Kind::None) ++dates[c];
            if (NumberOf(f) != kNotNumber) {
                ++wholes[c];
            } else if (const int n = ListOf(f, nullptr); n >= 2) {
                ++lists[c];
                ++listWidths[c][n];
            }
        }
    }
    // The virtual columns: a field of lists gives one per number of its
    // widest common list.
    // At most kMaxSources of them: the sample's values and the search for
    // runs stay bounded whatever the file (a draw's numbers stand within
    // its first few hundred fields).
    constexpr size_t kMaxSources = 600;
    std::vector<Source> sources;
    for (size_t c = 0; c < columns && sources.size() < kMaxSources; ++c) {
        // A column is taken apart when at least half of the rows hold a list there and lists
        // outnumber dates. A column of "2025-08-29" has as many dates as lists and stays one
        // field.
        if (lists[c] * 2 >= rowCount && lists[c] > dates[c] && lists[c] > 0) {
            int width = 0;
            size_t best = 0;
            // The map runs from narrow to wide and only a greater count replaces the best, so a
            // tie goes to the narrower list.
            for (const auto& [w, n] : listWidths[c])
                if (n > best) best = n, width = w;
            width = std::min(width, kMaxDrawn + kMaxBonusDrawn);
            // If the third column holds "5|12|33|40|41|44", it gives the sources {2, 0} to {2, 5},
            // which stand side by side like six separate columns.
            for (int p = 0; p < width && sources.size() < kMaxSources; ++p)
                sources.push_back({{static_cast<int>(c), p}});
        } else {
            sources.push_back({{static_cast<int>(c), -1}});
        }
    }
    // The values of the sample, row by row.
    const size_t width = sources.size();
    // One block with a row's values side by side, so a run of k sources is k neighbouring ints and
    // FitsPool can take a pointer to the first.
    std::vector<int> values(rowCount * width, kMissing);
    CellReader reader;
    for (size_t r = 0; r < rowCount; ++r) {
        reader.Reset();
        for (size_t v = 0; v < width; ++v)
            values[r * width + v] = reader.Value(sample.rows[r]->fields, sources[v].cell);
    }

    ImportLayout& layout = d.layout;
    const int k = game.drawn, j = game.bonusDrawn;
    // Main numbers.
    int mainStart = -1;
    // With the main columns given, mainStart stays -1, and the search for another run and for
    // bonus columns is not made.
    if (!options.main.empty()) {
        layout.main = options.main;
    } else if (width >= static_cast<size_t>(k)) {
        // fits[s] counts the rows whose k values from source s on are a valid draw. For 6x49 with
        // a draw number, a date and six numbers, width is 8 and s runs from 0 to 2; the date rules
        // out 0 and 1, and 2 fits.
        std::vector<size_t> fits(width - static_cast<size_t>(k) + 1, 0);
        size_t best = 0;
        for (size_t s = 0; s < fits.size(); ++s) {
            for (size_t r = 0; r < rowCount; ++r)
                if (FitsPool(&values[r * width + s], static_cast<size_t>(k), game.highest, nullptr,
                             nullptr))
                    ++fits[s];
            best = std::max(best, fits[s]);
        }
        if (best > 0) {
            std::vector<size_t> near;
            int bestScore = -1000000;
            for (size_t s = 0; s < fits.size(); ++s) {
                // Runs within 90 percent of the best stay in the contest: with a best of 100 rows,
                // 90 stays and 89 goes. The header then decides between them.
                if (fits[s] * 10 < best * 9) continue;
                int score = 0;
                int lastColumn = -1;
                for (size_t v = s; v < s + static_cast<size_t>(k); ++v) {
                    const int column = sources[v].cell.column;
                    // Parts of one field share a header, which counts once.
                    if (column == lastColumn) continue;
                    lastColumn = column;
                    const std::string h = headerOf(column);
                    if (h.empty()) continue;
                    // "Nr1" to "Nr6" score 6. The run moved one to the right, "Nr2" to "Nr6" and
                    // "Bonus", scores 5 - 2 = 3 and loses, even if its values fit just as well.
                    if (IsBonusHeader(h))
                        score -= 2;
                    else if (IsNumberHeader(h))
                        score += 1;
                    else if (IsOtherHeader(h))
                        score -= 2;
                }
                near.push_back(s);
                // Strictly greater, so among equal scores, and in files without a header, the
                // leftmost run wins.
                if (score > bestScore) bestScore = score, mainStart = static_cast<int>(s);
            }
            // Another run of k that overlaps none of the chosen one.
            for (size_t s : near) {
                const int chosen = mainStart;
                // Overlapping runs are mere shifts of the chosen one. A run apart from it, such as
                // the same numbers a second time in another order, is a real choice, and the first
                // one found is reported.
                if (static_cast<int>(s) + k <= chosen || static_cast<int>(s) >= chosen + k) {
                    std::vector<ImportCell> a, b;
                    for (int i = 0; i < k; ++i) {
                        a.push_back(sources[static_cast<size_t>(chosen + i)].cell);
                        b.push_back(sources[s + static_cast<size_t>(i)].cell);
                    }
                    d.choices.push_back("two runs of " + std::to_string(k) + " number columns (" +
                                        ColumnRange(a) + " and " + ColumnRange(b) + "): took " +
                                        ColumnRange(a) + "; --columns main=... takes the other");
                    break;
                }
            }
            for (int i = 0; i < k; ++i)
                layout.main.push_back(sources[static_cast<size_t>(mainStart + i)].cell);
        }
    }
    if (layout.main.empty()) {
        d.error = "Error - no " + std::to_string(k) + " columns hold " + std::to_string(k) +
                  " different numbers of 1.." + std::to_string(game.highest) + " in any row!";
        return d;
    }
    // Bonus numbers.
    if (j > 0) {
        if (!options.bonus.empty()) {
            layout.bonus = options.bonus;
        } else if (mainStart >= 0) {
            const size_t from = static_cast<size_t>(mainStart + k);
            int chosen = -1;
            bool hinted = false;
            size_t chosenFits = 0;
            for (size_t s = from; s + static_cast<size_t>(j) <= width; ++s) {
                size_t fits = 0;
                for (size_t r = 0; r < rowCount; ++r) {
                    // A bonus run counts in rows whose main numbers are valid. Those numbers are
                    // collected here, because a bonus from the main pool may not repeat one of
                    // them.
                    std::bitset<128> main;
                    if (!FitsPool(&values[r * width + static_cast<size_t>(mainStart)],
                                  static_cast<size_t>(k), game.highest, nullptr, &main))
                        continue;
                    if (FitsPool(&values[r * width + s], static_cast<size_t>(j),
                                 game.BonusPoolHighest(),
                                 game.BonusFromMainPool() ? &main : nullptr, nullptr))
                        ++fits;
                }
                // At least half of the sample has to fit, and at least one row.
                if (fits * 2 < rowCount || fits == 0) continue;
                const bool hint = IsBonusHeader(headerOf(sources[s].cell.column));
                // The first run that fits is taken, unless a later one has a bonus name over it;
                // the first such run ends the search. So "Hits, Star 1, Star 2" can give the stars
                // although the hits fit the range as well.
                if (chosen < 0 || (hint && !hinted)) {
                    chosen = static_cast<int>(s), hinted = hint, chosenFits = fits;
                    if (hinted) break;
                }
            }
            (void)chosenFits;
            if (chosen >= 0) {
                for (int i = 0; i < j; ++i)
                    layout.bonus.push_back(sources[static_cast<size_t>(chosen + i)].cell);
            }
        }
        if (layout.bonus.empty()) {
            d.error = "Error - no " + std::to_string(j) +
                      " columns after the main numbers hold the bonus numbers of 1.." +
                      std::to_string(game.BonusPoolHighest()) + "!";
            return d;
        }
    }
    const auto used = [&](int column) {
        for (const ImportCell& c : layout.main)
            if (c.column == column) return true;
        for (const ImportCell& c : layout.bonus)
            if (c.column == column) return true;
        return false;
    };
    // Draw numbers.
    if (options.numberColumn) {
        // An option of 0 arrives as -1, which means no such column and leaves the draws to be
        // counted.
        layout.numberColumn = *options.numberColumn;
    } else {
        for (size_t c = 0; c < columns && c < sample.header.size(); ++c) {
            if (used(static_cast<int>(c)) || !IsDrawNumberHeader(sample.header[c])) continue;
            // A matching name is not enough: nine rows in ten have to hold a whole number.
            if (wholes[c] * 10 >= rowCount * 9 && wholes[c] > 0) {
                layout.numberColumn = static_cast<int>(c);
                break;
            }
        }
        // A first column of whole numbers that count up or down by one from
        // row to row numbers the draws whatever its name.
        if (layout.numberColumn < 0 && !used(0) && rowCount >= 2 && wholes[0] == rowCount) {
            int step = 0;
            bool counts = true;
            // Stays within the first kSampleHead rows: in a long file the sample goes on with rows
            // from the end, and the jump between the two would break the count.
            for (size_t r = 1; r < std::min(rowCount, kSampleHead) && counts; ++r) {
                // 18 digits fit into 64 bits.
                const int64_t a = std::stoll(sample.rows[r - 1]->fields[0].substr(0, 18));
                const int64_t b = std::stoll(sample.rows[r]->fields[0].substr(0, 18));
                // The first pair fixes the direction, 1 or -1, and later pairs have to keep it: 7,
                // 6, 5 counts, while 7, 6, 4 and 7, 7 do not.
                if (step == 0 && (b - a == 1 || b - a == -1)) step = static_cast<int>(b - a);
                if (step == 0 || b - a != step) counts = false;
            }
            if (counts) layout.numberColumn = 0;
        }
    }
    // Dates.
    if (options.noDates) {
        layout.dateColumn = -1;
    } else if (options.dateColumn) {
        layout.dateColumn = *options.dateColumn;
    } else {
        int best = -1;
        for (size_t c = 0; c < columns; ++c) {
            if (used(static_cast<int>(c)) || static_cast<int>(c) == layout.numberColumn ||
                dates[c] == 0)
                continue;
            // The column with the most dates wins, the leftmost on a tie.
            if (best < 0 || dates[c] > dates[static_cast<size_t>(best)]) best = static_cast<int>(c);
        }
        // One sample row in five with a date is enough, so a history that gives dates for its
        // later draws only keeps them.
        if (best >= 0 && dates[static_cast<size_t>(best)] * 5 >= rowCount) {
            layout.dateColumn = best;
            // Another date column: do its dates agree?
            for (size_t c = 0; c < columns; ++c) {
                if (static_cast<int>(c) == best || used(static_cast<int>(c)) ||
                    dates[c] * 2 < dates[static_cast<size_t>(best)])
                    continue;
                bool agree = true;
                for (const Row* row : sample.rows) {
                    if (c >= row->fields.size() || static_cast<size_t>(best) >= row->fields.size())
                        continue;
                    const DateValue x = ParseDate(row->fields[static_cast<size_t>(best)]),
                                    y = ParseDate(row->fields[c]);
                    if (x.kind == DateValue::Kind::None || y.kind == DateValue::Kind::None)
                        continue;
                    // The order of day and month is still open, so two dates disagree only if no
                    // pairing tried here makes them equal: both day first, both month first, or
                    // the first day first and the second month first. A row without a date in
                    // either column says nothing.
                    if (Resolve(x, DateOrder::DayFirst) != Resolve(y, DateOrder::DayFirst) &&
                        Resolve(x, DateOrder::MonthFirst) != Resolve(y, DateOrder::MonthFirst) &&
                        Resolve(x, DateOrder::DayFirst) != Resolve(y, DateOrder::MonthFirst)) {
                        agree = false;
                        break;
                    }
                }
                if (!agree) {
                    d.choices.push_back("two date columns that disagree (columns " +
                                        std::to_string(best + 1) + " and " + std::to_string(c + 1) +
                                        "): took column " + std::to_string(best + 1) +
                                        "; --columns date=... takes the other");
                    break;
                }
            }
        }
    }
    return d;
}

// --- Rows of the text --------------------------------------------------------------

bool StartsWithDigit(std::string_view s) {
    return !s.empty() && s.front() >= '0' && s.front() <= '9';
}

// Tells data from headings. A field has to start with a digit and be a number, a list or a date;
// "Nr1" starts with a letter, and "6 aus 49" is none of the three.
bool IsDataRow(const std::vector<std::string>& fields) {
    return std::any_of(fields.begin(), fields.end(), [](const std::string& f) {
        if (!StartsWithDigit(f)) return false;
        return NumberOf(f) != kNotNumber || ListOf(f, nullptr) >= 2 ||
               ParseDate(f).kind != DateValue::Kind::None;
    });
}

bool IsBlankRow(const std::vector<std::string>& fields) {
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& f) { return f.empty(); });
}

// The separator that splits the most of these lines into one count of two
// fields or more.
char DetectSeparator(const std::vector<std::string_view>& lines) {
    // The order settles ties, since only a better score replaces the best. In
    // "31.01.2025;5,12,33;7" both ';' and ',' give three fields on each line, and ';' wins because
    // it comes first. The space is last and is also the answer when nothing splits the lines.
    static constexpr char kCandidates[] = {';', '\t', ',', '|', ' '};
    char best = ' ';
    size_t bestScore = 0;
    std::vector<std::string> fields;
    for (char sep : kCandidates) {
        std::map<size_t, size_t> counts;
        for (std::string_view line : lines) {
            SplitFields(line, sep, fields);
            ++counts[fields.size()];
        }
        size_t score = 0;
        // The score is the size of the largest group of lines that agree on a number of fields,
        // not the number of fields: 100 lines of 3 beat 60 lines of 8.
        for (const auto& [n, lines_] : counts)
            if (n >= 2) score = std::max(score, lines_);
        if (score > bestScore) bestScore = score, best = sep;
    }
    return best;
}

// Gathers what the pass over all rows finds. draws and dates have the same length and order, as a
// date can be resolved only when all rows are known.
struct DrawsRead {
    std::vector<ImportedDraw> draws;
    std::vector<DateValue> dates;
    std::vector<std::string> leftOut;
    size_t leftOutCount = 0;
    size_t rows = 0;  // rows that were no blank line
    bool allNumbered = true;
};

// Reads one row as a draw of game; empty when it is one, else why not.
std::string ReadRow(const Row& row, const ImportLayout& layout, const Game& game,
                    CellReader& reader, ImportedDraw& draw) {
    reader.Reset();
    const auto column = [](const ImportCell& c) {
        return "column " + std::to_string(c.column + 1);
    };
    // Holds the main numbers once that part has passed, for the test of a bonus from the main
    // pool.
    std::bitset<128> seen;
    const auto part = [&](const std::vector<ImportCell>& cells, int highest, bool bonus,
                          bool notInMain, uint8_t* out) -> std::string {
        const std::string what = bonus ? "the bonus number " : "the number ";
        std::bitset<128> mine;
        for (size_t i = 0; i < cells.size(); ++i) {
            // The problems are told apart in order: nothing there, not a number, out of range,
            // twice, among the main numbers. The range comes before the bitsets, since v is their
            // index.
            const int v = reader.Value(row.fields, cells[i]);
            if (v == kMissing)
                return std::string(bonus ? "no bonus number in " : "no number in ") +
                       column(cells[i]);
            if (v == kNotNumber) {
                std::string text = static_cast<size_t>(cells[i].column) < row.fields.size()
                                       ? row.fields[static_cast<size_t>(cells[i].column)]
                                       : "";
                if (text.size() > 40) text = text.substr(0, 40) + "...";
                return "\"" + text + "\" in " + column(cells[i]) + " is not a number";
            }
            if (v < 1 || v > highest)
                return what + (v >= kTooLarge ? std::string("above 999") : std::to_string(v)) +
                       " is not one of 1.." + std::to_string(highest);
            if (mine[static_cast<size_t>(v)]) return what + std::to_string(v) + " is drawn twice";
            if (notInMain && seen[static_cast<size_t>(v)])
                return what + std::to_string(v) + " is one of the main numbers";
            mine[static_cast<size_t>(v)] = true;
            out[i] = static_cast<uint8_t>(v);
        }
        // The main part has to run first for this to be of use to the bonus part.
        if (!bonus) seen = mine;
        return "";
    };
    if (std::string why = part(layout.main, game.highest, false, false, draw.main.data());
        !why.empty())
        return why;
    if (game.HasBonus()) {
        if (std::string why = part(layout.bonus, game.BonusPoolHighest(), true,
                                   game.BonusFromMainPool(), draw.bonus.data());
            !why.empty())
            return why;
    }
    draw.line = row.line;
    return "";
}

void ReadDraw(const Row& row, const ImportLayout& layout, const Game& game, CellReader& reader,
              DrawsRead& read) {
    // Blank rows are not counted, so they do not weigh in the later test whether most rows are
    // draws of the game.
    if (IsBlankRow(row.fields)) return;
    ++read.rows;
    ImportedDraw draw;
    const std::string why = ReadRow(row, layout, game, reader, draw);
    if (!why.empty()) {
        // The list of reasons is limited, the count is not; ImportReport shows the difference as
        // "... and N more".
        if (read.leftOut.size() < ImportResult::kListedLeftOut)
            read.leftOut.push_back("line " + std::to_string(row.line) + ": " + why);
        ++read.leftOutCount;
        return;
    }
    DateValue date;
    if (layout.dateColumn >= 0 && static_cast<size_t>(layout.dateColumn) < row.fields.size())
        date = ParseDate(row.fields[static_cast<size_t>(layout.dateColumn)]);
    // A number is kept as text, without zeros in front, so "00123" becomes "123". One draw without
    // a usable number clears allNumbered, and in the end all draws are counted anew.
    if (layout.numberColumn >= 0 && static_cast<size_t>(layout.numberColumn) < row.fields.size() &&
        AllDigits(row.fields[static_cast<size_t>(layout.numberColumn)]) &&
        row.fields[static_cast<size_t>(layout.numberColumn)].size() <= 18) {
        std::string_view n = row.fields[static_cast<size_t>(layout.numberColumn)];
        while (n.size() > 1 && n.front() == '0')
            n.remove_prefix(1);
        draw.number = std::string(n);
    } else {
        read.allNumbered = false;
    }
    // Both lists grow together; ImportHistory pairs them by index.
    read.draws.push_back(std::move(draw));
    read.dates.push_back(date);
}

// The lines of the text, each row as a Row. A header row and the rows before
// it are marked.
class TextRows {
  public:
    // Keeps a view of the text, which has to outlive the object, but owns the JSON rows.
    TextRows(std::string_view text, std::vector<Row> json) : text_(text), json_(std::move(json)) {}
    bool Json() const { return !json_.empty(); }

    // Calls f(row) for every row after the header (headerLine: the header's
    // line, 0 for none).
    template <typename F>
    void ForEachRow(char sep, uint32_t headerLine, F&& f) const {
        if (Json()) {
            // Row 0 is the header made from the keys; headerLine plays no part for JSON.
            for (size_t i = 1; i < json_.size(); ++i)
                f(json_[i]);
            return;
        }
        // One Row serves all lines, so f must not keep a reference to it or to its fields after it
        // returns.
        Row row;
        ForEachNumberedLine(text_, [&](uint32_t number, std::string_view line) {
            if (number <= headerLine) return;
            row.line = number;
            SplitFields(line, sep, row.fields);
            f(row);
        });
    }
    const std::vector<Row>& JsonRows() const { return json_; }
    std::string_view Text() const { return text_; }

  private:
    std::string_view text_;
    std::vector<Row> json_;
};

std::string Plural(size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// sampleRows owns the text rows that the detection looked at, so SampleFits can read them again.
// For JSON it stays empty, because the rows live in TextRows.
struct Analysis {
    Detection detection;
    std::vector<Row> sampleRows;
    uint32_t headerLine = 0;
    std::string headerText;
};

// Detects the layout of the rows for game.
Analysis Analyze(const TextRows& rows, const Game& game, const ImportOptions& options, char sep) {
    Analysis a;
    Sample sample;
    if (rows.Json()) {
        sample.header = rows.JsonRows()[0].fields;
        a.headerLine = rows.JsonRows()[0].line;
        const auto& all = rows.JsonRows();
        for (size_t i = 1; i < all.size(); ++i)
            if (i <= kSampleHead || i + kSampleTail >= all.size()) sample.rows.push_back(&all[i]);
    } else {
        // The header: the last of the leading rows that are no data.
        std::vector<Row> head;
        bool data = false;
        size_t total = 0;
        ForEachNumberedLine(rows.Text(), [&](uint32_t number, std::string_view line) {
            Row row;
            row.line = number;
            SplitFields(line, sep, row.fields);
            if (IsBlankRow(row.fields)) return true;
            // Each row before the first data row replaces the header, so a title line gives way to
            // the column names below it. Once data has begun, an odd row is part of the sample.
            if (!data && !IsDataRow(row.fields)) {
                a.headerLine = number;
                sample.header = row.fields;
                return true;
            }
            data = true;
            ++total;
            if (a.sampleRows.size() < kSampleHead)
                a.sampleRows.push_back(std::move(row));
            else
                head.push_back(std::move(row));
            // Rows past the first 2000 go through a buffer that loses its oldest 500 whenever it
            // passes 1000. At 1001 rows 501 are left, so the last 500 are there at any time, and
            // long files need no more memory.
            if (head.size() > 2 * kSampleTail)
                head.erase(head.begin(), head.begin() + static_cast<long>(kSampleTail));
            return true;
        });
        const size_t keep = std::min(head.size(), kSampleTail);
        for (size_t i = head.size() - keep; i < head.size(); ++i)
            a.sampleRows.push_back(std::move(head[i]));
        // The pointers are taken after sampleRows has stopped growing; a later push_back could
        // move the rows and leave them dangling.
        for (const Row& row : a.sampleRows)
            sample.rows.push_back(&row);
    }
    a.detection = DetectColumns(sample, game, options);
    a.detection.layout.json = rows.Json();
    a.detection.layout.separator = sep;
    a.detection.layout.header = a.headerLine > 0;
    return a;
}

// How many sample rows are draws of game.
size_t SampleFits(const TextRows& rows, const Game& game, char sep) {
    // Detects afresh with empty options, so columns set for one game do not stand in the way of
    // another. The result is compared between games for the hint.
    const Analysis a = Analyze(rows, game, {}, sep);
    if (!a.detection.error.empty()) return 0;
    CellReader reader;
    size_t fits = 0;
    const auto count = [&](const Row& row) {
        ImportedDraw draw;
        if (!IsBlankRow(row.fields) && ReadRow(row, a.detection.layout, game, reader, draw).empty())
            ++fits;
    };
    if (rows.Json()) {
        for (size_t i = 1; i < rows.JsonRows().size() && i <= kSampleHead; ++i)
            count(rows.JsonRows()[i]);
    } else {
        for (const Row& row : a.sampleRows)
            count(row);
    }
    return fits;
}

std::string OrderText(DateOrder order) {
    switch (order) {
        case DateOrder::DayFirst:
            return "day first";
        case DateOrder::MonthFirst:
            return "month first";
        case DateOrder::YearFirst:
            return "year first";
    }
    return "";
}

}  // namespace

// --- Options -------------------------------------------------------------------------

std::string SeparatorText(char separator) {
    return SeparatorName(separator);
}

std::string DateFormatText(const ImportLayout& layout) {
    // -1 stands for no date column. The texts returned here are ones that ParseImportOptions takes
    // back as a date format.
    if (layout.dateColumn < 0) return "none";
    switch (layout.dateOrder) {
        case DateOrder::DayFirst:
            return "DMY";
        case DateOrder::MonthFirst:
            return "MDY";
        case DateOrder::YearFirst:
            return "YMD";
    }
    return "DMY";
}

namespace {

std::string CellsText(const std::vector<ImportCell>& cells) {
    if (cells.empty()) return "";
    // Numbers that share a field are written as that single column; reading it back gives part 0,
    // which ImportHistory spreads over the numbers again.
    if (cells.front().part >= 0) return std::to_string(cells.front().column + 1);
    if (cells.size() == 1) return std::to_string(cells.front().column + 1);
    return std::to_string(cells.front().column + 1) + "-" + std::to_string(cells.back().column + 1);
}

// At most three digits, so the sum cannot overflow. 0 passes here; the date and number columns
// read it as none, and main and bonus refuse it.
std::optional<int> ColumnNumber(std::string_view s) {
    if (!AllDigits(s) || s.size() > 3) return std::nullopt;
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

}  // namespace

std::string ColumnsText(const ImportLayout& layout, int bonusDrawn) {
    // Columns are counted from 1 in the text and from 0 in the layout, so the -1 of a missing
    // column turns into 0. ParseImportOptions reverses both. Example: "date=2,number=1,main=3-8".
    std::string s = "date=" + std::to_string(layout.dateColumn + 1) +
                    ",number=" + std::to_string(layout.numberColumn + 1) +
                    ",main=" + CellsText(layout.main);
    if (bonusDrawn > 0 && !layout.bonus.empty()) {
        // The bonus numbers in the field of the main ones: that column again.
        s += ",bonus=" + CellsText(layout.bonus);
    }
    return s;
}

std::string ParseImportOptions(std::string_view separator, std::string_view dateFormat,
                               std::string_view columns, ImportOptions& options) {
    // Works on a copy that replaces options at the very end, so an error in any of the three texts
    // leaves the caller's options as they were.
    ImportOptions o = options;
    if (!separator.empty()) {
        if (separator == ";" || separator == "," || separator == "|") {
            o.separator = separator[0];
        } else if (separator == "tab" || separator == "\t") {
            o.separator = '\t';
        } else if (separator == "space" || separator == " ") {
            o.separator = ' ';
        } else {
            return "Error - --separator takes ; , | tab or space, not \"" + std::string(separator) +
                   "\"!";
        }
    }
    if (!dateFormat.empty()) {
        std::string f;
        for (char c : dateFormat)
            f += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Clears what an earlier call set before the new format is looked at; "auto" stops there
        // and leaves the order to the values.
        o.noDates = false;
        o.dateOrder.reset();
        if (f == "DMY")
            o.dateOrder = DateOrder::DayFirst;
        else if (f == "MDY")
            o.dateOrder = DateOrder::MonthFirst;
        else if (f == "YMD")
            o.dateOrder = DateOrder::YearFirst;
        else if (f == "NONE")
            o.noDates = true;
        else if (f != "AUTO")
            return "Error - --date-format takes DMY, MDY, YMD, none or auto, not \"" +
                   std::string(dateFormat) + "\"!";
    }
    if (!columns.empty()) {
        o.columnsSet = true;
        size_t i = 0;
        while (i <= columns.size()) {
            size_t end = columns.find(',', i);
            if (end == std::string_view::npos) end = columns.size();
            const std::string_view item = Trim(columns.substr(i, end - i));
            i = end + 1;
            // Empty items, as in "date=1,,main=3-8" or after a last comma, are passed over.
            if (item.empty()) {
                if (end >= columns.size()) break;
                continue;
            }
            const size_t eq = item.find('=');
            const std::string_view key = eq == std::string_view::npos ? item : item.substr(0, eq);
            const std::string_view value = eq == std::string_view::npos ? "" : item.substr(eq + 1);
            const std::string bad =
                "Error - --columns takes date=N,number=N,main=A-B,bonus=A-B (columns from 1), not "
                "\"" +
                std::string(columns) + "\"!";
            if (key == "date" || key == "number") {
                const std::optional<int> n = ColumnNumber(value);
                if (!n) return bad;
                (key == "date" ? o.dateColumn : o.numberColumn) = *n - 1;
                // date=0 turns dates off altogether; without this flag the column would be -1 all
                // the same.
                if (key == "date" && *n == 0) o.noDates = true;
            } else if (key == "main" || key == "bonus") {
                std::vector<ImportCell>& cells = key == "main" ? o.main : o.bonus;
                cells.clear();
                const size_t dash = value.find('-');
                const std::optional<int> from = ColumnNumber(value.substr(0, dash));
                const std::optional<int> to =
                    dash == std::string_view::npos ? from : ColumnNumber(value.substr(dash + 1));
                // Refuses columns below 1, ranges that run backwards and ranges of more than
                // kMaxDrawn columns. Example: main=3-8 has 8 - 3 = 5 and gives the six cells 2 to
                // 7, each read as a whole field.
                if (!from || !to || *from < 1 || *to < *from || *to - *from >= kMaxDrawn)
                    return bad;
                if (*from == *to) {
                    // One field: its numbers, taken in turn (see ImportHistory).
                    cells.push_back({*from - 1, 0});
                } else {
                    for (int c = *from; c <= *to; ++c)
                        cells.push_back({c - 1, -1});
                }
            } else {
                return bad;
            }
            if (end >= columns.size()) break;
        }
    }
    options = std::move(o);
    return "";
}

// --- The import --------------------------------------------------------------------

std::string DateToken(int32_t date) {
    if (date == 0) return "0";
    char buffer[16];
    // 20250131 / 10000 is 2025, 20250131 / 100 % 100 is 1 and 20250131 % 100 is 31, which gives
    // "31.01.2025".
    const int y = date / 10000, m = date / 100 % 100, d = date % 100;
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", d, m, y);
    return buffer;
}

std::string DrawLineText(const ImportedDraw& draw, const Game& game) {
    std::string s = draw.number;
    s += ' ';
    s += DateToken(draw.date);
    for (int i = 0; i < game.drawn; ++i) {
        s += ' ';
        s += std::to_string(draw.main[static_cast<size_t>(i)]);
    }
    if (game.HasBonus()) {
        // The '+' stands apart from the numbers: "812 31.01.2025 3 9 17 28 40 51 + 22".
        s += " +";
        for (int i = 0; i < game.bonusDrawn; ++i) {
            s += ' ';
            s += std::to_string(draw.bonus[static_cast<size_t>(i)]);
        }
    }
    return s;
}

std::string DrawFileText(const ImportResult& result, const Game& game) {
    std::string text;
    // A main or bonus number takes at most two digits and a space, hence 3 each; 24 is an
    // allowance for the rest. It saves reallocations, and the text may still grow past it.
    text.reserve(result.draws.size() *
                 static_cast<size_t>(24 + 3 * (game.drawn + game.bonusDrawn)));
    for (const ImportedDraw& draw : result.draws) {
        text += DrawLineText(draw, game);
        text += "\r\n";
    }
    return text;
}

ImportResult ImportHistory(std::string_view bytes, const Game& game, const ImportOptions& options,
                           const std::vector<const Game*>& hintGames) {
    ImportResult result;
    std::string encoding;
    // text has to stay unchanged until the end: rows and the sampled lines are views into it.
    const std::string text = DecodeText(bytes, encoding);
    result.detected.push_back("encoding " + encoding);

    // JSON, or lines of fields.
    std::vector<Row> json;
    const std::string_view body = Trim(text);
    // The first character that is no blank decides. A text that starts with '[' or '{' but is no
    // valid JSON ends with an error and is not tried as lines.
    if (!body.empty() && (body.front() == '[' || body.front() == '{')) {
        if (!JsonRows(text, json, result.error)) return result;
        // Row 0 is the header, so a draw needs a second row.
        if (json.size() < 2) {
            result.error = "Error - the JSON of the file holds no draw!";
            return result;
        }
    }
    const TextRows rows(text, std::move(json));
    char sep = ' ';
    if (rows.Json()) {
        result.detected.push_back("JSON");
    } else {
        if (options.separator) {
            sep = *options.separator;
        } else {
            std::vector<std::string_view> lines;
            // The separator is told from the first 200 lines that are not blank.
            ForEachLine(text, [&](std::string_view line) {
                if (!Trim(line).empty()) lines.push_back(line);
                return lines.size() < 200;
            });
            sep = DetectSeparator(lines);
        }
        result.detected.push_back("separator " + SeparatorName(sep));
    }

    // The layout, from a sample of the rows; --columns parts given alone of
    // a field holding several numbers take its numbers in turn.
    ImportOptions o = options;
    // main=4 arrives as the one cell {3, 0}. For a game of six it becomes {3, 0} to {3, 5}, the
    // first six numbers of the fourth field.
    if (o.main.size() == 1 && o.main[0].part == 0 && game.drawn > 1) {
        const int column = o.main[0].column;
        o.main.clear();
        for (int i = 0; i < game.drawn; ++i)
            o.main.push_back({column, i});
        if (o.bonus.empty() && game.HasBonus() && !options.bonus.empty()) {
        }
    }
    // A bonus column of its own needs spreading only for several numbers. If it is the field of
    // the main numbers, its parts start after them: main=4,bonus=4 with 6x59+1 gives the bonus
    // cell {3, 6}.
    if (o.bonus.size() == 1 && o.bonus[0].part == 0 &&
        (game.bonusDrawn > 1 || (!o.main.empty() && o.main[0].column == o.bonus[0].column))) {
        const int column = o.bonus[0].column;
        const int first = !o.main.empty() && o.main[0].column == column && o.main[0].part >= 0
                              ? static_cast<int>(o.main.size())
                              : 0;
        o.bonus.clear();
        for (int i = 0; i < game.bonusDrawn; ++i)
            o.bonus.push_back({column, first + i});
    }
    Analysis analysis = Analyze(rows, game, o, sep);
    result.choices = analysis.detection.choices;
    if (!analysis.detection.error.empty()) {
        result.error = analysis.detection.error;
    }
    // A reference, so the date order and the number column set below go into the same layout that
    // the rows were read with.
    ImportLayout& layout = analysis.detection.layout;
    // A first copy for the returns with an error; a successful import overwrites it at the end.
    result.layout = layout;
    if (result.error.empty()) {
        result.detected.push_back(analysis.headerLine > 0
                                      ? "a header row (line " +
                                            std::to_string(analysis.headerLine) + ")"
                                      : "no header row");
        result.detected.push_back("main numbers in " + ColumnRange(layout.main));
        if (game.HasBonus())
            result.detected.push_back("bonus numbers in " + ColumnRange(layout.bonus));
    }

    // Every row.
    DrawsRead read;
    if (result.error.empty()) {
        CellReader reader;
        rows.ForEachRow(sep, rows.Json() ? 0 : analysis.headerLine,
                        [&](const Row& row) { ReadDraw(row, layout, game, reader, read); });
    }
    result.leftOut = std::move(read.leftOut);
    result.leftOutCount = read.leftOutCount;

    // The hint: most rows are no draws of the game.
    if (read.draws.size() * 2 < read.rows || !result.error.empty()) {
        const size_t own = read.draws.size() * 2 < read.rows ? SampleFits(rows, game, sep) : 0;
        const Game* best = nullptr;
        size_t bestFits = own;
        for (const Game* other : hintGames) {
            // A game of the same shape would fit exactly as many rows.
            if (other == &game || other->Shape() == game.Shape()) continue;
            const size_t fits = SampleFits(rows, *other, sep);
            // A tie with the game asked for does not count, since best is still null then. Between
            // two others the one that explains more numbers wins: rows of 5x50+2x12 also fit 5x50,
            // and the hint names the first.
            if (fits > bestFits ||
                (fits == bestFits && best && fits > 0 &&
                 other->drawn + other->bonusDrawn > best->drawn + best->bonusDrawn)) {
                bestFits = fits, best = other;
            }
        }
        if (best) result.hint = "the rows fit " + best->name + " better: import them as that game";
    }
    if (!result.error.empty()) return result;
    if (read.draws.empty()) {
        result.error = "Error - the file holds no draw of " + game.name + "!";
        return result;
    }

    // Dates: day or month first, from the values.
    size_t dayOnly = 0, monthOnly = 0, numeric = 0, yearFirst = 0;
    for (const DateValue& d : read.dates) {
        if (d.yearFirst) ++yearFirst;
        if (d.kind != DateValue::Kind::Numeric) continue;
        ++numeric;
        // Each row votes: 31/01/2025 is valid day first only, 01/31/2025 month first only, and
        // 04/05/2025 both ways, which says nothing.
        const bool dmy = ValidDate(d.y, d.b, d.a), mdy = ValidDate(d.y, d.a, d.b);
        if (dmy && !mdy) ++dayOnly;
        if (mdy && !dmy) ++monthOnly;
    }
    // Day first unless the votes for month first are in the majority; a tie stays day first.
    // YearFirst describes dates that are Exact already and does not change how they are resolved.
    DateOrder order = DateOrder::DayFirst;
    if (options.dateOrder) {
        order = *options.dateOrder;
    } else if (numeric == 0 && yearFirst > 0) {
        order = DateOrder::YearFirst;
    } else if (monthOnly > dayOnly) {
        order = DateOrder::MonthFirst;
    }
    const std::string dateColumn = "column " + std::to_string(layout.dateColumn + 1);
    if (!options.dateOrder && numeric > 0) {
        if (dayOnly > 0 && monthOnly > 0) {
            result.choices.push_back("the dates of " + dateColumn + " read day first in " +
                                     Plural(dayOnly, "row", "rows") + " and month first in " +
                                     Plural(monthOnly, "row", "rows") + ": took " +
                                     OrderText(order) + "; --date-format sets it");
        } else if (dayOnly == 0 && monthOnly == 0) {
            result.choices.push_back("the dates of " + dateColumn +
                                     " do not tell day from month (no part above 12): took day "
                                     "first; --date-format sets it");
        }
    }
    layout.dateOrder = order;
    size_t undated = 0;
    for (size_t i = 0; i < read.draws.size(); ++i) {
        // A date that does not exist in the chosen order becomes 0, and the draw stays, counted as
        // undated.
        read.draws[i].date = Resolve(read.dates[i], order);
        if (read.draws[i].date == 0) ++undated;
    }
    if (layout.dateColumn >= 0) {
        result.detected.push_back(
            "dates in " + dateColumn + ", " + OrderText(order) +
            (undated ? " (" + Plural(undated, "draw", "draws") + " without one: date 0)" : ""));
    } else {
        result.detected.push_back("no date column (date 0)");
    }

    // Newest first.
    const size_t n = read.draws.size();
    // order_[i] is the file position of the draw that goes to place i. Sorting indices leaves
    // read.draws alone until the order is known and makes it possible to fill fileOrder.
    std::vector<size_t> order_(n);
    for (size_t i = 0; i < n; ++i)
        order_[i] = i;
    const auto byDate = [&] {
        // Stable, so draws of the same day keep their order from the file. The test for 0 comes
        // first because 0 would otherwise have to be read as an ordinary, very old date.
        std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
            const int32_t da = read.draws[a].date, db = read.draws[b].date;
            if ((da == 0) != (db == 0)) return db == 0;  // undated draws last
            return da > db;
        });
        result.detected.push_back("order: by date, newest first");
    };
    const auto turnRound = [&] {
        std::reverse(order_.begin(), order_.end());
        result.detected.push_back("order: the file's, turned round (it runs oldest first)");
    };
    switch (options.order) {
        case ImportOrder::ByDate:
            byDate();
            break;
        case ImportOrder::AsInFile:
            result.detected.push_back("order: the file's");
            break;
        case ImportOrder::TurnedRound:
            turnRound();
            break;
        case ImportOrder::Detected:
            // Sorting by date needs a date in every draw; with one missing, its place would be
            // lost at the end. Then the file's order is kept or reversed as a whole.
            if (undated == 0 && layout.dateColumn >= 0) {
                byDate();
            } else {
                // Compares each dated draw with the dated one before it and skips the rest. Dates
                // of 2020, none, 2021 and 2022 give up = 2 and down = 0, so the file runs oldest
                // first and is reversed. Without any dates both stay 0 and the file's order is
                // kept.
                size_t up = 0, down = 0;
                int32_t last = 0;
                for (const ImportedDraw& d : read.draws) {
                    if (d.date == 0) continue;
                    if (last != 0) {
                        if (d.date > last) ++up;
                        if (d.date < last) ++down;
                    }
                    last = d.date;
                }
                if (up > down) {
                    turnRound();
                } else {
                    result.detected.push_back("order: the file's");
                }
            }
            break;
    }
    result.draws.resize(n);
    result.fileOrder.resize(n);
    for (size_t i = 0; i < n; ++i) {
        result.draws[i] = std::move(read.draws[order_[i]]);
        // The inverse of order_: for each draw in file order, its place in the result. Three draws
        // turned round have order_ 2, 1, 0, so the first in the file is at place 2. Left-out rows
        // have no entry.
        result.fileOrder[order_[i]] = i;
    }
    // Numbers from the file are used when each draw has one; a mix of read and counted numbers
    // could give one number twice.
    if (layout.numberColumn >= 0 && read.allNumbered) {
        result.detected.push_back("draw numbers in column " +
                                  std::to_string(layout.numberColumn + 1));
    } else {
        if (layout.numberColumn >= 0) {
            result.choices.push_back("column " + std::to_string(layout.numberColumn + 1) +
                                     " does not hold a draw number in every row: took the draws "
                                     "counted from the oldest = 1");
            // Reset so that the layout handed back says that the numbers were counted.
            layout.numberColumn = -1;
        }
        // Has to follow the ordering, since the place decides: of 3 draws the newest gets 3 and
        // the last gets 1. Numbers read from some of the rows are overwritten.
        for (size_t i = 0; i < n; ++i)
            result.draws[i].number = std::to_string(n - i);
        result.detected.push_back("draw numbers counted from the oldest draw = 1");
    }
    result.layout = layout;
    return result;
}

// Puts the result into lines of text: what was detected, the choices made, the error or the
// counts, the rows left out and the hint. Works for a failed import too, with whatever was found
// before the error.
std::string ImportReport(const ImportResult& result, const Game& game) {
    std::string s = "Detected: ";
    for (size_t i = 0; i < result.detected.size(); ++i)
        s += (i ? "; " : "") + result.detected[i];
    s += ".\n";
    for (const std::string& c : result.choices)
        s += "Note - " + c + ".\n";
    if (!result.error.empty()) {
        s += result.error + "\n";
    } else {
        s += Plural(result.draws.size(), "draw", "draws") + " of " + game.name + ", " +
             Plural(result.leftOutCount, "line", "lines") + " left out" +
             (result.leftOutCount ? ":" : ".") + "\n";
    }
    for (const std::string& line : result.leftOut)
        s += "  " + line + "\n";
    if (result.leftOutCount > result.leftOut.size())
        s += "  ... and " + std::to_string(result.leftOutCount - result.leftOut.size()) + " more\n";
    if (!result.hint.empty()) s += "Note - " + result.hint + ".\n";
    return s;
}

}  // namespace common
