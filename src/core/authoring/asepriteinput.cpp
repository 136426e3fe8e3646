// A sprite sheet exported by Aseprite: frames in the sprite's order (a list, or an
// object in the order of its keys), possibly trimmed; the five directions named by
// tags (d0..d4, or five tags in order); the anchor from a slice named "origin" or
// "pivot", or from the first slice with a pivot.
#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>

#include "core/authoring/sheetreaders.h"

namespace velmora {

namespace {

// Takes its own copy, so the caller's text stays as it was. The cast matters because tolower is
// undefined for a negative char, which a byte of a non-ASCII name can be. Tag and slice names are
// compared through it, so "D0" and "Origin" match too.
std::string Lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// From and To are both part of the tag: From 10, To 14 is five frames. They count the sprite's
// frames, not positions in the built file.
struct Tag {
    std::string Name;
    std::int32_t From = 0, To = 0;
    bool Reverse = false;
};

// A sheet without frameTags gives an empty list, which FileOrder takes as permission to keep the
// sheet's own order. Whether a tag reaches past the last frame is left to FileOrder, which knows
// the frame count and tests just the tags it uses.
std::vector<Tag> ReadTags(const InputJson& meta, const JsonFields& fields) {
    std::vector<Tag> tags;
    const InputJson* list = fields.Optional(meta, "frameTags");
    if (!list) return tags;
    if (!list->is_array()) fields.Fail("meta.frameTags is not a list");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string where = "meta.frameTags[" + std::to_string(i) + "]";
        const InputJson& t = (*list)[i];
        Tag tag{fields.Text(t, "name", where), fields.NonNegative(t, "from", where), fields.NonNegative(t, "to", where), false};
        // Only the exact text "reverse" turns a tag round; a missing direction, another word or a
        // value that is not a text leaves it running forwards.
        if (const InputJson* direction = fields.Optional(t, "direction"))
            tag.Reverse = direction->is_string() && direction->get<std::string>() == "reverse";
        if (tag.To < tag.From) fields.Fail(where + " ends before it starts");
        tags.push_back(tag);
    }
    return tags;
}

// The sprite's frames in file order: five tags as the directions, else all of them.
std::vector<std::int32_t> FileOrder(const std::vector<Tag>& tags, std::int32_t frameCount, const JsonFields& fields) {
    // The pointers lead into the caller's tags, so that vector must stay alive and unchanged while
    // they are used.
    std::vector<const Tag*> directions;
    for (int d = 0; d < 5; ++d) {
        const std::string named = {'d', char('0' + d)};  // not "d" + to_string(d): g++ 12 -O3 warns -Wrestrict there
        // With two tags of the same name the first in the list counts.
        const auto found = std::find_if(tags.begin(), tags.end(), [&](const Tag& t) { return Lower(t.Name) == named; });
        if (found != tags.end()) directions.push_back(&*found);
    }
    // The names are all or nothing: d0 to d3 alone are dropped again, and then exactly five tags
    // of any name serve in list order. Seven tags that include d0 to d4 work by name, and the
    // other two are ignored.
    if (directions.size() != 5) {
        directions.clear();
        if (tags.size() == 5)
            for (const Tag& t : tags) directions.push_back(&t);
    }
    std::vector<std::int32_t> order;
    // A sheet that has tags which do not give five directions is refused rather than read as
    // untagged, since its order would then be a guess.
    if (directions.empty()) {
        if (!tags.empty())
            fields.Fail(std::to_string(tags.size()) + " frame tags, but the directions need five (or tags named d0 to d4)");
        for (std::int32_t i = 0; i < frameCount; ++i) order.push_back(i);
        return order;
    }
    const std::int32_t length = directions[0]->To - directions[0]->From + 1;
    for (const Tag* t : directions) {
        if (t->To >= frameCount) fields.Fail("the tag \"" + t->Name + "\" names frame " + std::to_string(t->To) + " of " + std::to_string(frameCount));
        // Equal lengths make the result five blocks of the same size, one after the other. Frames
        // outside the five tags are left out, and a frame that two tags share appears once for
        // each.
        if (t->To - t->From + 1 != length)
            fields.Fail("the tag \"" + t->Name + "\" holds " + std::to_string(t->To - t->From + 1) + " frames and \"" +
                        directions[0]->Name + "\" " + std::to_string(length) + ": directions need the same number");
        // A reversed tag 10 to 14 gives 14, 13, 12, 11, 10; the same tag forwards gives 10 to 14.
        for (std::int32_t i = 0; i < length; ++i) order.push_back(t->Reverse ? t->To - i : t->From + i);
    }
    return order;
}

// The anchor of each sprite frame from a slice, when the sheet has one.
std::optional<std::vector<AnchorPoint>> SliceAnchors(const InputJson& meta, const JsonFields& fields, std::int32_t frameCount) {
    const InputJson* slices = fields.Optional(meta, "slices");
    // Slices of the wrong kind count as none here, and the caller turns the empty result into its
    // message about a missing anchor.
    if (!slices || !slices->is_array()) return std::nullopt;
    const InputJson* chosen = nullptr;
    for (const InputJson& slice : *slices) {
        const InputJson* name = fields.Optional(slice, "name");
        const std::string lower = name && name->is_string() ? Lower(name->get<std::string>()) : "";
        if (lower == "origin" || lower == "pivot") {
            chosen = &slice;
            break;
        }
    }
    // Runs only when no slice had one of the two names. The test of chosen in the loop's condition
    // ends the search at the first slice with a pivot in any of its keys.
    for (std::size_t i = 0; !chosen && i < slices->size(); ++i) {
        const InputJson* keys = fields.Optional((*slices)[i], "keys");
        if (keys && keys->is_array())
            for (const InputJson& key : *keys)
                if (fields.Optional(key, "pivot")) chosen = &(*slices)[i];
    }
    if (!chosen) return std::nullopt;
    // Object promises only a value that is not null, so its kind is tested next. The test for an
    // empty list also protects points.front() below.
    const InputJson& keys = fields.Object(*chosen, "keys", "meta.slices[]");
    if (!keys.is_array() || keys.empty()) fields.Fail("the origin slice has no keys");
    std::vector<std::pair<std::int32_t, AnchorPoint>> points;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string where = "the origin slice's keys[" + std::to_string(i) + "]";
        const InputJson& bounds = fields.Object(keys[i], "bounds", where);
        // A pivot is relative to the slice's bounds: bounds at 10,20 with a pivot of 16,30 put the
        // anchor at 26,50. Without a pivot the top left corner of the bounds is the anchor. The
        // sum is made in 64 bits because two 32-bit coordinates can add up to more than 32 bits
        // hold.
        std::int64_t x = fields.Integer(bounds, "x", where + ".bounds"), y = fields.Integer(bounds, "y", where + ".bounds");
        if (const InputJson* pivot = fields.Optional(keys[i], "pivot")) {
            x += fields.Integer(*pivot, "x", where + ".pivot");
            y += fields.Integer(*pivot, "y", where + ".pivot");
        }
        const auto inRange = [](std::int64_t n) { return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max(); };
        if (!inRange(x) || !inRange(y))
            fields.Fail(where + ": the anchor (bounds plus pivot) lies at " + std::to_string(x) + "," + std::to_string(y) +
                        ", past the coordinates a picture has");
        const AnchorPoint p{std::int32_t(x), std::int32_t(y)};
        points.push_back({fields.NonNegative(keys[i], "frame", where), p});
    }
    // The fill below needs rising frames, as each later key overwrites what an earlier one wrote.
    // The stable sort keeps keys of the same frame in list order, so the last of them wins.
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // A key holds from its frame on; frames before the first key take the first.
    std::vector<AnchorPoint> anchors(std::size_t(frameCount), points.front().second);
    // With keys at frames 0 and 3 of a five-frame sprite, frames 0 to 2 keep the first point and
    // frames 3 and 4 take the second. A key whose frame lies past the end writes nothing in this
    // loop.
    for (const auto& [frame, point] : points)
        for (std::int32_t f = frame; f < frameCount; ++f) anchors[std::size_t(f)] = point;
    return anchors;
}

}  // namespace

