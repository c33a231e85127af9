#pragma once
// The import of a Hopvane network scheme: its client, server and custom units become the
// hosts of the equipment tree.
//
// Scheme file (profile layout), as read:
//   [main]          count = number of units, numbered 0 to count - 1
//   [TAdminUnit<n>] Host = name or address, Caption = label, UnitType = tClient | tServer |
//                   tCustom (exactly; other units are skipped)
// A missing or empty value reads as "0". Nothing else of the file is read.
// An import that would replace the hosts of a tree by none (a count of 0 or less, no unit of
// an accepted type) is refused unless asked for: that loses every host.
#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "ini/profile_reader.h"
#include "model/tallix.h"

namespace tallix {

TALLIX_EXCEPTION(ESchemeError, Exception);
// The scheme has no unit to take the place of the tree's hosts.
TALLIX_EXCEPTION(EEmptySchemeError, ESchemeError);

struct SchemeUnit {
  std::string host;
  std::string caption;
};

struct SchemeContent {
  int32_t count = 0;  // as [main] says
  std::vector<SchemeUnit> units;
};

// The accepted units in the order of their numbers. Throws ESchemeError for a missing file or
// one without a "count" in [main], EConvertError for a count that is no whole number.
SchemeContent ReadScheme(ProfileReader& reader, const std::string& fileName);

// Everything an import needs, read and checked: the accepted units and the catalogue's text.
struct PreparedScheme {
  std::string fileName;
  int32_t count = 0;
  std::vector<SchemeUnit> units;
  std::string catalogue;  // code page 1251; not read when there are no units
};

// Reads the scheme (ReadScheme) and, when it has units, the catalogue (EHostError as
// LoadPropertyList raises it). Touches no tree.
PreparedScheme PrepareSchemeImport(ProfileReader& reader, const std::string& fileName,
                                   const std::string& catalogueFile);
// Why the import would leave the tree without a host although it has some (the message of
// EEmptySchemeError, naming the file); empty when it keeps or brings at least one.
std::string WhyImportEmptiesTheTree(const TTallix& root, const PreparedScheme& scheme);
// Replaces the root's hosts by the units, each with the catalogue's classes, all unchecked.
void ReplaceHosts(TTallix& root, const PreparedScheme& scheme);

enum class EmptyScheme { Refuse, Allow };
// Both steps: whatever fails, the tree is left as it was. Returns the number of hosts made.
size_t ImportScheme(TTallix& root, ProfileReader& reader, const std::string& fileName,
                    const std::string& catalogueFile, EmptyScheme empty = EmptyScheme::Refuse);

}  // namespace tallix
