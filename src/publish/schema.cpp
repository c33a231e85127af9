#include "publish/schema.h"

#include <algorithm>

namespace tallix::publish {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// What differs between the columns found and ours; empty when they agree. Names compare
// without regard to Latin case: databases fold unquoted names either way.
std::vector<std::string> ColumnDifferences(const TableShape& table,
                                           const std::vector<std::string>& found) {
  std::vector<std::string> have;
  for (const std::string& c : found) have.push_back(Lower(c));
  std::vector<std::string> out;
  for (std::string_view c : table.columns)
    if (std::find(have.begin(), have.end(), Lower(c)) == have.end())
      out.push_back(std::string(table.name) + ": нет столбца " + std::string(c));
  for (size_t i = 0; i < have.size(); ++i) {
    bool ours = false;
    for (std::string_view c : table.columns) ours = ours || Lower(c) == have[i];
    const bool repeated = std::find(have.begin(), have.begin() + i, have[i]) != have.begin() + i;
    if (!ours && !repeated) out.push_back(std::string(table.name) + ": лишний столбец " + found[i]);
  }
  return out;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

}  // namespace

const std::vector<TableShape>& Tables() {
  static const std::vector<TableShape> tables = {
      {"tallix_schema", {"version"}, {"CREATE TABLE tallix_schema (version INTEGER NOT NULL)"}},
      {"tallix_run",
       {"run_id", "site", "published", "store", "hosts"},
       {"CREATE TABLE tallix_run (run_id INTEGER NOT NULL PRIMARY KEY, site VARCHAR(255) NOT "
        "NULL, published TIMESTAMP NOT NULL, store TEXT NOT NULL, hosts INTEGER NOT NULL)",
        "CREATE INDEX tallix_run_site ON tallix_run (site, run_id)"}},
      {"tallix_host",
       {"run_id", "host_no", "host", "caption", "description", "enabled"},
       {"CREATE TABLE tallix_host (run_id INTEGER NOT NULL, host_no INTEGER NOT NULL, host "
        "VARCHAR(255) NOT NULL, caption TEXT NOT NULL, description TEXT NOT NULL, enabled "
        "INTEGER NOT NULL, PRIMARY KEY (run_id, host_no))"}},
      {"tallix_value",
       {"run_id", "host_no", "host", "class_no", "class", "property_no", "property", "caption",
        "line_no", "line", "mark", "last_update"},
       {"CREATE TABLE tallix_value (run_id INTEGER NOT NULL, host_no INTEGER NOT NULL, host "
        "VARCHAR(255) NOT NULL, class_no INTEGER NOT NULL, class VARCHAR(255) NOT NULL, "
        "property_no INTEGER NOT NULL, property VARCHAR(255) NOT NULL, caption TEXT NOT NULL, "
        "line_no INTEGER NOT NULL, line TEXT NOT NULL, mark INTEGER NOT NULL, last_update "
        "TIMESTAMP, PRIMARY KEY (run_id, host_no, class_no, property_no, line_no))",
        "CREATE INDEX tallix_value_property ON tallix_value (class, property, run_id)"}},
      {"tallix_latest_value",
       {"site", "run_id", "host_no", "host", "class_no", "class", "property_no", "property",
        "caption", "line_no", "line", "mark", "last_update"},
       {"CREATE VIEW tallix_latest_value AS SELECT r.site, v.run_id, v.host_no, v.host, "
        "v.class_no, v.class, v.property_no, v.property, v.caption, v.line_no, v.line, v.mark, "
        "v.last_update FROM tallix_run r JOIN tallix_value v ON v.run_id = r.run_id WHERE "
        "r.run_id = (SELECT MAX(n.run_id) FROM tallix_run n WHERE n.site = r.site)"}},
  };
  return tables;
}

void EnsureSchema(db::Connection& db) {
  std::vector<std::string> differences;
  std::vector<const TableShape*> absent;
  for (const TableShape& table : Tables()) {
    const std::vector<std::string> found = db.Columns(std::string(table.name));
    if (found.empty()) {
      absent.push_back(&table);
      continue;
    }
    for (std::string& d : ColumnDifferences(table, found)) differences.push_back(std::move(d));
  }
  const bool versionAbsent = !absent.empty() && absent.front()->name == "tallix_schema";
  // Tables of ours without their version row are someone else's, or half of ours.
  if (versionAbsent && absent.size() != Tables().size())
    differences.push_back("нет таблицы tallix_schema, хотя другие таблицы tallix_ есть");
  if (differences.empty() && !versionAbsent) {
    // A database that has our tables must say which version of them it holds.
    const auto rows = db.Query("SELECT version FROM tallix_schema");
    if (rows.size() != 1)
      differences.push_back("tallix_schema: " + std::to_string(rows.size()) +
                            " строк вместо одной");
    else if (rows[0].empty() || rows[0][0] != std::to_string(kSchemaVersion))
      differences.push_back(
          "tallix_schema: версия " + (rows[0].empty() ? std::string() : rows[0][0]) +
          " неизвестна (эта программа знает версию " + std::to_string(kSchemaVersion) + ")");
  }
  if (!differences.empty())
    throw SchemaMismatch("Таблицы базы данных не те, что ведет Tallix: " + Joined(differences) +
                         ". Tallix не меняет чужие таблицы.");
  for (const TableShape* table : absent)
    for (std::string_view sql : table->create) db.Query(std::string(sql));
  if (versionAbsent)
    db.Query("INSERT INTO tallix_schema (version) VALUES (?)", {int64_t{kSchemaVersion}});
}

}  // namespace tallix::publish
