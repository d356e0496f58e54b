// Holds files open as a program that shares nothing does (a picture viewer,
// an editor that locks its file, a virus scan): each path given is opened
// with share mode 0, then "HELD" is printed and the files stay held until a
// line (or the end) arrives on standard input. Windows only; built by
// tests/wine.cmake for the held-file cases of user_files_test.
//   kestovan-hold-file PATH...
// Exit code 0 after the release; 2 when a path could not be opened.
#include <cstdio>
#include <vector>

#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    std::vector<HANDLE> held;
    for (int i = 1; i < argc; ++i) {
        const HANDLE h = CreateFileW(argv[i], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "cannot hold argument %d: error %lu\n", i, GetLastError());
            return 2;
        }
        held.push_back(h);
    }
    std::printf("HELD\n");
    std::fflush(stdout);
    char line[16];
    std::fgets(line, sizeof line, stdin);
    for (HANDLE h : held)
        CloseHandle(h);
    return 0;
}
