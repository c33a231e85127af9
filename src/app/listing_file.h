#pragma once
// The file of "Сохранить дерево": the tree view's lines, one TAB per level below the top.
#include <string>
#include <utility>
#include <vector>

namespace tallix::app {

struct ViewLine {
  int level = 0;
  std::string text;  // UTF-8
};

// Creates or empties the file and writes the listing (code page 1251, CR LF).
void WriteTreeListing(const std::string& fileName, const std::vector<ViewLine>& lines);

}  // namespace tallix::app
