/*
 * Reads XML text into TXmlNode trees and writes such trees back. ReadXmlToken cuts the bytes of a
 * TGetChar source into tokens, ParseXmlTag handles what follows a "<", and ParseXml recurses into
 * each child that has content, reporting to the node through OnChild, OnAttribute, OnText and
 * OnEnd. The source carries the state shared by all levels: mDepth, mEnd to stop reading, and mCut
 * for a document that ended too early. TXmlNode::Parse also accepts the zlib-packed "ZXML" form.
 * Writers append through a running position that TString::WriteBytes advances.
 */
#include "core/platform/xml.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <zlib.h>

#include "core/platform/log.h"

namespace {

// Deeper nesting ends the parse: the parser recurses once per open element.
constexpr int kMaxXmlDepth = 512;
// Largest inflated "ZXML" text accepted.
constexpr uint32_t kMaxZxmlLength = 64u << 20;

// One token after unescaping. The two flags keep data apart from markup: "&lt;" in the input
// becomes "<" with entityFirst set, so Is('<') is false and no tag is opened.
struct TXmlToken {
    std::string bytes;
    bool quoted = false;
    bool entityFirst = false;

    bool Is(char c) const { return bytes.size() == 1 && bytes[0] == c && !quoted && !entityFirst; }
    bool StartsWith(const char* prefix) const { return bytes.compare(0, strlen(prefix), prefix) == 0; }
};

// isspace accepts just unsigned char values and EOF, and a source may return negative values for
// bytes above 127, hence the range test first.
bool IsAsciiSpace(int v) { return v >= 0 && v < 0x80 && isspace(v); }

bool IsWordEnd(int v) { return IsAsciiSpace(v) || v == '<' || v == '>' || v == '='; }

// Reads the next token; false at the end of input (an empty quoted token is a token).
bool ReadXmlToken(TGetChar& src, TXmlToken& token) {
    token.bytes.clear();
    token.quoted = false;
    token.entityFirst = false;
    char c[4];
    int n = 0;
    int v;
    for (;;) {
        v = src.ReadUtf8Char(c, n);
        if (v == -1) return false;
        bool bom = n == 3 && static_cast<unsigned char>(c[0]) == 0xEF &&
                   static_cast<unsigned char>(c[1]) == 0xBB && static_cast<unsigned char>(c[2]) == 0xBF;
        if (!IsAsciiSpace(v) && !bom) break;
    }
    if (v == '<' || v == '>' || v == '=') {
        token.bytes.assign(1, static_cast<char>(v));
        return true;
    }
    if (v == '"') {
        // A quoted run keeps spaces, "<" and ">" up to the next quote or the end of input. A quote
        // in the middle of a word is an ordinary byte, because this test is made on a token's
        // first character.
        token.quoted = true;
        while ((v = src.ReadUtf8Char(c, n)) != -1 && v != '"') token.bytes.append(c, n);
    } else {
        token.bytes.append(c, n);
        while ((v = src.ReadUtf8Char(c, n)) != -1) {
            if (IsWordEnd(v)) {
                // The delimiter goes back so that the next call returns it as a token of its own.
                src.UngetBytes(c, n);
                break;
            }
            token.bytes.append(c, n);
        }
        // "a/>" reads as "a", "/", ">".
        if (v == '>' && token.bytes.size() > 1 && token.bytes.back() == '/') {
            // The ">" has already been put back, so returning "/" now makes it come out first. The
            // size test above lets a lone "/" through unsplit on the next call.
            src.Unget('/');
            token.bytes.pop_back();
        }
    }
    // Unescaping waits until the token is complete, so a decoded "<" or quote cannot end it early.
    // The text can only shrink, which makes the resize below a cut.
    int length = XmlUnescape(token.bytes.data(), static_cast<int>(token.bytes.size()), &token.entityFirst);
    token.bytes.resize(length);
    return true;
}

// Reads the rest of a tag after "<". Returns the new child when content follows; `closing` is set
// for a closing tag.
TXmlNode* ParseXmlTag(TXmlNode& node, TGetChar& src, bool& closing) {
    enum { kName, kAttribute, kValue } state = kName;
    TXmlNode* child = nullptr;
    // Set for elements without content, for which the caller gets null and does not recurse.
    bool special = false;
    std::string pending;
    TXmlToken token;
    token.bytes.reserve(256);
    while (ReadXmlToken(src, token)) {
        if (token.Is('>')) {
            // In <a b="1"/> the slash arrives as a bare word and is still in pending when ">"
            // comes; the "?" of "?>" works the same way.
            if (!pending.empty() && (pending[0] == '/' || pending[0] == '?')) special = true;
            if (special) {
                node.OnEnd(">");
                return nullptr;
            }
            return child;
        }
        switch (state) {
        case kName:
            // "</a>" arrives as the token "/a", slash included. The name is passed to OnEnd but
            // not compared with the open element, so a closing tag ends whichever element is
            // innermost.
            if (token.StartsWith("/") && !token.entityFirst && !token.quoted) {
                node.OnEnd(token.bytes.c_str());
                while (ReadXmlToken(src, token) && !token.Is('>')) {
                }
                closing = true;
                return nullptr;
            }
            child = node.OnChild(token.bytes.c_str());
            // These get a child node but no closing tag is expected for them; a comment ends at
            // the first ">" outside a quoted token.
            special = token.bytes == "?xml" || token.bytes == "!DOCTYPE" || token.StartsWith("!--");
            state = kAttribute;
            break;
        // A word waits in pending until "=" shows it to be an attribute name; without one it is
        // replaced by the next word or dropped.
        case kAttribute:
            if (token.Is('='))
                state = kValue;
            else
                pending = token.bytes;
            break;
        case kValue:
            child->OnAttribute(pending.c_str(), token.bytes.c_str(), token.quoted);
            // Emptied so that the ">" test does not look at a name that is already used.
            pending.clear();
            state = kAttribute;
            break;
        }
    }
    // The input ended inside the tag. Returning the child lets ParseXml enter it, hit the end at
    // once and record the cut.
    return child;
}

}  // namespace

