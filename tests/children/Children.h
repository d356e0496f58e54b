#pragma once

// Entry points of the test helper program kestovan-test-child: each runs one
// piece of the editor alone in a process of its own, started by a test that
// watches it (a kill at a chosen moment). The steps of one picture run in
// kestovan-picture-child (picture_child.cpp), which the Windows build has too.

// "save-driver": the main window on the kit named by XDG_DATA_HOME,
// XDG_CONFIG_HOME and TMPDIR (see kill_during_save_test). KESTOVAN_SAVE_DRIVER
// is "show" (start and show) or "save" (also change the menu font to
// KESTOVAN_SAVE_POINTS points and save); prints one line per stage.
int runSaveDriver();
