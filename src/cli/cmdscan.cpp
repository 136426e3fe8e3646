// scan: the library scan's log and tree, as "Load directory" builds them.
#include <array>
#include <filesystem>

#include "core/base/nametext.h"
#include "core/library/animationsource.h"
#include "core/library/libraryscan.h"
#include "core/library/uopsource.h"
#include "clicommon.h"
#include "commands.h"

namespace velmora::cli {

namespace {

// Scans a library and prints the log followed by the tree, each level indented under its parent.
// AppendNodes walks the tree recursively into one shared string, a node before its children, so
// the printed order is that of the scan result. RunScan checks the root, scans, prints whatever
// was found and only then looks at whether the scan completed; a stopped scan adds an error
// message and a failing exit status.
void AppendNodes(const std::vector<TreeNode>& nodes, std::size_t level, std::string& text) {
    for (const TreeNode& node : nodes) {
        // Two spaces per level: a body at level 0 starts at the margin and its files at level 1
        // are indented by two.
        text.append(2 * level, ' ');
        text += EscapeControlCharacters(node.Text);  // a name cannot add a line of its own
        text += '\n';
        AppendNodes(node.Children, level + 1, text);
    }
}

std::string ScanText(const ScanResult& result) {
    std::string text;
    for (const std::string& line : result.Log) text += line + "\n";
    AppendNodes(result.Roots, 0, text);
    return text;
}

// The file that stopped a scan is the last node appended: the last file of the last body.
std::string StoppingPath(const std::string& root, const ScanResult& result) {
    // Starts from the root and adds what exists: with a last body 000400 whose last child is
    // ab.bin, root lib gives lib/000400/ab.bin. With no body found, the root itself is named.
    std::filesystem::path path(root);
    if (!result.Roots.empty()) {
        const TreeNode& body = result.Roots.back();
        path /= body.Text;
        if (!body.Children.empty()) path /= body.Children.back().Text;
    }
    return path.string();
}

// Accepts a folder or a regular file with an archive's name. The status is read once and reused,
// so the three tests judge the same answer.
void CheckRoot(const std::string& root) {
    std::error_code ec;
    const auto status = std::filesystem::status(root, ec);
    if (!std::filesystem::exists(status)) throw Error(ErrorCode::Missing, root + ": no such folder", root);
    // Both conditions are needed: a folder that merely has an archive's name goes on to the folder
    // test below.
    if (std::filesystem::is_regular_file(status) && IsUopFileName(root)) return;
    if (!std::filesystem::is_directory(status)) throw Error(ErrorCode::BadValue, root + ": is not a folder", root);
}

int RunScan(const Call& call) {
    const std::string& root = call.Word(0);
    CheckRoot(root);

    AnimIndex index;
    const auto source = OpenAnimationSource(root);
    const ScanResult result = source->Scan(index);
    // Printed before the outcome is examined, so a stopped scan still shows its partial log and
    // tree.
    PrintOut(ScanText(result));
    if (result.Completed) return kExitSuccess;
    std::fflush(stdout);
    // An archive's error names the archive; a folder's names only the text that is no number.
    if (dynamic_cast<const UopAnimationSource*>(source.get()))
        PrintError(result.Text());
    else
        PrintError(StoppingPath(root, result) + ": " + result.Text());
    return kExitFailure;
}

}  // namespace

const Command& ScanCommand() {
    static const Command command = {
        .Name = "scan",
        .Summary = "scan an animation library and print its log and tree",
        .Usage = {"ROOT"},
        .About = "Scans the library folder ROOT (ROOT/<body folder>/<action file>) as \"Load\n"
                 "directory\" does and prints the log lines, then one line per tree node: two\n"
                 "spaces per level, then the node's text. A file name whose first two characters\n"
                 "are not a number stops the scan: what was found so far is printed, the error\n"
                 "goes to standard error and the exit status is 1.\n"
                 "ROOT may also be a folder of AnimationFrame*.uop archives without body folders,\n"
                 "or one .uop archive: the tree is the one its extracted files would give. A\n"
                 "damaged archive stops the scan the same way.\n",
        .Declare = [](CLI::App& app) { AddPositional(app, "ROOT"); },
        .OnlyReads = true,
        .Run = RunScan,
    };
    return command;
}

}  // namespace velmora::cli
