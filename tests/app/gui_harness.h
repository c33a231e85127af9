#pragma once
// In-process harness of the main window: a data folder of its own, scripted answers to the
// message boxes and the file dialog, and input driven through the controls' own messages.
#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/main_window.h"

namespace tallix::test {

struct ShownMessage {
  std::string text, caption;
  UINT flags = 0;
};

class ScriptedDialogs : public app::Dialogs {
 public:
  int Message(HWND owner, const std::string& text, const std::string& caption, UINT flags) override;
  bool OpenFile(HWND owner, std::string& fileName) override;
  bool SaveFile(HWND owner, std::string& fileName) override;

  // Answers in order; when none is left, message boxes get IDOK and file dialogs cancel.
  std::deque<int> answers;
  std::deque<std::optional<std::string>> files;  // nullopt: the dialog is cancelled
  std::vector<ShownMessage> shown;
  std::vector<std::string> fileDialogStarts;  // the name each file dialog opened with
  std::vector<std::string> fileDialogKinds;   // "open" or "save", for each file dialog
  // Runs inside a message box, while it is "up" (e.g. to look at the window meanwhile).
  std::function<void(const ShownMessage&)> whileShown;

  // Messages shown with the error icon.
  std::vector<std::string> Errors() const;

 private:
  bool AnswerFileDialog(HWND owner, std::string& fileName);
};

// A fresh folder under the temporary folder, removed with its content at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return path_; }  // with its trailing backslash
  std::string File(const std::string& name) const { return path_ + name; }
  // Copies the catalogue of the test programs' folder in.
  void AddCatalogue() const;

 private:
  std::string path_;
};

// Pumps the thread's messages until `done` holds or `timeoutMs` passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);
void Pump(int ms = 0);

void Click(HWND button);
void Command(HWND window, int id);
// Types characters into an edit as the keyboard would: WM_KEYDOWN, WM_CHAR, WM_KEYUP.
void TypeChars(HWND edit, const std::wstring& chars);
void PressKey(HWND hwnd, WORD vk, wchar_t ch = 0);

std::string WindowText(HWND hwnd);
// The texts of a window's static controls, one after the other (a message box keeps its text in
// one, whose id differs between Windows and Wine).
std::string StaticTexts(HWND window);

// Clicks the node's state picture with the mouse (cursor moved there first, as handlers
// read the message position).
void ClickStateIcon(TTreeCheckListView& tree, HTREEITEM node);

// The window, made against a temporary data folder.
class AppUnderTest {
 public:
  // `prepare` runs before the window is made (write db.dat, queue answers...).
  // With `folder`, the window works in that folder instead of one of its own.
  explicit AppUnderTest(std::function<void(TempFolder&, ScriptedDialogs&)> prepare = {},
                        std::unique_ptr<SurveyEngine> engine = {}, TempFolder* folder = nullptr);
  ~AppUnderTest();
  app::MainWindow& Window() { return *window_; }
  HWND Control(int id) { return window_->Control(id); }
  TempFolder& Folder() { return folder_; }
  ScriptedDialogs& Dialogs() { return dialogs_; }
  // Closes as the window's close button does.
  void Close();

 private:
  TempFolder ownFolder_;
  TempFolder& folder_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<app::MainWindow> window_;
};

// Top-level windows of the given class in this session.
int CountWindowsOfClass(const wchar_t* className);

}  // namespace tallix::test
