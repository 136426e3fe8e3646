// Names of the game's UOP archives are stored only as 64-bit hashes: Bob Jenkins'
// lookup3 hashlittle2 over the lower-case name, both seeds 0, the primary result in
// the low half and the secondary in the high half.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

struct HashPair {
    std::uint32_t Primary = 0;    // lookup3's c
    std::uint32_t Secondary = 0;  // lookup3's b
};

// lookup3 hashlittle2 over the bytes as they stand, with the two initial values.
HashPair HashLittle2(std::string_view bytes, std::uint32_t primarySeed, std::uint32_t secondarySeed);

// The 64-bit name hash of an archive entry; the name is lower-cased (ASCII) first.
std::uint64_t UopNameHash(std::string_view name);

// The name an animation has inside the archives: "build/animationframe/000400/04.bin".
std::string UopAnimationName(std::int32_t bodyId, std::int32_t action);

// The largest body id and action number the archive names are enumerated up to.
inline constexpr std::int32_t kUopMaxBodyId = 4095;
inline constexpr std::int32_t kUopMaxAction = 99;

}  // namespace velmora
