#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "app/dialogs.h"
#include "app/ui/win_text.h"

namespace tallix::app {

int WinDialogs::Message(HWND owner, const std::string& text, const std::string& caption,
                        UINT flags) {
  return MessageBoxW(owner, platform::Wide(text).c_str(), platform::Wide(caption).c_str(), flags);
}

namespace {

// The shared file dialog: no filter, no title; `save` makes it the save dialog, which asks
// before it lets an existing file be chosen.
bool AskFile(HWND owner, std::string& fileName, bool save) {
  // Room for a long path; the dialog writes the chosen name into this buffer.
  std::vector<wchar_t> buffer(32768, L'\0');
  const std::wstring initial = platform::Wide(fileName);
  if (initial.size() < buffer.size()) std::copy(initial.begin(), initial.end(), buffer.begin());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (save) ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return false;
  fileName = platform::Narrow(buffer.data());
  return true;
}

}  // namespace

bool WinDialogs::OpenFile(HWND owner, std::string& fileName) {
  return AskFile(owner, fileName, false);
}

bool WinDialogs::SaveFile(HWND owner, std::string& fileName) {
  return AskFile(owner, fileName, true);
}

}  // namespace tallix::app
