#pragma once
// Text rules of the report placeholders: trimming, the two kinds of case-blind comparison,
// the line breaks of a cell's text, and report file names.
#include <string>
#include <string_view>
#include <vector>

namespace tallix::report {

// Removes every character with a code from 0 to 32 at both ends; this takes the end-of-cell
// characters (CR, BEL) of a Word cell's text as well.
std::string TrimControl(std::string_view text);

// Latin letters a to z in upper case; every other character as it is.
std::string UpperLatin(std::string_view text);

// Every occurrence of `find`, compared without regard to case as the user's locale compares
// (Latin and Cyrillic letters), replaced from left to right; inserted text is not searched.
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view find,
                                 std::string_view with);

// The lines of a text broken at CR, LF or CR LF; a final break ends the last line rather
// than starting an empty one.
std::vector<std::string> SplitLines(std::string_view text);

// `text` with every character that a file name cannot hold (\ / : * ? " < > | and control
// characters) replaced by '-', so that a date such as 12/21/2008 stays one name.
std::string FileNameSafe(std::string_view text);

}  // namespace tallix::report
