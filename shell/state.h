// The whole program's state at once, for a fresh start in tests.
#pragma once

// Rebuilds every window of the program and resets the shared values and the
// window system, as at program start.
void ResetProgramState();
