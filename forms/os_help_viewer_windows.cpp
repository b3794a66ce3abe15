// Windows: the program registered for the file, as the shell would start it.
#include "forms/help_viewer.h"

#include <QDir>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

namespace qv::forms {

namespace {

// The system's own version, which the compatibility layer does not adjust.
DWORD systemMajorVersion()
{
    using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    const auto get = reinterpret_cast<GetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return get && get(&info) == 0 ? info.dwMajorVersion : 0;
}

QString folderOf(UINT(WINAPI* get)(LPWSTR, UINT))
{
    wchar_t path[MAX_PATH];
    const UINT n = get(path, MAX_PATH);
    return n > 0 && n < MAX_PATH ? QString::fromWCharArray(path, qsizetype(n)) : QString();
}

}  // namespace

bool mayShowWinHelp(const QString& file)
{
    const std::wstring name = QDir::toNativeSeparators(file).toStdWString();
    wchar_t program[MAX_PATH] = {};
    const bool registered =
        reinterpret_cast<INT_PTR>(FindExecutableW(name.c_str(), nullptr, program)) > 32;
    return winHelpViewerUsable(registered ? QString::fromWCharArray(program) : QString(),
                               {folderOf(GetSystemWindowsDirectoryW),
                                folderOf(GetSystemDirectoryW)},
                               int(systemMajorVersion()));
}

}  // namespace qv::forms
