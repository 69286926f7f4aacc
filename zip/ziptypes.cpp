/*
 * Turns status codes into text and a member's two sizes into a percentage. One switch gives a
 * status's identifier and another its wording for people; FailureText builds on the second, adding
 * the path or system error from a FailureDetail, or naming the compression method instead. The
 * slash conversion and the ratio stand apart from these and from each other. Nothing here keeps
 * state between calls, so the functions need no set order.
 */
#include "zip/ziptypes.h"

#include <cstring>
#include <limits>

#include "zip/methods.h"

namespace zip {

// Returns string literals, so the pointer stays valid for the whole run and must not be freed. The
// switch has no default, which lets a compiler warn when a new enumerator lacks a case here.
const char* StatusName(ZipStatus status) {
    switch (status) {
        case ZipOk:
            return "ZipOk";
        case ZipCrcError:
            return "ZipCrcError";
        case ZipWriteError:
            return "ZipWriteError";
        case ZipReadError:
            return "ZipReadError";
        case ZipFormatError:
            return "ZipFormatError";
        case ZipUserAbort:
            return "ZipUserAbort";
        case ZipNotSupported:
            return "ZipNotSupported";
        case ZipEncrypted:
            return "ZipEncrypted";
        case ZipBusy:
            return "ZipBusy";
        case ZipDirectoryError:
            return "ZipDirectoryError";
        case ZipNoMoreEntries:
            return "ZipNoMoreEntries";
        case ZipFileError:
            return "ZipFileError";
        case ZipNotArchive:
            return "ZipNotArchive";
        case ZipOpenError:
            return "ZipOpenError";
        case ZipDataError:
            return "ZipDataError";
        case ZipUnsafePath:
            return "ZipUnsafePath";
        case ZipSizeError:
            return "ZipSizeError";
        case ZipOutputLimit:
            return "ZipOutputLimit";
        case ZipOverlapError:
            return "ZipOverlapError";
        case ZipNameTooLong:
            return "ZipNameTooLong";
        case ZipNoName:
            return "ZipNoName";
        case ZipLinkToFolder:
            return "ZipLinkToFolder";
        case ZipSplitArchive:
            return "ZipSplitArchive";
        case ZipBadPassword:
            return "ZipBadPassword";
        case ZipAuthError:
            return "ZipAuthError";
        case ZipStrongEncryption:
            return "ZipStrongEncryption";
        case ZipSplitPart:
            return "ZipSplitPart";
        case ZipMissingArgument:
            return "ZipMissingArgument";
    }
    // Reached by a number cast to ZipStatus that matches no enumerator, such as -13; the enum's
    // fixed int32_t type makes holding such a value well defined.
    return "";
}

// The phrases carry no final full stop, because FailureText may append ": " and a detail. A new
// status needs a case both here and in StatusName.
const char* StatusText(ZipStatus status) {
    switch (status) {
        case ZipOk:
            return "done";
        case ZipCrcError:
            return "CRC-32 mismatch: the data are damaged";
        case ZipWriteError:
            return "cannot write the file";
        case ZipReadError:
            return "cannot read the archive, or it ends early";
        case ZipFormatError:
            return "damaged member header or data";
        case ZipUserAbort:
            return "stopped by the user";
        case ZipNotSupported:
            return "compression method not supported";
        case ZipEncrypted:
            return "encrypted";
        case ZipBusy:
            return "another extraction is running";
        case ZipDirectoryError:
            return "damaged central directory";
        case ZipNoMoreEntries:
            return "no more entries";
        case ZipFileError:
            return "cannot read the archive";
        case ZipNotArchive:
            return "not a ZIP archive";
        case ZipOpenError:
            return "cannot open the archive";
        case ZipDataError:
            return "damaged compressed data";
        case ZipUnsafePath:
            return "path leads outside the destination";
        case ZipSizeError:
            return "size differs from the declared size";
        case ZipOutputLimit:
            return "output limit reached";
        case ZipOverlapError:
            return "data overlap another member's";
        case ZipNameTooLong:
            return "file name too long";
        case ZipNoName:
            return "empty name";
        case ZipLinkToFolder:
            return "a link to a folder stands in the way";
        case ZipSplitArchive:
            return "this is the last part of a split archive; join the parts with zip -s 0";
        case ZipBadPassword:
            return "wrong password";
        case ZipAuthError:
            return "authentication code mismatch: the data are damaged";
        case ZipStrongEncryption:
            return "PKWARE strong encryption is not supported";
        case ZipSplitPart:
            return "this is a part of a split archive; join the parts with zip -s 0";
        case ZipMissingArgument:
            return "missing argument";
    }
    return "";
}

// Goes byte by byte, which is sound for UTF-8 too: the byte of '/' never occurs inside a
// multi-byte character. The length does not change.
void SlashesToBackslashes(std::string& path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
}

std::string FailureText(ZipStatus status, const FailureDetail& detail) {
    // Leaves before StatusText is asked, so the general phrase for this status is replaced, not
    // extended.
    if (status == ZipNotSupported) return MethodName(detail.Method) + " is not supported";
    std::string text = StatusText(status);
    if (status == ZipLinkToFolder && !detail.Path.empty()) {
        text += ": " + detail.Path;
    } else if (status == ZipWriteError && detail.Error != 0) {
        // Error 0 is kept out above, as strerror would then add words for "no error". The message
        // is copied into text at once, since a later strerror call may overwrite its buffer.
        text += ": ";
        text += std::strerror(detail.Error);
    }
    return text;
}

int32_t CompressionRatio(int64_t compressed, int64_t uncompressed) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Both sizes shrink together so that their quotient stays nearly the same: 5000000000 of
    // 10000000000 becomes 50000000 of 100000000 in one round. Even SizeUnknown fits after five.
    while (compressed > kMax || uncompressed > kMax || compressed < -kMax || uncompressed < -kMax) {
        compressed /= 100;
        uncompressed /= 100;
    }
    // Keep compressed * 100 inside int32: large sizes lose two digits first.
    if (compressed > 21474836) {
        // 21474836 * 100 is 2147483600, just below the int32 maximum. The example above goes on to
        // 500000 of 1000000, giving 100 - 50 = 50.
        compressed /= 100;
        uncompressed /= 100;
    }
    // Must follow the scaling, which can itself bring a small divisor to 0: 50 / 100 is 0. The
    // division below drops its fraction, so 1 of 3 gives 100 - 33 = 67.
    if (uncompressed == 0) return 0;
    // Sizes come from archive headers and may be anything; the 64-bit
    // product gives the same result wherever the int32 one is defined.
    return static_cast<int32_t>(100 - compressed * 100 / uncompressed);
}

}  // namespace zip
