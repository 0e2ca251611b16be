// The table of player-visible texts, looked up by label.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/platform/tstring.h"

class TStringTable {
public:
    // Empties the table, then LoadTable. True when the file opened.
    bool Load(const TString& path);
    // Adds the rows of one table file; later rows override earlier labels. True when the file opened.
    bool LoadTable(const TString& path);
    // Adds the rows of a table file's bytes, plain or "ZXML".
    // False when the data ends before its table does (rows read up to there are kept).
    bool AddRows(const char* data, size_t size);

    // "strings.xml", then every "user:" and "common:" file whose name begins with "string" and
    // contains ".xml". True when "strings.xml" loaded.
    bool LoadStartupTables();

    // Whether the table has the label (nothing is logged either way).
    bool Has(const TString& label) const { return Find(label) != nullptr; }
    // The label's text with its escapes expanded, or "#####".
    TString GetString(const TString& label, const TString& a1 = TString(), const TString& a2 = TString(),
                      const TString& a3 = TString(), const TString& a4 = TString(),
                      const TString& a5 = TString());
    TString Expand(const TString& label, int count, const TString* args);

    // Appends the labels handed to the movie host, with their raw texts.
    void ExportFlashStrings(std::vector<std::pair<TString, TString>>& list) const;

private:
    const TString* Find(const TString& label) const;

    TStringMap mTable;
};
