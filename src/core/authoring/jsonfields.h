// Typed access to the fields of an input JSON, every failure an Error that names the
// JSON and the field ("sheet.json: frames[3].rect.x is not an integer").
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/types.h"
#include "core/picture/actionbin.h"

namespace velmora {

using InputJson = nlohmann::ordered_json;  // keeps an object's order: Aseprite's hash form lists frames in it

// A sheet's JSON nests five levels or so; copying, comparing or destroying a parsed value
// recurses once a level, so a deeper one is refused before it is built.
inline constexpr std::size_t kMaxJsonDepth = 64;
// About 20 values a frame for the most frames a BIN holds, with room to spare; a parsed
// value takes some 50 to 100 bytes, so this bounds the JSON's memory too.
inline constexpr std::size_t kMaxJsonValues = std::size_t(4) << 20;

class JsonFields {
public:
    explicit JsonFields(std::string fileName) : file_(std::move(fileName)) {}

    const std::string& File() const { return file_; }
    [[noreturn]] void Fail(const std::string& what) const;

    // Refuses values nested deeper than kMaxJsonDepth or more than kMaxJsonValues of
    // them before building anything.
    InputJson Parse(std::string_view text) const;
    const InputJson& Object(const InputJson& parent, const char* key, const std::string& where) const;
    const InputJson* Optional(const InputJson& parent, const char* key) const;
    std::int32_t Integer(const InputJson& parent, const char* key, const std::string& where) const;
    std::int32_t NonNegative(const InputJson& parent, const char* key, const std::string& where) const;
    std::string Text(const InputJson& parent, const char* key, const std::string& where) const;
    // A text naming a file: not empty, and no NUL, which would cut the name short.
    std::string FileName(const InputJson& parent, const char* key, const std::string& where) const;
    // MainInitX .. MainEndY when all four are there, int16 each.
    std::optional<AnimationBox> Box(const InputJson& root) const;

private:
    std::string file_;
};

std::string Field(const std::string& where, const char* key);

}  // namespace velmora
