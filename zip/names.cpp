// Member names as text (names.h).
#include "zip/names.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zip/crc32.h"
#include "zip/zipformat.h"

namespace zip {
namespace {

namespace fmt = format;

// The code points of CP437's bytes 0x80 to 0xFF (IBM PC, as APPNOTE
// appendix D gives them).
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Writes at most three bytes, so c must be below 0x10000; the 16-bit entries of kCp437High keep to
// that. For example 0xE9 gives C3 A9, and 0x2592 gives E2 96 92.
void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Only an empty name or "CP437", in either case of its letters, selects the built-in table; other
// spellings, such as "IBM437", are left to iconv.
bool IsDefaultCodePage(std::string_view codePage) {
    if (codePage.empty()) return true;
    if (codePage.size() != 5) return false;
    return (codePage[0] == 'C' || codePage[0] == 'c') &&
           (codePage[1] == 'P' || codePage[1] == 'p') && codePage.substr(2) == "437";
}

}  // namespace

// Reads one sequence at a time: the lead byte gives the length and the top bits, each following
// byte adds six more. Empty text is valid, and so is a zero byte; callers that cannot have one
// must test for it themselves.
bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        size_t length = 0;
        char32_t c = 0;
        char32_t least = 0;  // the smallest code point of that length
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte without a lead (80 to BF), or F8 and above.
            return false;
        }
        // Must come before the loop below, which would otherwise read past the end of a text cut
        // off inside a sequence.
        if (static_cast<size_t>(end - p) < length) return false;
        for (size_t i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Refuses overlong forms (C0 AF decodes to 0x2F, below the 0x80 that two bytes start at),
        // values past the Unicode range, and surrogates (ED A0 80 decodes to 0xD800).
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        p += length;
    }
    return true;
}

// Cannot fail, since each byte value has a code point, which makes it fit as Decode's last resort.
// It appends, so the caller clears out first if need be. Byte 0x82 takes entry 2, 0x00E9.
void AppendCp437(std::string_view bytes, std::string& out) {
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        AppendUtf8(b < 0x80 ? char32_t{b} : char32_t{kCp437High[b - 0x80]}, out);
    }
}

// An open iconv conversion from a code page to UTF-8.
struct NameDecoder::Converter {
    iconv_t Handle;
    // Closes the handle unconditionally, so a Converter may only be made from a handle that
    // iconv_open really returned, not from its failure value of -1.
    ~Converter() { iconv_close(Handle); }
};

// Defaulted here and not where the class is declared, because deleting a Converter needs its
// complete type.
NameDecoder::NameDecoder() = default;
NameDecoder::~NameDecoder() = default;
NameDecoder::NameDecoder(NameDecoder&&) noexcept = default;
NameDecoder& NameDecoder::operator=(NameDecoder&&) noexcept = default;

namespace {

iconv_t OpenToUtf8(std::string_view codePage) {
    // iconv_open wants a zero-terminated string, which a string_view need not be; the temporary
    // copy lives until the call returns.
    return iconv_open("UTF-8", std::string(codePage).c_str());
}

}  // namespace

bool NameDecoder::IsKnownCodePage(std::string_view codePage) {
    if (IsDefaultCodePage(codePage)) return true;
    const iconv_t handle = OpenToUtf8(codePage);
    if (handle == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(handle);
    return true;
}

// On failure the converter set before stays in use. On success reset destroys the old one, which
// closes its handle. For the default code page there is no converter at all, and Decode goes to
// the CP437 table.
bool NameDecoder::SetCodePage(std::string_view codePage) {
    if (IsDefaultCodePage(codePage)) {
        converter_.reset();
        return true;
    }
    const iconv_t handle = OpenToUtf8(codePage);
    if (handle == reinterpret_cast<iconv_t>(-1)) return false;
    converter_.reset(new Converter{handle});
    return true;
}

// Needs converter_ to be set, which Decode tests first. text is changed only on success, so a
// failed conversion leaves nothing half written.
bool NameDecoder::Convert(std::string_view bytes, std::string& text) {
    iconv_t handle = converter_->Handle;
    // The handle is kept from name to name, and an earlier one that failed midway may have left it
    // in another state.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);  // the initial shift state
    // A byte becomes at most 4 bytes of UTF-8, and the end of a stateful
    // encoding a few more.
    std::vector<char> out(bytes.size() * 4 + 16);
    // iconv's interface takes a non-const pointer, though it does not write to the input.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* to = out.data();
    size_t toLeft = out.size();
    // A character cut off at the end of the name also counts as an error here, as does a byte
    // sequence the code page does not have.
    if (iconv(handle, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1)) return false;
    if (iconv(handle, nullptr, nullptr, &to, &toLeft) == static_cast<size_t>(-1)) return false;
    const std::string_view converted(out.data(), static_cast<size_t>(to - out.data()));
    // What comes out must be a name still: UTF-8 without a zero byte.
    if (converted.find('\0') != std::string_view::npos || !IsValidUtf8(converted)) return false;
    text.assign(converted);
    return true;
}

// The sources are tried in order and the first that fits wins: the UTF-8 flag, the Unicode path
// extra field, the bytes themselves if they are valid UTF-8, the chosen code page, CP437. Flagged
// bytes are taken as they stand, without a validity test.
void NameDecoder::Decode(std::string_view field, uint16_t flags, const uint8_t* extra,
                         size_t extraLength, std::string& text) {
    const std::string_view bytes = field.substr(0, field.find('\0'));
    if ((flags & fmt::kFlagUtf8) != 0) {
        text.assign(bytes);
        return;
    }
    size_t unicodeLength = 0;
    const uint8_t* const unicode =
        fmt::FindExtraField(extra, extraLength, fmt::kExtraUnicodePath, unicodeLength);
    // The length test comes first, so that the version and the checksum are there to be read and
    // at least one byte of name follows. The checksum must match the whole stored field, including
    // anything after a zero byte; if the stored name was changed without the extra field, they
    // differ and the field is ignored.
    if (unicode != nullptr && unicodeLength > fmt::kUnicodePathHeaderSize &&
        unicode[0] == fmt::kUnicodePathVersion &&
        fmt::Load32(unicode + 1) ==
            Crc32(reinterpret_cast<const uint8_t*>(field.data()), field.size())) {
        std::string_view name(reinterpret_cast<const char*>(unicode) + fmt::kUnicodePathHeaderSize,
                              unicodeLength - fmt::kUnicodePathHeaderSize);
        name = name.substr(0, name.find('\0'));
        if (!name.empty() && IsValidUtf8(name)) {
            text.assign(name);
            return;
        }
    }
    // This comes before the code page, so plain ASCII needs no conversion, and a name whose bytes
    // happen to form valid UTF-8 is read as UTF-8 even when a code page is set.
    if (IsValidUtf8(bytes)) {
        text.assign(bytes);
        return;
    }
    if (converter_ && Convert(bytes, text)) return;
    // text may still hold the caller's earlier name, and AppendCp437 only adds to it.
    text.clear();
    AppendCp437(bytes, text);
}

}  // namespace zip
