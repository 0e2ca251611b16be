// A temporary program folder with assets and data folders, indexed by the file layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/file.h"

// Gives each test its own program folder under $HOME, which must be set, and points the file layer
// at it. A test first writes its files, then calls Index, which sets the root and data folders
// before the file system is initialised from them. TearDown makes the file layer let go of the
// tree before deleting it from disk.
class TempFileTree : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::string(std::getenv("HOME")) + "/tree-XXXXXX";
        // mkdtemp replaces the X characters inside pattern itself, hence the writable buffer.
        mRoot = mkdtemp(pattern.data());
        std::filesystem::create_directories(mRoot / "assets");
        for (const char* folder : {"user", "common", "desktop"}) std::filesystem::create_directories(mRoot / folder);
    }

    void TearDown() override {
        ClearFileSystem();
        SetRootFolder("");
        SetDataFolders("", "", "");
        std::filesystem::remove_all(mRoot);
    }

    void Write(const char* below, const std::string& bytes) {
        std::filesystem::path path = mRoot / below;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Indexes the tree; call after writing the files.
    void Index() {
        SetRootFolder(TString(mRoot.c_str()));
        SetDataFolders(Path("user"), Path("common"), Path("desktop"));
        InitFileSystem();
    }

    TString Path(const char* below) const { return TString((mRoot / below).c_str()); }

    std::filesystem::path mRoot;
};
