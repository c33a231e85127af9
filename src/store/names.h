#pragma once
// Names in the stream formats: class names, property names, component names.
#include <string>
#include <string_view>

namespace tallix::store {

// ASCII letters compared without regard to case, as the platform compares names.
bool SameText(std::string_view a, std::string_view b);
// A letter or "_", then letters, digits and "_".
bool IsIdent(std::string_view s);
// The spelling of one of the five classes the readers know, or "" for any other name.
std::string_view KnownClassName(std::string_view name);
// The component name of an object header as the program keeps it. A name that is not an
// identifier is refused (EReadError), so that it can be written to both forms again.
std::string ComponentNameFromStream(std::string_view bytes);
// Raw name bytes for an error text (code page 1251 to UTF-8).
std::string NameForMessage(std::string_view bytes);

}  // namespace tallix::store
