#include "core/library/actioncaption.h"

#include <optional>

#include "core/base/integertext.h"

namespace velmora {

std::string ActionCaption(std::string_view fileName, AnimationType type) {
    std::string caption(fileName);
    const std::optional<std::int32_t> action = TryStrToInt(fileName.substr(0, 2));
    if (!action) return caption;
    const std::string name = ActionName(TypeWord(type), *action);
    if (!name.empty()) caption += " \xE2\x80\x94 " + name;
    return caption;
}

}  // namespace velmora
