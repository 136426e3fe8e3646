/*
 * Loads actions and single files into one shared animation and tells the followers by signals.
 * OpenAction moves the place, has LoadAction read the file and then lists the frames in the model;
 * OpenFileAlone goes through TakeAnimation, which leaves no key. place_ is what the user chose and
 * loaded_ is where the animation came from, so the two can differ, as after a load that failed.
 * Palette changes go through Writable, so that holders of the shared animation keep theirs.
 */
#include "document.h"

#include "core/base/actionlocation.h"
#include "core/render/frameview.h"

Document::Document(QObject* parent) : QObject(parent) {}

Document::~Document() = default;

// LibraryChanged goes out before ClearShown, so its receivers still find the previous action here.
// The place stays until ListBodies resets it.
void Document::SetLibrary(std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index) {
    source_ = std::move(source);
    libraryRoot_ = source_ ? source_->Root() : std::filesystem::path();
    index_ = std::move(index);
    libraryLoaded_ = true;
    emit LibraryChanged();
    ClearShown();
}

void Document::ListBodies(const std::vector<velmora::TreeNode>& roots) {
    model_.SetLibrary(roots);
    MoveTo({});
}

// Choosing the same place again emits nothing.
void Document::MoveTo(const LibraryPlace& place) {
    if (place == place_) return;
    place_ = place;
    emit PlaceChanged();
}

void Document::ChooseBody(const QByteArray& body) { MoveTo({.Body = body, .Action = {}, .Frame = -1}); }

// frameIndex_ is kept, so RedrawFrame can still draw the frame the views show.
void Document::ChooseWholeAction() {
    frameShown_ = false;
    MoveTo({.Body = place_.Body, .Action = place_.Action, .Frame = -1});
}

// The key alone is not enough: an action with no frame rows counts as not open, and OpenAction
// reads it again.
bool Document::IsOpen(const QByteArray& body, const QByteArray& action) const {
    return !actionKey_.isEmpty() && actionKey_.toStdString() == velmora::ActionKeyOf(body.toStdString(), action.toStdString()) &&
           model_.rowCount(model_.ActionNamed(body, action)) > 0;
}

// The place moves before the load, so it names the chosen action even when its file is refused.
velmora::LoadResult Document::OpenAction(const QByteArray& body, const QByteArray& action, bool reread) {
    MoveTo({.Body = body, .Action = action, .Frame = -1});
    if (!reread && IsOpen(body, action)) {
        frameShown_ = false;
        return {.Status = velmora::LoadStatus::Loaded, .Failure = {}};
    }
    velmora::LoadResult result = LoadAction(body, action);
    if (result.Status == velmora::LoadStatus::Loaded) model_.ListFrames(model_.ActionNamed(body, action), animation_->FrameCount);
    return result;
}

velmora::LoadResult Document::OpenFileAlone(const std::filesystem::path& path) {
    velmora::LoadedAnimation animation;
    // Read into a local first: on failure the current animation and the place stay as they were,
    // and only the row of the file alone is emptied.
    velmora::LoadResult result = velmora::LoadAction(path, animation);
    const QByteArray name = QByteArray::fromStdString(path.filename().string());
    if (result.Status != velmora::LoadStatus::Loaded) {
        model_.ListFramesOfFileAlone(name, 0);
        return result;
    }
    const std::int32_t frames = animation.FrameCount;
    TakeAnimation(std::move(animation), 0);
    // Set after TakeAnimation, which empties loaded_ and marks a frame as shown.
    loaded_ = {.Body = {}, .Action = name, .Frame = -1};
    frameShown_ = false;
    model_.ListFramesOfFileAlone(name, frames);
    MoveTo({.Body = {}, .Action = name, .Frame = -1});
    return result;
}

void Document::CloseLibrary() {
    source_.reset();
    libraryRoot_.clear();
    index_ = velmora::AnimIndex();
    const bool had = libraryLoaded_;
    libraryLoaded_ = false;
    if (had) emit LibraryChanged();
    ClearShown();
}

// A fresh empty animation replaces the old one, so animation_ is never null. ActionChanged goes
// out even when no action was loaded, PaletteChanged only when one was.
void Document::ClearShown() {
    actionKey_.clear();
    loaded_ = {};
    frameShown_ = false;
    const bool had = hasAction_;
    hasAction_ = false;
    animation_ = std::make_shared<velmora::LoadedAnimation>();
    ownPalette_.clear();
    darkenings_ = 0;
    frameIndex_ = 0;
    ClearMark();
    if (had) emit PaletteChanged();
    emit ActionChanged();
}

const velmora::AnimationSource& Document::Source() const {
    if (!source_) throw velmora::Error(velmora::ErrorCode::Internal, "No library is loaded.");
    return *source_;
}

