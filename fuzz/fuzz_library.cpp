// Builds a small library from the input bytes in a private folder on a RAM disk - body
// folders, action files, links - then scans it, loads every action it lists from disk
// and draws its first frame, and exports the first body it lists as a MulPatcher or a
// plain BMP folder. The scan must finish (no loop, no stop on a link), the export must
// end in a result rather than a crash, and nothing may be written into the library.
//
// Input: records of [kind][name length][name][payload length][payload]; kind 0 makes a
// folder (and enters it; a second 0 at depth two leaves it), 1 a file with the payload as
// its bytes, 2 a link with the payload as its target. Names and targets are cut to
// harmless characters.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/export/bodyexport.h"
#include "core/library/animationsource.h"
#include "core/library/libraryscan.h"
#include "core/render/decoder.h"
#include "fuzztarget.h"

namespace fs = std::filesystem;

namespace {

void Check(bool promise) {
    if (!promise) std::abort();
}

// Letters, digits, '.', '_' and '-'; never "." or ".." or empty (the library itself
// is allowed dot-names, which the scan passes over).
std::string NameFrom(const std::uint8_t* p, std::size_t n) {
    std::string name;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = char(p[i]);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' || c == '-')
            name.push_back(c);
    }
    if (name.empty() || name == "." || name == "..") name = "n" + name;
    return name.substr(0, 24);
}

// A relative target of at most two ".." steps: the library sits three folders deep in
// the fuzzer's own folder, so no link can lead outside it.
std::string TargetFrom(const std::uint8_t* p, std::size_t n) {
    std::string target;
    for (std::size_t i = 0; i < n && target.size() < 40; ++i) {
        const char c = char(p[i]);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '/' || c == '_') target.push_back(c);
    }
    while (!target.empty() && target.front() == '/') target.erase(0, 1);
    std::size_t ups = 0;
    for (std::size_t at = target.find(".."); at != std::string::npos; at = target.find("..", at + 2)) ++ups;
    if (ups > 2 || target.empty()) target = ".";
    return target;
}

const fs::path& Base() {
    static const fs::path base = [] {
        const fs::path ram = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path dir = ram / ("velmora-fuzz-library-" + std::to_string(::getpid()));
        fs::create_directories(dir / "a" / "b");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Base(), ec);
        });
        return dir;
    }();
    return base;
}

void Build(const fs::path& root, const std::uint8_t* data, std::size_t size) {
    fs::path folder = root;
    std::size_t at = 0;
    int files = 0;
    while (at + 2 <= size && files < 24) {
        const std::uint8_t kind = data[at] % 3;
        const std::size_t nameLength = std::min<std::size_t>(data[at + 1] % 16, size - at - 2);
        const std::string name = NameFrom(data + at + 2, nameLength);
        at += 2 + nameLength;
        std::size_t payloadLength = 0;
        if (at < size) payloadLength = std::min<std::size_t>(data[at] * 8u, size - at - 1);
        const std::uint8_t* payload = data + at + 1;
        at += 1 + payloadLength;
        std::error_code ec;
        ++files;
        if (kind == 0) {
            if (folder != root && folder.parent_path() != root) folder = root;  // at most two levels deep
            folder /= name;
            fs::create_directories(folder, ec);
            if (ec) folder = root;
        } else if (kind == 1) {
            std::ofstream(folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(payload), std::streamsize(payloadLength));
        } else {
            fs::create_symlink(TargetFrom(payload, payloadLength), folder / name, ec);
        }
    }
}

// Every entry below the root with its size, so a write into the library would show.
std::string Snapshot(const fs::path& root) {
    std::string text;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        ::lstat(it->path().c_str(), &st);
        text += it->path().string() + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_nsec) + "\n";
    }
    return text;
}

}  // namespace

int velmora::fuzz::FuzzLibrary(const std::uint8_t* data, std::size_t size) {
    const fs::path root = Base() / "a" / "b" / "library";
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directory(root);
    Build(root, data, size);
    const std::string before = Snapshot(root);

    const std::unique_ptr<velmora::AnimationSource> source = velmora::OpenAnimationSource(root);
    velmora::AnimIndex index;
    const velmora::ScanResult scan = source->Scan(index);
    Check(scan.Log.size() >= 3);
    Check(scan.Completed == scan.Text().empty());

    velmora::BitmapLimits limits;
    limits.MaxSide = 256;
    limits.MaxPixels = 4096;
    for (const velmora::TreeNode& body : scan.Roots) {
        for (const velmora::TreeNode& action : body.Children) {
            velmora::LoadedAnimation anim;
            const velmora::LoadResult r = source->Load(body.Text, action.Text, anim);
            if (r.Status != velmora::LoadStatus::Loaded || anim.FrameCount == 0) continue;
            velmora::Bitmap32 frame;
            try {
                velmora::DecodeFrame(anim, 0, velmora::RenderSettings{}, frame, limits);
            } catch (const velmora::Error&) {
            }
        }
    }
    if (!scan.Roots.empty()) {
        const fs::path out = Base() / "out";
        fs::remove_all(out, ec);
        velmora::BodyExportRequest request;
        request.Source = source.get();
        request.Index = &index;
        request.BodyName = scan.Roots.front().Text;
        // The first byte picks the kind and the type, so both exports and all three
        // substitute tables are reached.
        const std::uint8_t pick = size > 0 ? data[0] : 0;
        request.Kind = pick & 0x80 ? velmora::ExportKind::PlainBmp : velmora::ExportKind::MulPatcher;
        request.Type = velmora::AnimationType((pick >> 5) % 3);
        request.Limits = limits;
        request.OutputRoot = out;
        const velmora::BodyExportResult result = velmora::ExportBody(request);
        Check(result.Outcome != velmora::ExportOutcome::Cancelled);
        Check((result.Outcome == velmora::ExportOutcome::Failed) == result.Failure.has_value());
    }
    Check(Snapshot(root) == before);
    return 0;
}

VELMORA_FUZZ_ENTRY(velmora::fuzz::FuzzLibrary)
