#pragma once
// The double's edge to documents it cannot read itself: a Word 97 file or an OOXML package
// is turned into RTF by LibreOffice, as Word would open either by its content.
#include <string>

namespace tallix::word_double {

enum class DocumentKind { Rtf, Word97, Ooxml, Unknown };

// What a file's first bytes say it is, whatever its name.
DocumentKind KindOf(const std::string& data);

// The file's text as RTF through LibreOffice (soffice --headless --convert-to rtf) in a
// scratch folder of its own; false with a reason when LibreOffice is missing or fails.
bool ConvertToRtf(const std::string& path, std::string& rtf, std::string& reason);

}  // namespace tallix::word_double
