// Replays every kept crash input of the BIN fuzz target through the loader without the fuzz
// build's small limits: it must load or be refused, and draw every frame in every mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/types.h"
#include "core/format/animdata.h"
#include "core/render/frameview.h"
#include "core/render/rendersettings.h"
#include "support/filebytes.h"

namespace velmora {
namespace {

std::vector<std::filesystem::path> CrashInputs() {
    std::vector<std::filesystem::path> inputs;
    // Directory order is unspecified, and the test order follows it. Notes ending in .md and
    // hidden files are passed over.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELMORA_CRASHERS_DIR) / "fuzz_bin"))
        if (entry.is_regular_file() && entry.path().extension() != ".md" && entry.path().filename().string().front() != '.') inputs.push_back(entry.path());
    return inputs;
}

using velmora::testsupport::ReadFileBytes;

class CrashInput : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(CrashInput, LoadsOrIsRefusedAndDrawsEveryFrameInEveryMode) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(GetParam());
    LoadedAnimation anim;
    const LoadResult result = ParseBinFile(bytes, anim);
    // A refusal is a valid outcome as long as it says why; there is nothing to draw then, so the
    // test ends here.
    if (result.Status != LoadStatus::Loaded) {
        EXPECT_TRUE(result.Failure.has_value());
        return;
    }
    for (std::int32_t i = 0; i < anim.FrameCount; ++i) {
        for (const BlendModeName& mode : kBlendModeNames) {
            RenderSettings settings;
            settings.Mode = mode.Mode;
            // Only an Error counts as a refusal; another exception type leaves the test body and
            // gtest reports it as a failure.
            try {
                const FrameView view = RenderFrameView(anim, i, settings);
                // A negative width or height counts as 0 here, since casting it to size_t would
                // turn it into a huge number.
                EXPECT_EQ(view.Frame.Pixels.size(),
                          std::size_t(std::max(view.Frame.Width, 0)) * std::size_t(std::max(view.Frame.Height, 0)));
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()), "");  // refused with a message
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(KeptBin, CrashInput, ::testing::ValuesIn(CrashInputs()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& test) {
                             std::string name = test.param.stem().string();
                             // gtest takes letters, digits and underscores in a parameter name, so
                             // crash-1a becomes crash_1a. The names must also be unique, so the
                             // stems have to stay different after this replacement. The cast
                             // matters because isalnum is undefined for negative char values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace velmora
