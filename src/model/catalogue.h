#pragma once
// The property catalogue "WMI.lst": one WMI class per section, one property per entry.
#include <exception>
#include <string>
#include <string_view>

#include "base/error.h"
#include "model/container.h"
#include "model/tallix.h"

namespace tallix {

TALLIX_EXCEPTION(EHostError, Exception);

// The catalogue's file name; the window and tallixctl look for it beside the program.
inline constexpr char kCatalogueFileName[] = "WMI.lst";
// That file beside the running program.
std::string ProgramCatalogueFile();

// Appends the catalogue's classes and properties to `container`. The file is code page
// 1251; a file that cannot be opened raises EHostError and adds nothing.
void LoadPropertyList(TContainer& container, const std::string& fileName);
// The same grammar on the file's content (code page 1251 bytes).
void LoadPropertyListFromText(TContainer& container, std::string_view text);

// A host to be made with the catalogue's classes.
struct NewHost {
  std::string name;
  std::string caption;
  std::string description;
  // A host from a command line is meant to be surveyed next: it and every class it gets are
  // enabled. The window's hosts come unchecked.
  bool enabled = false;
};

// Appends a host to the end of `root` with every class and property of the catalogue text
// (the file's code page 1251 bytes, as ReadCatalogue gives them).
THost& AddCatalogueHost(TTallix& root, const NewHost& spec, std::string_view catalogueText);
// The same, with the catalogue read from its file, as the window makes a host. A file that
// cannot be read leaves the host appended without classes and its EHostError in `failure`:
// the window shows that host all the same, then the message.
THost& AddCatalogueHostFromFile(TTallix& root, const NewHost& spec,
                                const std::string& catalogueFile, std::exception_ptr& failure);

// The catalogue file's content for AddCatalogueHost, read once for many hosts. A file that
// cannot be read raises EHostError (LoadPropertyList's message). With `requireClasses`, a
// file that gives a host no class is refused too: a host without classes surveys nothing, so
// a file with NUL bytes (a store, say) or without a section was given by mistake.
std::string ReadCatalogue(const std::string& fileName, bool requireClasses = false);

}  // namespace tallix
