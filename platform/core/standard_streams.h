// The standard streams of a process that was started with some of them
// closed (`2>&-`, a desktop launcher that closes stdin).
#pragma once

namespace pm {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// the next file or connection opened cannot take its number: a warning
// written to "stderr" would otherwise land in that file or in the display's
// protocol stream. Descriptors that are open are left alone. Call it before
// anything else opens a file; calling it again is harmless.
void open_missing_standard_streams();

}  // namespace pm
