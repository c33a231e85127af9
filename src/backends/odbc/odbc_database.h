#pragma once
// The database interface over ODBC, through the wide functions only (Wine's odbc32 has no
// A functions).
#include <memory>
#include <string>

#include "publish/database.h"

namespace tallix::odbc {

// How rows go in; Automatic is what measured fastest for the driver.
enum class RowInsertChoice { Automatic, ArrayBound, MultiRow };

// Connects with `connection` (an ODBC connection string, as the user wrote it). Messages
// never hold a password of it: the connection string they name is masked, and so is any
// password the driver repeats.
std::unique_ptr<db::Connection> Connect(const std::string& connection,
                                        RowInsertChoice inserts = RowInsertChoice::Automatic);

}  // namespace tallix::odbc
