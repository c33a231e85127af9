#pragma once
// Where a name really leads on Windows: every link of its path resolved, as the system's
// final path of an open handle gives it (without the "\\?\" prefix). Under Wine this is
// also how a symbolic link of the host system shows, since it shows no reparse point.
#include <windows.h>

#include <string>

namespace tallix {

// Empty when the system cannot say.
std::wstring FinalPath(HANDLE h);
// The final path of an existing file or folder (links followed); empty when it cannot be
// opened.
std::wstring FinalPathOf(const std::wstring& name);

}  // namespace tallix
