// Feeds arbitrary bytes to the UOP archive reader as a file and reads every entry it
// accepts, then hands what it reads to the BIN loader. Block chains that loop, entries
// out of the file, lying lengths and zlib bombs must end in an Error, never in a crash,
// a hang or an allocation beyond the limits.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/types.h"
#include "core/format/animdata.h"
#include "core/format/uoparchive.h"
#include "fuzztarget.h"

namespace {

constexpr std::size_t kMaxEntriesRead = 64;

// One in-memory file for the whole run, rewritten for every input.
int InputFile() {
    static const int fd = [] {
        const int made = memfd_create("velmora-fuzz-uop", MFD_CLOEXEC);
        if (made < 0) std::abort();
        return made;
    }();
    return fd;
}

}  // namespace

int velmora::fuzz::FuzzUop(const std::uint8_t* data, std::size_t size) {
    const int fd = InputFile();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();
    velmora::UopLimits limits;
    limits.MaxEntries = 4096;
    limits.MaxBlockCapacity = 1024;
    limits.MaxEntryLength = 1 << 20;
    try {
        const velmora::UopArchive archive =
            velmora::UopArchive::Open("/proc/self/fd/" + std::to_string(fd), limits);
        std::size_t read = 0;
        for (const velmora::UopEntry& entry : archive.Entries()) {
            if (++read > kMaxEntriesRead) break;
            if (entry.DataOffset + entry.HeaderLength + entry.CompressedLength > size) std::abort();
            try {
                const std::vector<std::uint8_t> bytes = archive.Read(entry);
                if (bytes.size() != entry.DecompressedLength) std::abort();
                velmora::LoadedAnimation anim;
                velmora::ParseBinFile(bytes, anim);
            } catch (const velmora::Error&) {
            }
        }
    } catch (const velmora::Error&) {
    }
    return 0;
}

VELMORA_FUZZ_ENTRY(velmora::fuzz::FuzzUop)
