#include "app/ui/list_view.h"

#include <commctrl.h>

#include <algorithm>

#include "app/ui/child.h"
#include "platform/wide.h"

namespace tallix::ui {

void ListView::Create(const ListViewArgs& args) {
  DWORD style = WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS;
  if (args.editLabels) style |= LVS_EDITLABELS;
  if (!args.multiSelect) style |= LVS_SINGLESEL;
  hwnd_ = CreateChild({args.parent, WC_LISTVIEWW, "", style, 0, args.id, args.font});
  ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  columns_ = 0;
  widths_.clear();
  headerWidths_.clear();
  for (const std::string& column : args.columns) {
    // Some header controls clip their text at its measured width, which cuts a last glyph
    // that reaches past it ("Комментарии" lost half its last letter): a blank ends each one.
    const std::string caption = column + " ";
    std::wstring text = platform::Wide(caption);
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = text.data();
    c.cx = 80;
    c.iSubItem = columns_;
    SendMessageW(hwnd_, LVM_INSERTCOLUMNW, columns_, reinterpret_cast<LPARAM>(&c));
    widths_.push_back(TextWidth(column));
    headerWidths_.push_back(TextWidth(caption));
    ++columns_;
  }
  SizeColumnsToContent();
}

int ListView::Count() const {
  return static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0));
}

int ListView::Append(const std::vector<std::string>& texts) {
  std::wstring first = platform::Wide(texts.empty() ? std::string() : texts[0]);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = Count();
  item.pszText = first.data();
  const int row =
      static_cast<int>(SendMessageW(hwnd_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) return row;
  for (int c = 0; c < columns_ && c < static_cast<int>(texts.size()); ++c) {
    if (c > 0 && !texts[c].empty()) SetText(row, c, texts[c]);
    Measure(c, texts[c]);
  }
  return row;
}

std::string ListView::Text(int row, int column) const {
  // The control copies at most the size given: grow until the text fits.
  std::wstring buffer(256, L'\0');
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    const int n = static_cast<int>(
        SendMessageW(hwnd_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    if (n < static_cast<int>(buffer.size()) - 1)
      return platform::Narrow(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}

void ListView::SetText(int row, int column, const std::string& text) {
  std::wstring wide = platform::Wide(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  SendMessageW(hwnd_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  Measure(column, text);
}

int ListView::TextWidth(const std::string& text) const {
  const std::wstring wide = platform::Wide(text);
  return static_cast<int>(
      SendMessageW(hwnd_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

void ListView::Measure(int column, const std::string& text) {
  if (column >= 0 && column < static_cast<int>(widths_.size()) && !text.empty())
    widths_[column] = std::max(widths_[column], TextWidth(text));
}

void ListView::Clear() {
  SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
  // Back to the headers' widths.
  for (int c = 0; c < columns_; ++c) {
    wchar_t caption[256] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = caption;
    column.cchTextMax = 256;
    SendMessageW(hwnd_, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    widths_[c] = TextWidth(platform::Narrow(caption));
  }
}

bool ListView::IsSelected(int row) const {
  return (SendMessageW(hwnd_, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
}

void ListView::Select(int row, bool selected) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = selected ? LVIS_SELECTED : 0;
  SendMessageW(hwnd_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

void ListView::SelectAll() { Select(-1, true); }  // row -1: every row

std::vector<int> ListView::SelectedRows() const {
  std::vector<int> rows;
  for (int row = -1;
       (row = static_cast<int>(SendMessageW(hwnd_, LVM_GETNEXTITEM, row, LVNI_SELECTED))) >= 0;)
    rows.push_back(row);
  return rows;
}

void ListView::EnsureVisible(int row) { SendMessageW(hwnd_, LVM_ENSUREVISIBLE, row, TRUE); }

void ListView::SizeColumnsToContent() {
  // The padding the control draws on both sides of a text (and of the first column's label).
  const int dpi = static_cast<int>(GetDpiForWindow(hwnd_));
  // A header draws its text inside its margins and, as a button, within a raised edge on
  // either side: more room than a row's text needs. Before the header is laid out it reports
  // no margin; its default is three edges.
  const int edge = GetSystemMetricsForDpi(SM_CXEDGE, static_cast<UINT>(dpi));
  HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
  const int headerMargin = std::max(
      header ? static_cast<int>(SendMessageW(header, HDM_GETBITMAPMARGIN, 0, 0)) : 0, 3 * edge);
  const int headerFrame = 2 * headerMargin + 2 * edge;
  for (int c = 0; c < columns_; ++c) {
    const int margin = MulDiv(c == 0 ? 16 : 14, dpi, 96);
    SendMessageW(hwnd_, LVM_SETCOLUMNWIDTH, c,
                 std::max(widths_[c] + margin, headerWidths_[c] + headerFrame));
  }
}

void ListView::BeginUpdate() {
  if (updates_++ == 0) SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
}

void ListView::EndUpdate() {
  if (updates_ == 0 || --updates_ > 0) return;
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

HWND ListView::EditLabel(int row) {
  SetFocus(hwnd_);
  return reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_EDITLABELW, row, 0));
}

}  // namespace tallix::ui
