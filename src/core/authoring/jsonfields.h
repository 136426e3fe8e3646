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

class JsonFields {
public:
    explicit JsonFields(std::string fileName) : file_(std::move(fileName)) {}

    const std::string& File() const { return file_; }
    [[noreturn]] void Fail(const std::string& what) const;

    InputJson Parse(std::string_view text) const;
    const InputJson& Object(const InputJson& parent, const char* key, const std::string& where) const;
    const InputJson* Optional(const InputJson& parent, const char* key) const;
    std::int32_t Integer(const InputJson& parent, const char* key, const std::string& where) const;
    std::int32_t NonNegative(const InputJson& parent, const char* key, const std::string& where) const;
    std::string Text(const InputJson& parent, const char* key, const std::string& where) const;
    // MainInitX .. MainEndY when all four are there, int16 each.
    std::optional<AnimationBox> Box(const InputJson& root) const;

private:
    std::string file_;
};

std::string Field(const std::string& where, const char* key);

}  // namespace velmora
