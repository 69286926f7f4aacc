#include "zip/methods.h"

#include <algorithm>
#include <array>

#include "zip/bunzip2.h"
#include "zip/explode.h"
#include "zip/inflate.h"
#include "zip/inflate64.h"
#include "zip/unlzma.h"
#include "zip/unshrink.h"
#include "zip/unxz.h"
#include "zip/unzip.h"
#include "zip/unzstd.h"

namespace zip {
namespace {

using enum MethodUse;

// By number, as APPNOTE 4.4.5 lists them (and 93 to 99 of its later
// editions). Numbers not listed are unknown: "compression method N".
constexpr std::array kMethods = {
    Method{0, "stored", Decoded, CopyStored},
    Method{1, "shrunk", Decoded, Unshrink},
    Method{2, "reduced (factor 1)", Unsupported, nullptr},
    Method{3, "reduced (factor 2)", Unsupported, nullptr},
    Method{4, "reduced (factor 3)", Unsupported, nullptr},
    Method{5, "reduced (factor 4)", Unsupported, nullptr},
    Method{6, "imploded", Decoded, Explode},
    Method{7, "tokenized", Unsupported, nullptr},
    Method{8, "deflated", Decoded, Inflate},
    Method{9, "Deflate64", Decoded, Inflate64},
    Method{10, "PKWARE DCL imploded", Unsupported, nullptr},
    Method{12, "bzip2", Decoded, Bunzip2},
    Method{14, "LZMA", Decoded, Unlzma},
    Method{16, "IBM z/OS CMPSC", Unsupported, nullptr},
    Method{18, "IBM TERSE", Unsupported, nullptr},
    Method{19, "IBM LZ77 z", Unsupported, nullptr},
    Method{20, "zstd", Decoded, Unzstd},  // its number before 93
    Method{93, "zstd", Decoded, Unzstd},
    Method{94, "MP3", Unsupported, nullptr},
    Method{95, "XZ", Decoded, Unxz},
    Method{96, "JPEG", Unsupported, nullptr},
    Method{97, "WavPack", Unsupported, nullptr},
    Method{98, "PPMd", Unsupported, nullptr},
    Method{99, "AES", Encrypted, nullptr},
};

// FindMethod's binary search needs the rows sorted, each number once. (That
// a row has a decoder exactly when it is Decoded is the tests' to check: a
// function's address is no constant in every build.)
constexpr bool IsSorted() {
    for (size_t i = 1; i < kMethods.size(); ++i) {
        if (kMethods[i - 1].Number >= kMethods[i].Number) return false;
    }
    return true;
}
static_assert(IsSorted(), "rows sorted by number, each number once");

}  // namespace

std::span<const Method> Methods() {
    return kMethods;
}

const Method* FindMethod(uint16_t number) {
    const auto found = std::lower_bound(
        kMethods.begin(), kMethods.end(), number,
        [](const Method& method, uint16_t wanted) { return method.Number < wanted; });
    return found != kMethods.end() && found->Number == number ? &*found : nullptr;
}

Decoder DecoderFor(uint16_t number) {
    const Method* method = FindMethod(number);
    return method != nullptr ? method->Decode : nullptr;
}

std::string MethodName(uint16_t number) {
    const Method* method = FindMethod(number);
    return method != nullptr ? std::string(method->Name)
                             : "compression method " + std::to_string(number);
}

ZipStatus MethodRefusal(uint16_t number) {
    const Method* method = FindMethod(number);
    if (method == nullptr) return ZipNotSupported;
    switch (method->Use) {
        case Decoded:
            return ZipOk;
        case Encrypted:
            return ZipEncrypted;
        case Unsupported:
            break;
    }
    return ZipNotSupported;
}

bool HasDecoder(uint16_t method) {
    return DecoderFor(method) != nullptr;
}

}  // namespace zip
