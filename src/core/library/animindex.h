// AnimIndex: which (body id, action) pairs the library holds a file for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmora {

class AnimIndex {
public:
    static constexpr std::int32_t kBodies = 2000;   // body ids 0..1999
    static constexpr std::int32_t kActions = 52;    // action numbers 0..51

    AnimIndex() : cells_(std::size_t(kBodies) * kActions, 0) {}

    static bool HasCell(std::int32_t body, std::int32_t action) {
        return body >= 0 && body < kBodies && action >= 0 && action < kActions;
    }
    // 1 where the library holds a file, else 0; pairs outside the table read as 0.
    std::int32_t At(std::int32_t body, std::int32_t action) const {
        return HasCell(body, action) ? cells_[Slot(body, action)] : 0;
    }
    bool Present(std::int32_t body, std::int32_t action) const { return At(body, action) == 1; }
    // Marks a pair present; pairs outside the table are ignored.
    void Mark(std::int32_t body, std::int32_t action) {
        if (HasCell(body, action)) cells_[Slot(body, action)] = 1;
    }
    void Clear() { std::fill(cells_.begin(), cells_.end(), 0); }

private:
    static std::size_t Slot(std::int32_t body, std::int32_t action) {
        return std::size_t(body) * kActions + std::size_t(action);
    }
    std::vector<std::int32_t> cells_;
};

}  // namespace velmora