// Checks every JSON field it needs before loading the picture, then checks the used frames against
// the picture's size. The pixels of a frame are cut out only in the callback handed to
// ActionFrames, which relies on those checks.
BuildInput ReadAsepriteSheet(const InputJson& json, const JsonFields& fields, const SheetPictureLoader& load,
                              const BuildInputOptions& options) {
    const InputJson& meta = fields.Object(json, "meta", "");
    const std::string imageName = fields.FileName(meta, "image", "meta");
    const InputJson& list = fields.Object(json, "frames", "");
    if (!list.is_array() && !list.is_object()) fields.Fail("frames is neither a list nor an object");
    if (list.size() > kMaxActionFrames) fields.Fail("frames lists more frames than a BIN file holds");

    struct SpriteFrame {
        std::string Name;
        std::int32_t X, Y, W, H;           // on the sheet
        std::int32_t TrimX, TrimY;         // where that lies in the untrimmed frame
        std::int32_t SourceW, SourceH;     // the untrimmed frame
    };
    std::vector<SpriteFrame> sprite;
    FrameBudget budget(fields, options);
    std::size_t i = 0;
    // A frame's position in this loop is the index that tags and slice keys refer to, so no entry
    // may be skipped or reordered here.
    for (auto it = list.begin(); it != list.end(); ++it, ++i) {
        const std::string where = "frames[" + (list.is_object() ? "\"" + it.key() + "\"" : std::to_string(i)) + "]";
        const InputJson& f = it.value();
        // The copy further down moves upright rows, so it could not undo a rotation. A missing or
        // null value counts as not rotated.
        if (const InputJson* rotated = fields.Optional(f, "rotated")) {
            if (!rotated->is_boolean()) fields.Fail(where + ".rotated is not true or false");
            if (rotated->get<bool>()) fields.Fail(where + " is rotated on the sheet; export the sheet without rotation");
        }
        const InputJson& rect = fields.Object(f, "frame", where);
        const InputJson& trim = fields.Object(f, "spriteSourceSize", where);
        const InputJson& source = fields.Object(f, "sourceSize", where);
        // The test through Optional must come before f["filename"], because that operator on a
        // const object needs the key to exist. An entry without a usable name is called by its
        // index.
        SpriteFrame s{list.is_object() ? it.key() : (fields.Optional(f, "filename") && f["filename"].is_string() ? f["filename"].get<std::string>() : std::to_string(i)),
                      fields.NonNegative(rect, "x", where + ".frame"), fields.NonNegative(rect, "y", where + ".frame"),
                      fields.NonNegative(rect, "w", where + ".frame"), fields.NonNegative(rect, "h", where + ".frame"),
                      fields.NonNegative(trim, "x", where + ".spriteSourceSize"), fields.NonNegative(trim, "y", where + ".spriteSourceSize"),
                      fields.NonNegative(source, "w", where + ".sourceSize"), fields.NonNegative(source, "h", where + ".sourceSize")};
        // Keeps the block inside the picture it is later copied into: a block 30 wide at TrimX 20
        // ends at 50 and is refused in a frame 48 wide. The sum is 64-bit so that it cannot
        // overflow.
        if (std::int64_t(s.TrimX) + s.W > s.SourceW || std::int64_t(s.TrimY) + s.H > s.SourceH)
            fields.Fail(where + ": the trimmed " + std::to_string(s.W) + " x " + std::to_string(s.H) + " block at " +
                        std::to_string(s.TrimX) + "," + std::to_string(s.TrimY) + " (spriteSourceSize) lies outside the " +
                        std::to_string(s.SourceW) + " x " + std::to_string(s.SourceH) + " frame (sourceSize)");
        // Counted by the untrimmed size, as that is how large the built picture is, however small
        // its trimmed block.
        budget.Add(s.SourceW, s.SourceH);
        sprite.push_back(s);
    }
    const std::vector<std::int32_t> order = FileOrder(ReadTags(meta, fields), std::int32_t(sprite.size()), fields);
    std::optional<std::vector<AnchorPoint>> anchors;
    // An anchor in the options wins, and the slices are then not read at all, so faulty slice keys
    // do not stop such a build.
    if (!options.Anchor) {
        anchors = SliceAnchors(meta, fields, std::int32_t(sprite.size()));
        if (!anchors) fields.Fail("no anchor: give --anchor X,Y (in the frame's source size) or add a slice named origin");
    }

    // Holds its own copy of the image name, because the callbacks below carry this lambda beyond
    // the end of the call.
    auto name = [imageName](const SpriteFrame& s) { return imageName + ", frame \"" + s.Name + "\""; };
    // A trimmed frame goes back into its untrimmed size, so frames agree as Aseprite
    // wrote them; a sourceSize unlike the others' is refused unless cropped on purpose.
    if (!options.CroppedFrames && !order.empty()) {
        // Only frames in the order are compared, so one that no used tag covers may have another
        // size.
        const SpriteFrame& first = sprite[std::size_t(order.front())];
        for (std::int32_t index : order) {
            const SpriteFrame& s = sprite[std::size_t(index)];
            if (s.SourceW != first.SourceW || s.SourceH != first.SourceH)
                throw Error(ErrorCode::BadValue, fields.File() + ": " +
                                                     FrameSizeRefusal(name(s) + " (sourceSize)", s.SourceW, s.SourceH, name(first),
                                                                      first.SourceW, first.SourceH));
        }
    }

    // Loaded once, after the checks that need no pixels, and shared with the callback so that it
    // lives as long as the frames do.
    auto sheet = std::make_shared<const Bitmap32>(load(imageName));
    BuildInput input;
    input.Kind = "Aseprite sprite sheet";
    for (std::int32_t index : order) {
        const SpriteFrame& s = sprite[std::size_t(index)];
        // A block may end exactly at the sheet's edge. Testing all used frames now lets the
        // callback copy rows without further checks.
        if (std::int64_t(s.X) + s.W > sheet->Width || std::int64_t(s.Y) + s.H > sheet->Height)
            fields.Fail(name(s) + ": the frame reaches past the " + std::to_string(sheet->Width) + " x " +
                        std::to_string(sheet->Height) + " sheet");
    }
    const std::string anchorFrom = options.Anchor ? "" : "the anchor given in " + fields.File();
    // The sprite list is moved away here, and the anchors just below, so neither local may be used
    // after this point.
    auto shared = std::make_shared<const std::vector<SpriteFrame>>(std::move(sprite));
    // Takes the sprite's frame index, not the position in the order. The second branch always
    // finds anchors, since the function has failed earlier when neither source gave them.
    auto anchorOf = [given = options.Anchor, anchors = std::move(anchors)](std::int32_t index) {
        return given ? *given : (*anchors)[std::size_t(index)];
    };
    input.Frames = ActionFrames(
        order.size(),
        [sheet, shared, order, name, anchorOf, anchorFrom](std::size_t at) {
            const SpriteFrame& s = (*shared)[std::size_t(order[at])];
            // Starts with every pixel zero, so what Aseprite trimmed off comes back as fully
            // transparent.
            Bitmap32 picture{s.SourceW, s.SourceH, std::vector<Rgba32>(std::size_t(s.SourceW) * std::size_t(s.SourceH), 0u)};
            // The trimmed block goes where it lay in the untrimmed frame (inside it, as checked when read).
            for (std::int32_t y = 0; y < s.H; ++y) {
                // On a sheet 256 wide, a block at 64,32 starts at pixel 32 * 256 + 64 = 8256. With
                // a trim of 3,5 in a frame 48 wide, it lands at 5 * 48 + 3 = 243.
                const auto from = sheet->Pixels.begin() + std::ptrdiff_t(s.Y + y) * sheet->Width + s.X;
                std::copy(from, from + s.W, picture.Pixels.begin() + std::ptrdiff_t(s.TrimY + y) * s.SourceW + s.TrimX);
            }
            // The anchor is already in untrimmed coordinates, so no trim offset is added.
            const AnchorPoint anchor = anchorOf(order[at]);
            return ActionPicture{name(s), std::move(picture), anchor.X, anchor.Y, anchorFrom};
        },
        [shared, order, name](std::size_t at) { return name((*shared)[std::size_t(order[at])]); });
    return input;
}

}  // namespace velmora
