/*
 * Both functions return an empty byte vector, whatever spec they get.
 */
#include "binwriter.h"

namespace velmora {

std::vector<std::uint8_t> EncodeFrameRuns(const BinFrameSpec&) { return {}; }
std::vector<std::uint8_t> BuildBinFile(const BinFileSpec&) { return {}; }

}  // namespace velmora
