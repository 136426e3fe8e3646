// Feeds arbitrary argument lists to velmora-cli's prologue, the one RunCli runs before
// every command on the command's CLI::App: the words are sorted, the positional arguments
// counted and read, every option's value read and checked by its validators, the checks
// between options applied. The first byte
// picks one of the commands; the rest is split at zero bytes into arguments.
// Every outcome must be a call, a request for help or an Error of code Usage: nothing
// else may escape (CLI11's own errors neither), and every validator of a value must answer
// any word with a value or a usage Error.
//
// The first word and the -o value are also taken as paths in a small library of the
// fuzzer's own (a body folder, an archive, links into both), and the outputs are put to
// the output guard as files and as folders: it must answer with a refusal or let the
// output through, and never let through an output that is the input file itself or
// lies inside the library being read. O is an output folder with links planted at
// names a command makes itself (O/x.png -> L/000100/04.bin, O/a -> L, O/u -> U): with
// the outputs checked in a session, a file the writer would make there must be refused
// or land outside the library, a link at its name not leading into it either.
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

#include "core/base/outputguard.h"
#include "clicommon.h"
#include "commandline.h"
#include "runcli.h"
#include "fuzztarget.h"

namespace {

using velmora::cli::Call;
using velmora::cli::Command;

void Check(bool promise) {
    if (!promise) std::abort();
}

template <typename F>
void Tolerate(F&& read) {
    try {
        read();
    } catch (const velmora::Error& e) {
        Check(e.Code() == velmora::ErrorCode::Usage);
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
        fs::create_directories(root_ / "O", ec);
        fs::create_symlink(root_ / "L/000100/04.bin", root_ / "O/x.png", ec);
        fs::create_directory_symlink(root_ / "L", root_ / "O/a", ec);
        fs::create_directory_symlink(root_ / "U", root_ / "O/u", ec);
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
bool LetThrough(const Call& call, const std::string& input, const std::string& output, bool folder) {
    try {
        if (folder)
            velmora::cli::GuardOutputs(call, input, {}, {output});
        else
            velmora::cli::GuardOutputs(call, input, {output});
    } catch (const velmora::Error& e) {
        Check(e.what()[0] != '\0');
        return false;
    }
    return true;
}

// Where a link leads, link after link, as far as it exists.
fs::path Target(const fs::path& path) {
    std::error_code ec;
    fs::path at = path;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(at, ec)); ++hops) {
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) break;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

// The files a command names itself inside a folder output, checked as the writer checks
// them right before it makes them.
void CheckMadeNames(const Call& call, const fs::path& input, const fs::path& output, const fs::path& library) {
    std::error_code ec;
    const bool readsLibrary = velmora::cli::LibraryActionOf(call).has_value()
                                  ? fs::equivalent(input, library, ec)
                                  : fs::is_regular_file(input, ec) && Inside(input, library / "000100");
    velmora::OutputSession session;
    try {
        velmora::cli::GuardOutputs(call, input.string(), {}, {output.string()});
    } catch (const velmora::Error&) {
        return;
    }
    for (const char* name : {"x.png", "a/n.png", "u/n.png", "n.png"}) {
        const fs::path file = output / name;
        try {
            velmora::CheckOutputFile(file);
        } catch (const velmora::Error& e) {
            Check(e.Code() == velmora::ErrorCode::GuardRefused);
            continue;
        }
        if (!readsLibrary) continue;
        Check(!Inside(file.parent_path(), library));
        if (fs::is_symlink(fs::symlink_status(file, ec))) Check(!Inside(Target(file), library));
    }
}

void CheckGuard(const Call& call) {
    static const GuardPlace place;
    const std::optional<std::string> out = call.Find<std::string>(velmora::cli::kOutputOption);
    if (!place.Ready() || call.Words().empty() || !out) return;
    const fs::path input = place.At(call.Word(0));
    const fs::path output = place.At(*out);
    const bool library = velmora::cli::LibraryActionOf(call).has_value();
    std::error_code ec;
    for (const bool folder : {false, true}) {
        if (!LetThrough(call, input.string(), output.string(), folder)) continue;
        Check(library || !SameFile(output, input));
        if (library && fs::is_directory(input, ec) && fs::exists(input / "000100", ec)) Check(!Inside(output, input));
    }
    CheckMadeNames(call, input, output, place.At("L"));
}

}  // namespace

int velmora::fuzz::FuzzCliArgs(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto commands = velmora::cli::AllCommands();
    const Command& command = *commands[data[0] % commands.size()];
    std::vector<std::string> args(1);
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0) args.emplace_back();
        else args.back().push_back(char(data[i]));
    }
    CLI::App& app = velmora::cli::CommandApp(command);
    std::optional<Call> call;
    try {
        call = velmora::cli::ReadCall(app, command, args);
    } catch (const velmora::Error& e) {
        Check(e.Code() == velmora::ErrorCode::Usage && e.what()[0] != '\0');
        return 0;
    }
    if (!call) return 0;  // a request for help

    const auto positionals = app.get_options([](const CLI::Option* option) { return option->get_positional(); });
    const bool repeats = !positionals.empty() && positionals.back()->get_allow_extra_args();
    Check(repeats ? call->Words().size() >= positionals.size() : call->Words().size() == positionals.size());
    for (CLI::Option* option : app.get_options()) {
        const std::string name = velmora::cli::MainName(*option);
        if (option->get_required()) Check(call->Has(name));
        if (option->get_option_text() == "RRGGBB" && !option->get_default_str().empty())
            Check((call->Get<velmora::Rgba32>(name) >> 24) == 0xFF);
        // Every validator answers any word given with a value or a usage Error.
        for (int i = 0;; ++i) {
            const CLI::Validator* validator = nullptr;
            try {
                validator = option->get_validator(i);
            } catch (const CLI::OptionNotFound&) {
                break;
            }
            for (const std::string& word : args) Tolerate([&] { (void)(*validator)(word); });
        }
    }
    CheckGuard(*call);
    return 0;
}

VELMORA_FUZZ_ENTRY(velmora::fuzz::FuzzCliArgs)
