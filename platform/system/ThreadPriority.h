#pragma once
// Background work that must never make the window wait for the processor.

namespace platform {

// The calling thread yields to the program's other threads and to other
// programs at normal priority (nice 10): a thread that decodes pictures in
// the background leaves a core to the window whenever it wants one.
void LowerThisThreadsPriority();

} // namespace platform
