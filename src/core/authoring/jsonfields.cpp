#include "core/authoring/jsonfields.h"

#include <limits>

namespace velmora {

std::string Field(const std::string& where, const char* key) { return where.empty() ? key : where + "." + key; }

void JsonFields::Fail(const std::string& what) const { throw Error(ErrorCode::Damaged, file_ + ": " + what); }

InputJson JsonFields::Parse(std::string_view text) const {
    try {
        InputJson json = InputJson::parse(text.begin(), text.end());
        if (!json.is_object()) Fail("it is JSON, but not an object with the fields of a sheet or of frames");
        return json;
    } catch (const nlohmann::json::exception& e) {
        Fail(std::string("it is not JSON that can be read (") + e.what() + ")");
    }
}

const InputJson* JsonFields::Optional(const InputJson& parent, const char* key) const {
    if (!parent.is_object()) return nullptr;
    const auto found = parent.find(key);
    return found == parent.end() || found->is_null() ? nullptr : &*found;
}

const InputJson& JsonFields::Object(const InputJson& parent, const char* key, const std::string& where) const {
    const InputJson* value = Optional(parent, key);
    if (!value) Fail(Field(where, key) + " is missing");
    return *value;
}

std::int32_t JsonFields::Integer(const InputJson& parent, const char* key, const std::string& where) const {
    const InputJson& value = Object(parent, key, where);
    if (!value.is_number_integer()) Fail(Field(where, key) + " is not an integer");
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > std::uint64_t(std::numeric_limits<std::int32_t>::max())) Fail(Field(where, key) + " is too large");
        return std::int32_t(n);
    }
    const auto n = value.get<std::int64_t>();
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
        Fail(Field(where, key) + " is too large");
    return std::int32_t(n);
}

std::int32_t JsonFields::NonNegative(const InputJson& parent, const char* key, const std::string& where) const {
    const std::int32_t n = Integer(parent, key, where);
    if (n < 0) Fail(Field(where, key) + " is negative");
    return n;
}

std::string JsonFields::Text(const InputJson& parent, const char* key, const std::string& where) const {
    const InputJson& value = Object(parent, key, where);
    if (!value.is_string()) Fail(Field(where, key) + " is not a text");
    return value.get<std::string>();
}

std::optional<AnimationBox> JsonFields::Box(const InputJson& root) const {
    const char* keys[] = {"MainInitX", "MainInitY", "MainEndX", "MainEndY"};
    std::int16_t values[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!Optional(root, keys[i])) return std::nullopt;  // a sheet written before the box was
        const std::int32_t n = Integer(root, keys[i], "");
        if (n < std::numeric_limits<std::int16_t>::min() || n > std::numeric_limits<std::int16_t>::max())
            Fail(std::string(keys[i]) + " is not within -32768 to 32767");
        values[i] = std::int16_t(n);
    }
    return AnimationBox{values[0], values[1], values[2], values[3]};
}

}  // namespace velmora