void ParseXml(TXmlNode& node, TGetChar& src) {
    TXmlToken token;
    token.bytes.reserve(256);
    while (ReadXmlToken(src, token)) {
        // Must come before the text branch, where OnText would add a separating space for nothing.
        if (token.bytes.empty()) continue;  // an empty quoted run adds no text
        if (token.Is('<')) {
            bool closing = false;
            TXmlNode* child = ParseXmlTag(node, src, closing);
            if (child) {
                if (src.mDepth >= kMaxXmlDepth) {
                    Log("XML document nested deeper than %d elements; the rest is ignored", kMaxXmlDepth);
                    // mEnd makes further reads report the end, so the outer levels unwind; they
                    // are still at a depth above 0 and set mCut, so Parse returns false.
                    src.mEnd = true;
                    return;
                }
                // The count is paired around the recursion, so every return from the inner call
                // leaves the depth balanced.
                ++src.mDepth;
                ParseXml(*child, src);
                --src.mDepth;
            } else if (closing) {
                // The closing tag belongs to this node, so control goes back to the parent's loop.
                return;
            }
        } else {
            node.OnText(token.bytes.data(), static_cast<int>(token.bytes.size()));
        }
    }
    // The input ended before this element's closing tag.
    if (src.mDepth > 0) src.mCut = true;
}

