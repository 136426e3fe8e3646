// What the window shows and works on, apart from how it is shown: the library (its root,
// source, presence table and the model its views list), where the user is in it (body,
// action, frame), the loaded action with its key, the render settings, the palette's
// state and its marked entry. Views, filmstrip, palette panel, status bar and the
// library's selection follow its signals; nothing here is read back from a widget.
#pragma once

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/format/animdata.h"
#include "core/library/animationsource.h"
#include "core/library/animindex.h"
#include "core/render/rendersettings.h"
#include "librarymodel.h"

// Where the user is in the library: a body, one of its actions, one of that action's
// frames, by the names as listed; what is not chosen is empty (-1 for the frame). The
// action chosen need not be the one loaded (its file may have been refused). A file
// opened alone has no body.
struct LibraryPlace {
    QByteArray Body;
    QByteArray Action;
    std::int32_t Frame = -1;
    bool operator==(const LibraryPlace&) const = default;
};

class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // The library of the last completed scan, if any.
    bool LibraryLoaded() const { return libraryLoaded_; }
    const std::filesystem::path& LibraryRoot() const { return libraryRoot_; }
    const velmora::AnimIndex& Index() const { return index_; }
    // Takes a completed scan's source and table; the loaded action and the frame go.
    void SetLibrary(std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index);
    // A scan that failed: no library is loaded any more, and nothing of the old one shows.
    void CloseLibrary();
    // A root that vanished or an action that failed: nothing of the old action stays shown.
    void ClearShown();

    // The library as its views list it: filled by ListBodies, its actions' frames listed
    // as they are opened.
    const LibraryModel& Model() const { return model_; }
    LibraryModel& Model() { return model_; }
    void ListBodies(const std::vector<velmora::TreeNode>& roots);

    const LibraryPlace& Place() const { return place_; }
    // A body chosen alone: no action of it is open.
    void ChooseBody(const QByteArray& body);
    // Chooses body/action and loads it unless it is the action loaded (read again when
    // `reread`); once loaded, its frames are listed under it and none of them is shown
    // yet. What LoadAction says.
    velmora::LoadResult OpenAction(const QByteArray& body, const QByteArray& action, bool reread = false);
    // Body/action is the loaded action, its frames listed.
    bool IsOpen(const QByteArray& body, const QByteArray& action) const;
    // A BIN file outside the library: loaded with no key, its frames listed under the
    // model's row of a file alone. What the loader said either way.
    velmora::LoadResult OpenFileAlone(const std::filesystem::path& path);
    // The frames of the file opened alone are listed no more.
    void CloseFileAlone() { model_.ListFramesOfFileAlone({}, 0); }

    // The loaded library's source, which actions and exports read: never a folder the
    // user typed without loading it. Raises velmora::Error while no library is loaded.
    const velmora::AnimationSource& Source() const;

    // Loads body/action (raw names as the tree lists them) from the loaded library. The
    // key is kept only when the file loaded; any other outcome leaves no action on
    // record (NoFile while no library is loaded). The action is open with no frame of it
    // shown yet.
    velmora::LoadResult LoadAction(const QByteArray& body, const QByteArray& action);
    // An animation loaded elsewhere (an export's last file): no key, so the next frame
    // selection loads its own action again. `frameIndex` becomes the current frame
    // without FrameChanged: the views show the one the export made.
    void TakeAnimation(velmora::LoadedAnimation animation, std::int32_t frameIndex);
    const velmora::LoadedAnimation& Animation() const { return *animation_; }
    // The same animation for work off the user-interface thread (the filmstrip's
    // thumbnails): shared, never copied; a change of the palette gives the document a
    // copy of its own first, so that the work goes on reading what it was handed.
    std::shared_ptr<const velmora::LoadedAnimation> SharedAnimation() const { return animation_; }
    const QByteArray& ActionKey() const { return actionKey_; }
    void ForgetActionKey() {
        actionKey_.clear();
        loaded_ = {};
    }
    bool HasAction() const { return hasAction_; }

    // The frame shown last (0 at start).
    std::int32_t FrameIndex() const { return frameIndex_; }
    // Moves to frame `index` (FrameChanged, which the views follow, even for the same index).
    void SetFrameIndex(std::int32_t index);
    // Moves to frame `index` of the loaded action when it has one; false when not.
    bool ShowFrame(std::int32_t index);
    // Draws the current frame again (FrameChanged) where it stands: nobody chose it anew.
    void RedrawFrame();
    // Whether a frame of the action is shown, or only the action is open (loaded, or
    // chosen again as a whole): playback starts from the first frame then.
    bool FrameShown() const { return frameShown_; }
    // The action as a whole is chosen again; the views keep what they show.
    void ChooseWholeAction();
    bool FrameValid() const {
        return frameIndex_ >= 0 && std::size_t(frameIndex_) < animation_->DrawFrames.size();
    }

    // Render settings that frames are drawn with, as the controls set them.
    const velmora::RenderSettings& Settings() const { return settings_; }
    void SetSettings(const velmora::RenderSettings& settings);
    void SetBlendMode(velmora::BlendMode mode);
    void SetNormalColour(std::int32_t colour);

    // "Darker image" and its undo: the action's own palette as its file gave it.
    void DarkenPalette();
    void ResetPalette();
    bool PaletteDarkened() const { return darkenings_ > 0; }
    int Darkenings() const { return darkenings_; }

    // The palette entry whose pixels the frame view marks, if any. Another action (or
    // none) marks nothing.
    std::optional<std::uint8_t> MarkedEntry() const { return markedEntry_; }
    // A click on swatch `entry`: marks it, or clears the mark when it is the one marked
    // or no entry (-1, a click beside the swatches).
    void ClickSwatch(int entry);

signals:
    void LibraryChanged();
    // Another animation is loaded (or none is).
    void ActionChanged();
    void FrameChanged(std::int32_t index);
    void PaletteChanged();
    void SettingsChanged();
    void MarkChanged();
    // Another body, action or frame is chosen.
    void PlaceChanged();

private:
    std::unique_ptr<velmora::AnimationSource> source_;
    std::filesystem::path libraryRoot_;
    velmora::AnimIndex index_;
    bool libraryLoaded_ = false;

    // Never null.
    std::shared_ptr<velmora::LoadedAnimation> animation_ = std::make_shared<velmora::LoadedAnimation>();
    velmora::LoadedAnimation& Writable();
    std::vector<velmora::PaletteColour> ownPalette_;
    bool hasAction_ = false;
    QByteArray actionKey_;
    std::int32_t frameIndex_ = 0;
    bool frameShown_ = false;
    int darkenings_ = 0;
    velmora::RenderSettings settings_;
    std::optional<std::uint8_t> markedEntry_;
    void ClearMark();
    LibraryModel model_;
    LibraryPlace place_;
    // The body and action of the loaded animation (no body for a file alone; nothing for
    // an animation taken from an export).
    LibraryPlace loaded_;
    void MoveTo(const LibraryPlace& place);
};
