// Nothing is ever written inside the library: the export folder is checked against the
// library root before anything is created.
#include <system_error>

#include "core/base/filewrite.h"
#include "core/export/bodyexport.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// Component by component, so "/lib" does not contain "/library".
bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // a trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

fs::path Lexical(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal();
}

// Links resolved as far as the path exists; the rest is taken as written.
fs::path Resolved(const fs::path& path) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? Lexical(path) : canonical.lexically_normal();
}

}  // namespace

void CheckOutsideLibrary(const fs::path& libraryRoot, const fs::path& folder) {
    const fs::path root = Resolved(libraryRoot);
    const fs::path target = Resolved(folder);
    if (!IsWithin(target, root)) return;
    const std::string prefix = "Cannot export into \"" + FullPathText(folder) + "\": ";
    const std::string library = "the library \"" + FullPathText(libraryRoot) + "\"";
    if (Lexical(folder) == Lexical(libraryRoot))
        throw Error(prefix + "it is " + library + ", which is never written");
    if (IsWithin(Lexical(folder), Lexical(libraryRoot)))
        throw Error(prefix + "it lies inside " + library + ", which is never written");
    throw Error(prefix + "a link leads it into " + library + ", which is never written");
}

}  // namespace velmora
