// Holds a file open without sharing it, as a virus scanner or a search indexer does, for the
// scripts/test-windows.sh check of a page held by another program.
//
// Usage: hold_file FILE MILLISECONDS READY-FILE
// Opens FILE sharing nothing, then creates READY-FILE, waits MILLISECONDS and closes FILE.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fwprintf(stderr, L"usage: hold_file FILE MILLISECONDS READY-FILE\n");
        return 2;
    }
    const HANDLE held = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::fwprintf(stderr, L"hold_file: cannot open %ls: error %lu\n", argv[1], GetLastError());
        return 1;
    }
    const HANDLE ready = CreateFileW(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
    Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    CloseHandle(held);
    return 0;
}
