#pragma once
// The little of an SQL database the publisher needs, so that its logic does not depend on
// how the database is reached (the program reaches it over ODBC, src/backends/odbc).
//
// The calls behave as ODBC documents them: a statement the database refuses throws
// db::Error and leaves the transaction open, to be rolled back; some databases then refuse
// every further statement of that transaction until it is.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/error.h"

namespace tallix::db {

TALLIX_EXCEPTION(Error, Exception);

// A moment in UTC, to the second.
struct Timestamp {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const Timestamp&) const = default;
};

// A parameter: NULL, an integer, a UTF-8 text or a timestamp.
using Value = std::variant<std::monostate, int64_t, std::string, Timestamp>;

// Rows of parameters, row after row, each of `columns` values.
struct Rows {
  size_t columns = 0;
  std::vector<Value> values;

  size_t Count() const { return columns ? values.size() / columns : 0; }
  const Value& At(size_t row, size_t column) const { return values[row * columns + column]; }
  void Clear() { values.clear(); }
};

// How rows go in fastest: one prepared single-row INSERT executed for a whole array of rows,
// or INSERTs of many rows each (`INSERT ... VALUES (?,?),(?,?)...`).
enum class RowInserts { ArrayBound, MultiRow };

class Statement {
 public:
  virtual ~Statement() = default;
  // Runs the prepared statement once for every row, in order. A refused row throws, and
  // which of the rows took effect is then undefined: roll the transaction back.
  virtual void Execute(const Rows& rows) = 0;
};

class Connection {
 public:
  virtual ~Connection() = default;

  // One transaction at a time; Commit and Rollback end it.
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;

  virtual std::unique_ptr<Statement> Prepare(const std::string& sql) = 0;
  // Runs one statement with one row of parameters and returns what it selects, every
  // column as text (NULL as an empty text).
  virtual std::vector<std::vector<std::string>> Query(const std::string& sql,
                                                      const std::vector<Value>& params = {}) = 0;
  // The column names of a table or view in the order the database lists them; empty when
  // there is none of that name.
  virtual std::vector<std::string> Columns(const std::string& table) = 0;

  // What this database's rows are fastest put in with, and how many parameters one
  // statement may carry.
  virtual RowInserts PreferredRowInserts() const = 0;
  virtual size_t MaxParameters() const = 0;
};

}  // namespace tallix::db
