// A picture of each tab, for a person to look at: <build>/artifacts/tab<N>.png.
#include <gtest/gtest.h>

#include "app/command_ids.h"
#include "gui_harness.h"
#include "png_writer.h"
#include "store/codec.h"
#include "store/store.h"
#include "tree_builder.h"

namespace tallix::test {
namespace {

// The window as the screen shows it, title and menu included.
std::vector<uint8_t> Capture(HWND hwnd, int& width, int& height) {
  RECT rc{};
  GetWindowRect(hwnd, &rc);
  width = rc.right - rc.left;
  height = rc.bottom - rc.top;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  BitBlt(dc, 0, 0, width, height, screen, rc.left, rc.top, SRCCOPY);
  GdiFlush();
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  const auto* px = static_cast<const uint8_t*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgb[i * 3] = px[i * 4 + 2];
    rgb[i * 3 + 1] = px[i * 4 + 1];
    rgb[i * 3 + 2] = px[i * 4];
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return rgb;
}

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

}  // namespace
}  // namespace tallix::test
