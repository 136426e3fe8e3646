// The classic client's action tables and their lookups.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/library/animindex.h"

namespace velmora {

// One row of a classic action table: the name shown for a classic action and its number.
struct ClassicActionRow {
    std::string_view Name;
    std::int32_t Id;
};

// The animation types a body's actions are read as; callers store and pass the numbers.
enum class AnimationType : std::int32_t { Monster = 0, Animal = 1, Sea = 2 };

extern const std::array<ClassicActionRow, 22> MonsterActions;
extern const std::array<ClassicActionRow, 13> AnimalActions;
extern const std::array<ClassicActionRow, 9> SeaActions;

// Every type, in number order: the one list of their words.
inline constexpr std::array<AnimationType, 3> kAnimationTypes = {AnimationType::Monster, AnimationType::Animal,
                                                                 AnimationType::Sea};

// "monster", "animal" or "sea".
std::string_view TypeWord(AnimationType type);

// The display name of an action of a type; empty for an unknown type word or id.
std::string ActionName(std::string_view typeWord, std::int32_t action);

// Export slots of a body (action x 5 + direction): 110 below 200, 65 for 200..399, 175 above.
std::int32_t ActionSlotCount(std::int32_t bodyId);

// The library action to export for a classic action, or -1 when no candidate is present.
std::int32_t ChooseSourceAction(AnimationType type, std::int32_t bodyId, std::int32_t classicAction,
                                const AnimIndex& index);
// The same, for a body whose actions `present` tells (one the index has no cells for).
std::int32_t ChooseSourceAction(AnimationType type, std::int32_t classicAction,
                                const std::function<bool(std::int32_t action)>& present);

}  // namespace velmora
