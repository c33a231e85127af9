#include "controls/check_image_list.h"

#include <gtest/gtest.h>

#include "pixels.h"

namespace tallix::testing {
namespace {

TEST(CheckImageList, SizeFollowsTheDisplay) {
  const struct {
    unsigned dpi;
    int size;
  } kCases[] = {{96, 16}, {120, 20}, {144, 24}, {192, 32}, {0, 16}, {72, 16}};
  for (const auto& c : kCases) EXPECT_EQ(StateImageSize(c.dpi), c.size) << c.dpi;
}

constexpr COLORREF kClear = CLR_NONE;  // the background shows through
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kGreyTick = RGB(168, 168, 168);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kRed = RGB(220, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 224);

struct Probe {
  int picture;
  double x, y;  // on the 16 x 16 design grid
  COLORREF expected;
};

constexpr Probe kProbes[] = {
    {0, 1, 1, kClear},
    {0, 8, 8, kClear},
    {0, 14, 14, kClear},
    // Box: dark top and left edge, white face and outer bottom-right edge.
    {1, 0, 0, kClear},
    {1, 2, 8, kShadow},
    {1, 8, 2, kShadow},
    {1, 8, 8, kWhite},
    {1, 14, 8, kWhite},
    {1, 15, 8, kClear},
    {2, 7, 10, kBlack},
    {2, 11, 6, kBlack},
    {2, 2, 8, kShadow},
    {2, 10, 11, kWhite},
    {3, 7, 10, kGreyTick},
    {3, 11, 6, kGreyTick},
    {3, 2, 8, kShadow},
    // Radio buttons are round: the box's corners stay clear.
    {4, 8, 8, kWhite},
    {4, 2, 2, kClear},
    {4, 13, 13, kClear},
    {4, 0, 8, kClear},
    {5, 8, 8, kBlack},
    {5, 2, 2, kClear},
    {5, 8, 11, kWhite},
    {6, 8, 8, kGreen},
    {6, 8, 4, kGreen},
    {6, 4, 7, kGreen},
    {6, 4, 4, kClear},
    {7, 8, 7, kRed},
    {7, 8, 4, kClear},
    {7, 2, 7, kClear},
    {8, 3, 8, kGreen},
    {8, 8, 12, kGreen},
    {8, 8, 8, kClear},
    {8, 0, 15, kClear},
    {9, 6, 8, kBlue},
    {9, 12, 4, kClear},
    {9, 3, 8, kClear},
};

TEST(CheckImageList, TenMaskedPicturesAtEverySize) {
  for (int size : {16, 24, 32}) {
    SCOPED_TRACE(size);
    ImageListOwner list = CreateCheckImageList(size);
    ASSERT_TRUE(list);
    EXPECT_EQ(ImageList_GetImageCount(list.Get()), kCheckPictureCount);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list.Get(), &cx, &cy);
    EXPECT_EQ(cx, size);
    EXPECT_EQ(cy, size);
    for (const Probe& probe : kProbes) {
      const Pixels onWhite = DrawImage(list.Get(), probe.picture, kWhite);
      const Pixels onBlack = DrawImage(list.Get(), probe.picture, kBlack);
      const int x = static_cast<int>((probe.x + 0.5) * size / 16);
      const int y = static_cast<int>((probe.y + 0.5) * size / 16);
      SCOPED_TRACE(::testing::Message()
                   << "picture " << probe.picture << " at " << probe.x << "," << probe.y);
      if (probe.expected == kClear) {
        EXPECT_EQ(onWhite.At(x, y), kWhite);
        EXPECT_EQ(onBlack.At(x, y), kBlack);
      } else {
        EXPECT_EQ(onWhite.At(x, y), probe.expected);
        EXPECT_EQ(onBlack.At(x, y), probe.expected);
      }
    }
  }
}

TEST(CheckImageList, OwnerDestroysAndHandsOver) {
  ImageListOwner a = CreateCheckImageList(16);
  HIMAGELIST raw = a.Get();
  ImageListOwner b = std::move(a);
  EXPECT_EQ(a.Get(), nullptr);
  EXPECT_EQ(b.Get(), raw);
  EXPECT_EQ(ImageList_GetImageCount(b.Get()), kCheckPictureCount);
}

}  // namespace
}  // namespace tallix::testing
