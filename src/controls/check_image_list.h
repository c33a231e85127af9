#pragma once
// The state pictures of the check-box tree view, drawn in code:
//   0 empty, 1 sunken empty box, 2 box with a black tick, 3 box with a light grey tick,
//   4 empty radio button, 5 radio button with a dot, 6 green plus, 7 red minus,
//   8 green ring of arrows, 9 blue triangle pointing right.
// Picture N sits at index N, so a node's state index picks it directly.
#include <windows.h>
// (needs windows.h first)
#include <commctrl.h>

namespace tallix {

inline constexpr int kCheckPictureCount = 10;

// Owns one image list; move-only.
class ImageListOwner {
 public:
  ImageListOwner() = default;
  explicit ImageListOwner(HIMAGELIST list) : list_(list) {}
  ~ImageListOwner() { Reset(); }
  ImageListOwner(ImageListOwner&& other) noexcept : list_(other.Release()) {}
  ImageListOwner& operator=(ImageListOwner&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ImageListOwner(const ImageListOwner&) = delete;
  ImageListOwner& operator=(const ImageListOwner&) = delete;

  HIMAGELIST Get() const { return list_; }
  explicit operator bool() const { return list_ != nullptr; }
  HIMAGELIST Release() {
    HIMAGELIST list = list_;
    list_ = nullptr;
    return list;
  }
  void Reset(HIMAGELIST list = nullptr) {
    if (list_) ImageList_Destroy(list_);
    list_ = list;
  }

 private:
  HIMAGELIST list_ = nullptr;
};

// Picture size for a display of `dpi` dots per inch: 16 at 96.
int StateImageSize(unsigned dpi);

// The ten pictures at `size` x `size` pixels, with a transparency mask (room for 14, growing
// by 4). Throws tallix::Exception when the list cannot be made.
ImageListOwner CreateCheckImageList(int size = 16);

}  // namespace tallix
