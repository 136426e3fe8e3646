// Where a library's animations come from. The one place that answers "which bodies and
// actions exist" and "the animation of body B, action A": the front ends and the
// exports ask a source and never build a library path themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/format/animdata.h"
#include "core/library/animindex.h"
#include "core/library/libraryscan.h"

namespace velmora {

class AnimationSource {
public:
    virtual ~AnimationSource() = default;

    // The folder the source was opened on.
    virtual const std::filesystem::path& Root() const = 0;

    // Lists the bodies and actions as ScanLibrary does (the tree, sorted) and
    // marks every present pair in `index`, with the scan's log lines. A stop asked
    // through the observer ends it as ScanLibrary's does.
    virtual ScanResult Scan(AnimIndex& index, const WorkObserver& observer) const = 0;
    ScanResult Scan(AnimIndex& index) const { return Scan(index, WorkObserver{}); }

    // Loads the action the scan names `bodyName` / `actionName` ("000400", "04.bin").
    // NoFile when the library holds no such action; on anything but Loaded `anim` is untouched.
    virtual LoadResult Load(std::string_view bodyName, std::string_view actionName,
                            LoadedAnimation& anim) const = 0;

    // How messages name that action: the file's path for a folder library.
    virtual std::string Describe(std::string_view bodyName, std::string_view actionName) const = 0;

    // The bytes that loading the action reads into memory (its file's length), 0 when
    // there is no such action or the source cannot tell: what exports running side by
    // side share their memory by.
    virtual std::uint64_t LoadLength(std::string_view, std::string_view) const { return 0; }

    // Whether the source holds a file (an entry) for the action, read or not: what the
    // presence table tells for the bodies it has cells for, asked for the others. The
    // default asks LoadLength, which a source should better.
    virtual bool Holds(std::string_view bodyName, std::string_view actionName) const {
        return LoadLength(bodyName, actionName) > 0;
    }

    // The same for a body id and an action number, named as a library names them.
    LoadResult Load(std::int32_t bodyId, std::int32_t action, LoadedAnimation& anim) const {
        return Load(BodyFolderName(bodyId), ActionFileName(action), anim);
    }
};

// A library of extracted files: <root>/<body folder>/<action file>.
class FolderAnimationSource final : public AnimationSource {
public:
    explicit FolderAnimationSource(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Root() const override { return root_; }
    ScanResult Scan(AnimIndex& index, const WorkObserver& observer) const override;
    LoadResult Load(std::string_view bodyName, std::string_view actionName,
                    LoadedAnimation& anim) const override;
    std::string Describe(std::string_view bodyName, std::string_view actionName) const override;
    std::uint64_t LoadLength(std::string_view bodyName, std::string_view actionName) const override;
    // A file (or a link to one) at the action's path; Load says whether it loads.
    bool Holds(std::string_view bodyName, std::string_view actionName) const override;
    using AnimationSource::Load;
    using AnimationSource::Scan;

    // The action's file: a plain join of the root and both names, which may not exist.
    std::filesystem::path ActionPath(std::string_view bodyName, std::string_view actionName) const;

private:
    std::filesystem::path root_;
};

// The source for a library root: the UOP archives when the folder holds
// AnimationFrame*.uop and no body folder (or the root is one .uop file), else the folder
// of extracted files. Opening only looks at the folder's names; the archives are read
// by the scan.
std::unique_ptr<AnimationSource> OpenAnimationSource(const std::filesystem::path& root);

}  // namespace velmora
