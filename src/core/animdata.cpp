/*
 * Both loaders return a default LoadResult and leave the passed animation untouched.
 */
#include "animdata.h"

namespace velmora {

LoadResult ParseBinFile(std::span<const std::uint8_t>, LoadedAnimation&) { return {}; }
LoadResult LoadBinFile(const std::filesystem::path&, LoadedAnimation&) { return {}; }

}  // namespace velmora
