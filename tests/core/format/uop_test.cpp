/*
 * Checks the archive code by writing archives, reading them back and damaging them byte by byte.
 * BuildUopArchive makes an archive in memory, the fixture puts it into a temporary directory, and
 * UopArchive opens it from there; entries are then looked up by name hash and read. The streaming
 * writer has to produce the same bytes as the in-memory one, or carry entries over unchanged. The
 * damage tests patch single fields at known offsets, and they separate what Open refuses from what
 * only Read can find out by inflating an entry.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/lebytes.h"
#include "core/base/types.h"
#include "core/format/uoparchive.h"
#include "core/format/uophash.h"
#include "core/format/uopwriter.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Published lookup3 results, and the archive's own name hashes.
TEST(UopHashTest, MatchesLookup3AndTheArchiveNames) {
    struct Case {
        std::string Key;
        std::uint32_t PrimarySeed, SecondarySeed;
        std::uint32_t Primary, Secondary;
    };
    // The last two rows swap the seeds 0 and 1 and expect different results, so mixing up the two
    // seed arguments would be noticed.
    const std::vector<Case> cases = {
        {"", 0, 0, 0xDEADBEEFu, 0xDEADBEEFu},
        {"", 0, 0xDEADBEEFu, 0xBD5B7DDEu, 0xDEADBEEFu},
        {"", 0xDEADBEEFu, 0xDEADBEEFu, 0x9C093CCDu, 0xBD5B7DDEu},
        {"Four score and seven years ago", 0, 0, 0x17770551u, 0xCE7226E6u},
        {"Four score and seven years ago", 0, 1, 0xE3607CAEu, 0xBD371DE4u},
        {"Four score and seven years ago", 1, 0, 0xCD628161u, 0x6CBEA4B3u},
    };
    for (const Case& c : cases) {
        const HashPair h = HashLittle2(c.Key, c.PrimarySeed, c.SecondarySeed);
        EXPECT_EQ(h.Primary, c.Primary) << '"' << c.Key << "\" seeds " << c.PrimarySeed << ", " << c.SecondarySeed;
        EXPECT_EQ(h.Secondary, c.Secondary) << '"' << c.Key << "\" seeds " << c.PrimarySeed << ", " << c.SecondarySeed;
    }
    EXPECT_EQ(UopAnimationName(7, 0), "build/animationframe/000007/00.bin");
    EXPECT_EQ(UopNameHash(UopAnimationName(7, 0)), 0x6244CDD1C9A844A1ull);
    // Names are hashed lower-case, whatever case they are given in.
    EXPECT_EQ(UopNameHash("Build/AnimationFrame/000007/00.BIN"), 0x6244CDD1C9A844A1ull);
}

// Gives each test a directory of its own, removed with everything in it afterwards.
class UopArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velmora-uop-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, and the pattern
        // then holds the real path. A failure here makes gtest skip the test body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // With an error code remove_all reports a failed removal instead of throwing, so leftover
        // files do not fail a test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path Write(const std::vector<std::uint8_t>& bytes, const std::string& name = "AnimationFrame1.uop") {
        const fs::path path = dir_ / name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the path is returned. A second call with the same name replaces the
        // file, which the loops below rely on.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    fs::path dir_;
};

// The values step by 7 and wrap at 256, so the pattern repeats every 256 bytes. Longer buffers
// therefore deflate well, while different seeds still give different contents.
std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = std::uint8_t(seed + i * 7);
    return bytes;
}

// With two entries per block, the five real entries already need a chain of three blocks, so
// reading them back also tests following the chain.
TEST_F(UopArchiveTest, ReadsBackStoredAndZlibEntriesOverSeveralBlocks) {
    std::vector<UopInput> inputs = {
        {0x11, Bytes(100, 1), UopCompression::Stored, 0, false},
        {0x22, Bytes(5000, 2), UopCompression::Zlib, 0, false},
        {0x33, {}, UopCompression::Stored, 0, true},  // an empty slot
        {0x44, Bytes(64, 4), UopCompression::Zlib, 16, false},  // data behind a 16-byte header
        {0x55, {}, UopCompression::Stored, 0, false},  // an empty entry
        {0x11, Bytes(7, 9), UopCompression::Stored, 0, false},  // the same name again: the later one counts
    };
    const UopWriteOptions options{.BlockCapacity = 2, .FirstBlock = 0x40};
    const UopArchive archive = UopArchive::Open(Write(BuildUopArchive(inputs, options)));

    ASSERT_EQ(archive.Entries().size(), 5u);  // the empty slot is not an entry
    EXPECT_EQ(archive.Find(0x33), nullptr);
    EXPECT_EQ(archive.Find(0x99), nullptr);
    // Input 0 is left out because input 5 has the same hash and hides it from Find, though both
    // count as entries above. Input 2 is the empty slot. For input 3 Read must return the 64 data
    // bytes without the 16-byte header in front of them.
    for (std::size_t i : {1u, 3u, 4u, 5u}) {
        const UopEntry* entry = archive.Find(inputs[i].Hash);
        ASSERT_NE(entry, nullptr) << i;
        EXPECT_EQ(entry->Compression, inputs[i].Compression) << i;
        EXPECT_EQ(archive.Read(*entry), inputs[i].Bytes) << i;
    }
    // Shows that the entry was really deflated and not just flagged as zlib.
    EXPECT_LT(archive.Find(0x22)->CompressedLength, 5000u);
}

// Entries of several pieces each go to the file one piece at a time, their tables filled
// in afterwards; the file holds what the archive built whole in memory holds, and the
// deflated entry is what zlib makes of the whole entry at once.
TEST_F(UopArchiveTest, AnArchiveWrittenPieceByPieceIsTheArchiveBuiltWhole) {
    // 3 MiB here and 2621443 bytes in the stored entry below; the extra 3 bytes keep that length
    // off any round piece size.
    std::vector<std::uint8_t> text(std::size_t(3) << 20);
    // The multiplied index disturbs the eight-letter cycle, so the text is not one short repeat
    // that deflates to almost nothing.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = std::uint8_t("velmora "[i % 8] + (i * 2654435761u >> 29));
    const std::vector<UopInput> inputs = {
        {0x11, text, UopCompression::Zlib, 0, false},
        {0x22, Bytes((std::size_t(5) << 19) + 3, 2), UopCompression::Stored, 8, false},
        {0x33, {}, UopCompression::Stored, 0, true},
        {0x44, Bytes(10, 4), UopCompression::Zlib, 0, false},
    };
    const UopWriteOptions options{.BlockCapacity = 2, .FirstBlock = 0x40};
    const std::vector<std::uint8_t> whole = BuildUopArchive(inputs, options);
    WriteUopArchive(dir_ / "streamed.uop", inputs, options);
    std::ifstream in(dir_ / "streamed.uop", std::ios::binary);
    // istreambuf_iterator takes the bytes raw, where istream_iterator would skip those that look
    // like white space.
    const std::vector<std::uint8_t> streamed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Compared as a bool so that a mismatch prints two sizes rather than megabytes of bytes.
    EXPECT_TRUE(streamed == whole) << streamed.size() << " bytes against " << whole.size();

    const UopArchive archive = UopArchive::Open(Write(whole));
    const UopEntry* entry = archive.Find(0x11);
    ASSERT_NE(entry, nullptr);
    // compress2 reads length as the buffer's capacity and overwrites it with the size produced, so
    // the buffer starts at the worst case and is cut down afterwards.
    uLongf length = compressBound(uLong(text.size()));
    std::vector<std::uint8_t> deflated(length);
    ASSERT_EQ(compress2(deflated.data(), &length, text.data(), uLong(text.size()), Z_DEFAULT_COMPRESSION), Z_OK);
    deflated.resize(length);
    // Has to hold before the comparison below, which takes its length from the deflated buffer
    // alone. This entry has no header, so its zlib stream starts right at DataOffset.
    ASSERT_EQ(entry->CompressedLength, deflated.size());
    EXPECT_TRUE(std::equal(deflated.begin(), deflated.end(), whole.begin() + std::ptrdiff_t(entry->DataOffset)));
    EXPECT_EQ(archive.Read(*entry), text);
}

// An archive's bytes in memory, for the stream writer.
class BytesSink final : public UopSink {
public:
    void Write(std::span<const std::uint8_t> bytes) override { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    // Overwrites bytes that were written before and never grows the buffer, so the whole range
    // must lie below Size().
    void WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
        std::copy(bytes.begin(), bytes.end(), bytes_.begin() + std::ptrdiff_t(offset));
    }
    std::uint64_t Size() const override { return bytes_.size(); }
    std::vector<std::uint8_t> bytes_;
};

// A copied entry keeps every field of its record but the data offset, and its header and
// data bytes as they stand; a source that gives fewer bytes than the record names fails.
TEST_F(UopArchiveTest, ACopiedEntryKeepsItsRecordAndBytes) {
    std::vector<std::uint8_t> source = BuildUopArchive(
        {{0x11, Bytes(300, 5), UopCompression::Zlib, 0, false}, {0x22, Bytes(40, 6), UopCompression::Stored, 4, false}});
    const UopArchive original = UopArchive::Open(Write(source));
    // Hand-set fields the writer leaves zero: a checksum and header bytes.
    const std::size_t record = 0x200 + kUopBlockHeaderSize + kUopEntrySize;  // the second entry's
    // Confirms the computed record position by the hash stored at byte 20 before anything is
    // patched around it.
    ASSERT_EQ(ReadLe<std::uint64_t>(source.data() + record + 20), 0x22u);
    WriteLe<std::uint32_t>(source.data() + record + 28, 0xCAFEF00Du);
    const UopEntry& second = original.Entries()[1];
    // The original archive was opened from a file written before these patches, so it does not
    // show them. That is why the checks below compare the checksum with the constant and the
    // header bytes with the source buffer.
    for (std::size_t i = 0; i < 4; ++i) source[std::size_t(second.DataOffset) + i] = std::uint8_t(0xA0 + i);

    BytesSink sink;
    // Three entries at two per block, so the copies do not both land in the block that the new
    // entry opens.
    UopStreamWriter writer(sink, 3, {.BlockCapacity = 2});
    const std::vector<std::uint8_t> built = Bytes(20, 7);  // a new entry before the copies
    bool builtGiven = false;
    // The writer calls this to fill its buffer and takes the returned count; 0 means the data has
    // ended. The flag makes the second call return 0, as the 20 bytes are handed over in one go.
    writer.Add(0x33, UopCompression::Stored, 0, [&](std::span<std::uint8_t> into) {
        if (builtGiven) return std::size_t(0);
        builtGiven = true;
        std::copy(built.begin(), built.end(), into.begin());
        return built.size();
    });
    // An entry's header and its compressed data lie back to back from DataOffset, so one copy of
    // their summed length carries both, still compressed.
    for (const UopEntry& entry : original.Entries()) {
        const std::size_t at = std::size_t(entry.DataOffset);
        const std::size_t length = entry.HeaderLength + entry.CompressedLength;
        // Both records stand in the first block at 0x200: 0x11 directly behind the block header,
        // 0x22 one record further on.
        const std::size_t recordAt = 0x200 + kUopBlockHeaderSize + kUopEntrySize * (entry.Hash == 0x22 ? 1 : 0);
        bool given = false;
        // The callback refers to variables of this loop pass, so AddCopy has to take all its data
        // before it returns, not at Finish.
        writer.AddCopy(std::span(source.data() + recordAt, kUopEntrySize), [&](std::span<std::uint8_t> into) {
            if (given) return std::size_t(0);
            given = true;
            std::copy_n(source.begin() + std::ptrdiff_t(at), length, into.begin());
            return length;
        });
    }
    writer.Finish();
    // A name of its own keeps the original's file in place, because original is still read from
    // below.
    const UopArchive copy = UopArchive::Open(Write(sink.bytes_, "copy.uop"));
    ASSERT_EQ(copy.Entries().size(), 3u);
    for (const std::uint64_t hash : {0x11u, 0x22u}) {
        const UopEntry& was = *original.Find(hash);
        const UopEntry& now = *copy.Find(hash);
        EXPECT_EQ(now.Compression, was.Compression);
        EXPECT_EQ(now.HeaderLength, was.HeaderLength);
        EXPECT_EQ(now.CompressedLength, was.CompressedLength);
        EXPECT_EQ(copy.Read(now), original.Read(was));
        // Compares header and compressed bytes as they lie in the file. Read alone would not
        // notice a changed header or a stream that was deflated anew.
        EXPECT_TRUE(std::equal(sink.bytes_.begin() + std::ptrdiff_t(now.DataOffset),
                               sink.bytes_.begin() + std::ptrdiff_t(now.DataOffset + now.HeaderLength + now.CompressedLength),
                               source.begin() + std::ptrdiff_t(was.DataOffset)));
    }
    EXPECT_EQ(copy.Find(0x22)->Checksum, 0xCAFEF00Du);

    BytesSink other;
    UopStreamWriter shortOne(other, 1);
    try {
        // The record names 4 header bytes and 40 data bytes, but the source ends at once. The
        // error must carry the read code and quote the name passed as the last argument.
        shortOne.AddCopy(std::span(source.data() + record, kUopEntrySize),
                         [](std::span<std::uint8_t>) { return std::size_t(0); }, "the source");
        ADD_FAILURE() << "copied";
    } catch (const Error& e) {
        EXPECT_EQ(e.Code(), ErrorCode::Read);
        EXPECT_NE(std::string(e.what()).find("\"the source\""), std::string::npos) << e.what();
    }
}

TEST_F(UopArchiveTest, AnEmptyArchiveHasNoEntries) {
    EXPECT_TRUE(UopArchive::Open(Write(BuildUopArchive({}))).Entries().empty());
}

// The base archive of the damage table: capacity 2, three entries, so two blocks:
// block A at 0x40 (entries 0 and 1, stored then zlib), block B (entry 2, zlib).
constexpr std::size_t kBlockA = 0x40;
// Position of a record in block A. The tests patch these fields of a record: the data offset at 0
// (8 bytes), the header length at 8, the compressed length at 12, the inflated length at 16, the
// hash at 20 (8 bytes), the checksum at 28 and the compression flag at 32 (2 bytes).
std::size_t SlotA(std::size_t i) { return kBlockA + kUopBlockHeaderSize + i * kUopEntrySize; }
// A block starts with its 4-byte entry count, followed by the 8-byte offset of the next block. The
// result comes from that link, so it has to be read before a patch overwrites it.
std::size_t BlockB(const std::vector<std::uint8_t>& b) { return std::size_t(ReadLe<std::uint64_t>(b.data() + kBlockA + 4)); }

std::vector<std::uint8_t> BaseArchive() {
    std::vector<std::uint8_t> zeros(200000, 0);  // deflates to a few hundred bytes
    return BuildUopArchive({{0x11, Bytes(40, 1), UopCompression::Stored, 0, false},
                            {0x22, Bytes(300, 2), UopCompression::Zlib, 0, false},
                            {0x33, zeros, UopCompression::Zlib, 0, false}},
                           {.BlockCapacity = 2, .FirstBlock = kBlockA});
}

// Each case damages a fresh archive, and Open itself must refuse it with a message that names both
// the cause and the file.
TEST_F(UopArchiveTest, RefusesDamagedArchivesWithTheCause) {
    using Patch = std::function<void(std::vector<std::uint8_t>&)>;
    struct Case {
        const char* What;
        Patch Damage;
        std::string Message;
        UopLimits Limits{};
    };
    // Some cases also fix the order of the checks. A block linked to itself would list its two
    // entries twice, four against the three announced, yet the loop has to be reported. Others
    // would slip through if sums wrapped: a data offset of all ones plus any length gives a small
    // number, and so does a header length of 0xFFFFFFFF in 32 bits. The limit of 1000 lets the
    // entries of 40 and 300 bytes pass and stops the one of 200000.
    const std::vector<Case> cases = {
        {"truncated header", [](auto& b) { b.resize(20); }, "the header is truncated (20 bytes, 28 needed)"},
        {"other magic", [](auto& b) { b[0] = 'X'; }, "not a UOP archive"},
        {"first block past the end", [](auto& b) { WriteLe<std::uint64_t>(b.data() + 12, b.size() + 100); },
         "lies outside the file"},
        {"first block inside the header", [](auto& b) { WriteLe<std::uint64_t>(b.data() + 12, 4); },
         "the block at 0x4 lies outside the file"},
        {"block capacity 0", [](auto& b) { WriteLe<std::uint32_t>(b.data() + 20, 0); },
         "the block capacity 0 lies outside 1 to"},
        {"too many entries announced", [](auto& b) { WriteLe<std::uint32_t>(b.data() + 24, 0xFFFFFFFFu); },
         "announces 4294967295 entries, more than the limit"},
        {"chain loops", [](auto& b) { WriteLe<std::uint64_t>(b.data() + BlockB(b) + 4, kBlockA); },
         "the block chain loops back to the block at 0x40"},
        {"block loops onto itself", [](auto& b) { WriteLe<std::uint64_t>(b.data() + kBlockA + 4, kBlockA); },
         "loops back to the block at 0x40"},
        {"chain lists more than announced", [](auto& b) { WriteLe<std::uint32_t>(b.data() + 24, 2); },
         "lists more entries than the 2 the header announces"},
        {"block over its capacity", [](auto& b) { WriteLe<std::uint32_t>(b.data() + kBlockA, 3); },
         "lists 3 entries, more than the block capacity 2"},
        {"entry table past the end", [](auto& b) { b.resize(BlockB(b) + kUopBlockHeaderSize + 10); },
         "reach past the end of the file"},
        {"data past the end", [](auto& b) { WriteLe<std::uint32_t>(b.data() + SlotA(0) + 12, 0xFFFFFF00u); },
         "entry 0 (hash 0x11) reaches past the end of the file"},
        {"header length past the end", [](auto& b) { WriteLe<std::uint32_t>(b.data() + SlotA(1) + 8, 0xFFFFFFFFu); },
         "entry 1 (hash 0x22) reaches past the end of the file"},
        {"data offset past the end", [](auto& b) { WriteLe<std::uint64_t>(b.data() + SlotA(1), ~0ull); },
         "entry 1 (hash 0x22) reaches past the end"},
        {"unknown flag", [](auto& b) { WriteLe<std::uint16_t>(b.data() + SlotA(1) + 32, 3); },
         "entry 1 (hash 0x22) has the unknown compression flag 3"},
        {"stored lengths differ", [](auto& b) { WriteLe<std::uint32_t>(b.data() + SlotA(0) + 16, 41); },
         "is stored but its lengths differ (40 stored, 41 announced)"},
        {"entry over the length limit", [](auto&) {}, "entry 2 (hash 0x33) is larger than the limit of 1000 bytes",
         UopLimits{.MaxEntryLength = 1000}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = BaseArchive();
        c.Damage(bytes);
        const fs::path path = Write(bytes);
        try {
            UopArchive::Open(path, c.Limits);
            ADD_FAILURE() << c.What << ": opened";
        } catch (const Error& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.Message), std::string::npos) << c.What << ": " << text;
            EXPECT_NE(text.find(path.string()), std::string::npos) << c.What << ": " << text;
        }
    }
}

// Here every record is plausible in itself, so the archive opens, and the fault appears only when
// the entry is inflated.
TEST_F(UopArchiveTest, RefusesEntriesWhoseStreamDoesNotGiveTheAnnouncedBytes) {
    using Patch = std::function<void(std::vector<std::uint8_t>&)>;
    struct Case {
        const char* What;
        std::uint64_t Hash;
        Patch Damage;
        std::string Message;
    };
    // Entry 0x22 really inflates to 300 bytes, so announcing 301 and 299 tests both sides of the
    // limit. Entry 0x33 inflates to 200000 bytes against an announced 100, and has to be refused
    // for exceeding that length.
    const std::vector<Case> cases = {
        {"inflates to more (a bomb)", 0x33,
         [](auto& b) { WriteLe<std::uint32_t>(b.data() + BlockB(b) + kUopBlockHeaderSize + 16, 100); },
         "inflates to more than the announced 100 bytes"},
        {"inflates to less", 0x22, [](auto& b) { WriteLe<std::uint32_t>(b.data() + SlotA(1) + 16, 301); },
         "inflates to 300 bytes, not the announced 301"},
        {"inflates to one byte more", 0x22, [](auto& b) { WriteLe<std::uint32_t>(b.data() + SlotA(1) + 16, 299); },
         "inflates to more than the announced 299 bytes"},
        {"announces nothing but inflates", 0x22, [](auto& b) { WriteLe<std::uint32_t>(b.data() + SlotA(1) + 16, 0); },
         "inflates to more than the announced 0 bytes"},
        {"wrong checksum", 0x22,
         [](auto& b) {
             const std::size_t data = std::size_t(ReadLe<std::uint64_t>(b.data() + SlotA(1)));
             // Flipping one bit here leaves the deflated data intact: all 300 bytes still come
             // out, and only the closing checksum is wrong.
             b[data + ReadLe<std::uint32_t>(b.data() + SlotA(1) + 12) - 1] ^= 1;  // the Adler-32's last byte
         },
         "holds a damaged zlib stream"},
        {"damaged stream", 0x22,
         [](auto& b) {
             const std::size_t data = std::size_t(ReadLe<std::uint64_t>(b.data() + SlotA(1)));
             // The low four bits of the first byte name the method, and zlib accepts only 8 there.
             b[data] = 0xFF;  // not a zlib header
         },
         "holds a damaged zlib stream"},
        {"stream cut short", 0x22,
         [](auto& b) {
             const std::uint32_t length = ReadLe<std::uint32_t>(b.data() + SlotA(1) + 12);
             // The stream stays whole in the file, but the entry now covers only its first half,
             // so reading must stop at the entry's length and not run on into the bytes behind it.
             WriteLe<std::uint32_t>(b.data() + SlotA(1) + 12, length / 2);
         },
         "ends early"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = BaseArchive();
        c.Damage(bytes);
        const fs::path path = Write(bytes);
        // Stands outside the try block: an error thrown by Open would fail the test, as the damage
        // must come to light in Read.
        const UopArchive archive = UopArchive::Open(path);
        const UopEntry* entry = archive.Find(c.Hash);
        ASSERT_NE(entry, nullptr) << c.What;
        try {
            archive.Read(*entry);
            ADD_FAILURE() << c.What << ": read";
        } catch (const Error& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.Message), std::string::npos) << c.What << ": " << text;
            EXPECT_NE(text.find(path.string()), std::string::npos) << c.What << ": " << text;
        }
    }
}

// Streams made by hand rather than by our writer: a stored deflate block, and one
// followed by bytes that are not part of it (zlib stops at the stream's end, so do we).
TEST_F(UopArchiveTest, ReadsHandBuiltZlibStreams) {
    const std::vector<std::uint8_t> text = {'v', 'e', 'l', 'm', 'o', 'r', 'a'};
    // In the stored block F8 FF is the bitwise complement of the length 07 00. The Adler-32 keeps
    // two sums: the bytes add up to 758, plus the starting 1 gives 759 = 0x02F7, and the running
    // totals 119, 220, 328, 437, 548, 662 and 759 add up to 3073 = 0x0C01.
    const std::vector<std::uint8_t> stream = {0x78, 0x01,  // deflate, 32 KiB window
                                              0x01, 0x07, 0x00, 0xF8, 0xFF,  // last block, stored, 7 bytes
                                              'v', 'e', 'l', 'm', 'o', 'r', 'a',
                                              0x0C, 0x01, 0x02, 0xF7};  // Adler-32, big-endian
    // 03 00 is a last block that holds nothing but its end code, and the checksum of no bytes is
    // the starting value 1.
    const std::vector<std::uint8_t> empty = {0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
    std::vector<std::uint8_t> trailing = stream;
    trailing.insert(trailing.end(), {0xDE, 0xAD});
    struct Case {
        const char* What;
        std::vector<std::uint8_t> Stream;
        std::vector<std::uint8_t> Expected;
    };
    const std::vector<Case> cases = {
        {"stored block", stream, text},
        {"bytes after the stream", trailing, text},
        {"empty stream", empty, {}},
    };
    for (const Case& c : cases) {
        // Written stored, then marked as zlib with the inflated length.
        std::vector<std::uint8_t> bytes =
            BuildUopArchive({{0x11, c.Stream, UopCompression::Stored, 0, false}}, {.BlockCapacity = 2, .FirstBlock = kBlockA});
        // The writer recorded the stream's own length here, 18 for the first case; the reader
        // needs the inflated one, 7. The compressed length stays as written, so in the second case
        // it still counts the two trailing bytes.
        WriteLe<std::uint32_t>(bytes.data() + SlotA(0) + 16, std::uint32_t(c.Expected.size()));
        WriteLe<std::uint16_t>(bytes.data() + SlotA(0) + 32, 1);
        const UopArchive archive = UopArchive::Open(Write(bytes));
        ASSERT_NE(archive.Find(0x11), nullptr) << c.What;
        EXPECT_EQ(archive.Read(*archive.Find(0x11)), c.Expected) << c.What;
    }
}

}  // namespace
}  // namespace velmora