namespace {

// Parses bytes from memory; a leading byte-order mark is skipped. False when the document is cut.
bool ParseBytes(TXmlNode& node, const char* data, size_t size) {
    // ReadXmlToken recognises the mark only as one three-byte character, while TGetCharString's
    // signed values make ReadUtf8Char deliver these bytes singly, so it is removed here.
    if (size >= 3 && memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    TGetCharString src(data, size);
    ParseXml(node, src);
    return !src.mCut;
}

uint32_t ReadLe32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // Unsigned bytes prevent sign extension, and the cast keeps the top byte from shifting into an
    // int's sign bit. Bytes 10 27 00 00 (hex) give 10000.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

const char kSpaces[] = "                                ";

void WriteSpaces(TString& out, int& pos, int count) {
    while (count > 0) {
        // Wide indents go out in chunks that kSpaces can supply: 40 becomes 32 and 8.
        int n = count < 32 ? count : 32;
        pos = out.WriteBytes(pos, kSpaces, n, true);
        count -= n;
    }
}

void WriteText(TString& out, int& pos, const char* text) {
    pos = out.WriteBytes(pos, text, static_cast<int>(strlen(text)), true);
}

void WriteText(TString& out, int& pos, const TString& text) {
    pos = out.WriteBytes(pos, text.CStr(), text.Length(), true);
}

}  // namespace

// Returns the first byte's value and stores the whole character in bytes, which needs room for 4.
// Once the end is seen mEnd keeps later calls at -1.
int TGetChar::ReadUtf8Char(char* bytes, int& count) {
    count = 0;
    int v = mEnd ? -1 : GetChar();
    if (v == -1) {
        mEnd = true;
        return -1;
    }
    bytes[count++] = static_cast<char>(v);
    // The lead byte tells how many bytes follow. Negative values, as TGetCharString gives for
    // bytes above 127, take none, so such a character arrives one byte per call.
    int more = v >= 240 ? 3 : v >= 224 ? 2 : v >= 192 ? 1 : 0;
    for (int i = 0; i < more; ++i) {
        int b = GetChar();
        // A sequence cut by the end of input is padded with 0xFF, so count still matches the lead
        // byte.
        bytes[count++] = static_cast<char>(b == -1 ? 0xFF : b);
    }
    return v;
}

void TGetChar::UngetBytes(const char* bytes, int count) {
    // Last byte first, so that they are read again in their original order.
    for (int i = count - 1; i >= 0; --i) Unget(static_cast<unsigned char>(bytes[i]));
}

int TGetCharString::GetChar() {
    if (mPos >= mSize) return -1;
    return static_cast<signed char>(mData[mPos++]);
}

int TGetCharString::Unget(int c) {
    if (mPos == 0) return -1;
    // Just steps back without storing c, so it must be given the byte that was read last.
    --mPos;
    return c;
}

// Works in place, since a reference is longer than the single byte it stands for and the write
// index cannot pass the read index. Returns the new length and writes no terminator; unknown
// references stay as they are.
int XmlUnescape(char* text, int length, bool* entityFirst) {
    static const struct {
        const char* name;
        int length;
        char value;
    } kNamed[] = {{"amp;", 4, '&'}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"quot;", 5, '"'}, {"apos;", 5, '\''}};
    if (entityFirst) *entityFirst = false;
    int w = 0;
    int r = 0;
    while (r < length) {
        if (text[r] == '&') {
            int decoded = -1;
            int next = r;
            // Decimal references only: "&#x41;" fails the digit test, matches no name and is kept
            // as written.
            if (r + 2 < length && text[r + 1] == '#' && isdigit(static_cast<unsigned char>(text[r + 2]))) {
                const char* semi = static_cast<const char*>(memchr(text + r + 2, ';', length - r - 2));
                if (semi) {
                    int value = 0;
                    for (int i = r + 2; i < length && isdigit(static_cast<unsigned char>(text[i])); ++i)
                        value = (value * 10 + (text[i] - '0')) % 256;
                    // A reference to byte 0 would cut the text: it stays as written.
                    if (value != 0) {
                        decoded = value;
                        // Reading resumes after the semicolon. The value is one byte, reduced
                        // modulo 256 at each digit so it cannot overflow, which is the form
                        // XmlEscape writes.
                        next = static_cast<int>(semi - text) + 1;
                    }
                }
            } else {
                for (const auto& e : kNamed) {
                    if (length - r - 1 >= e.length && memcmp(text + r + 1, e.name, e.length) == 0) {
                        decoded = static_cast<unsigned char>(e.value);
                        next = r + 1 + e.length;
                        break;
                    }
                }
            }
            if (decoded >= 0) {
                if (r == 0 && entityFirst) *entityFirst = true;
                text[w++] = static_cast<char>(decoded);
                // The decoded byte is not examined again, so "&amp;lt;" becomes "&lt;" and not
                // "<".
                r = next;
                continue;
            }
        }
        text[w++] = text[r++];
    }
    return w;
}

TString XmlEscape(const TString& text) {
    TString out;
    int length = text.Length();
    // A starting size only, as WriteBytes grows the block when many characters need escaping.
    out.Reserve(2 * length + 1);
    int pos = 0;
    const char* s = text.CStr();
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        const char* named = nullptr;
        switch (c) {
        case '&': named = "&amp;"; break;
        case '<': named = "&lt;"; break;
        case '>': named = "&gt;"; break;
        case '"': named = "&quot;"; break;
        case '\'': named = "&apos;"; break;
        default: break;
        }
        if (named) {
            WriteText(out, pos, named);
        } else if (c < 0x20 || c >= 0x80) {
            // References name bytes, not code points: C3 A9 becomes "&#195;&#169;". The longest,
            // "&#255;", takes 7 bytes with its NUL.
            char ref[8];
            int n = snprintf(ref, sizeof ref, "&#%u;", c);
            pos = out.WriteBytes(pos, ref, n, true);
        } else {
            pos = out.WriteBytes(pos, s + i, 1, true);
        }
    }
    return out;
}

