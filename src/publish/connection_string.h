#pragma once
// ODBC connection strings as users give them: `DRIVER={...};Server=...;Pwd=...`.
#include <string>
#include <vector>

namespace tallix::publish {

// The string with the value of every Pwd= and Password= (any case) replaced by "***", for
// messages, log lines and output. A value in braces may hold ';' and ends at its '}'.
std::string MaskPassword(const std::string& connection);

// The password values of the string, so that a driver's message that repeats one can be
// masked too.
std::vector<std::string> Passwords(const std::string& connection);

// `@FILE` is the first line of FILE (UTF-8, a BOM and the line end dropped); anything else
// is the connection string itself. A file that cannot be read, or an empty string, throws.
std::string ConnectionArgument(const std::string& argument);

}  // namespace tallix::publish
