#pragma once
// The lines of the equipment tree view, top to bottom over all levels, and the listing file
// that "Сохранить дерево" writes from them.
#include <string>
#include <vector>

#include "base/byte_sink.h"
#include "model/container.h"
#include "model/state_pictures.h"

namespace tallix {

struct TreeLine {
  int level = 0;  // 0 host, 1 WMI class, 2 value line or empty separator
  std::string text;
  int state = kNoPicture;
  const TContainer* data = nullptr;  // the host or class shown; none for value lines
};

// The nodes the view builds for `root`: every child of the root as a host node, every child
// of a host as a class node with the lines of ItemLines below it.
std::vector<TreeLine> TreeLines(const TContainer& root);
// The same for one host: its own line first, then its classes with their value lines.
std::vector<TreeLine> HostLines(const TContainer& host);
// Appends the lines of `host` to `lines`.
void AppendHostLines(const TContainer& host, std::vector<TreeLine>& lines);

// The picture of a value line's mark (LineMark): 6 added, 8 changed, none otherwise.
int PictureOfMark(int mark);

struct ListingLine {
  int level = 0;
  std::string text;  // UTF-8
};

std::vector<ListingLine> ListingLines(const std::vector<TreeLine>& lines);

// Per line one TAB per level, the text, CR LF; code page 1251 bytes (a character that code
// page lacks becomes '?').
std::string TreeListing(const std::vector<ListingLine>& lines);

// TreeListing(ListingLines(TreeLines(root))), the same bytes, written to `out` host by host
// without the lines or the text held whole.
void WriteTreeListing(const TContainer& root, ByteSink& out);

}  // namespace tallix