bool IsZxml(const char* data, size_t size) { return size >= 4 && memcmp(data, "ZXML", 4) == 0; }

// The layout is the 4-byte tag, the packed size and the text length, both little-endian, then the
// zlib stream at byte 12. On failure out is left empty.
bool InflateZxml(const char* data, size_t size, std::vector<char>& out) {
    out.clear();
    if (!IsZxml(data, size) || size < 12) {
        Log("ZXML data cut short (%zu bytes)", size);
        return false;
    }
    uint32_t packed = ReadLe32(data + 4);
    uint32_t length = ReadLe32(data + 8);
    // The size check above keeps size - 12 from wrapping. Extra bytes after the stream are
    // tolerated.
    if (packed > size - 12) {
        Log("ZXML data announces %u compressed bytes but holds %zu", packed, size - 12);
        return false;
    }
    if (length > kMaxZxmlLength) {
        Log("ZXML data announces %u bytes, more than the %u allowed", length, kMaxZxmlLength);
        return false;
    }
    // The output grows with what the stream really holds, so a short file announcing a long text
    // costs no more memory than it inflates to. One byte past the announced length shows a text
    // longer than announced.
    const size_t limit = size_t(length) + 1;
    // With 10000 packed bytes and 100000 announced, the buffer starts at 40000 and can grow to
    // 80000 and then 100001.
    out.resize(std::min(limit, std::max<size_t>(4096, size_t(packed) * 4)));
    z_stream zs{};
    int result = inflateInit(&zs);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data + 12));
    zs.avail_in = packed;
    while (result == Z_OK) {
        if (zs.total_out == out.size()) {
            // A full buffer at the limit means more text than announced; result is still Z_OK, so
            // the check after the loop rejects it.
            if (out.size() == limit) break;
            out.resize(std::min(limit, out.size() * 2));
        }
        // Recomputed on each round because the resize may have moved the storage.
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + zs.total_out);
        zs.avail_out = static_cast<uInt>(out.size() - zs.total_out);
        result = inflate(&zs, Z_NO_FLUSH);
    }
    const size_t produced = zs.total_out;
    inflateEnd(&zs);
    // Needs both a finished stream and the exact length; a truncated stream stops the loop with
    // another result code.
    if (result != Z_STREAM_END || produced != length) {
        Log("ZXML data does not inflate to its announced %u bytes (zlib result %d)", length, result);
        out.clear();
        return false;
    }
    out.resize(length);
    return true;
}

TXmlNode* TXmlNode::OnChild(const char* name) { return AddChild(name); }

void TXmlNode::OnEnd(const char*) {}

void TXmlNode::OnText(const char* text, int length) {
    // Text comes one token at a time, so "a   b" is stored as "a b" and "a=b" as "a = b". Words on
    // either side of a child element join the same text.
    if (mText.Length() > 0) mText += ' ';
    mText.Append(text, length);
    mTextLength = mText.Length();
}

void TXmlNode::OnAttribute(const char* name, const char* value, bool quoted) {
    mAttributes.push_back(TXmlAttribute{TString(name), TString(value), quoted});
}

// Looks at direct children only and returns the first match; the node keeps ownership.
TXmlNode* TXmlNode::FindChild(const char* name) const {
    for (const auto& child : mChildren)
        if (strcmp(child->mName.CStr(), name) == 0) return child.get();
    return nullptr;
}

bool TXmlNode::NextChild(TString& name, TXmlNode*& node) {
    if (mCursor >= mChildren.size()) return false;
    // The cursor lives in the node, so all callers share one pass over the children. At the end
    // name and node keep their last values.
    node = mChildren[mCursor++].get();
    name = node->mName;
    return true;
}

