// Builds "ZXML" documents for tests.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>

// A packed document is a 12-byte header (magic at 0, compressed length at 4, plain length at 8,
// both little-endian) followed by the zlib stream. SetLe32 overwrites in place, so the string must
// already hold offset + 4 bytes.
inline void SetLe32(std::string& data, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// The magic, both lengths and the zlib stream of the text.
inline std::string MakeZxml(const std::string& plain) {
    // compress reads this as the room available and replaces it with the size used, hence the
    // resize afterwards.
    uLongf packedLength = compressBound(plain.size());
    std::string packed(packedLength, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                       reinterpret_cast<const Bytef*>(plain.data()), plain.size()),
              Z_OK);
    packed.resize(packedLength);
    std::string out(12, '\0');
    out.replace(0, 4, "ZXML");
    SetLe32(out, 4, static_cast<uint32_t>(packedLength));
    SetLe32(out, 8, static_cast<uint32_t>(plain.size()));
    return out + packed;
}
