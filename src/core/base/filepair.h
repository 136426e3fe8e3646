// Output files that only make sense together (a sprite sheet and the JSON that
// describes it, a folder of frames and its JSON): either all new ones stand, or the
// old ones stay as they were.
#pragma once

#include <span>

#include "core/base/filewrite.h"

namespace velmora {

// Puts two fully written files in place together, `last` after `first` (a reader that
// looks for `last` finds `first` already new). Both are flushed to the disk before
// either takes its name, so a full disk fails before anything changes; should the
// second rename still fail, the file that stood under `first`'s name before (or none)
// is put back. On any failure both temporaries go and Error names the file.
void CommitPair(AtomicFileWriter& first, AtomicFileWriter& last);

// The same for any number of files, put in place in the order given, the last one last.
// Each is flushed and closed first, so a group of many holds no open file.
void CommitTogether(std::span<AtomicFileWriter* const> files);

}  // namespace velmora
