/*
 * Loads string tables from files into one map. The base table replaces everything, then the tables
 * under two prefixes are laid over it. Later rows win, so "common:" texts override "user:" ones.
 */
#include <cstring>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/stringtable.h"
#include "core/platform/xml.h"

namespace {

// Adds the string files directly below a folder prefix.
void LoadPrefixTables(TStringTable& table, const char* prefix) {
    TString key;
    size_t prefixLength = strlen(prefix);
    while (FileFindNext(prefix, key, false)) {
        const char* name = key.CStr() + prefixLength;
        if (strncmp(name, "string", 6) == 0 && strstr(name, ".xml")) table.LoadTable(key);
    }
}

}  // namespace

bool TStringTable::Load(const TString& path) {
    // Cleared before the file is read, so a failed load leaves the table empty.
    mTable.clear();
    return LoadTable(path);
}

bool TStringTable::LoadTable(const TString& path) {
    std::vector<char> bytes;
    if (!ReadXmlFile(path, bytes)) return false;
    if (!AddRows(bytes.data(), bytes.size()))
        Log("String table %s is damaged or cut short: only the rows before the damage are read", path.CStr());
    // Damage is only logged; the rows read so far stay.
    return true;
}

bool TStringTable::LoadStartupTables() {
    bool loaded = Load("strings.xml");
    LoadPrefixTables(*this, "user:");
    LoadPrefixTables(*this, "common:");
    return loaded;
}
