#pragma once

// Exit codes of the program: the kit or the system lacks something the editor
// needs at start (a message box says what), and a command line that cannot be
// used. Ending after a save, or by closing, is 0.
constexpr int kExitStartFailed = 1;
constexpr int kExitUsage = 2;
