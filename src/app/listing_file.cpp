#include "app/listing_file.h"

#include "model/tree_listing.h"
#include "text/files.h"

namespace tallix::app {

void WriteTreeListing(const std::string& fileName, const std::vector<ViewLine>& lines) {
  std::vector<ListingLine> listing;
  listing.reserve(lines.size());
  for (const ViewLine& line : lines) listing.push_back({line.level, line.text});
  WriteWholeFile(fileName, TreeListing(listing));
}

}  // namespace tallix::app
