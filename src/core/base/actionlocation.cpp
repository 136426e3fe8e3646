/*
 * Converts between the numbers of a body and an action and the names of their folder and file.
 * Reading goes from a file name to its first two characters and then to a number, while writing
 * pads the number with zeros.
 */
#include "core/base/actionlocation.h"

#include <cstdio>

#include "core/base/integertext.h"

namespace velmora {

std::optional<std::int32_t> BodyNumberOf(std::string_view folderName) { return TryStrToInt(folderName); }

std::optional<std::int32_t> ActionNumberOf(std::string_view text) { return TryStrToInt(text); }

std::string_view ActionTextOf(std::string_view fileName) {
    constexpr std::size_t kCharacters = 2;
    std::size_t pos = 0;
    // Each pass takes one lead byte and the continuation bytes (10xxxxxx) after it, so a two-byte
    // letter followed by "4" gives three bytes. A shorter name is returned whole.
    for (std::size_t taken = 0; taken < kCharacters && pos < fileName.size(); ++taken) {
        ++pos;
        while (pos < fileName.size() && (std::uint8_t(fileName[pos]) & 0xC0) == 0x80) ++pos;
    }
    return fileName.substr(0, pos);
}

std::optional<std::int32_t> ActionOfFileName(std::string_view fileName) { return ActionNumberOf(ActionTextOf(fileName)); }

std::string BodyFolderName(std::int32_t bodyId) {
    char text[16];
    std::snprintf(text, sizeof text, "%.6d", bodyId);
    return text;
}

std::string ActionFileName(std::int32_t action) {
    char text[16];
    // The precision counts digits without the sign: 4 gives "04.bin" and -4 gives "-04.bin". The
    // longest result, for -2147483648, is 15 characters and just fits with its terminator.
    std::snprintf(text, sizeof text, "%.2d.bin", action);
    return text;
}

std::string ActionKeyOf(std::string_view bodyFolder, std::string_view actionFile) {
    std::string key;
    key.reserve(bodyFolder.size() + actionFile.size() + 1);
    key.append(bodyFolder).append(1, '\\').append(actionFile);
    return key;
}

ActionLocation ActionLocation::Of(std::int32_t body, std::int32_t action) {
    return {body, action, BodyFolderName(body), ActionFileName(action)};
}

std::optional<ActionLocation> ActionLocation::Parse(std::string_view bodyFolder, std::string_view actionFile) {
    const std::optional<std::int32_t> body = BodyNumberOf(bodyFolder);
    const std::optional<std::int32_t> action = ActionOfFileName(actionFile);
    if (!body || !action) return std::nullopt;
    // Keeps the names as given instead of rebuilding them, so "+100" still leads to the folder of
    // that name.
    return ActionLocation{*body, *action, std::string(bodyFolder), std::string(actionFile)};
}

}  // namespace velmora
