// The compression methods the reader knows, in one table: each row is a
// method number of PKWARE's APPNOTE (4.4.5), the name people know it by, and
// the decoder that reads it. What the reader accepts, what it says about a
// member it cannot read and which decoder runs are all taken from here:
// adding a method is one row and its decoder file.
//
// A row without a decoder is a method the reader knows by name but does not
// read: its members fail with ZipNotSupported, and the message names it
// ("PPMd is not supported": FailureText, ziptypes.h). The row of method 99 marks WinZip's AES
// encryption: such a member is encrypted (ZipEncrypted), whatever the method
// of the data inside, which its AES extra field names.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "zip/frame.h"
#include "zip/ziptypes.h"

namespace zip {

// A method's decoder: decodes the member the frame is positioned at into
// its output, behind the frame's limits (declared size, output cap, CRC-32,
// abort key).
using Decoder = ZipStatus (*)(ExtractFrame&);

// How the reader treats a method's members.
enum class MethodUse : uint8_t {
    Decoded,      // read by Decode
    Unsupported,  // known by name, not read: ZipNotSupported
    Encrypted,    // an encryption marker: ZipEncrypted
};

struct Method {
    uint16_t Number;
    const char* Name;  // "bzip2", "Deflate64"
    MethodUse Use;
    Decoder Decode;  // for MethodUse::Decoded; else nullptr
};

// Every row, by number.
std::span<const Method> Methods();

// The row of a method number; nullptr for a number the table does not know.
const Method* FindMethod(uint16_t number);

// The decoder of a method; nullptr unless the reader reads it.
Decoder DecoderFor(uint16_t number);

// The method's name ("bzip2"), or "compression method N" for a number the
// table does not know.
std::string MethodName(uint16_t number);

// What the reader refuses a member of this method with before anything is
// written: ZipOk for a method it reads, ZipEncrypted for an encryption
// marker, else ZipNotSupported.
ZipStatus MethodRefusal(uint16_t number);

}  // namespace zip
