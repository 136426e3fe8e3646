/*
 * Builds an animation's archive name and turns names into the 64-bit keys entries are looked up
 * by. UopNameHash folds a name to lower case and packs the two halves that HashLittle2 returns;
 * HashLittle2 runs the bytes through Mix in blocks of twelve and closes with Final. Nothing is
 * kept between calls.
 */
#include "core/format/uophash.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// k must be 1 to 31, since shifting a 32-bit value by 32 is undefined.
constexpr std::uint32_t Rot(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

void Mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) {
    a -= c; a ^= Rot(c, 4);  c += b;
    b -= a; b ^= Rot(a, 6);  a += c;
    c -= b; c ^= Rot(b, 8);  b += a;
    a -= c; a ^= Rot(c, 16); c += b;
    b -= a; b ^= Rot(a, 19); a += c;
    c -= b; c ^= Rot(b, 4);  b += a;
}

void Final(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) {
    c ^= b; c -= Rot(b, 14);
    a ^= c; a -= Rot(c, 11);
    b ^= a; b -= Rot(a, 25);
    c ^= b; c -= Rot(b, 16);
    a ^= c; a -= Rot(c, 4);
    b ^= a; b -= Rot(a, 14);
    c ^= b; c -= Rot(b, 24);
}

// Up to four bytes as a little-endian word; missing bytes count as zero.
std::uint32_t Word(const unsigned char* p, std::size_t available) {
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < 4 && i < available; ++i) w |= std::uint32_t(p[i]) << (8 * i);
    return w;
}

}  // namespace

HashPair HashLittle2(std::string_view bytes, std::uint32_t primarySeed, std::uint32_t secondarySeed) {
    std::size_t length = bytes.size();
    const auto* k = reinterpret_cast<const unsigned char*>(bytes.data());
    std::uint32_t a = 0xDEADBEEFu + std::uint32_t(length) + primarySeed;
    std::uint32_t b = a;
    std::uint32_t c = a + secondarySeed;

    // The test is > 12, so a length that is a multiple of 12 keeps its last twelve bytes for
    // Final. A 34-byte name takes two rounds and leaves 10 bytes: four for a, four for b, two for
    // c.
    while (length > 12) {
        a += Word(k, 4);
        b += Word(k + 4, 4);
        c += Word(k + 8, 4);
        Mix(a, b, c);
        length -= 12;
        k += 12;
    }
    // The last 1 to 12 bytes; an empty tail (only possible for an empty key) skips the final mix.
    if (length == 0) return {c, b};
    a += Word(k, length);
    if (length > 4) b += Word(k + 4, length - 4);
    if (length > 8) c += Word(k + 8, length - 8);
    Final(a, b, c);
    return {c, b};
}

std::uint64_t UopNameHash(std::string_view name) {
    // Names are nearly always lower-case already; the scan hashes 409,600 of them.
    std::string lower;
    if (std::any_of(name.begin(), name.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; })) {
        lower.assign(name);
        for (char& ch : lower)
            if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
        // The view now points into lower, which is declared outside this block so that it is still
        // alive when hashed.
        name = lower;
    }
    const HashPair h = HashLittle2(name, 0, 0);
    return (std::uint64_t(h.Secondary) << 32) | h.Primary;
}

std::string UopAnimationName(std::int32_t bodyId, std::int32_t action) {
    char text[64];
    // The widths are minimums: a longer number keeps all its digits.
    std::snprintf(text, sizeof text, "build/animationframe/%06d/%02d.bin", bodyId, action);
    return text;
}

}  // namespace velmora
