/*
 * Maps classic action numbers to display names and picks which library action stands in for one.
 * Names go through a type word to a fixed table and a linear search. Source choice walks a
 * per-type preference list and asks a predicate which actions exist, so the same rules serve an
 * AnimIndex or another lookup. It all works on constant tables and keeps no state between calls.
 */
#include "core/library/actiontables.h"

#include <span>

namespace velmora {

// Numbers are unique within a table but names are not: "Idle" is both 1 and 17 here, so a name
// cannot serve as a key.
const std::array<ClassicActionRow, 22> MonsterActions = {{
    {"Walk", 0},        {"Idle", 1},          {"Die 1", 2},        {"Die 2", 3},
    {"Attack 1", 4},    {"Attack 2", 5},      {"Attack 3", 6},     {"Attack Bow", 7},
    {"Attack Crossbow", 8}, {"Attack Throw", 9}, {"Get Hit", 10},  {"Pillage", 11},
    {"Stomp", 12},      {"Cast 1", 13},       {"Cast 2", 14},      {"Block Right", 15},
    {"Block Left", 16}, {"Idle", 17},         {"Fidget", 18},      {"Fly", 19},
    {"Take Off", 20},   {"Get Hit In Air", 21},
}};

const std::array<ClassicActionRow, 13> AnimalActions = {{
    {"Walk", 0},     {"Run", 1},      {"Idle", 2},     {"Eat", 3},      {"Alert", 4},
    {"Attack 1", 5}, {"Attack 2", 6}, {"Get Hit", 7},  {"Die 1", 8},    {"Idle", 9},
    {"Fidget", 10},  {"Lie Down", 11}, {"Die 2", 12},
}};

const std::array<ClassicActionRow, 9> SeaActions = {{
    {"Walk", 0}, {"Run", 1}, {"Idle", 2}, {"Idle", 3}, {"Fidget", 4},
    {"Attack 1", 5}, {"Attack 2", 6}, {"Get Hit", 7}, {"Die 1", 8},
}};

std::string_view TypeWord(AnimationType type) {
    switch (type) {
        case AnimationType::Monster: return "monster";
        case AnimationType::Animal: return "animal";
        case AnimationType::Sea: return "sea";
    }
    // Reached when a number cast to the enum matches no enumerator; the empty word then makes
    // ActionName return an empty name.
    return "";
}

namespace {

// The last matching row wins, as a walk over the whole table would give.
std::string FindName(std::span<const ClassicActionRow> table, std::int32_t action) {
    std::string name;
    for (const ClassicActionRow& row : table)
        if (row.Id == action) name = row.Name;
    return name;
}

}  // namespace

std::string ActionName(std::string_view typeWord, std::int32_t action) {
    if (typeWord == "monster") return FindName(MonsterActions, action);
    if (typeWord == "animal") return FindName(AnimalActions, action);
    if (typeWord == "sea") return FindName(SeaActions, action);
    return {};
}

// Five directions per action: 110 slots hold 22 actions, 65 hold 13 and 175 hold 35. A negative id
// falls in the first range.
std::int32_t ActionSlotCount(std::int32_t bodyId) {
    if (bodyId < 200) return 110;
    if (bodyId < 400) return 65;
    return 175;
}

namespace {

// Candidate library actions per classic action, first present one wins. Animals and
// sea creatures prefer the Enhanced Client's own substitutes over the same number.
struct Candidates {
    std::int32_t Classic;
    // Order is preference. A row using all three places has no -1; the fixed array length ends it.
    std::array<std::int32_t, 3> List;  // -1 ends the list
};

constexpr Candidates kMonster[] = {{0, {0, 22, -1}}, {1, {1, 25, -1}}};
// Animal action 6 tries 5, then 4, then 6. Numbers without a row, such as 3, are looked up
// unchanged.
constexpr Candidates kAnimal[] = {
    {0, {22, 0, -1}}, {1, {24, 1, -1}}, {2, {26, 2, -1}}, {5, {4, 5, -1}},
    {6, {5, 4, 6}},   {7, {12, 7, -1}}, {8, {2, 8, -1}},  {9, {26, 9, -1}}, {12, {3, 2, 12}},
};
constexpr Candidates kSea[] = {
    {0, {22, 0, -1}}, {1, {24, 1, -1}}, {2, {25, 26, 2}}, {3, {26, 25, 3}},
    {5, {4, 5, -1}},  {6, {5, 4, 6}},   {7, {10, 7, -1}}, {8, {2, 3, 8}},
};

std::span<const Candidates> CandidateTable(AnimationType type) {
    switch (type) {
        case AnimationType::Monster: return kMonster;
        case AnimationType::Animal: return kAnimal;
        case AnimationType::Sea: return kSea;
    }
    return {};
}

}  // namespace

std::int32_t ChooseSourceAction(AnimationType type, std::int32_t classicAction,
                                const std::function<bool(std::int32_t action)>& present) {
    for (const Candidates& row : CandidateTable(type)) {
        if (row.Classic != classicAction) continue;
        for (std::int32_t candidate : row.List)
            if (candidate >= 0 && present(candidate)) return candidate;
        // A listed action does not fall through to the direct lookup below; each row already holds
        // its own classic number as a candidate.
        return -1;
    }
    return present(classicAction) ? classicAction : -1;
}

std::int32_t ChooseSourceAction(AnimationType type, std::int32_t bodyId, std::int32_t classicAction,
                                const AnimIndex& index) {
    // Present is false for pairs outside the index's table, so a body id of 2000 or more gives -1
    // here; such bodies need the predicate overload.
    return ChooseSourceAction(type, classicAction, [&](std::int32_t action) { return index.Present(bodyId, action); });
}

}  // namespace velmora
