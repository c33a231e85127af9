#pragma once
// A top-level window holding one check-box tree view, driven with real messages: clicks are
// posted at a screen position after moving the cursor there, so the control's handlers read
// the same point through GetMessagePos().
#include <windows.h>
// (needs windows.h first)
#include <commctrl.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/check_image_list.h"
#include "controls/tree_check_list_view.h"

namespace tallix::testing {

class TestWindow {
 public:
  TestWindow(int width = 320, int height = 360);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  TTreeCheckListView& Tree() { return *tree_; }

  // Builds the nodes of a notation (see memory_tree.h), each node's text its name, all
  // expanded; returns the nodes by name.
  std::map<std::string, HTREEITEM> Build(std::string_view notation);
  // The tree in the same notation, read back from the native control.
  std::string Render();

  // Runs every message waiting, including those the handled ones post.
  void Pump();
  POINT StateIconPoint(HTREEITEM node);  // client coordinates
  POINT LabelPoint(HTREEITEM node);
  void Click(POINT client, WPARAM keys = 0);
  void RightClick(POINT client);
  void Key(WORD vk);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void PostMouse(UINT down, UINT up, WPARAM button, POINT client, WPARAM keys);

  HWND hwnd_ = nullptr;
  ImageListOwner images_;
  std::unique_ptr<TTreeCheckListView> tree_;
};

}  // namespace tallix::testing
