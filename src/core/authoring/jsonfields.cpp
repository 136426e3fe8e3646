/*
 * Parses an input JSON and hands out its fields as checked values, with failures reported under
 * the JSON's name. The text is gone through twice: a counting pass that builds nothing, then the
 * real parse, whose result must be an object. The field readers stand on one another: Optional
 * looks a value up, Object insists on it, and the number and text readers add checks of kind and
 * range. References and pointers they return lead into the parsed JSON, which must outlive them.
 */
#include "core/authoring/jsonfields.h"

#include <limits>
#include <new>

namespace velmora {

namespace {

// A first pass over the text that builds nothing: it counts how deep the values nest and
// how many there are, so that a value too deep to copy or destroy without exhausting
// the stack, or too large for memory, is refused before it is built.
class ShapeCheck : public nlohmann::json_sax<InputJson> {
public:
    // Set before any callback returns false, since that return stops the parse and Parse then
    // reports this text.
    std::string Problem;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        Problem = std::string("it is not JSON that can be read (") + e.what() + ")";
        return false;
    }

private:
    // The count is raised before the test, so exactly kMaxJsonValues values pass and the next one
    // stops the parse.
    bool Value() {
        if (++values_ <= kMaxJsonValues) return true;
        Problem = "it holds more than " + std::to_string(kMaxJsonValues) + " values, more than a sheet's JSON needs";
        return false;
    }
    // A container counts as a value itself, besides its contents: {"a":[1,2]} is four values, two
    // levels deep. Keys are not counted.
    bool Open() {
        if (++depth_ > kMaxJsonDepth) {
            Problem = "its values nest more than " + std::to_string(kMaxJsonDepth) + " levels deep";
            return false;
        }
        return Value();
    }
    // The parser reports an end only for a container it has opened, so the depth cannot fall below
    // zero.
    bool Close() {
        --depth_;
        return true;
    }
    std::size_t depth_ = 0;
    std::size_t values_ = 0;
};

}  // namespace

// "frames[3].rect" and "x" give "frames[3].rect.x"; an empty where stands for the root and gives
// the key alone.
std::string Field(const std::string& where, const char* key) { return where.empty() ? key : where + "." + key; }

void JsonFields::Fail(const std::string& what) const { throw Error(ErrorCode::Damaged, file_ + ": " + what); }

// The Error thrown by Fail inside the try passes both handlers, which catch only the library's own
// exceptions and a lack of memory.
InputJson JsonFields::Parse(std::string_view text) const {
    try {
        ShapeCheck shape;
        if (!InputJson::sax_parse(text.begin(), text.end(), &shape)) Fail(shape.Problem);
        InputJson json = InputJson::parse(text.begin(), text.end());
        if (!json.is_object()) Fail("it is JSON, but not an object with the fields of a sheet or of frames");
        return json;
    } catch (const nlohmann::json::exception& e) {
        Fail(std::string("it is not JSON that can be read (") + e.what() + ")");
    } catch (const std::bad_alloc&) {
        throw Error(ErrorCode::OutOfMemory, file_ + ": out of memory while reading the JSON");
    }
}

// A missing key, a null and a parent that is no object all look the same to the caller, so reading
// "x" from a list ends as "x is missing".
const InputJson* JsonFields::Optional(const InputJson& parent, const char* key) const {
    if (!parent.is_object()) return nullptr;
    const auto found = parent.find(key);
    return found == parent.end() || found->is_null() ? nullptr : &*found;
}

// Despite the name, any value that is not null is returned; callers test its kind themselves.
const InputJson& JsonFields::Object(const InputJson& parent, const char* key, const std::string& where) const {
    const InputJson* value = Optional(parent, key);
    if (!value) Fail(Field(where, key) + " is missing");
    return *value;
}

std::int32_t JsonFields::Integer(const InputJson& parent, const char* key, const std::string& where) const {
    const InputJson& value = Object(parent, key, where);
    if (!value.is_number_integer()) Fail(Field(where, key) + " is not an integer");
    // The parser stores numbers without a minus sign as unsigned. They are tested as such, because
    // 18446744073709551615 read as a signed 64-bit number would become -1 and pass the range test.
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

std::string JsonFields::FileName(const InputJson& parent, const char* key, const std::string& where) const {
    std::string name = Text(parent, key, where);
    if (name.empty()) Fail(Field(where, key) + " is empty");
    if (name.find('\0') != std::string::npos) Fail(Field(where, key) + " holds a NUL character, which no file name has");
    return name;
}

std::optional<AnimationBox> JsonFields::Box(const InputJson& root) const {
    const char* keys[] = {"MainInitX", "MainInitY", "MainEndX", "MainEndY"};
    std::int16_t values[4] = {};
    // The order of the keys is the order in which the box is filled at the end. The first missing
    // key ends the reading without a box, but a bad value before it still fails.
    for (int i = 0; i < 4; ++i) {
        if (!Optional(root, keys[i])) return std::nullopt;  // a sheet written before the box was
        const std::int32_t n = Integer(root, keys[i], "");
        // Tested before narrowing, since 40000 would otherwise turn into -25536.
        if (n < std::numeric_limits<std::int16_t>::min() || n > std::numeric_limits<std::int16_t>::max())
            Fail(std::string(keys[i]) + " is not within -32768 to 32767");
        values[i] = std::int16_t(n);
    }
    return AnimationBox{values[0], values[1], values[2], values[3]};
}

}  // namespace velmora
