#include <gtest/gtest.h>

#include <string>

#include "controls/check_image_list.h"
#include "pixels.h"
#include "png_writer.h"
#include "test_window.h"

namespace tallix::testing {
namespace {

bool HasColour(const Pixels& p, RECT area, COLORREF colour) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (p.At(x, y) == colour) return true;
    }
  }
  return false;
}

// Below the window: every picture at 16, 24 and 32 pixels, each enlarged four times, so the
// pictures can be looked at closely.
Pixels WithEnlargedPictures(const Pixels& window) {
  constexpr int kZoom = 4;
  constexpr int kSizes[] = {16, 24, 32};
  int stripHeight = 0;
  for (int size : kSizes) stripHeight += size * kZoom + 8;
  Pixels out{std::max(window.width, kCheckPictureCount * (32 * kZoom + 8)),
             window.height + 8 + stripHeight,
             {}};
  out.data.assign(static_cast<size_t>(out.width) * out.height, RGB(236, 236, 236));
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) out.At(x, y) = window.At(x, y);
  }
  int top = window.height + 8;
  for (int size : kSizes) {
    ImageListOwner list = CreateCheckImageList(size);
    for (int i = 0; i < kCheckPictureCount; ++i) {
      const Pixels picture = DrawImage(list.Get(), i, RGB(255, 255, 255));
      const int left = i * (32 * kZoom + 8);
      for (int y = 0; y < size * kZoom; ++y) {
        for (int x = 0; x < size * kZoom; ++x) {
          out.At(left + x, top + y) = picture.At(x / kZoom, y / kZoom);
        }
      }
    }
    top += size * kZoom + 8;
  }
  return out;
}

TEST(Screenshot, TreeShowsEveryPicture) {
  TestWindow window(300, 330);
  TTreeCheckListView& tree = window.Tree();
  std::vector<HTREEITEM> nodes;
  for (int state = 0; state < kCheckPictureCount; ++state) {
    nodes.push_back(tree.AddChild(nullptr, "Картинка " + std::to_string(state)));
    tree.SetStateIndex(nodes.back(), state);
  }
  HTREEITEM host = tree.AddChild(nullptr, "Сервер");
  tree.SetStateIndex(host, check::kPartlyChecked);
  HTREEITEM bios = tree.AddChild(host, "Win32_BIOS");
  tree.SetStateIndex(bios, check::kChecked);
  tree.SetStateIndex(tree.AddChild(bios, "Версия: 1.0"), 6);
  tree.SetStateIndex(tree.AddChild(host, "Win32_Processor"), check::kUnchecked);
  tree.Expand(host, true);
  // Two selected nodes: the caret and one added with Ctrl+click.
  window.Click(window.LabelPoint(nodes[2]));
  window.Click(window.LabelPoint(bios), MK_CONTROL);
  UpdateWindow(window.Handle());
  window.Pump();

  const Pixels shot = CaptureWindow(window.Handle());
  CreateDirectoryW(L"..\\artifacts", nullptr);
  const Pixels sheet = WithEnlargedPictures(shot);
  std::vector<uint8_t> rgb;
  for (COLORREF c : sheet.data) rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
  EXPECT_TRUE(
      tallix::test::WritePng("..\\artifacts\\controls.png", sheet.width, sheet.height, rgb));

  // The control draws each node's picture left of its text.
  POINT origin{0, 0};
  ClientToScreen(tree.Handle(), &origin);
  RECT frame{};
  GetWindowRect(window.Handle(), &frame);
  auto iconArea = [&](HTREEITEM node) {
    RECT r{};
    TreeView_GetItemRect(tree.Handle(), node, &r, TRUE);
    const int dx = origin.x - frame.left, dy = origin.y - frame.top;
    return RECT{r.left - 20 + dx, r.top + dy, r.left + dx, r.bottom + dy};
  };
  const struct {
    int state;
    COLORREF colour;
  } kMarks[] = {{2, RGB(0, 0, 0)}, {6, RGB(0, 160, 0)}, {7, RGB(220, 0, 0)}, {9, RGB(0, 0, 224)}};
  for (const auto& mark : kMarks) {
    EXPECT_TRUE(HasColour(shot, iconArea(nodes[mark.state]), mark.colour)) << mark.state;
  }
  EXPECT_FALSE(HasColour(shot, iconArea(nodes[1]), RGB(0, 0, 0)));
}

}  // namespace
}  // namespace tallix::testing
