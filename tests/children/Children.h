#pragma once

// Entry points of the test helper program kestovan-test-child: each runs one
// piece of the editor alone in a process of its own, started by a test that
// watches it (its peak memory, or a kill at a chosen moment).

// "picture": the editor's steps on one chosen picture file (see
// hostile_pictures_test). The file, what happens to it between the type
// test and the read, and a work folder come in KESTOVAN_HOSTILE_PICTURE,
// KESTOVAN_HOSTILE_SWAP and KESTOVAN_HOSTILE_WORK; prints "PEAK <KiB>" and
// "RESULT <outcome>".
int RunPictureSteps();

// "save-driver": the main window on the kit named by XDG_DATA_HOME,
// XDG_CONFIG_HOME and TMPDIR (see kill_during_save_test). KESTOVAN_SAVE_DRIVER
// is "show" (start and show) or "save" (also change the menu font to
// KESTOVAN_SAVE_POINTS points and save); prints one line per stage.
int RunSaveDriver();
