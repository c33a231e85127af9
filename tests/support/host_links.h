#pragma once
// Symbolic links and FIFOs planted by tests, made as the machine's own tools make them. Under
// Wine a Windows test makes them with the host system's tools (Wine's CreateSymbolicLinkW
// makes nothing), so that the program meets them as they show on that machine.
#include <string>

namespace tallix::testing {

// False when this system cannot make one here; the caller then skips that case.
bool MakeSymlink(const std::string& target, const std::string& link);
bool MakeFifo(const std::string& path);
// Removes a planted name (a link that leads nowhere is not seen by every file API).
void RemovePlanted(const std::string& path);

}  // namespace tallix::testing
