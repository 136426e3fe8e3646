/*
 * Starts from the file name and appends the action name only when both lookups succeed, so the
 * caption is never shorter than the name given.
 */
#include "core/library/actioncaption.h"

#include <optional>

#include "core/base/actionlocation.h"

namespace velmora {

std::string ActionCaption(std::string_view fileName, AnimationType type) {
    std::string caption(fileName);
    const std::optional<std::int32_t> action = ActionOfFileName(fileName);
    if (!action) return caption;
    const std::string name = ActionName(TypeWord(type), *action);
    if (!name.empty()) caption += " \xE2\x80\x94 " + name;
    return caption;
}

}  // namespace velmora