velmora::LoadResult Document::LoadAction(const QByteArray& body, const QByteArray& action) {
    // Forgotten before reading, so that after a failed load IsOpen cannot match the previous
    // action and the next OpenAction reads again.
    ForgetActionKey();
    if (!source_) return {};  // no library: it holds no such action
    // A new object takes the load: a failure leaves animation_ alone, and whoever shares the old
    // animation goes on reading it unchanged.
    auto loaded = std::make_shared<velmora::LoadedAnimation>();
    velmora::LoadResult result = source_->Load(body.toStdString(), action.toStdString(), *loaded);
    if (result.Status != velmora::LoadStatus::Loaded) return result;
    animation_ = std::move(loaded);
    actionKey_ = QByteArray::fromStdString(velmora::ActionKeyOf(body.toStdString(), action.toStdString()));
    loaded_ = {.Body = body, .Action = action, .Frame = -1};
    hasAction_ = true;
    frameShown_ = false;
    // Copied before any darkening; ResetPalette restores from it.
    ownPalette_ = animation_->BinPalette;
    darkenings_ = 0;
    ClearMark();
    emit ActionChanged();
    emit PaletteChanged();
    return result;
}

void Document::TakeAnimation(velmora::LoadedAnimation animation, std::int32_t frameIndex) {
    actionKey_.clear();
    loaded_ = {};
    animation_ = std::make_shared<velmora::LoadedAnimation>(std::move(animation));
    ownPalette_ = animation_->BinPalette;
    hasAction_ = true;
    darkenings_ = 0;
    frameIndex_ = frameIndex;
    frameShown_ = true;
    ClearMark();
    emit ActionChanged();
    emit PaletteChanged();
    // No FrameChanged: the views show the frame the export made already.
}

// Copies only while somebody else holds the animation: with a count of 2 the document moves to its
// own copy, with 1 it changes it in place.
velmora::LoadedAnimation& Document::Writable() {
    if (animation_.use_count() > 1) animation_ = std::make_shared<velmora::LoadedAnimation>(*animation_);
    return *animation_;
}

// Takes the index unchecked; ShowFrame is the way in that tests the range.
void Document::SetFrameIndex(std::int32_t index) {
    frameIndex_ = index;
    frameShown_ = true;
    emit FrameChanged(index);
    // A frame played, stepped to or clicked is one of the loaded action, wherever the
    // user stood (on its body, say).
    const LibraryPlace& of = loaded_.Action.isEmpty() ? place_ : loaded_;
    MoveTo({.Body = of.Body, .Action = of.Action, .Frame = index});
}

// After another action is loaded the old index may be out of range: index 7 with 5 draw frames is
// not valid, and nothing is emitted.
void Document::RedrawFrame() {
    if (FrameValid()) emit FrameChanged(frameIndex_);
}

// The negative test comes first, since -1 cast to std::size_t would be a huge number. With 5 draw
// frames, 0 to 4 pass.
bool Document::ShowFrame(std::int32_t index) {
    if (index < 0 || std::size_t(index) >= animation_->DrawFrames.size()) return false;
    SetFrameIndex(index);
    return true;
}

void Document::SetSettings(const velmora::RenderSettings& settings) {
    settings_ = settings;
    emit SettingsChanged();
}

// Changes one field in a copy and hands it to SetSettings, so that SettingsChanged is emitted
// there.
void Document::SetBlendMode(velmora::BlendMode mode) {
    velmora::RenderSettings settings = settings_;
    settings.Mode = mode;
    SetSettings(settings);
}

void Document::SetNormalColour(std::int32_t colour) {
    velmora::RenderSettings settings = settings_;
    settings.NormalColor = colour;
    SetSettings(settings);
}

// Each call darkens the already darkened palette further; ResetPalette undoes all the steps at
// once.
void Document::DarkenPalette() {
    velmora::DarkenPalette(Writable());
    ++darkenings_;
    emit PaletteChanged();
}

void Document::ResetPalette() {
    if (!hasAction_) return;
    Writable().BinPalette = ownPalette_;
    darkenings_ = 0;
    emit PaletteChanged();
}

// Clicking 12 marks it, 40 then moves the mark, and 40 again clears it. The range is tested before
// the cast, which would turn 256 into 0.
void Document::ClickSwatch(int entry) {
    if (entry < 0 || entry > 255 || (markedEntry_ && *markedEntry_ == entry)) {
        ClearMark();
        return;
    }
    markedEntry_ = std::uint8_t(entry);
    emit MarkChanged();
}

// Silent when nothing is marked, so the loading methods can call it every time.
void Document::ClearMark() {
    if (!markedEntry_) return;
    markedEntry_.reset();
    emit MarkChanged();
}
