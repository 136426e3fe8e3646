// What the window shows and works on, apart from how it is shown: the library (its root,
// source and presence table), the loaded action with its key, the current frame, the
// render settings, the palette's state and its marked entry. Views, filmstrip, palette panel, status bar
// and tree follow its signals; nothing here is read back from a widget.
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
    void ForgetActionKey() { actionKey_.clear(); }
    bool HasAction() const { return hasAction_; }

    // The frame shown last (0 at start).
    std::int32_t FrameIndex() const { return frameIndex_; }
    // Moves to frame `index` (FrameChanged, which the views follow, even for the same index).
    void SetFrameIndex(std::int32_t index);
    // Whether a frame of the action is shown, or only the action is open (loaded, or
    // chosen again as a whole): playback starts from the first frame then.
    bool FrameShown() const { return frameShown_; }
    // The action as a whole is chosen again; the views keep what they show.
    void ChooseWholeAction() { frameShown_ = false; }
    bool FrameValid() const {
        return frameIndex_ >= 0 && std::size_t(frameIndex_) < animation_->DrawFrames.size();
    }

    // Render settings that frames are drawn with.
    const velmora::RenderSettings& Settings() const { return settings_; }
    void SetSettings(const velmora::RenderSettings& settings);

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

private:
    std::unique_ptr<velmora::AnimationSource> source_;
    std::filesystem::path libraryRoot_;
    velmora::AnimIndex index_;
    bool libraryLoaded_ = false;

    // Never null.
    std::shared_ptr<velmora::LoadedAnimation> animation_ = std::make_shared<velmora::LoadedAnimation>();
    velmora::LoadedAnimation& Writable();
    std::vector<velmora::TBINColor> ownPalette_;
    bool hasAction_ = false;
    QByteArray actionKey_;
    std::int32_t frameIndex_ = 0;
    bool frameShown_ = false;
    int darkenings_ = 0;
    velmora::RenderSettings settings_;
    std::optional<std::uint8_t> markedEntry_;
    void ClearMark();
};
