// A fresh, empty folder of a test's (or a benchmark's) own in the temporary folder,
// removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace velmora::testsupport {

class ScratchFolder {
public:
    // The folder is <temporary folder>/<prefix>-XXXXXX, unique even between processes.
    explicit ScratchFolder(const std::string& prefix = "velmora-test");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The path of `name` inside the folder, as the command line takes it.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace velmora::testsupport
