// A picture of each tab, for a person to look at: <build>/artifacts/tab<N>.png.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "gui_harness.h"
#include "png_writer.h"
#include "screen_capture.h"
#include "store/codec.h"
#include "store/store.h"
#include "tree_builder.h"

namespace tallix::test {
namespace {

TEST(Screenshot, EachTab) {
  AppUnderTest app([](TempFolder& f, ScriptedDialogs&) {
    TTallix root;
    UseStoreCodec(root);
    for (const char* name : {"srv-01", "pc-buh"}) {
      THost* host = testing::AddHost(root, {.name = name, .caption = name, .enabled = true});
      TItem* bios =
          testing::AddClass(*host, {.name = "Win32_BIOS", .caption = "BIOS", .enabled = true});
      testing::AddValue(*bios, {.name = "Version", .caption = "Версия", .values = {"A01"}});
    }
    SaveToFile(root, f.File("db.dat"), true);
  });
  HWND hwnd = app.Window().Handle();
  TTreeCheckListView& tree = app.Window().TreeView();
  tree.Expand(tree.FirstChild(nullptr), true);
  CreateDirectoryW(L"..\\artifacts", nullptr);
  for (int tab = 0; tab < 4; ++tab) {
    app.Window().PageControl().Select(tab);
    SetForegroundWindow(hwnd);
    RedrawWindow(hwnd, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    Pump(200);
    int w = 0, h = 0;
    const std::vector<uint8_t> rgb = Capture(hwnd, w, h);
    ASSERT_GT(w, 0);
    EXPECT_TRUE(WritePng("..\\artifacts\\tab" + std::to_string(tab) + ".png", w, h, rgb));
  }
  // The edit panel over the tree.
  app.Window().PageControl().Select(app::tsTree);
  tree.Select(tree.FirstChild(nullptr));
  Command(hwnd, app::kTreeEdit);
  RedrawWindow(hwnd, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  Pump(200);
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = Capture(hwnd, w, h);
  EXPECT_TRUE(WritePng("..\\artifacts\\tab0-edit.png", w, h, rgb));
}

// After the window grows, the controls that moved are painted at their new place at once,
// not when the mouse passes over them.
TEST(Screenshot, EverythingRepaintsAfterASizeChange) {
  AppUnderTest app([](TempFolder&, ScriptedDialogs& d) { d.answers = {IDCANCEL}; });
  HWND hwnd = app.Window().Handle();
  SetForegroundWindow(hwnd);
  RECT before{};
  GetWindowRect(hwnd, &before);
  SetWindowPos(hwnd, nullptr, before.left, 10, before.right - before.left + 150,
               before.bottom - before.top + 200, SWP_NOZORDER);
  Pump(200);
  HWND button = app.Control(app::kEnumButton);
  RECT rc{};
  GetWindowRect(button, &rc);
  RECT window{};
  GetWindowRect(hwnd, &window);
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = Capture(hwnd, w, h);
  // The button's caption is dark on the light face: its rectangle holds both.
  int dark = 0, light = 0;
  for (int y = rc.top - window.top; y < rc.bottom - window.top; ++y) {
    for (int x = rc.left - window.left; x < rc.right - window.left; ++x) {
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      const int sum = p[0] + p[1] + p[2];
      if (sum < 200) ++dark;
      if (sum > 500) ++light;
    }
  }
  EXPECT_GT(dark, 10);
  EXPECT_GT(light, 100);
  EXPECT_TRUE(SaveScreenshot(hwnd, "tab0-resized"));
}

}  // namespace
}  // namespace tallix::test
