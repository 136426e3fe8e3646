// Where an action lies in a library: "<root>/<body folder>/<action file>", as
// "000400/04.bin". Every place that reads a body or an action out of a name reads it
// here, so that what the scan takes for a body folder or an action file is what the
// window, the exports, the build and the archives take for one too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The number a body folder's whole name gives, as the scan reads it: an optional sign,
// then ASCII digits, fitting a signed 32-bit integer ("000400", "400" and "+400" are one
// body). Nothing else, no space around it either: such a folder is not a body's.
std::optional<std::int32_t> BodyNumberOf(std::string_view folderName);

// The number a text naming an action gives ("04" of "04.bin", "4" of a sheet "400_4"):
// the rule of a body's number.
std::optional<std::int32_t> ActionNumberOf(std::string_view text);

// The part of an action file's name the scan takes for its action: the first two
// characters, whole UTF-8 characters, so that a message quoting it cuts none in half.
std::string_view ActionTextOf(std::string_view fileName);

// The action of a file in a body folder, from its first two characters ("04.bin" and
// "04_old.bin" are action 4; "4.bin" is none).
std::optional<std::int32_t> ActionOfFileName(std::string_view fileName);

// The names a library gives a body's folder and an action's file: the body id with at
// least six digits ("000400") and the action with at least two, then ".bin" ("04.bin").
std::string BodyFolderName(std::int32_t bodyId);
std::string ActionFileName(std::int32_t action);

// The key of one listed action: the names as listed, so that two
// spellings of one body ("100" and "000100") stay two entries of the tree.
std::string ActionKeyOf(std::string_view bodyFolder, std::string_view actionFile);

struct ActionLocation {
    std::int32_t Body = 0;
    std::int32_t Action = 0;
    std::string BodyFolder;  // the names as listed: "+100", "04_old.bin"
    std::string ActionFile;

    // Where a library of Velmora's own keeps the action: "000400", "04.bin".
    static ActionLocation Of(std::int32_t body, std::int32_t action);
    // A body folder's and an action file's names read as the scan reads them; nothing
    // when either gives no number.
    static std::optional<ActionLocation> Parse(std::string_view bodyFolder, std::string_view actionFile);

    // "<body folder>/<action file>", relative to the library's root.
    std::string RelativePath() const { return BodyFolder + "/" + ActionFile; }
    std::string Key() const { return ActionKeyOf(BodyFolder, ActionFile); }
};

}  // namespace velmora
