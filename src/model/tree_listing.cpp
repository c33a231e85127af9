#include "model/tree_listing.h"

#include <algorithm>

#include "model/hash.h"
#include "model/item_lines.h"
#include "text/cp1251.h"

namespace tallix {

int PictureOfMark(int mark) {
  switch (mark) {
    case kAdded:
      return kAddedLine;
    case kChanged:
      return kChangedLine;
    default:
      return kNoPicture;
  }
}

void AppendHostLines(const TContainer& host, std::vector<TreeLine>& lines) {
  const size_t hostLine = lines.size();
  lines.push_back({0, host.Caption, host.Enabled ? kChecked : kUnchecked, &host});
  for (const TContainer* item : host.Children()) {
    lines.push_back({1, item->Caption, item->Enabled ? kChecked : kUnchecked, item});
    // A host left unchecked over a checked class is shown greyed.
    if (item->Enabled && lines[hostLine].state == kUnchecked)
      lines[hostLine].state = kPartlyChecked;
    for (MarkedLine& line : ItemLines(*item))
      lines.push_back({2, std::move(line.text), PictureOfMark(line.mark), nullptr});
  }
}

std::vector<TreeLine> HostLines(const TContainer& host) {
  std::vector<TreeLine> lines;
  AppendHostLines(host, lines);
  return lines;
}

std::vector<TreeLine> TreeLines(const TContainer& root) {
  std::vector<TreeLine> lines;
  for (const TContainer* host : root.Children()) AppendHostLines(*host, lines);
  return lines;
}

std::vector<ListingLine> ListingLines(const std::vector<TreeLine>& lines) {
  std::vector<ListingLine> out;
  out.reserve(lines.size());
  for (const TreeLine& line : lines) out.push_back({line.level, line.text});
  return out;
}

std::string TreeListing(const std::vector<ListingLine>& lines) {
  std::string out;
  for (const ListingLine& line : lines) {
    out.append(line.level > 0 ? static_cast<size_t>(line.level) : 0, '\t');
    out += Utf8ToCp1251(line.text);
    out += "\r\n";
  }
  return out;
}

namespace {

void WriteListingLine(ByteSink& out, int level, std::string_view text) {
  std::string& b = out.Buffer();
  b.append(static_cast<size_t>(level), '\t');
  AppendUtf8AsCp1251(b, text);
  b += "\r\n";
}

}  // namespace

void WriteTreeListing(const TContainer& root, ByteSink& out) {
  // A property with lines left, and its caption in code page 1251, made once for its lines.
  struct Open {
    const TContainer* value;
    std::string caption;
  };
  std::vector<Open> open;
  for (const TContainer* host : root.Children()) {
    WriteListingLine(out, 0, host->Caption);
    for (const TContainer* item : host->Children()) {
      WriteListingLine(out, 1, item->Caption);
      // ItemLines' order: for each instance i, "Caption: line i" of every property that has a
      // line i, an empty line between instances.
      open.clear();
      for (const TContainer* child : item->Children())
        if (!child->Values.Empty()) open.push_back({child, Utf8ToCp1251(child->Caption)});
      for (int i = 0; !open.empty(); ++i) {
        std::string& b = out.Buffer();
        if (i > 0) b += "\t\t\r\n";
        for (const Open& o : open) {
          b += "\t\t";
          b += o.caption;
          b += ": ";
          AppendUtf8AsCp1251(b, o.value->Values[i]);
          b += "\r\n";
        }
        std::erase_if(open, [i](const Open& o) { return o.value->Values.Count() <= i + 1; });
      }
    }
    out.Written();
  }
}

}  // namespace tallix
