// Every fuzz target's work is a named function, so that the crash replay of the tests
// (tests/crashers/) runs each kept input of tests/data/crashers/<target>/ through the very
// code the fuzzer ran. The fuzz build gives each one libFuzzer's entry point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::fuzz {

int FuzzBin(const std::uint8_t* data, std::size_t size);
int FuzzUop(const std::uint8_t* data, std::size_t size);
int FuzzLibrary(const std::uint8_t* data, std::size_t size);
int FuzzCliArgs(const std::uint8_t* data, std::size_t size);
int FuzzBuild(const std::uint8_t* data, std::size_t size);

}  // namespace velmora::fuzz

#ifdef VELMORA_LIBFUZZER
#define VELMORA_FUZZ_ENTRY(function)                                                   \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        return function(data, size);                                                   \
    }
#else
#define VELMORA_FUZZ_ENTRY(function)
#endif
