#pragma once
// An edit with its caption label above it, placed together.
#include "app/ui/edit.h"
#include "app/ui/label.h"
#include "app/ui/layout.h"

namespace tallix::ui {

class LabeledEdit {
 public:
  struct Args {
    HWND parent = nullptr;
    int id = 0;  // the edit's; the label takes id + kLabelIdOffset
    std::string label;
    HFONT font = nullptr;
    bool password = false;
  };
  static constexpr int kLabelIdOffset = 500;

  void Create(const Args& args);
  // `r` is the edit's rectangle; the label goes right above it, 16 pixels high (at 96 DPI).
  void AddTo(AnchorLayout& layout, DesignRect r, unsigned anchors = kTopLeft);

  Edit edit;
  Label label;
};

}  // namespace tallix::ui
