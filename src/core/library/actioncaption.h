// The caption of an action file: the file's name and, where the chosen animation
// type has one, the classic action's name for the file's action number.
#pragma once

#include <string>
#include <string_view>

#include "core/library/actiontables.h"

namespace velmora {

// "04.bin — Attack 1" (an em dash between); just the file name when the first two
// characters are no action number or the type has no action of that number.
std::string ActionCaption(std::string_view fileName, AnimationType type);

}  // namespace velmora
