#pragma once
// The modal dialogs of the main window, behind an interface so that tests can answer them.
#include <windows.h>

#include <string>

namespace tallix::app {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A message box (MB_* flags); returns the button chosen (IDOK, IDCANCEL, ...).
  virtual int Message(HWND owner, const std::string& text, const std::string& caption,
                      UINT flags) = 0;
  // The shared open-file dialog: no filter, no title, default options, so a new name may be
  // typed. `fileName` is the name shown at first and, when confirmed, the name chosen.
  virtual bool OpenFile(HWND owner, std::string& fileName) = 0;
  // The save dialog of the commands that write a file the user names: as OpenFile, but it
  // asks before an existing file is replaced.
  virtual bool SaveFile(HWND owner, std::string& fileName) = 0;
};

// The real boxes: MessageBoxW, GetOpenFileNameW and GetSaveFileNameW.
class WinDialogs : public Dialogs {
 public:
  int Message(HWND owner, const std::string& text, const std::string& caption, UINT flags) override;
  bool OpenFile(HWND owner, std::string& fileName) override;
  bool SaveFile(HWND owner, std::string& fileName) override;
};

}  // namespace tallix::app
