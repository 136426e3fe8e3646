/*
 * Empties an index on request; the scan returns a default-constructed result.
 */
#include "libraryscan.h"

namespace velmora {

void InitAnimIndex(AnimIndex& index, std::vector<std::string>&) { index.Clear(); }
ScanResult ScanLibrary(const std::filesystem::path&, AnimIndex&) { return {}; }

}  // namespace velmora
