// Little-endian integers in byte buffers. BIN files are little-endian whatever the
// host is; assembling the bytes by shifts is free of alignment and aliasing trouble,
// and compilers turn it into a single load or store on little-endian machines.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace velmora {

template <typename T>
T ReadLe(const std::uint8_t* at) {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) value = U(value | (U(at[i]) << (8 * i)));
    return static_cast<T>(value);
}

template <typename T>
void WriteLe(std::uint8_t* at, T value) {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    const U bits = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(U); ++i) at[i] = std::uint8_t(bits >> (8 * i));
}

template <typename T>
void AppendLe(std::vector<std::uint8_t>& out, T value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    WriteLe(out.data() + at, value);
}

}  // namespace velmora
