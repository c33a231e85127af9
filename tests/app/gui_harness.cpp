/*
 * Runs the program's main window inside the test process and plays the person in front of it.
 * AppUnderTest fills a data folder, hands it to the window together with the scripted dialogs, and
 * shows the window. The input helpers then send or post messages to its controls, and the pump
 * functions dispatch what the window has queued until a condition holds or time runs out.
 * Questions the window asks through its dialogs interface are recorded and answered at once from
 * queues, so none of them blocks the test. Teardown closes and destroys the window before its own
 * folder is deleted.
 */
#include "gui_harness.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <chrono>
#include <cstring>

#include "app/ui/win_text.h"

namespace tallix::test {

int ScriptedDialogs::Message(HWND, const std::string& text, const std::string& caption,
                             UINT flags) {
  shown.push_back({text, caption, flags});
  if (whileShown) whileShown(shown.back());
  // The queue is read only after whileShown has returned, so the callback can still push the
  // answer to this very box.
  if (answers.empty()) return IDOK;
  const int answer = answers.front();
  answers.pop_front();
  return answer;
}

bool ScriptedDialogs::OpenFile(HWND owner, std::string& fileName) {
  fileDialogKinds.push_back("open");
  return AnswerFileDialog(owner, fileName);
}

bool ScriptedDialogs::SaveFile(HWND owner, std::string& fileName) {
  fileDialogKinds.push_back("save");
  return AnswerFileDialog(owner, fileName);
}

bool ScriptedDialogs::AnswerFileDialog(HWND, std::string& fileName) {
  fileDialogStarts.push_back(fileName);
  if (files.empty()) return false;
  std::optional<std::string> answer = files.front();
  files.pop_front();
  // A nullopt entry is used up too: with {nullopt, "a.dat"} the first dialog is cancelled and
  // leaves fileName as it was, and the second returns a.dat.
  if (!answer) return false;
  fileName = *answer;
  return true;
}

std::vector<std::string> ScriptedDialogs::Errors() const {
  std::vector<std::string> errors;
  // The icon is a field of several bits, not one flag: MB_ICONWARNING (0x30) contains the bit of
  // MB_ICONERROR (0x10), so the mask has to be applied before comparing.
  for (const ShownMessage& m : shown)
    if ((m.flags & MB_ICONMASK) == MB_ICONERROR) errors.push_back(m.text);
  return errors;
}

TempFolder::TempFolder() {
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  static int counter = 0;
  for (;;) {
    std::wstring candidate = std::wstring(base) + L"tallix-app-" +
                             std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(++counter);
    // The process id keeps test programs running side by side apart, and the shared counter keeps
    // folders within one program apart. A name left by an earlier run fails here and the next
    // number is tried.
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = platform::Narrow(candidate) + "\\";
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::wstring from = platform::Wide(path_.substr(0, path_.size() - 1));
  from.push_back(L'\0');  // double-zero terminated list
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
}

void TempFolder::AddCatalogue() const {
  CopyFileW(L"WMI.lst", platform::Wide(File("WMI.lst")).c_str(), FALSE);
}

void Pump(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The body runs at least once, so Pump() with 0 ms dispatches what is already queued and returns
  // without waiting.
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (ms > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    // The condition is asked once more at the deadline, so one that has just come true is not
    // reported as a timeout.
    if (std::chrono::steady_clock::now() >= end) return done();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

// Sent, not posted: the button's handler has finished when Click returns, and a test may look at
// the result on its next line.
void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

void Command(HWND window, int id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void PressKey(HWND hwnd, WORD vk, wchar_t ch) {
  // The messages go straight to the window and skip TranslateMessage, so WM_CHAR has to be
  // supplied by hand. In lParam the low word is the repeat count and the scan code starts at bit
  // 16; bits 30 and 31 mark a key that was down and is now released.
  const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  SendMessageW(hwnd, WM_KEYDOWN, vk, 1 | (scan << 16));
  if (ch) SendMessageW(hwnd, WM_CHAR, ch, 1 | (scan << 16));
  SendMessageW(hwnd, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

void TypeChars(HWND edit, const std::wstring& chars) {
  for (wchar_t ch : chars) {
    // VkKeyScanW returns -1 when the current layout has no key for the character, such as a
    // Cyrillic letter on a US layout; the character still arrives through WM_CHAR.
    const SHORT vk = VkKeyScanW(ch);
    PressKey(edit, vk == -1 ? 0 : LOBYTE(vk), ch);
  }
}

std::string WindowText(HWND hwnd) { return ui::GetText(hwnd); }

std::string StaticTexts(HWND window) {
  std::string text;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM lp) -> BOOL {
        wchar_t name[64];
        if (GetClassNameW(child, name, 64) && lstrcmpiW(name, L"Static") == 0)
          *reinterpret_cast<std::string*>(lp) += WindowText(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

void ClickStateIcon(TTreeCheckListView& tree, HTREEITEM node) {
  HWND hwnd = tree.Handle();
  RECT label{};
  std::memcpy(&label, &node, sizeof node);  // TVM_GETITEMRECT takes the node in the rectangle
  // TRUE asks for the rectangle of the text alone, not of the whole row, so the search to the left
  // starts at the text's edge.
  SendMessageW(hwnd, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
  const int y = (label.top + label.bottom) / 2;
  // The state picture lies left of the label: find it by hit-testing.
  for (int x = label.left - 1; x >= 0; --x) {
    TVHITTESTINFO hit{};
    hit.pt = {x, y};
    SendMessageW(hwnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.hItem == node && (hit.flags & TVHT_ONITEMSTATEICON)) {
      POINT screen = hit.pt;
      ClientToScreen(hwnd, &screen);
      SetCursorPos(screen.x, screen.y);
      Pump(30);  // the move reaches the tree before the press, as with a real mouse
      const LPARAM at = MAKELPARAM(x, y);
      // The release is queued before the press is dispatched, so a loop that tracks the button
      // finds it waiting.
      PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
      PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
      Pump(50);
      // Two clicks in a row must not make a double click.
      Sleep(GetDoubleClickTime() / 4);
      return;
    }
  }
  ADD_FAILURE_AT(__FILE__, __LINE__);
}

AppUnderTest::AppUnderTest(std::function<void(TempFolder&, ScriptedDialogs&)> prepare,
                           std::unique_ptr<SurveyEngine> engine, TempFolder* folder)
    : folder_(folder ? *folder : ownFolder_) {
  if (prepare) prepare(folder_, dialogs_);
  app::MainWindowOptions options;
  options.dataFolder = folder_.Path();
  options.dialogs = &dialogs_;
  options.engine = std::move(engine);
  options.quitOnClose = false;
  window_ = std::make_unique<app::MainWindow>(std::move(options));
  window_->Show(SW_SHOW);
  Pump();
}

AppUnderTest::~AppUnderTest() {
  // A test may have closed the window itself. Otherwise it is closed while dialogs_ and the folder
  // still exist, as closing may use both.
  if (window_ && !window_->Closed()) Close();
  window_.reset();
  Pump();
}

void AppUnderTest::Close() {
  SendMessageW(window_->Handle(), WM_CLOSE, 0, 0);
  Pump();
}

int CountWindowsOfClass(const wchar_t* className) {
  struct Search {
    const wchar_t* name;
    int count;
  } search{className, 0};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t name[256];
        // The whole session is enumerated, so a window of another process counts as well.
        if (GetClassNameW(hwnd, name, 256) && lstrcmpW(name, s->name) == 0) ++s->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}

}  // namespace tallix::test
