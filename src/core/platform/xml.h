// XML element tree with a forgiving parser, an indenting writer and the "ZXML" compressed form.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"

class TFile;

struct TXmlAttribute {
    TString mName;
    TString mValue;
    // Set when the value stood in double quotes or came from SetAttribute; the writer quotes only these.
    bool mQuoted = false;
};

// Character source of the parser.
class TGetChar {
public:
    virtual ~TGetChar() = default;
    // Pushes one byte back; the byte, or -1 when nothing can be pushed back.
    virtual int Unget(int c) = 0;
    // The next byte, -1 at the end.
    virtual int GetChar() = 0;
    virtual void Rewind() = 0;

    // One character: its first byte value (or -1) and its bytes (up to 4) in `bytes`, their count in `count`.
    int ReadUtf8Char(char* bytes, int& count);
    // Pushes the bytes back, last byte first.
    void UngetBytes(const char* bytes, int count);

    bool mEnd = false;
    int mDepth = 0;
    // Set when the input ended inside an element (a cut document).
    bool mCut = false;
};

// Reads a file opened through the file layer (mode 0).
class TGetCharFile : public TGetChar {
public:
    explicit TGetCharFile(const TString& path);
    ~TGetCharFile() override;
    TGetCharFile(const TGetCharFile&) = delete;
    TGetCharFile& operator=(const TGetCharFile&) = delete;

    int Unget(int c) override;
    int GetChar() override;
    void Rewind() override;
    virtual bool Reopen();

    bool IsOpen() const { return mFile != nullptr; }
    TFile* GetFile() const { return mFile; }

private:
    TFile* mFile = nullptr;
    TString mPath;
};

// Reads bytes it does not own. Bytes come back as signed 8-bit values, so the byte 0xFF reads as the end.
class TGetCharString : public TGetChar {
public:
    TGetCharString(const char* data, size_t size) : mData(data), mSize(size) {}

    int Unget(int c) override;
    int GetChar() override;
    void Rewind() override { mPos = 0; }

private:
    const char* mData;
    size_t mPos = 0;
    size_t mSize;
};

class TXmlNode {
public:
    TXmlNode() = default;
    explicit TXmlNode(const char* name) : mName(name) {}
    virtual ~TXmlNode() = default;
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    // Parser sink.
    virtual TXmlNode* OnChild(const char* name);
    virtual void OnEnd(const char* token);
    virtual void OnText(const char* text, int length);
    virtual void OnAttribute(const char* name, const char* value, bool quoted);

    TString GetName() const { return mName; }
    TString GetText() const { return mText; }
    bool HasChildren() const { return !mChildren.empty(); }

    // First child whose name equals `name` byte for byte, or null.
    TXmlNode* FindChild(const char* name) const;

    // One walk over the children at a time per node.
    void BeginChildren() { mCursor = 0; }
    bool NextChild(TString& name, TXmlNode*& node);

    // Value of the first attribute with exactly that name; empty when there is none.
    TString GetAttribute(const char* name, bool* quoted = nullptr) const;

    TXmlNode* AddChild(const char* name);
    void SetAttribute(const char* name, const TString& value);
    void SetAttribute(const char* name, int value);

    // The element and its subtree as indented text.
    TString Write() const;
    // The same on one line, every value quoted and escaped: "<name a=\"v\"/>", or the text and
    // children between "<name ...>" and "</name>". For fragments of a document another writer made.
    TString WriteCompact() const;

    // Parses a NUL-terminated text, or `length` bytes when given (needed for a "ZXML" buffer).
    // False when the text ends inside an element or its "ZXML" data can't be inflated.
    bool Parse(const char* text, int length = -1);
    // Parses a file, plain or "ZXML"; false when the file could not be opened. A document that
    // ends inside an element is kept as far as it goes, with a log line.
    bool Load(const TString& path);

private:
    void WriteNode(TString& out, int& pos, int indent) const;
    void WriteCompactNode(TString& out, int& pos) const;

    TString mText;
    int mTextLength = 0;
    mutable int mSizeHint = 4096;
    TString mName;
    std::vector<std::unique_ptr<TXmlNode>> mChildren;
    size_t mCursor = 0;
    std::vector<TXmlAttribute> mAttributes;
};

// Reads elements, attributes and text from the source into the node until the end of input or a
// closing tag.
void ParseXml(TXmlNode& node, TGetChar& src);

// Reads a whole file opened in mode 0. False when it cannot be opened; a file too large to be a
// document gives a log line and no bytes.
bool ReadXmlFile(const TString& path, std::vector<char>& out);

// Decodes the five named entities and decimal references in place; returns the new length.
// `entityFirst`, when given, tells whether the text began with a decoded entity.
int XmlUnescape(char* text, int length, bool* entityFirst = nullptr);
// The text with markup characters, control bytes and bytes from 0x80 up written as entities.
TString XmlEscape(const TString& text);

// Inflates a "ZXML" buffer. False, with a log line, when the header is cut short or lies, the
// announced length is too large, or the stream does not inflate to exactly the announced length.
bool InflateZxml(const char* data, size_t size, std::vector<char>& out);
// True when the data begins with the "ZXML" magic.
bool IsZxml(const char* data, size_t size);
