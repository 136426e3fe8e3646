// A test with a private, empty folder of its own, removed afterwards, and the two
// questions the file-writing tests ask of it: what a file holds, and which names are there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/filebytes.h"
#include "support/scratchfolder.h"

namespace velmora {

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::make_unique<testsupport::ScratchFolder>("velmora-write");
        dir_ = folder_->Path();
    }
    void TearDown() override { folder_.reset(); }
    static std::string Read(const std::filesystem::path& path) { return testsupport::ReadFileText(path); }
    // Every name in the folder, dot names (temporaries) included, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::filesystem::path dir_;

private:
    std::unique_ptr<testsupport::ScratchFolder> folder_;
};

}  // namespace velmora
