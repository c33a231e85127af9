/*
 * Runs the publisher's statements on a real SQLite file and can make them fail on demand. Rows
 * given to a prepared statement and parameters given to Query both end in Run, which applies the
 * test's refusal, binds one row and steps the statement. Exec and Select go straight to SQLite, so
 * fixtures, checks and the transaction commands themselves work even while statements are being
 * refused. The flags inTransaction and aborted_ carry the transaction's state between calls.
 */
#include "sqlite_database.h"

#include <cstdio>

namespace tallix::testing {

namespace {

// Keeps a reference to its database and must be destroyed before it: sqlite3_close does not close
// a connection that still has unfinalized statements.
class SqliteStatement : public db::Statement {
 public:
  SqliteStatement(SqliteDatabase& owner, sqlite3* db, const std::string& sql)
      : owner_(owner), sql_(sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
      throw db::Error(std::string("prepare: ") + sqlite3_errmsg(db));
  }
  ~SqliteStatement() override { sqlite3_finalize(statement_); }
  void Execute(const db::Rows& rows) override {
    // One run for each row, so a refusal can hit the middle of a batch. The rows before it stay in
    // the open transaction until a rollback.
    for (size_t r = 0; r < rows.Count(); ++r) owner_.Run(statement_, sql_, rows, r);
  }

 private:
  SqliteDatabase& owner_;
  std::string sql_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& path) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw db::Error("cannot open " + path);
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

void SqliteDatabase::Exec(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = message ? message : "?";
    // SQLite allocated the message, so it is freed here, after the copy was taken.
    sqlite3_free(message);
    throw db::Error(text);
  }
}

std::vector<std::vector<std::string>> SqliteDatabase::Select(const std::string& sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
    throw db::Error(sqlite3_errmsg(db_));
  std::vector<std::vector<std::string>> out;
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const unsigned char* t = sqlite3_column_text(s, c);
      // Shows NULL as a word so that tests can tell it from an empty text; Run returns "" for
      // both.
      row.push_back(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    out.push_back(std::move(row));
  }
  sqlite3_finalize(s);
  return out;
}

void SqliteDatabase::Begin() {
  if (inTransaction) throw db::Error("a transaction is open already");
  Exec("BEGIN");
  inTransaction = true;
  aborted_ = false;
}

void SqliteDatabase::Commit() {
  if (aborted_) {
    // PostgreSQL answers COMMIT of an aborted transaction with a rollback.
    Rollback();
    throw db::Error("current transaction is aborted");
  }
  // If COMMIT throws, inTransaction stays true and the caller can still roll back.
  Exec("COMMIT");
  inTransaction = false;
}

void SqliteDatabase::Rollback() {
  Exec("ROLLBACK");
  inTransaction = false;
  aborted_ = false;
}

std::unique_ptr<db::Statement> SqliteDatabase::Prepare(const std::string& sql) {
  return std::make_unique<SqliteStatement>(*this, db_, sql);
}

std::vector<std::vector<std::string>> SqliteDatabase::Run(sqlite3_stmt* s, const std::string& sql,
                                                          const db::Rows& rows, size_t row) {
  ++statementsRun;
  // Comes before the refusal hook, so statements after an abort do not advance a test's counter.
  if (aborted_)
    throw db::Error("current transaction is aborted, commands ignored until end of transaction");
  if (refuse && refuse(sql)) {
    // Outside a transaction there is nothing to abort, and the next statement runs normally.
    aborted_ = abortsTransaction && inTransaction;
    throw db::Error("refused by the test: " + sql.substr(0, 40));
  }
  // The statement is reused for row after row, and SQLite accepts new bindings only after a reset.
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  // SQLite reads an unbound marker as NULL, so without this check a row too short would be stored
  // with gaps.
  if (static_cast<size_t>(sqlite3_bind_parameter_count(s)) != rows.columns)
    throw db::Error("parameter count " + std::to_string(rows.columns) + " for " +
                    std::to_string(sqlite3_bind_parameter_count(s)) + " markers");
  for (size_t c = 0; c < rows.columns; ++c) {
    const db::Value& v = rows.At(row, c);
    // SQLite numbers parameters from 1.
    const int i = static_cast<int>(c + 1);
    if (const auto* n = std::get_if<int64_t>(&v)) {
      sqlite3_bind_int64(s, i, *n);
    } else if (const auto* t = std::get_if<std::string>(&v)) {
      sqlite3_bind_text(s, i, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    } else if (const auto* ts = std::get_if<db::Timestamp>(&v)) {
      char text[32];
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", ts->year, ts->month,
                    ts->day, ts->hour, ts->minute, ts->second);
      // The buffer ends with this block, before the statement is stepped; SQLITE_TRANSIENT makes
      // SQLite take its own copy.
      sqlite3_bind_text(s, i, text, -1, SQLITE_TRANSIENT);
    } else {
      sqlite3_bind_null(s, i);
    }
  }
  std::vector<std::vector<std::string>> out;
  for (;;) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      // An error from the engine, such as a broken constraint, aborts the transaction just as a
      // requested refusal does.
      aborted_ = abortsTransaction && inTransaction;
      throw db::Error(sqlite3_errmsg(db_));
    }
    std::vector<std::string> line;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const unsigned char* t = sqlite3_column_text(s, c);
      line.push_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    out.push_back(std::move(line));
  }
  return out;
}

std::vector<std::vector<std::string>> SqliteDatabase::Query(const std::string& sql,
                                                            const std::vector<db::Value>& params) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(db_);
    aborted_ = abortsTransaction && inTransaction;
    throw db::Error(message);
  }
  db::Rows rows;
  rows.columns = params.size();
  rows.values = params;
  try {
    auto out = Run(s, sql, rows, 0);
    sqlite3_finalize(s);
    return out;
  } catch (...) {
    // Run throws on refusals, and a statement left unfinalized would keep the connection from
    // closing.
    sqlite3_finalize(s);
    throw;
  }
}

std::vector<std::string> SqliteDatabase::Columns(const std::string& table) {
  std::vector<std::string> out;
  for (auto& row : Query("SELECT name FROM pragma_table_info(?)", {table})) out.push_back(row[0]);
  return out;
}

}  // namespace tallix::testing
