/*
 * Offers no demo files: nothing is visited or written, and the count stays 0.
 */
#include "demolibrary.h"

namespace velmora {

void ForEachDemoFile(const std::function<void(const DemoFile&)>&) {}

std::size_t WriteDemoLibrary(const std::filesystem::path&) { return 0; }

}  // namespace velmora
