// Two output files that only make sense together (a sprite sheet and the JSON that
// describes it): either both new ones stand, or the old pair stays as it was.
#pragma once

#include "core/base/filewrite.h"

namespace velmora {

// Puts two fully written files in place together, `last` after `first` (a reader that
// looks for `last` finds `first` already new). Both are flushed to the disk before
// either takes its name, so a full disk fails before anything changes; should the
// second rename still fail, the file that stood under `first`'s name before (or none)
// is put back. On any failure both temporaries go and Error names the file.
void CommitPair(AtomicFileWriter& first, AtomicFileWriter& last);

}  // namespace velmora
