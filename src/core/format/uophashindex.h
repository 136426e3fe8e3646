// A map from 64-bit name hashes to small numbers, kept in one flat array: the library
// scan asks it about every name an animation can have (409,600 of them), where a node
// per key would cost a cache miss each.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

class UopHashIndex {
public:
    // Room for `expected` keys without growing.
    explicit UopHashIndex(std::size_t expected = 0) { Rehash(expected); }

    // Sets the value of `hash`, replacing the one it had; returns the replaced value.
    std::optional<std::uint32_t> Set(std::uint64_t hash, std::uint32_t value) {
        if ((size_ + 1) * 2 > slots_.size()) Rehash(size_ + 1);
        Slot& slot = Probe(hash);
        if (slot.Used) {
            const std::uint32_t old = slot.Value;
            slot.Value = value;
            return old;
        }
        slot = {hash, value, true};
        ++size_;
        return std::nullopt;
    }

    std::optional<std::uint32_t> Find(std::uint64_t hash) const {
        const Slot& slot = const_cast<UopHashIndex*>(this)->Probe(hash);
        if (!slot.Used) return std::nullopt;
        return slot.Value;
    }

    std::size_t Size() const { return size_; }

private:
    struct Slot {
        std::uint64_t Hash = 0;
        std::uint32_t Value = 0;
        bool Used = false;
    };

    // The keys are hashes already; the multiply spreads them over the table's high bits.
    std::size_t Start(std::uint64_t hash) const { return std::size_t((hash * 0x9E3779B97F4A7C15ull) >> shift_); }

    Slot& Probe(std::uint64_t hash) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Start(hash);; i = (i + 1) & mask)
            if (!slots_[i].Used || slots_[i].Hash == hash) return slots_[i];
    }

    // At most half full, so every probe ends at an empty slot.
    void Rehash(std::size_t keys) {
        std::size_t capacity = 16;
        int bits = 4;
        while (capacity < keys * 2) {
            capacity *= 2;
            ++bits;
        }
        if (capacity <= slots_.size()) return;
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        shift_ = 64 - bits;
        size_ = 0;
        for (const Slot& s : old)
            if (s.Used) Set(s.Hash, s.Value);
    }

    std::vector<Slot> slots_;
    int shift_ = 60;
    std::size_t size_ = 0;
};

}  // namespace velmora
