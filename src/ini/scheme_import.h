#pragma once
// The import of a Hopvane network scheme: its client, server and custom units become the
// hosts of the equipment tree.
//
// Scheme file (profile layout), as read:
//   [main]          count = number of units, numbered 0 to count - 1
//   [TAdminUnit<n>] Host = name or address, Caption = label, UnitType = tClient | tServer |
//                   tCustom (exactly; other units are skipped)
// A missing or empty value reads as "0". Nothing else of the file is read.
#include <string>
#include <vector>

#include "base/error.h"
#include "ini/profile_reader.h"
#include "model/tallix.h"

namespace tallix {

TALLIX_EXCEPTION(ESchemeError, Exception);

struct SchemeUnit {
  std::string host;
  std::string caption;
};

// The accepted units in the order of their numbers. Throws ESchemeError for a missing file or
// one without a "count" in [main], EConvertError for a count that is no whole number.
std::vector<SchemeUnit> ReadScheme(ProfileReader& reader, const std::string& fileName);

// Everything an import needs, read and checked: the accepted units and the catalogue's text.
struct PreparedScheme {
  std::vector<SchemeUnit> units;
  std::string catalogue;  // code page 1251; not read when there are no units
};

// Reads the scheme (ReadScheme) and, when it has units, the catalogue (EHostError as
// LoadPropertyList raises it). Touches no tree.
PreparedScheme PrepareSchemeImport(ProfileReader& reader, const std::string& fileName,
                                   const std::string& catalogueFile);
// Replaces the root's hosts by the units, each with the catalogue's classes, all unchecked.
void ReplaceHosts(TTallix& root, const PreparedScheme& scheme);

// Both steps: whatever fails, the tree is left as it was.
void ImportScheme(TTallix& root, ProfileReader& reader, const std::string& fileName,
                  const std::string& catalogueFile);

}  // namespace tallix
