// Feeds arbitrary argument lists to velmora-cli's argument parser and the readers of
// its values (frame numbers, blend modes, colours, output names). The first byte picks
// the option table of one of the commands, as the commands themselves parse with it;
// the rest is split at zero bytes into arguments.
// Every outcome must be a parsed call or a UsageError: nothing else may escape.
//
// The first word and the -o value are also taken as paths in a small library of the
// fuzzer's own (a body folder, an archive, links into both), and the outputs are put to
// the output guard as files and as folders: it must answer with a refusal or let the
// output through, and never let through an output that is the input file itself or
// lies inside the library being read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cliargs.h"
#include "clicommon.h"
#include "optiontables.h"
#include "renderoptions.h"
#include "fuzztarget.h"

namespace {

using velmora::cli::OptionSpec;

const std::array<std::string, 2> kPositionals = {"FILE.bin", "FRAME"};

void Check(bool promise) {
    if (!promise) std::abort();
}

bool Known(std::span<const OptionSpec> table, const std::string& name, bool takesValue) {
    for (const OptionSpec& o : table)
        if (o.Name == name && o.TakesValue == takesValue) return true;
    return false;
}

template <typename F>
void Tolerate(F&& read) {
    try {
        read();
    } catch (const velmora::cli::UsageError&) {
    } catch (const velmora::cli::Failure&) {
    }
}

namespace fs = std::filesystem;

// L holds body 100; U an archive; E links into both. Made once a process, removed at its end.
class GuardPlace {
public:
    GuardPlace() {
        std::string pattern = (fs::temp_directory_path() / "velmora-fuzz-guard-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        root_ = pattern;
        std::error_code ec;
        fs::create_directories(root_ / "L/000100", ec);
        fs::create_directories(root_ / "U", ec);
        fs::create_directories(root_ / "E", ec);
        std::ofstream(root_ / "L/000100/04.bin") << "BIN";
        std::ofstream(root_ / "U/AnimationFrame1.uop") << "UOP";
        fs::create_directory_symlink(root_ / "L", root_ / "E/tolib", ec);
        fs::create_symlink(root_ / "L/000100/04.bin", root_ / "E/tobin", ec);
        fs::create_symlink(root_ / "U/AnimationFrame1.uop", root_ / "E/touop", ec);
    }
    ~GuardPlace() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    GuardPlace(const GuardPlace&) = delete;
    GuardPlace& operator=(const GuardPlace&) = delete;

    // A word as a path below the place ("L/000100/../x"); an absolute word is taken as
    // relative to it. The guard only looks at paths, so ".." past the place is harmless.
    fs::path At(const std::string& word) const { return root_ / fs::path(word).relative_path(); }
    bool Ready() const { return !root_.empty(); }

private:
    fs::path root_;
};

bool SameFile(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && S_ISREG(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Inside `folder` (or it) by the names with every link resolved, when both can be resolved.
bool Inside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(path, ec).lexically_normal();
    if (ec) return false;
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return false;
    const fs::path relative = resolved.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

// Whether the guard let the output through, as a file or as a folder; a refusal must say why.
bool LetThrough(const velmora::cli::ParsedArgs& parsed, const std::string& input, const std::string& output,
                bool folder) {
    try {
        if (folder)
            velmora::cli::GuardOutputs(parsed, input, {}, {output});
        else
            velmora::cli::GuardOutputs(parsed, input, {output});
    } catch (const velmora::cli::Failure& e) {
        Check(e.what()[0] != '\0');
        return false;
    }
    return true;
}

void CheckGuard(const velmora::cli::ParsedArgs& parsed) {
    static const GuardPlace place;
    const auto out = parsed.Values.find("-o");
    if (!place.Ready() || parsed.Positionals.empty() || out == parsed.Values.end()) return;
    const fs::path input = place.At(parsed.Positionals[0]);
    const fs::path output = place.At(out->second);
    const bool library = parsed.Values.count(velmora::cli::kBodyOption) || parsed.Values.count(velmora::cli::kActionOption);
    std::error_code ec;
    for (const bool folder : {false, true}) {
        if (!LetThrough(parsed, input.string(), output.string(), folder)) continue;
        Check(library || !SameFile(output, input));
        if (library && fs::is_directory(input, ec) && fs::exists(input / "000100", ec)) Check(!Inside(output, input));
    }
}

}  // namespace

int velmora::fuzz::FuzzCliArgs(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& commands = velmora::cli::AllCommandOptions();
    const std::span<const OptionSpec> table = commands[data[0] % commands.size()].Options;
    std::vector<std::string> args(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back().push_back(char(data[i]));
    }
    velmora::cli::ParsedArgs parsed;
    try {
        parsed = velmora::cli::ParseArgs(args, table);
    } catch (const velmora::cli::UsageError& e) {
        Check(e.what()[0] != '\0');
        return 0;
    }
    for (const auto& [name, value] : parsed.Values) Check(Known(table, name, true));
    for (const std::string& flag : parsed.Flags) Check(Known(table, flag, false));
    Check(parsed.Positionals.size() <= args.size());

    Tolerate([&] { velmora::cli::RequirePositionals(parsed, kPositionals); });
    Tolerate([&] { (void)velmora::cli::RequireValue(parsed, "-o"); });
    for (const std::string& word : parsed.Positionals) {
        Tolerate([&] { (void)velmora::cli::ParseInteger(word); });
        Tolerate([&] { (void)velmora::cli::PictureFormatOf(word); });
    }
    CheckGuard(parsed);
    for (const auto& option : parsed.Values) {
        const std::string& value = option.second;
        Tolerate([&] { (void)velmora::cli::ParseBlendMode(value); });
        Tolerate([&] { Check((velmora::cli::ParseScrollBarColor(value) >> 24) == 0xFF); });
        Tolerate([&] { (void)velmora::cli::PictureFormatOf(value); });
    }
    return 0;
}

VELMORA_FUZZ_ENTRY(velmora::fuzz::FuzzCliArgs)
