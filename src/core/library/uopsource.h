// A library held in the game's UOP archives (AnimationFrame1.uop ... AnimationFrame6.uop),
// read in place: the same tree, AnimIndex and animations as the extracted library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/format/uoparchive.h"
#include "core/library/animationsource.h"

namespace velmora {

class UopAnimationSource final : public AnimationSource {
public:
    // `root` is what the user named (the folder or the one archive); `archives` are read
    // in this order, a later one's entry replacing an earlier one's of the same name.
    UopAnimationSource(std::filesystem::path root, std::vector<std::filesystem::path> archives,
                       UopLimits limits = {});

    const std::filesystem::path& Root() const override { return root_; }
    // Opens the archives afresh. A damaged archive stops the scan: Completed is false and
    // Error names the archive and the cause. A stopped scan keeps none of what it opened.
    ScanResult Scan(AnimIndex& index, const WorkObserver& observer) const override;
    LoadResult Load(std::string_view bodyName, std::string_view actionName,
                    LoadedAnimation& anim) const override;
    std::string Describe(std::string_view bodyName, std::string_view actionName) const override;
    std::uint64_t LoadLength(std::string_view bodyName, std::string_view actionName) const override;
    bool Holds(std::string_view bodyName, std::string_view actionName) const override;
    using AnimationSource::Load;
    using AnimationSource::Scan;

    const std::vector<std::filesystem::path>& Archives() const { return archives_; }

    // The action's bytes as the archive holds them, or nothing when no archive has it.
    // Opens the archives when no scan has yet; throws Error naming the archive on damage.
    std::optional<std::vector<std::uint8_t>> ReadAction(std::string_view bodyName, std::string_view actionName) const;

private:
    struct Contents;
    // Nothing when the observer (when given) asked to stop before every archive was open.
    std::shared_ptr<const Contents> OpenContents(std::vector<std::string>* log, const WorkObserver* observer) const;
    std::shared_ptr<const Contents> CurrentContents() const;

    std::filesystem::path root_;
    std::vector<std::filesystem::path> archives_;
    UopLimits limits_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const Contents> contents_;
};

// The UOP archives of a folder, "AnimationFrame<N>.uop" in any letter case, in the order
// they override each other: by N, then by name.
std::vector<std::filesystem::path> FindAnimationArchives(const std::filesystem::path& folder);

// True for a file name that reads "*.uop" in any letter case.
bool IsUopFileName(const std::filesystem::path& path);

// The name the archives hash for a tree's body and action names: lower-case
// "build/animationframe/<body>/<action>".
std::string UopEntryName(std::string_view bodyName, std::string_view actionName);

}  // namespace velmora
