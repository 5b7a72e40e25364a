#pragma once
// SIGTERM, SIGINT and SIGHUP as a readable descriptor (the self-pipe way),
// so an event loop can end the program in order instead of being killed
// mid-write.

namespace platform {

// Installs the handlers on the first call and returns the pipe's read end
// (non-blocking, owned here for the life of the process); -1 when no pipe
// could be made, in which case the signals keep their default action.
int TerminationSignalDescriptor();

// Empties the pipe after it became readable.
void DrainTerminationSignals();

} // namespace platform
