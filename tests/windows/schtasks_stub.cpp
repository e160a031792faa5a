// Stands in for schtasks.exe in the installer's test (scripts/windows-package-test.sh): Wine's own
// keeps neither the action nor the trigger of a task it registers, so what the installer asks of
// the Task Scheduler is recorded instead. Appends the command line, in UTF-8, to the file that
// TALLY_SCHTASKS_LOG names, copies the task definition a /XML argument names beside it (the log's
// name and ".xml") and succeeds.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h needs what windows.h defines.
#include <shellapi.h>

#include <string>

int main() {
    wchar_t log[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"TALLY_SCHTASKS_LOG", log, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 3;
    const wchar_t* line = GetCommandLineW();
    const int size = WideCharToMultiByte(CP_UTF8, 0, line, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8.data(), size, nullptr, nullptr);
    utf8.back() = '\n';  // in the place of the closing NUL
    const HANDLE file = CreateFileW(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    const bool logged =
        WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) != 0;
    CloseHandle(file);
    if (!logged) return 3;

    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(line, &count);
    if (arguments == nullptr) return 3;
    bool copied = true;
    for (int i = 1; i + 1 < count; ++i) {
        if (lstrcmpiW(arguments[i], L"/XML") == 0) {
            copied = CopyFileW(arguments[i + 1], (std::wstring(log) + L".xml").c_str(), FALSE) != 0;
        }
    }
    LocalFree(arguments);
    return copied ? 0 : 3;
}
