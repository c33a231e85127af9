#pragma once
// The tables Tallix publishes into. Reporting tools read these names: they stay as they are.
// A later release that changes them raises kSchemaVersion and upgrades what it finds.
#include <string>
#include <string_view>
#include <vector>

#include "publish/database.h"

namespace tallix::publish {

constexpr int kSchemaVersion = 1;

struct TableShape {
  std::string_view name;
  std::vector<std::string_view> columns;
  // CREATE TABLE (or VIEW), then its indexes.
  std::vector<std::string_view> create;
};

// tallix_schema, tallix_run, tallix_host, tallix_value and the view tallix_latest_value,
// in the order they are created.
const std::vector<TableShape>& Tables();

// A database whose tables have another shape than ours: the message says what differs.
using DatabaseError = db::Error;
TALLIX_EXCEPTION(SchemaMismatch, DatabaseError);

// Inside the open transaction: creates what is absent, checks what is there (its columns
// and the schema version) and throws SchemaMismatch when it differs. Never alters or drops
// anything it finds.
void EnsureSchema(db::Connection& db);

}  // namespace tallix::publish
