/*
 * Fills the label-to-text map from XML table rows and expands the escapes of a text when it is
 * asked for. AddRows scans the bytes for row and cell tags rather than building a tree, so a
 * cut-off table still yields the rows it has. Texts are stored raw; Expand resolves their percent
 * escapes on each call, from the arguments or from other labels, and GetString is its
 * five-argument form. Find serves direct and nested lookups alike, and Expand turns its null into
 * the "#####" marker.
 */
#include "core/platform/stringtable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/xml.h"

namespace {

const char kMissing[] = "#####";

// Content of the first "<Data" cell of the row at or after `from`: after the first ">" up to the
// next "<", entities decoded. False when there is no such cell; `from` moves past the cell.
bool ReadCell(std::string_view row, size_t& from, TString& content) {
    // The tag is matched without its closing bracket, so attributes may follow the name.
    size_t tag = row.find("<Data", from);
    if (tag == std::string_view::npos) return false;
    size_t open = row.find('>', tag);
    if (open == std::string_view::npos) return false;
    size_t close = row.find('<', open + 1);
    if (close == std::string_view::npos) close = row.size();
    std::string bytes(row.substr(open + 1, close - open - 1));
    bytes.resize(XmlUnescape(bytes.data(), static_cast<int>(bytes.size())));
    content = TString(bytes.c_str());
    from = close;
    return true;
}

bool IsDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool TStringTable::AddRows(const char* data, size_t size) {
    // Declared outside the branch because data, and the views cut from it, point into this buffer
    // until the function ends.
    std::vector<char> inflated;
    if (IsZxml(data, size)) {
        if (!InflateZxml(data, size, inflated)) return false;
        data = inflated.data();
        size = inflated.size();
    }
    std::string_view text(data, size);
    bool whole = true;
    size_t row = text.find("<Row");
    while (row != std::string_view::npos) {
        // Stepping over the four characters of this row's own tag keeps the search from finding it
        // again.
        size_t next = text.find("<Row", row + 4);
        size_t end = next == std::string_view::npos ? text.size() : next;
        std::string_view cells = text.substr(row, end - row);
        // Every row is closed, and the table after the last one.
        if (cells.find("</Row>") == std::string_view::npos ||
            (next == std::string_view::npos && cells.find("</Table>") == std::string_view::npos)) {
            whole = false;
        }
        size_t pos = 0;
        TString label;
        TString value;
        if (ReadCell(cells, pos, label)) {
            // The result is ignored: a row with a single cell stores its label with an empty text.
            ReadCell(cells, pos, value);
            mTable[label] = value;
        }
        row = next;
    }
    return whole;
}

// The pointer leads into the map, so it must not be kept across a load.
const TString* TStringTable::Find(const TString& label) const {
    auto it = mTable.find(label);
    return it == mTable.end() ? nullptr : &it->second;
}

TString TStringTable::GetString(const TString& label, const TString& a1, const TString& a2, const TString& a3,
                                const TString& a4, const TString& a5) {
    // The count is always five, so an escape for an omitted argument expands to nothing, while
    // "%6%" fails the whole string.
    const TString args[5] = {a1, a2, a3, a4, a5};
    return Expand(label, 5, args);
}

TString TStringTable::Expand(const TString& label, int count, const TString* args) {
    const TString* raw = Find(label);
    bool failed = raw == nullptr;
    std::string out;
    if (raw) {
        const char* text = raw->CStr();
        size_t length = raw->Length();
        size_t i = 0;
        while (i < length) {
            if (text[i] != '%') {
                out += text[i++];
                continue;
            }
            const char* close = strchr(text + i + 1, '%');
            std::string name;
            size_t next;
            if (close) {
                name.assign(text + i + 1, close);
                next = close - text + 1;
            } else {
                Log("Non-matched percent (%%) escape found in string %s, '%s'", label.CStr(), text);
                name.assign(text + i + 1);
                // A lone percent at the very end has an empty name and prints as itself: "50%"
                // stays "50%".
                next = i + 1;
            }
            if (name.empty()) {
                out += '%';
            } else if (IsDigits(name)) {
                // Names of ten or more digits become 0, which the range test rejects, because atol
                // is undefined on overflow.
                long n = name.size() > 9 ? 0 : atol(name.c_str());
                if (n < 1 || n > count) {
                    failed = true;
                } else {
                    const TString& arg = args[n - 1];
                    const char* a = arg.CStr();
                    int argLength = arg.Length();
                    if (a[0] != '%') {
                        out += a;
                    } else if (strcmp(a, "%%") == 0) {
                        out += '%';
                    } else if (argLength >= 3 && a[argLength - 1] == '%') {
                        // An argument may itself name a label: "%CITY%" has length 6, so the 4
                        // characters between the signs are looked up. The text found goes in raw;
                        // its own escapes are not expanded.
                        const TString* named = Find(TString(a + 1, argLength - 2));
                        if (named)
                            out += named->CStr();
                        else
                            failed = true;
                    } else {
                        failed = true;
                    }
                }
            } else {
                const TString* named = Find(TString(name.c_str()));
                if (named)
                    out += named->CStr();
                else
                    failed = true;
            }
            i = next;
        }
    }
    if (failed) {
        Log(" ##### : Missing string for label '%s'", label.CStr());
        return kMissing;
    }
    // Spaces stay, so the masked text keeps its length and word breaks; the missing marker has
    // already returned unmasked.
    if (GetGlobalBool("stringtest"))
        for (char& c : out)
            if (c != ' ') c = 'x';
    return TString(out.c_str());
}

void TStringTable::ExportFlashStrings(std::vector<std::pair<TString, TString>>& list) const {
    bool any = false;
    for (const auto& [label, text] : mTable) {
        if (strncmp(label.CStr(), "FLASH_", 6) == 0) {
            list.emplace_back(label, text);
            any = true;
        }
    }
    if (any) return;
    for (const auto& [label, text] : mTable) {
        int a = 0;
        int b = 0;
        // Reached only when no label begins with "FLASH_". One number is enough, so "flash07"
        // matches as well as "flash07_02".
        if (sscanf(label.CStr(), "flash%2d_%2d", &a, &b) >= 1) list.emplace_back(label, text);
    }
}
