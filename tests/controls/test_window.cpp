#include "test_window.h"

#include <functional>
#include <stdexcept>

#include "memory_tree.h"

namespace tallix::testing {
namespace {

constexpr wchar_t kClassName[] = L"TallixControlsTestWindow";

void RegisterOnce(WNDPROC proc) {
  static const bool registered = [proc] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    return RegisterClassW(&wc) != 0;
  }();
  if (!registered) throw std::runtime_error("RegisterClass failed");
}

}  // namespace

TestWindow::TestWindow(int width, int height) {
  RegisterOnce(&WindowProc);
  hwnd_ = CreateWindowExW(0, kClassName, L"Дерево", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, width,
                          height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) throw std::runtime_error("CreateWindow failed");
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  RECT client{};
  GetClientRect(hwnd_, &client);
  TreeCheckListViewArgs args;
  args.parent = hwnd_;
  args.bounds = client;
  args.id = 100;
  tree_ = std::make_unique<TTreeCheckListView>(args);
  images_ = CreateCheckImageList(StateImageSize(96));
  tree_->SetStateImages(images_.Get());
  SetForegroundWindow(hwnd_);
  SetFocus(tree_->Handle());
  Pump();
}

TestWindow::~TestWindow() {
  tree_.reset();
  DestroyWindow(hwnd_);
  Pump();
}

LRESULT CALLBACK TestWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NOTIFY && self && self->tree_) {
    LRESULT result = 0;
    if (self->tree_->HandleNotify(reinterpret_cast<NMHDR*>(lParam), result)) return result;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::map<std::string, HTREEITEM> TestWindow::Build(std::string_view notation) {
  std::map<std::string, HTREEITEM> nodes;
  std::function<void(const std::vector<NotationNode>&, HTREEITEM)> add =
      [&](const std::vector<NotationNode>& list, HTREEITEM parent) {
        for (const NotationNode& n : list) {
          HTREEITEM node = tree_->AddChild(parent, n.name);
          tree_->SetStateIndex(node, n.state);
          nodes[n.name] = node;
          add(n.children, node);
        }
      };
  tree_->BeginUpdate();
  add(ParseNotation(notation), nullptr);
  for (HTREEITEM node = tree_->FirstChild(nullptr); node; node = tree_->NextSibling(node)) {
    tree_->Expand(node, true);
  }
  tree_->EndUpdate();
  Pump();
  return nodes;
}

std::string TestWindow::Render() {
  std::function<std::vector<NotationNode>(HTREEITEM)> read = [&](HTREEITEM first) {
    std::vector<NotationNode> list;
    for (HTREEITEM node = first; node; node = tree_->NextSibling(node)) {
      list.push_back({tree_->Text(node), tree_->StateIndex(node), read(tree_->FirstChild(node))});
    }
    return list;
  };
  return RenderNotation(read(tree_->FirstChild(nullptr)));
}

void TestWindow::Pump() {
  MSG msg;
  for (int idle = 0; idle < 3;) {
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      idle = 0;
    } else {
      ++idle;
      Sleep(5);
    }
  }
}

POINT TestWindow::LabelPoint(HTREEITEM node) {
  RECT r{};
  if (!TreeView_GetItemRect(tree_->Handle(), node, &r, TRUE)) {
    throw std::runtime_error("node not visible");
  }
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

POINT TestWindow::StateIconPoint(HTREEITEM node) {
  // Walk left from the label until the hit test reports the state picture; take its middle.
  const POINT label = LabelPoint(node);
  RECT r{};
  TreeView_GetItemRect(tree_->Handle(), node, &r, TRUE);
  int right = -1, left = -1;
  for (int x = r.left - 1; x >= 0; --x) {
    TVHITTESTINFO hit{};
    hit.pt = POINT{x, label.y};
    TreeView_HitTest(tree_->Handle(), &hit);
    const bool onIcon = hit.hItem == node && (hit.flags & TVHT_ONITEMSTATEICON);
    if (onIcon && right < 0) right = x;
    if (onIcon) left = x;
    if (!onIcon && right >= 0) break;
  }
  if (right < 0) throw std::runtime_error("node has no state picture");
  return POINT{(left + right) / 2, label.y};
}

void TestWindow::PostMouse(UINT down, UINT up, WPARAM button, POINT client, WPARAM keys) {
  POINT screen = client;
  ClientToScreen(tree_->Handle(), &screen);
  // The cursor moves through the X server: wait until the move has come back, since the
  // posted messages carry the cursor position of the moment they are posted.
  SetCursorPos(screen.x, screen.y);
  for (int settled = 0, tries = 0; settled < 3 && tries < 200; ++tries) {
    POINT now{};
    GetCursorPos(&now);
    settled = now.x == screen.x && now.y == screen.y ? settled + 1 : 0;
    if (settled == 0) SetCursorPos(screen.x, screen.y);
    Sleep(2);
  }
  const LPARAM at = MAKELPARAM(client.x, client.y);
  PostMessageW(tree_->Handle(), down, button | keys, at);
  PostMessageW(tree_->Handle(), up, keys, at);
  Pump();
}

void TestWindow::Click(POINT client, WPARAM keys) {
  PostMouse(WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, client, keys);
}

void TestWindow::RightClick(POINT client) {
  PostMouse(WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, client, 0);
}

void TestWindow::Key(WORD vk) {
  const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  PostMessageW(tree_->Handle(), WM_KEYDOWN, vk, 1 | (scan << 16));
  PostMessageW(tree_->Handle(), WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
  Pump();
}

}  // namespace tallix::testing
