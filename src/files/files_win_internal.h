#pragma once
// What the Windows halves of this layer share (files_win.cpp defines them): the wide form of a
// UTF-8 name, the system's reason for an error code, the whole write, the one replace with its
// retries, and the test for a device under a name.
#include <windows.h>

#include <string>

namespace tallix::files_win {

std::wstring Wide(const std::string& utf8);
std::string Reason(DWORD err);
// Writes all of `data`; 0 or the error of the failed write.
DWORD WriteAll(HANDLE h, const std::string& data);
// Windows refuses to replace a file for a moment while another process or thread opens or
// replaces it (another save, a reader, a virus scanner): such a refusal is tried again for up
// to about a second before it counts.
bool MoveIntoPlace(const std::wstring& from, const std::wstring& to);
// A device (NUL, a console, a pipe): it cannot be replaced by a file, only written.
bool IsDevice(const std::string& path);

}  // namespace tallix::files_win
