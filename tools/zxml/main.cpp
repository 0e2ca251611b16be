// zxml: compresses an XML file into the "ZXML" form the engine reads.
// Usage: zxml <input.xml> <output>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Appends the low byte first whatever the host's byte order: 0x1234 becomes 34 12 00 00.
void PutLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <input.xml> <output>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        fprintf(stderr, "zxml: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps both header sizes within 32 bits: at the limit of 2147483647 bytes, even
    // compressBound's small allowance stays far below 4294967295.
    if (text.size() > UINT32_MAX / 2) {
        fprintf(stderr, "zxml: %s is too large\n", argv[1]);
        return 1;
    }
    // Holds the buffer's capacity going into compress2 and the real compressed size coming out, so
    // packed is usually longer than its useful data.
    uLongf packedLength = compressBound(text.size());
    std::vector<Bytef> packed(packedLength);
    if (compress2(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(text.data()), text.size(),
                  Z_BEST_COMPRESSION) != Z_OK) {
        fprintf(stderr, "zxml: cannot compress %s\n", argv[1]);
        return 1;
    }
    // The output is a 12-byte header, made of the tag, the packed size and the unpacked size,
    // followed by the zlib stream.
    std::string out = "ZXML";
    PutLe32(out, static_cast<uint32_t>(packedLength));
    PutLe32(out, static_cast<uint32_t>(text.size()));
    out.append(reinterpret_cast<const char*>(packed.data()), packedLength);
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    // Flushing here brings out a late write error, such as a full disk, which the destructor would
    // swallow.
    if (!file.write(out.data(), static_cast<std::streamsize>(out.size())) || !file.flush()) {
        fprintf(stderr, "zxml: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
