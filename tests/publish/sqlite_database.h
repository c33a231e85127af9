#pragma once
// The database interface over SQLite's own library, for the publisher's tests: a real SQL
// engine, with the refusals a test asks for. As ODBC drivers do, a refused statement leaves
// the transaction open; `abortsTransaction` makes it behave as PostgreSQL does, refusing
// every later statement until the rollback.
#include <sqlite3.h>

#include <functional>
#include <string>

#include "publish/database.h"

namespace tallix::testing {

class SqliteDatabase : public db::Connection {
 public:
  explicit SqliteDatabase(const std::string& path);
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  void Begin() override;
  void Commit() override;
  void Rollback() override;
  std::unique_ptr<db::Statement> Prepare(const std::string& sql) override;
  std::vector<std::vector<std::string>> Query(const std::string& sql,
                                              const std::vector<db::Value>& params) override;
  std::vector<std::string> Columns(const std::string& table) override;
  db::RowInserts PreferredRowInserts() const override { return rowInserts; }
  size_t MaxParameters() const override { return maxParameters; }

  // For the tests: SQL run outside the interface (fixtures, checks).
  void Exec(const std::string& sql);
  std::vector<std::vector<std::string>> Select(const std::string& sql);

  db::RowInserts rowInserts = db::RowInserts::ArrayBound;
  size_t maxParameters = 999;
  bool abortsTransaction = false;
  // Refuses the statement run (a row of an Execute counts as one) when this returns true.
  std::function<bool(const std::string& sql)> refuse;
  long long statementsRun = 0;
  bool inTransaction = false;

  // Runs one row of parameters through a prepared statement; for the statement class.
  std::vector<std::vector<std::string>> Run(sqlite3_stmt* statement, const std::string& sql,
                                            const db::Rows& rows, size_t row);

 private:
  sqlite3* db_ = nullptr;
  bool aborted_ = false;
};

}  // namespace tallix::testing
