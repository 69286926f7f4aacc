// Member names as text: what the bytes of a name stand for.
//
// A ZIP name is a run of bytes. APPNOTE reads them as UTF-8 when general
// purpose flag bit 11 is set, and otherwise as IBM code page 437 (appendix
// D). Archives made elsewhere hold names in their system's code page, and
// many readers read any name as UTF-8 that is valid UTF-8. So a name is:
//   1. with flag bit 11: its bytes as they stand;
//   2. else with an Info-ZIP Unicode path field (0x7075, version 1) whose
//      CRC-32 is that of the header's name field, and which holds valid
//      UTF-8: the field's name (the header's is what an older writer put
//      beside it; a field whose CRC does not match was left by a tool that
//      renamed the member without knowing the field, and is ignored);
//   3. else, when its bytes are valid UTF-8: its bytes;
//   4. else its bytes read in the chosen code page (CP437 by default, or any
//      code page iconv knows, "CP866", "CP1251", "CP932"); bytes that code
//      page cannot read are read as CP437.
// Every name so read is valid UTF-8 except, in case 1, a name whose writer
// set the flag over bytes that are not. The name then goes through the same
// checks as any (CheckMemberName): a '/' or ".." that decoding brings is
// refused as one in the bytes would be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zip {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Appends the CP437 bytes as UTF-8 to out (0x00 to 0x7F as ASCII).
void AppendCp437(std::string_view bytes, std::string& out);

// Reads member names as text in the way above. Holds the conversion of its
// code page open; not to be shared by threads. Movable, not copyable.
class NameDecoder {
  public:
    NameDecoder();
    ~NameDecoder();
    NameDecoder(NameDecoder&&) noexcept;
    NameDecoder& operator=(NameDecoder&&) noexcept;
    NameDecoder(const NameDecoder&) = delete;
    NameDecoder& operator=(const NameDecoder&) = delete;

    // Chooses the code page of names that are neither flagged UTF-8 nor
    // valid UTF-8, by its iconv name; "" and "CP437" (in any case) are the
    // built-in default. False, and the choice unchanged, when the system
    // knows no such code page.
    bool SetCodePage(std::string_view codePage);
    // Whether the system can read names in that code page.
    static bool IsKnownCodePage(std::string_view codePage);

    // The text of a name (the header's name field, all of it, and the
    // entry's extra fields): into text, up to a zero byte.
    void Decode(std::string_view field, uint16_t flags, const uint8_t* extra, size_t extraLength,
                std::string& text);

  private:
    struct Converter;
    // Reads bytes in the chosen code page; false when they are not all
    // readable in it.
    bool Convert(std::string_view bytes, std::string& text);

    std::unique_ptr<Converter> converter_;  // none: CP437
};

}  // namespace zip
