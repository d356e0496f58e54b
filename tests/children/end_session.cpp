// Ends the session for one window as Windows does at log-off: the window is
// asked (WM_QUERYENDSESSION) and its answer printed; when it agrees, or with
// --force (the person chose to log off regardless), it is told the session
// ends (WM_ENDSESSION), and once that message returns its process is ended,
// as the system ends it. Windows only; built by tests/wine.cmake for the
// log-off checks of wine_window_test.sh.
//   kestovan-end-session TITLE [--force]
// Once the window is found it prints "READY" and waits for a line on
// standard input, so that the moment of the log-off is the caller's (a
// program's start under Wine takes a while). Then it prints "QUERY <answer>", then "ENDED" when WM_ENDSESSION has returned and
// "TERMINATED" when the process was still there to be ended, "GONE" when it
// had ended itself. Exit code 0; 2 when no window has that title.
#include <cstdio>
#include <cwchar>

#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestovan-end-session TITLE [--force]\n");
        return 2;
    }
    const bool force = argc > 2 && std::wcscmp(argv[2], L"--force") == 0;
    HWND window = nullptr;
    for (int attempt = 0; attempt < 100 && !window; ++attempt) {
        window = FindWindowW(nullptr, argv[1]);
        if (!window)
            Sleep(100);
    }
    if (!window) {
        std::fprintf(stderr, "no window has that title\n");
        return 2;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);

    std::printf("READY\n");
    std::fflush(stdout);
    char line[16];
    std::fgets(line, sizeof line, stdin);

    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 30000, &answer))
        std::printf("QUERY none (error %lu)\n", GetLastError());
    else
        std::printf("QUERY %lu\n", static_cast<unsigned long>(answer));
    std::fflush(stdout);
    if (!answer && !force)
        return 0;

    // The session ends: the window is told so, and is answered by the time
    // the message returns (a window may not return before it is done).
    SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    std::printf("ENDED\n");
    std::fflush(stdout);
    if (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process, 1);
        std::printf("TERMINATED\n");
    } else {
        std::printf("GONE\n");
    }
    std::fflush(stdout);
    return 0;
}
