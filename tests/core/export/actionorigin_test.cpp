// The export origin takes a body folder for a body exactly when the scan does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/scratchfolder.h"
#include "core/export/actionframes.h"
#include "core/library/libraryscan.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(ActionOrigin, TakesABodyFolderAsTheScanDoes) {
    const struct {
        const char* Folder;
        std::optional<std::int32_t> Body;
        const char* Stem;  // of an output named after the origin
    } cases[] = {
        {"+100", 100, "000100_04"},  // the export once left a signed name out
        {"000100", 100, "000100_04"},
        {"100", 100, "000100_04"},
        {" 100", std::nullopt, "04"},
        {"100x", std::nullopt, "04"},
        {"\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x90", std::nullopt, "04"},  // full-width digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder);
        const testsupport::ScratchFolder root("velmora-origin");
        const fs::path file = root.Path() / c.Folder / "04.bin";
        fs::create_directory(file.parent_path());
        std::ofstream(file) << "x";

        AnimIndex index;
        const ScanResult scan = ScanLibrary(root.Path(), index);
        ASSERT_TRUE(scan.Completed) << scan.Text();
        const ActionOrigin origin = ActionOriginOfPath(file);
        EXPECT_EQ(origin.Body, c.Body);
        EXPECT_EQ(origin.Action, 4);
        EXPECT_EQ(OutputNameStem(origin), c.Stem);
        if (c.Body) {
            ASSERT_EQ(scan.Roots.size(), 1u);
            EXPECT_EQ(scan.Roots.front().Text, c.Folder);
            EXPECT_NE(index.At(*c.Body, 4), 0);
        } else {
            EXPECT_TRUE(scan.Roots.empty());
            EXPECT_EQ(scan.Log.at(3), std::string("Error in directory name: ") + c.Folder);
        }
    }
}

}  // namespace
}  // namespace velmora
