#include "document.h"

#include "core/base/actionlocation.h"
#include "core/render/frameview.h"
#include "librarytree.h"

Document::Document(QObject* parent) : QObject(parent) {}

Document::~Document() = default;

void Document::SetLibrary(std::unique_ptr<velmora::AnimationSource> source, velmora::AnimIndex index) {
    source_ = std::move(source);
    libraryRoot_ = source_ ? source_->Root() : std::filesystem::path();
    index_ = std::move(index);
    libraryLoaded_ = true;
    emit LibraryChanged();
    ClearShown();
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

void Document::ClearShown() {
    actionKey_.clear();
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
    actionKey_.clear();
    if (!source_) return {};  // no library: it holds no such action
    auto loaded = std::make_shared<velmora::LoadedAnimation>();
    velmora::LoadResult result = source_->Load(body.toStdString(), action.toStdString(), *loaded);
    if (result.Status != velmora::LoadStatus::Loaded) return result;
    animation_ = std::move(loaded);
    actionKey_ = QByteArray::fromStdString(velmora::ActionKeyOf(body.toStdString(), action.toStdString()));
    hasAction_ = true;
    frameShown_ = false;
    ownPalette_ = animation_->BinPalette;
    darkenings_ = 0;
    ClearMark();
    emit ActionChanged();
    emit PaletteChanged();
    return result;
}

void Document::TakeAnimation(velmora::LoadedAnimation animation, std::int32_t frameIndex) {
    actionKey_.clear();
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

velmora::LoadedAnimation& Document::Writable() {
    if (animation_.use_count() > 1) animation_ = std::make_shared<velmora::LoadedAnimation>(*animation_);
    return *animation_;
}

void Document::SetFrameIndex(std::int32_t index) {
    frameIndex_ = index;
    frameShown_ = true;
    emit FrameChanged(index);
}

void Document::SetSettings(const velmora::RenderSettings& settings) {
    settings_ = settings;
    emit SettingsChanged();
}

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

void Document::ClickSwatch(int entry) {
    if (entry < 0 || entry > 255 || (markedEntry_ && *markedEntry_ == entry)) {
        ClearMark();
        return;
    }
    markedEntry_ = std::uint8_t(entry);
    emit MarkChanged();
}

void Document::ClearMark() {
    if (!markedEntry_) return;
    markedEntry_.reset();
    emit MarkChanged();
}
