// The classic client's action tables and their lookups.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/library/animindex.h"

namespace velmora {

// One row of a classic action table.
struct Tabulka {
    std::string_view Name;
    std::int32_t Id;
};

enum AnimType : std::int32_t { atMonster = 0, atAnimal = 1, atSea = 2 };

extern const std::array<Tabulka, 22> MonsterActions;
extern const std::array<Tabulka, 13> AnimalActions;
extern const std::array<Tabulka, 9> SeaActions;

// "monster", "animal" or "sea".
std::string_view TypeWord(AnimType type);

// The display name of an action of a type; empty for an unknown type word or id.
std::string ActionName(std::string_view typeWord, std::int32_t action);

// Export slots of a body (action x 5 + direction): 110 below 200, 65 for 200..399, 175 above.
std::int32_t ActionSlotCount(std::int32_t bodyId);

// The library action to export for a classic action, or -1 when no candidate is present.
std::int32_t ChooseSourceAction(AnimType type, std::int32_t bodyId, std::int32_t classicAction,
                                const AnimIndex& index);

}  // namespace velmora
