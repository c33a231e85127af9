#pragma once
// Report-style list view: rows of texts under column headers, several rows selectable, the
// first column's text editable in place (LVN_ENDLABELEDIT reaches the parent's WM_NOTIFY).
#include <windows.h>

#include <string>
#include <vector>

namespace tallix::ui {

struct ListViewArgs {
  HWND parent = nullptr;
  int id = 0;
  HFONT font = nullptr;
  std::vector<std::string> columns;  // header captions, in order
  bool editLabels = true;
  bool multiSelect = true;
};

class ListView {
 public:
  void Create(const ListViewArgs& args);
  HWND Handle() const { return hwnd_; }

  int Count() const;
  // Appends a row (texts by column; missing ones empty); returns its index.
  int Append(const std::vector<std::string>& texts);
  std::string Text(int row, int column) const;
  void SetText(int row, int column, const std::string& text);
  void Clear();

  bool IsSelected(int row) const;
  void Select(int row, bool selected);
  void SelectAll();
  std::vector<int> SelectedRows() const;  // in row order
  void EnsureVisible(int row);            // a partly visible row counts as visible

  // Each column as wide as its widest text or its header, whichever is wider, with the
  // control's margins. The widths are kept up as rows come and go, so this costs no pass
  // over the rows.
  void SizeColumnsToContent();

  // Drawing suspended from the first BeginUpdate to the matching EndUpdate; the list is
  // redrawn once at the end.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return updates_ > 0; }

  // Starts editing a row's caption in place; returns the edit box.
  HWND EditLabel(int row);

 private:
  int TextWidth(const std::string& text) const;
  void Measure(int column, const std::string& text);

  HWND hwnd_ = nullptr;
  int columns_ = 0;
  int updates_ = 0;
  std::vector<int> widths_;        // the widest text of each column so far, headers included
  std::vector<int> headerWidths_;  // each header's text
};

}  // namespace tallix::ui
