#pragma once
// The property catalogue "WMI.lst": one WMI class per section, one property per entry.
#include <string>
#include <string_view>

#include "base/error.h"
#include "model/container.h"

namespace tallix {

TALLIX_EXCEPTION(EHostError, Exception);

// Appends the catalogue's classes and properties to `container`. The file is code page
// 1251; a file that cannot be opened raises EHostError and adds nothing.
void LoadPropertyList(TContainer& container, const std::string& fileName);
// The same grammar on the file's content (code page 1251 bytes).
void LoadPropertyListFromText(TContainer& container, std::string_view text);

}  // namespace tallix
