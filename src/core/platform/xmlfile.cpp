/*
 * Reads XML documents from disk, either as plain text fed byte by byte to the parser or, for
 * "ZXML" data, as a whole file held in memory and inflated first. TXmlNode::Load picks the route
 * from the first four bytes. The character source owns one open file, whose position is the only
 * reading state that GetChar, Unget and Rewind share.
 */
#include <climits>
#include <cstring>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/xml.h"

namespace {

// Largest file read whole: a compressed document of the largest inflated size, with room to spare.
constexpr int kMaxXmlFileLength = 128 << 20;

// Measures the file by seeking to its end and back, so the position the caller left it at does not
// matter.
bool ReadOpenFile(TFile* file, const TString& path, std::vector<char>& out) {
    out.clear();
    FileSeek(file, 0, kSeekEnd);
    int length = FileTell(file);
    FileSeek(file, 0, kSeekStart);
    if (length < 0 || length > kMaxXmlFileLength) {
        Log("XML file %s is too large to read (%d bytes)", path.CStr(), length);
        return false;
    }
    out.resize(length);
    // The second resize trims the buffer to what was really read; an empty file skips the read
    // altogether.
    out.resize(length ? FileRead(file, out.data(), length) : 0);
    return true;
}

}  // namespace

TGetCharFile::TGetCharFile(const TString& path) : mPath(path) { mFile = FileOpen(path, kFileReadBinary); }

TGetCharFile::~TGetCharFile() { FileClose(mFile); }

// The byte is not stored: stepping the position back makes the next GetChar read it from the file
// again.
int TGetCharFile::Unget(int c) {
    if (!mFile || FileTell(mFile) <= 0) return -1;
    FileSeek(mFile, -1, kSeekCurrent);
    return c;
}

int TGetCharFile::GetChar() { return mFile ? FileGetc(mFile) : -1; }

void TGetCharFile::Rewind() {
    mEnd = false;
    if (mFile) FileSeek(mFile, 0, kSeekStart);
}

bool TGetCharFile::Reopen() {
    FileClose(mFile);
    mFile = FileOpen(mPath, kFileReadBinary);
    mEnd = false;
    return mFile != nullptr;
}

bool ReadXmlFile(const TString& path, std::vector<char>& out) {
    out.clear();
    TFile* file = FileOpen(path, kFileReadBinary);
    if (!file) return false;
    ReadOpenFile(file, path, out);
    FileClose(file);
    return true;
}

bool TXmlNode::Load(const TString& path) {
    TGetCharFile src(path);
    if (!src.IsOpen()) return false;
    char magic[4];
    if (FileRead(src.GetFile(), magic, 4) == 4 && memcmp(magic, "ZXML", 4) == 0) {
        // Data that doesn't inflate is reported by InflateZxml.
        std::vector<char> bytes, inflated;
        if (src.Reopen() && ReadOpenFile(src.GetFile(), path, bytes) &&
            InflateZxml(bytes.data(), bytes.size(), inflated) && inflated.size() <= size_t(INT_MAX) &&
            !Parse(inflated.data(), static_cast<int>(inflated.size())))
            Log("XML file %s ends inside an element: it is cut short", path.CStr());
        return true;
    }
    // The magic test has consumed up to four bytes, which the parser must see again.
    src.Rewind();
    ParseXml(*this, src);
    if (src.mCut) Log("XML file %s ends inside an element: it is cut short", path.CStr());
    return true;
}