// The first attribute of that name wins. When there is none, *quoted is left untouched, so the
// caller should set it beforehand.
TString TXmlNode::GetAttribute(const char* name, bool* quoted) const {
    for (const auto& a : mAttributes) {
        if (strcmp(a.mName.CStr(), name) == 0) {
            if (quoted) *quoted = a.mQuoted;
            return a.mValue;
        }
    }
    return TString();
}

TXmlNode* TXmlNode::AddChild(const char* name) {
    mChildren.push_back(std::make_unique<TXmlNode>(name));
    // Children are held by pointer, so the returned address stays valid when the vector grows.
    return mChildren.back().get();
}

void TXmlNode::SetAttribute(const char* name, const TString& value) {
    for (auto& a : mAttributes) {
        if (strcmp(a.mName.CStr(), name) == 0) {
            a.mValue = value;
            // A value set from code is written with quotes, even if the parsed one had none.
            a.mQuoted = true;
            return;
        }
    }
    mAttributes.push_back(TXmlAttribute{TString(name), value, true});
}

void TXmlNode::SetAttribute(const char* name, int value) { SetAttribute(name, TString::Format("%d", value)); }

TString TXmlNode::Write() const {
    TString out;
    out.Reserve(mSizeHint);
    int pos = 0;
    WriteNode(out, pos, 0);
    // Remembers the size with room for the NUL, so writing an unchanged tree again needs no
    // growth.
    if (pos > mSizeHint) mSizeHint = pos + 1;
    return out;
}

void TXmlNode::WriteNode(TString& out, int& pos, int indent) const {
    WriteSpaces(out, pos, indent);
    WriteText(out, pos, "<");
    WriteText(out, pos, mName);
    for (const auto& a : mAttributes) {
        WriteText(out, pos, "\n");
        // Line breaks and indents do not come back as text, because ReadXmlToken skips white space
        // between tokens.
        WriteSpaces(out, pos, indent + 4);
        WriteText(out, pos, XmlEscape(a.mName));
        WriteText(out, pos, "=");
        if (a.mQuoted) WriteText(out, pos, "\"");
        WriteText(out, pos, XmlEscape(a.mValue));
        if (a.mQuoted) WriteText(out, pos, "\"");
    }
    WriteText(out, pos, ">\n");
    // All text goes before the children, since its place among them is not recorded.
    if (mText.Length() > 0) {
        WriteSpaces(out, pos, indent);
        WriteText(out, pos, XmlEscape(mText));
        WriteText(out, pos, "\n");
    }
    for (const auto& child : mChildren) child->WriteNode(out, pos, indent + 4);
    WriteSpaces(out, pos, indent);
    WriteText(out, pos, "</");
    WriteText(out, pos, XmlEscape(mName));
    WriteText(out, pos, ">\n");
}

TString TXmlNode::WriteCompact() const {
    TString out;
    int pos = 0;
    WriteCompactNode(out, pos);
    return out;
}

// Writes everything on one line and quotes all values, whatever mQuoted says.
void TXmlNode::WriteCompactNode(TString& out, int& pos) const {
    WriteText(out, pos, "<");
    WriteText(out, pos, XmlEscape(mName));
    for (const auto& a : mAttributes) {
        WriteText(out, pos, " ");
        WriteText(out, pos, XmlEscape(a.mName));
        WriteText(out, pos, "=\"");
        WriteText(out, pos, XmlEscape(a.mValue));
        WriteText(out, pos, "\"");
    }
    // Checked before the ">" is written, so an empty element closes itself, as in <a b="1"/>.
    if (mText.Length() == 0 && mChildren.empty()) {
        WriteText(out, pos, "/>");
        return;
    }
    WriteText(out, pos, ">");
    WriteText(out, pos, XmlEscape(mText));
    for (const auto& child : mChildren) child->WriteCompactNode(out, pos);
    WriteText(out, pos, "</");
    WriteText(out, pos, XmlEscape(mName));
    WriteText(out, pos, ">");
}

// Adds to what the node already holds, and a false result may leave it partly filled. A negative
// length means NUL-terminated text; packed data can contain zero bytes, so it needs its real
// length.
bool TXmlNode::Parse(const char* text, int length) {
    if (!text) return false;
    size_t size = length < 0 ? strlen(text) : static_cast<size_t>(length);
    if (IsZxml(text, size)) {
        std::vector<char> inflated;
        return InflateZxml(text, size, inflated) && ParseBytes(*this, inflated.data(), inflated.size());
    }
    return ParseBytes(*this, text, size);
}
