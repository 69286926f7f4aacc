// Member names as text: UTF-8, the Info-ZIP Unicode path field, CP437 and
// other code pages; in the directory, the listing and the files written.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "tests/zip/zip_test_support.h"
#include "zip/names.h"
#include "zip/unzip.h"

namespace zip {
namespace {

using namespace zip::testing;
namespace fs = std::filesystem;

// An Info-ZIP Unicode path field (0x7075): version, the CRC-32 of the
// header's name field, the UTF-8 name.
Bytes UnicodePathField(std::string_view headerName, std::string_view utf8, uint8_t version = 1) {
    ArchiveWriter w;
    w.bytes.push_back(version);
    // The CRC is taken over headerName, not over the UTF-8 name that follows. A caller gives the
    // entry's own name for a field that belongs to it, or another name for one whose CRC does not
    // match the header.
    w.Put32(CrcOf(ToBytes(headerName)));
    w.Put(utf8);
    return ExtraField(0x7075, w.bytes);
}

// The bytes as iconv reads them in the code page, as UTF-8; "" when it cannot.
std::string ByIconv(const char* codePage, std::string_view bytes) {
    const iconv_t cd = iconv_open("UTF-8", codePage);
    // iconv_open reports failure as (iconv_t)-1, not as a null pointer.
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    // Room for four UTF-8 bytes per input byte and some spare, since iconv fails when the output
    // runs out. A one-byte name gets 12 bytes.
    std::string out(bytes.size() * 4 + 8, '\0');
    // iconv takes a non-const char** and moves the pointer along, but does not write to the input.
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char* to = out.data();
    size_t toLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    // (size_t)-1 means a sequence that is invalid or cut short; any other value counts inexact
    // conversions and is a success. The descriptor is closed before this test, so neither return
    // leaks it.
    if (done == static_cast<size_t>(-1)) return "";
    // toLeft is what iconv left unused: for CP437 byte 0x82, two bytes (C3 A9) are written, 10 of
    // the 12 remain, and the string shrinks to 2.
    out.resize(out.size() - toLeft);
    return out;
}

// The table is held to the system's iconv, not to a second copy of it. Where iconv has no CP437,
// ByIconv gives "", and the comparison fails for any byte that AppendCp437 turns into text.
TEST(Cp437, EveryHighByteIsTheCodePointTheSystemGivesIt) {
    // The counter is an int because a uint8_t could never exceed 0xFF, and the loop would not end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        std::string ours;
        AppendCp437(byte, ours);
        EXPECT_EQ(ours, ByIconv("CP437", byte));
        EXPECT_TRUE(IsValidUtf8(ours));
    }
    std::string ascii;
    AppendCp437("plain/name.txt", ascii);
    EXPECT_EQ(ascii, "plain/name.txt");
}

TEST(IsValidUtf8, WellFormedOnly) {
    struct Case {
        std::string text;
        bool valid;
    };
    // The cases sit on both sides of the limits: F4 8F BF BF is the last code point, and F4 90 80
    // 80 would be the one after it. E0 80 AF carries only the bits of 0x2F, which one byte can
    // hold, and ED A0 80 works out to 0xD000 + 0x800 = U+D800.
    const Case cases[] = {
        {"", true},
        {"ascii.txt", true},
        {"caf\xC3\xA9", true},            // U+00E9
        {"\xE2\x82\xAC", true},           // U+20AC
        {"\xF0\x9F\x98\x80", true},       // U+1F600
        {"\xF4\x8F\xBF\xBF", true},       // U+10FFFF
        {"\x82\x9A", false},              // a continuation byte first
        {"\xC3", false},                  // cut short
        {"\xC0\xAF", false},              // overlong '/'
        {"\xE0\x80\xAF", false},          // overlong '/'
        {"\xED\xA0\x80", false},          // a surrogate
        {"\xF4\x90\x80\x80", false},      // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},  // five bytes
        {"\xE2\xA5\xE1\xE2.txt", false},  // CP866 "тест"
        {"\x95\x5C", false},              // CP932 "表"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
    }
}

TEST(NameDecoder, ReadsEachNameByTheFirstRuleThatHolds) {
    // The dot also ends the last hex escape. A hex digit straight after \xE2 would be read as part
    // of it.
    const std::string cp866 = "\xE2\xA5\xE1\xE2.txt";  // "тест.txt" in CP866
    const std::string test = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.txt";
    struct Case {
        const char* what;
        std::string field;
        uint16_t flags;
        Bytes extra;
        std::string codePage;
        std::string text;
    };
    // The order shown is: the UTF-8 flag wins over a Unicode path field, and a usable field wins
    // over the code page. A field with the wrong CRC or version, with invalid UTF-8 or with no
    // name is passed over, and the code page decides. The name with a zero byte needs its length
    // of 10, or the string would already end at the zero.
    const Case cases[] = {
        {"ASCII", "a/b.txt", 0, {}, "", "a/b.txt"},
        {"cut at a zero byte", std::string("a.txt\0.exe", 10), 0, {}, "", "a.txt"},
        {"flagged UTF-8, bytes as they stand", "\xFF.txt", 0x800, {}, "", "\xFF.txt"},
        {"valid UTF-8 without the flag", test, 0, {}, "", test},
        {"CP437 by default",
         cp866,
         0,
         {},
         "",
         "\xCE\x93\xC3\x91\xC3\x9F\xCE\x93.txt"},  // "ΓÑßΓ.txt"
        {"CP866 when chosen", cp866, 0, {}, "CP866", test},
        {"cp437 in any case", cp866, 0, {}, "cp437", "\xCE\x93\xC3\x91\xC3\x9F\xCE\x93.txt"},
        {"CP1251", "\xF2\xE5\xF1\xF2.txt", 0, {}, "CP1251", test},
        // "表.txt": the second byte of the character is '\', no separator.
        {"CP932", "\x95\x5C.txt", 0, {}, "CP932", "\xE8\xA1\xA8.txt"},
        // A lone lead byte CP932 cannot read: the name is read as CP437.
        {"CP932 unreadable", "\x81.txt", 0, {}, "CP932", "\xC3\xBC.txt"},
        {"Unicode path field", cp866, 0, UnicodePathField(cp866, "\xCF\x80/" + test), "",
         "\xCF\x80/" + test},
        {"Unicode path field before the code page", cp866, 0, UnicodePathField(cp866, "up.txt"),
         "CP866", "up.txt"},
        {"Unicode path field of another name", cp866, 0, UnicodePathField("old.txt", "up.txt"),
         "CP866", test},
        {"Unicode path field of another version", cp866, 0, UnicodePathField(cp866, "up.txt", 2),
         "CP866", test},
        {"Unicode path field that is no UTF-8", cp866, 0, UnicodePathField(cp866, "\xFF"), "CP866",
         test},
        {"Unicode path field under the UTF-8 flag", "a.txt", 0x800,
         UnicodePathField("a.txt", "b.txt"), "", "a.txt"},
        {"empty Unicode path field", cp866, 0, UnicodePathField(cp866, ""), "CP866", test},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new decoder for each case, so that no code page carries over from the one before.
        NameDecoder decoder;
        ASSERT_TRUE(decoder.SetCodePage(c.codePage));
        // Text already in the output must be replaced, not added to.
        std::string text = "left over";
        decoder.Decode(c.field, c.flags, c.extra.data(), c.extra.size(), text);
        EXPECT_EQ(text, c.text);
    }
}

TEST(NameDecoder, AnUnknownCodePageIsRefusedAndChangesNothing) {
    EXPECT_TRUE(NameDecoder::IsKnownCodePage(""));
    EXPECT_TRUE(NameDecoder::IsKnownCodePage("CP866"));
    EXPECT_FALSE(NameDecoder::IsKnownCodePage("CP99999"));
    NameDecoder decoder;
    ASSERT_TRUE(decoder.SetCodePage("CP866"));
    EXPECT_FALSE(decoder.SetCodePage("no such code page"));
    std::string text;
    // These bytes are not valid UTF-8, so the code page decides: CP437 would give other letters,
    // which makes the result show which page is in force.
    decoder.Decode("\xE2\xA5\xE1\xE2", 0, nullptr, 0, text);
    EXPECT_EQ(text, "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82");  // still CP866
    Reader reader;
    EXPECT_FALSE(reader.SetNameCodePage("CP99999"));
    EXPECT_TRUE(reader.SetNameCodePage("CP1251"));
}

class NamesTest : public TempDirTest {};

TEST_F(NamesTest, TheListingAndTheFilesWrittenHaveTheSameNames) {
    const std::string cp866 = "\xE2\xA5\xE1\xE2.txt";
    const std::string test = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.txt";
    Entry oem = Entry::Stored("dir/" + cp866, "oem");
    Entry unicode = Entry::Stored("old-" + cp866, "unicode");
    // Only the second entry has a field, so its name must stay the same under both code pages
    // while the first one's changes.
    unicode.centralExtra = UnicodePathField(unicode.name, "\xCF\x80/new.txt");
    const std::string path = Save(BuildArchive({oem, unicode}));
    struct Case {
        std::string codePage;
        std::vector<std::string> names;  // as listed
    };
    const Case cases[] = {
        {"", {"dir/\xCE\x93\xC3\x91\xC3\x9F\xCE\x93.txt", "\xCF\x80/new.txt"}},
        {"CP866", {"dir/" + test, "\xCF\x80/new.txt"}},
    };
    for (const Case& c : cases) {
        for (const unsigned jobs : {1u, 3u}) {
            SCOPED_TRACE(c.codePage + ", jobs " + std::to_string(jobs));
            std::vector<std::string> listed;
            std::vector<std::string> internal;
            ListArchive(
                path, "",
                [&](int32_t, const ReportRecord& r) {
                    if (r.Kind != RecordKind::Member) return;
                    listed.push_back(r.DisplayName);
                    internal.push_back(r.Name);
                },
                c.codePage);
            EXPECT_EQ(listed, c.names);
            ASSERT_EQ(internal.size(), 2u);
            // Name is the internal form; NativePath must turn it into the very name that was
            // displayed.
            EXPECT_EQ(NativePath(internal[0]).string(), c.names[0]);
            // Each code page and job count writes to its own directory, so a file from an earlier
            // run cannot satisfy the reads below.
            const fs::path out = root / ("out-" + c.codePage + std::to_string(jobs));
            Reader reader;
            ASSERT_TRUE(reader.SetNameCodePage(c.codePage));
            const ExtractResult result = reader.ExtractMatching(path, out.string(), "", {}, jobs);
            EXPECT_EQ(result.Status, ZipOk);
            EXPECT_EQ(result.Files, 2);
            EXPECT_EQ(ReadFile(out / c.names[0]), ToBytes("oem"));
            EXPECT_EQ(ReadFile(out / c.names[1]), ToBytes("unicode"));
            // Masks match the names as read.
            std::vector<std::string> matched;
            // The header's name starts with "old-", so the mask can match only through the Unicode
            // path; its star has to cover "/new.txt", separator included.
            ListArchive(
                path, "\xCF\x80*",
                [&](int32_t, const ReportRecord& r) {
                    if (r.Kind == RecordKind::Member) matched.push_back(r.DisplayName);
                },
                c.codePage);
            EXPECT_EQ(matched, std::vector<std::string>{"\xCF\x80/new.txt"});
        }
    }
}

TEST_F(NamesTest, AUnicodePathIsCheckedAsAnyName) {
    // The header's name is harmless; the field's is not.
    struct Case {
        std::string unicode;
        ZipStatus status;
    };
    // "a/../../x" goes down one level and up two, so it ends above the output directory although
    // it does not begin with "..".
    const Case cases[] = {
        {"../up.txt", ZipUnsafePath}, {"/etc/x", ZipUnsafePath}, {"a/../../x", ZipUnsafePath},
        {"C:x", ZipUnsafePath},       {"safe/x.txt", ZipOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unicode);
        Entry e = Entry::Stored("plain.txt", "x");
        e.centralExtra = UnicodePathField(e.name, c.unicode);
        const std::string path = Save(BuildArchive({e}));
        // Clears the previous case's output, which would otherwise show up in TreeOf; remove_all
        // accepts a directory that does not exist.
        fs::remove_all(root / "out");
        std::vector<std::pair<std::string, ZipStatus>> told;
        Reader reader({{}, {}, [&](std::string_view name, ZipStatus status) {
                           // The name arrives as a string_view; the pair stores a std::string copy
                           // that outlives the call.
                           told.emplace_back(name, status);
                       }});
        const ExtractResult result = reader.ExtractMatching(path, (root / "out").string(), "");
        // A refused member does not fail the whole run: Status stays ZipOk and the reason is in
        // LastFailure.
        EXPECT_EQ(result.Status, ZipOk);
        if (c.status == ZipOk) {
            EXPECT_EQ(ReadFile(root / "out" / c.unicode), ToBytes("x"));
            EXPECT_TRUE(told.empty());
        } else {
            EXPECT_EQ(result.LastFailure, c.status);
            EXPECT_EQ(TreeOf(root / "out"), std::vector<std::string>{});
            // Where "../up.txt" would land if it were followed from out.
            EXPECT_FALSE(fs::exists(root / "up.txt"));
            // Stops here when nothing was reported, since told[0] is read next.
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].first, c.unicode);  // named as listed
        }
    }
}

}  // namespace
}  // namespace zip
