/*
 * Runs SQL over ODBC for the program's database interface. Connect builds an OdbcConnection, which
 * logs on, asks for the product's name and picks the way rows are inserted. Prepare hands out
 * statements whose Execute cuts the rows into blocks, copies each block into column buffers
 * (ParameterBlock) and sends it with one SQLExecute; Query and Columns read their results back as
 * text through FetchAll. ODBC failures become db::Error with the driver's own records, and those
 * pass through Secrets first so that passwords are masked.
 */
#include "backends/odbc/odbc_database.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "backends/odbc/odbc_handles.h"
#include "platform/wide.h"
#include "publish/connection_string.h"
#include "text/utf.h"

namespace tallix::odbc {

namespace {

// A block of array-bound rows is cut where its buffers would pass this size: text buffers
// are as wide as the block's longest text in each column.
constexpr size_t kMaxBlockBytes = 16 << 20;
constexpr SQLULEN kLoginTimeoutSeconds = 20;

// SQL_NO_DATA does not count as success here; callers for which it is a normal answer test for it
// before Check.
bool Succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// What the connection's messages must never show.
struct Secrets {
  std::vector<std::string> passwords;

  // Known passwords are replaced wherever they stand, then MaskPassword goes over the result. The
  // search resumes after the three stars just written, so a password made of stars is not found in
  // its own mask.
  std::string Masked(std::string text) const {
    for (const std::string& p : passwords)
      for (size_t at = text.find(p); at != std::string::npos; at = text.find(p, at + 3))
        text.replace(at, p.size(), "***");
    return publish::MaskPassword(text);
  }
};

// The driver's diagnostic records of a handle, one "[state] text" after another.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle, const Secrets& secrets) {
  std::string out;
  for (SQLSMALLINT i = 1; i <= 20; ++i) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLWCHAR> text(1024);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                                  static_cast<SQLSMALLINT>(text.size()), &length);
    // The record did not fit and `length` holds its full size without the terminator: a text of
    // 3000 units gets a buffer of 3001 and is read again. Reading a record does not use it up, so
    // the same number works twice.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
      text.resize(length + 1);
      rc = SQLGetDiagRecW(type, handle, i, state, &native, text.data(),
                          static_cast<SQLSMALLINT>(text.size()), &length);
    }
    // SQL_NO_DATA, after the last record, ends the loop here as well.
    if (!Succeeded(rc)) break;
    const std::wstring message(text.data(), std::min<size_t>(length, text.size() - 1));
    if (!out.empty()) out += "; ";
    out += "[" + platform::Narrow(state) + "] " + platform::Narrow(message);
  }
  if (out.empty()) out = "the driver gave no reason";
  return secrets.Masked(out);
}

// Call it straight after the failed call: the next ODBC call on the same handle replaces the
// diagnostic records.
[[noreturn]] void Fail(const std::string& what, SQLSMALLINT type, SQLHANDLE handle,
                       const Secrets& secrets) {
  throw db::Error(what + ": " + Diagnostics(type, handle, secrets));
}

void Check(SQLRETURN rc, const char* what, SQLSMALLINT type, SQLHANDLE handle,
           const Secrets& secrets) {
  if (!Succeeded(rc)) Fail(what, type, handle, secrets);
}

// UTF-16 units of a UTF-8 text, and the text written as UTF-16 (malformed bytes as U+FFFD,
// as every conversion of the program does).
size_t Utf16Length(std::string_view utf8) {
  // The count must match exactly what WriteUtf16 writes, since MakeColumn sizes its buffer by it.
  // U+1F600 is 4 bytes in UTF-8 and 2 units here.
  if (IsAscii(utf8)) return utf8.size();
  size_t n = 0;
  for (size_t pos = 0; pos < utf8.size();) n += NextCodePoint(utf8, pos) >= 0x10000 ? 2 : 1;
  return n;
}

// Writes no terminator; the caller's buffer is already zeroed. Above U+FFFF a code point becomes a
// surrogate pair: U+1F600 leaves 0xF600 after the subtraction, which gives D83D and DE00.
void WriteUtf16(std::string_view utf8, SQLWCHAR* out) {
  if (IsAscii(utf8)) {
    for (const char c : utf8) *out++ = static_cast<SQLWCHAR>(c);
    return;
  }
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, pos);
    if (cp >= 0x10000) {
      *out++ = static_cast<SQLWCHAR>(0xD800 + ((cp - 0x10000) >> 10));
      *out++ = static_cast<SQLWCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      *out++ = static_cast<SQLWCHAR>(cp);
    }
  }
}

// The parameter buffers of one block of rows, column after column, as SQLBindParameter
// takes them with column-wise binding.
class ParameterBlock {
 public:
  // Copies the values out of `rows` into the column buffers and may throw on one that does not
  // fit, before anything of this block is sent.
  ParameterBlock(const db::Rows& rows, size_t first, size_t count)
      : rows_(rows), first_(first), count_(count), columns_(rows.columns) {
    for (size_t c = 0; c < rows.columns; ++c) MakeColumn(c);
  }

  // ODBC keeps the addresses given here and reads the buffers at SQLExecute, so the block must
  // outlive that call.
  void Bind(SQLHSTMT s, const Secrets& secrets) {
    for (size_t c = 0; c < columns_.size(); ++c) {
      Column& col = columns_[c];
      // Starts as an error so that a kind without a case fails in Check instead of passing as
      // bound.
      SQLRETURN rc = SQL_ERROR;
      const SQLUSMALLINT n = static_cast<SQLUSMALLINT>(c + 1);
      switch (col.kind) {
        case Kind::Integer:
          rc = SQLBindParameter(s, n, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0,
                                col.integers.data(), 0, col.indicators.data());
          break;
        case Kind::Timestamp:
          // 19 is the length of "yyyy-mm-dd hh:mm:ss"; the 0 after it means no fraction of a
          // second.
          rc = SQLBindParameter(s, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19,
                                0, col.times.data(), sizeof(SQL_TIMESTAMP_STRUCT),
                                col.indicators.data());
          break;
        case Kind::Text:
          // The declared size is at least 1, because a column of NULLs or empty texts has width 0.
          // The buffer length is the distance between rows in bytes and must equal the stride in
          // MakeColumn: width 5 gives 6 units, 12 bytes.
          rc = SQLBindParameter(s, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                std::max<SQLULEN>(col.width, 1), 0, col.texts.data(),
                                static_cast<SQLLEN>((col.width + 1) * sizeof(SQLWCHAR)),
                                col.indicators.data());
          break;
      }
      Check(rc, "SQLBindParameter", SQL_HANDLE_STMT, s, secrets);
    }
  }

  // How many rows from `first` fit one block.
  static size_t RowsThatFit(const db::Rows& rows, size_t first) {
    // Every row is priced at the widest text so far, since one long text widens the whole column.
    // With one column of 99-byte texts a row costs 100 * 2 + 8 + 16 = 224 bytes in a 64-bit build,
    // so 74,898 rows fit. A text of 9,999 bytes raises that to 20,024 and the limit falls to 837
    // rows; if more are already counted, the block ends before it.
    std::vector<size_t> widest(rows.columns, 0);
    size_t n = 0;
    for (size_t r = first; r < rows.Count(); ++r, ++n) {
      size_t rowBytes = 0;
      for (size_t c = 0; c < rows.columns; ++c) {
        if (const auto* t = std::get_if<std::string>(&rows.At(r, c)))
          widest[c] = std::max(widest[c], t->size() + 1);  // UTF-16 is at most as long
        rowBytes += std::max<size_t>(widest[c], 1) * sizeof(SQLWCHAR) + sizeof(SQLLEN) + 16;
      }
      // The first row is taken whatever its size, or ExecuteRows could not move past a huge one.
      if (n > 0 && (n + 1) * rowBytes > kMaxBlockBytes) break;
    }
    return std::max<size_t>(n, 1);
  }

 private:
  enum class Kind { Integer, Text, Timestamp };
  // Of the three value vectors only the one that matches `kind` is filled.
  struct Column {
    Kind kind = Kind::Text;
    std::vector<SQLINTEGER> integers;
    std::vector<SQL_TIMESTAMP_STRUCT> times;
    std::vector<SQLWCHAR> texts;
    size_t width = 0;  // UTF-16 units of the longest text
    // One per row: SQL_NULL_DATA, the text's length in bytes, or 0 for a number or time.
    std::vector<SQLLEN> indicators;
  };

  void MakeColumn(size_t c) {
    Column& col = columns_[c];
    // Rows start as NULL and only values of the column's kind change that, so within a block a
    // column must hold one kind of value besides NULL.
    col.indicators.assign(count_, SQL_NULL_DATA);
    // The kind of the column's first value that is not NULL; a column of NULLs goes as text.
    for (size_t r = 0; r < count_; ++r) {
      const db::Value& v = rows_.At(first_ + r, c);
      if (std::holds_alternative<int64_t>(v)) col.kind = Kind::Integer;
      if (std::holds_alternative<db::Timestamp>(v)) col.kind = Kind::Timestamp;
      // A text stops the search too and leaves the default kind, Text.
      if (!std::holds_alternative<std::monostate>(v)) break;
    }
    switch (col.kind) {
      case Kind::Integer:
        col.integers.assign(count_, 0);
        for (size_t r = 0; r < count_; ++r)
          if (const auto* n = std::get_if<int64_t>(&rows_.At(first_ + r, c))) {
            // The parameter is bound as a 32-bit SQL_INTEGER: 2147483647 passes, 2147483648
            // throws. Blocks sent earlier have been executed by then; undoing them is up to the
            // caller's transaction.
            if (*n < INT_MIN || *n > INT_MAX) throw db::Error("an integer beyond 32 bits");
            col.integers[r] = static_cast<SQLINTEGER>(*n);
            col.indicators[r] = 0;
          }
        break;
      case Kind::Timestamp:
        col.times.assign(count_, SQL_TIMESTAMP_STRUCT{});
        for (size_t r = 0; r < count_; ++r)
          if (const auto* t = std::get_if<db::Timestamp>(&rows_.At(first_ + r, c))) {
            SQL_TIMESTAMP_STRUCT& s = col.times[r];
            s.year = static_cast<SQLSMALLINT>(t->year);
            s.month = static_cast<SQLUSMALLINT>(t->month);
            s.day = static_cast<SQLUSMALLINT>(t->day);
            s.hour = static_cast<SQLUSMALLINT>(t->hour);
            s.minute = static_cast<SQLUSMALLINT>(t->minute);
            s.second = static_cast<SQLUSMALLINT>(t->second);
            col.indicators[r] = 0;
          }
        break;
      case Kind::Text: {
        // Straight into the bound buffer: a block holds thousands of texts.
        std::vector<size_t> lengths(count_, 0);
        // The first pass measures, as the row distance is known only after the longest text. For
        // "ab", NULL and "abcd" the width is 4 and the stride 5: the rows start at units 0, 5 and
        // 10, with indicators 4, SQL_NULL_DATA and 8.
        for (size_t r = 0; r < count_; ++r)
          if (const auto* t = std::get_if<std::string>(&rows_.At(first_ + r, c))) {
            lengths[r] = Utf16Length(*t);
            col.width = std::max(col.width, lengths[r]);
            col.indicators[r] = static_cast<SQLLEN>(lengths[r] * sizeof(SQLWCHAR));
          }
        const size_t stride = col.width + 1;
        // The zeros also serve as terminators, one unit or more after each text.
        col.texts.assign(count_ * stride, 0);
        for (size_t r = 0; r < count_; ++r)
          if (const auto* t = std::get_if<std::string>(&rows_.At(first_ + r, c)))
            WriteUtf16(*t, col.texts.data() + r * stride);
        break;
      }
    }
  }

  const db::Rows& rows_;
  size_t first_, count_;
  std::vector<Column> columns_;
};

// Runs a prepared statement for every row of `rows`, in blocks of array-bound rows.
void ExecuteRows(SQLHSTMT s, const db::Rows& rows, const Secrets& secrets) {
  // Without parameters the statement runs once, however many rows are given.
  if (rows.columns == 0) {
    const SQLRETURN rc = SQLExecute(s);
    // SQL_NO_DATA is what an UPDATE or DELETE that touched no row returns, not a failure.
    if (rc != SQL_NO_DATA) Check(rc, "SQLExecute", SQL_HANDLE_STMT, s, secrets);
    return;
  }
  for (size_t first = 0; first < rows.Count();) {
    const size_t n = ParameterBlock::RowsThatFit(rows, first);
    ParameterBlock block(rows, first, n);
    // The statement may still hold addresses from an earlier block whose buffers are gone. Binding
    // anew also lets a column change its kind or width from block to block.
    SQLFreeStmt(s, SQL_RESET_PARAMS);
    // Filled in advance so that a row the driver leaves unreported does not look refused.
    std::vector<SQLUSMALLINT> status(n, SQL_PARAM_UNUSED);
    SQLULEN processed = 0;
    Check(SQLSetStmtAttrW(s, SQL_ATTR_PARAM_BIND_TYPE,
                          reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0),
          "SQL_ATTR_PARAM_BIND_TYPE", SQL_HANDLE_STMT, s, secrets);
    // The attribute's value travels in the pointer argument itself. It is set for every block
    // because the last one is usually shorter.
    Check(SQLSetStmtAttrW(s, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(n), 0),
          "SQL_ATTR_PARAMSET_SIZE", SQL_HANDLE_STMT, s, secrets);
    Check(SQLSetStmtAttrW(s, SQL_ATTR_PARAM_STATUS_PTR, status.data(), 0),
          "SQL_ATTR_PARAM_STATUS_PTR", SQL_HANDLE_STMT, s, secrets);
    Check(SQLSetStmtAttrW(s, SQL_ATTR_PARAMS_PROCESSED_PTR, &processed, 0),
          "SQL_ATTR_PARAMS_PROCESSED_PTR", SQL_HANDLE_STMT, s, secrets);
    block.Bind(s, secrets);
    const SQLRETURN rc = SQLExecute(s);
    if (rc != SQL_NO_DATA) Check(rc, "SQLExecute", SQL_HANDLE_STMT, s, secrets);
    // A driver may take a block with some of its rows refused and report it as a warning.
    for (size_t i = 0; i < std::min<size_t>(processed, n); ++i)
      if (status[i] == SQL_PARAM_ERROR) Fail("SQLExecute", SQL_HANDLE_STMT, s, secrets);
    // Wide results of a block are done with; the statement is prepared again only by
    // Prepare.
    SQLFreeStmt(s, SQL_CLOSE);
    // `status` and `processed` end with this turn of the loop, so the statement must let go of
    // their addresses.
    SQLSetStmtAttrW(s, SQL_ATTR_PARAM_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttrW(s, SQL_ATTR_PARAMS_PROCESSED_PTR, nullptr, 0);
    first += n;
  }
}

// NULL and an empty text both come back as "". Long values arrive in pieces of up to 2047 units,
// with one unit kept for the terminator, and the indicator tells what was left before each call: a
// text of 5000 units is read as 2047, 2047 and 906.
std::string ColumnText(SQLHSTMT s, SQLUSMALLINT column, const Secrets& secrets) {
  std::wstring text;
  SQLWCHAR buffer[2048];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(s, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    Check(rc, "SQLGetData", SQL_HANDLE_STMT, s, secrets);
    if (indicator == SQL_NULL_DATA) break;
    const size_t room = sizeof buffer / sizeof buffer[0] - 1;
    // A full buffer is assumed when the driver cannot tell the total (SQL_NO_TOTAL) or when more
    // is left than fits.
    size_t got = room;
    if (indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) / sizeof(SQLWCHAR) <= room)
      got = static_cast<size_t>(indicator) / sizeof(SQLWCHAR);
    text.append(reinterpret_cast<const wchar_t*>(buffer), got);
    if (rc == SQL_SUCCESS) break;  // a warning means more of it follows
  }
  return platform::Narrow(text);
}

std::vector<std::vector<std::string>> FetchAll(SQLHSTMT s, const Secrets& secrets) {
  std::vector<std::vector<std::string>> out;
  SQLSMALLINT columns = 0;
  Check(SQLNumResultCols(s, &columns), "SQLNumResultCols", SQL_HANDLE_STMT, s, secrets);
  // A statement without a result set, such as an INSERT, gives no rows; SQLFetch on it would be an
  // error.
  if (columns <= 0) return out;
  for (;;) {
    const SQLRETURN rc = SQLFetch(s);
    if (rc == SQL_NO_DATA) break;
    Check(rc, "SQLFetch", SQL_HANDLE_STMT, s, secrets);
    std::vector<std::string> row;
    // Columns are read once each and from left to right, the order every driver supports for
    // SQLGetData.
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c)
      row.push_back(ColumnText(s, c, secrets));
    out.push_back(std::move(row));
  }
  SQLFreeStmt(s, SQL_CLOSE);
  return out;
}

// Refers to the connection's Secrets and uses its ODBC connection, so it must be destroyed before
// the connection.
class OdbcStatement : public db::Statement {
 public:
  OdbcStatement(StatementHandle handle, const Secrets& secrets)
      : handle_(std::move(handle)), secrets_(secrets) {}
  void Execute(const db::Rows& rows) override { ExecuteRows(handle_.get(), rows, secrets_); }

 private:
  StatementHandle handle_;
  const Secrets& secrets_;
};

// Changes ASCII letters only, whatever the locale; the bytes of other UTF-8 letters stay as they
// are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

class OdbcConnection : public db::Connection {
 public:
  OdbcConnection(const std::string& connection, RowInsertChoice inserts) {
    // Comes first so that every message below can be masked.
    secrets_.passwords = publish::Passwords(connection);
    SQLHENV env = nullptr;
    // With no environment there is no handle to ask for diagnostics, hence the fixed text.
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
      throw db::Error("ODBC недоступен: SQLAllocHandle не дал окружения");
    // Each raw handle gets its owner at once: if a later step throws, the members already built
    // free what was allocated.
    env_ = EnvironmentHandle(env);
    // The ODBC version has to be set before a connection handle can be allocated from the
    // environment.
    Check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          "SQL_ATTR_ODBC_VERSION", SQL_HANDLE_ENV, env, secrets_);
    SQLHDBC dbc = nullptr;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), "SQLAllocHandle", SQL_HANDLE_ENV, env,
          secrets_);
    dbc_ = ConnectionHandle(dbc);
    // Takes effect only if set before connecting. The result is not checked, so a driver that does
    // not know this timeout can still connect.
    SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    std::wstring wide = platform::Wide(connection);
    SQLWCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc =
        SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS, out,
                          sizeof out / sizeof out[0], &outLength, SQL_DRIVER_NOPROMPT);
    if (!Succeeded(rc))
      throw db::Error("Не удалось подключиться к базе данных \"" + secrets_.Masked(connection) +
                      "\": " + Diagnostics(SQL_HANDLE_DBC, dbc, secrets_));
    dbc_.SetConnected();
    dbms_ = Info(SQL_DBMS_NAME);
    // The test is for a part of the name in any case, so "PostgreSQL" matches. If the name cannot
    // be read it is empty, and the connection gets array binding and the limit of 999.
    const bool postgres = Lower(dbms_).find("postgres") != std::string::npos;
    const bool sqlite = Lower(dbms_).find("sqlite") != std::string::npos;
    switch (inserts) {
      case RowInsertChoice::ArrayBound:
        inserts_ = db::RowInserts::ArrayBound;
        break;
      case RowInsertChoice::MultiRow:
        inserts_ = db::RowInserts::MultiRow;
        break;
      case RowInsertChoice::Automatic:
        // Measured (README): the PostgreSQL driver sends array-bound rows one at a time
        // unless told otherwise in the connection string, and takes INSERTs of 400 rows in
        // half the time; SQLite takes either as fast, and array binding knows no limit of
        // parameters (older SQLite libraries take 999 a statement).
        inserts_ = postgres ? db::RowInserts::MultiRow : db::RowInserts::ArrayBound;
        break;
    }
    // SQLite's oldest limit of bound parameters in one statement. The PostgreSQL driver
    // loses its way in a statement of 9,600 parameters (it reads the server's description
    // of them wrongly); 4,800 were the fastest that it took.
    maxParameters_ = sqlite || !postgres ? 999 : 4800;
  }

  // Turning autocommit off makes the next statement open a transaction, which lasts until Commit
  // or Rollback.
  void Begin() override {
    Check(SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          "SQL_ATTR_AUTOCOMMIT", SQL_HANDLE_DBC, dbc_.get(), secrets_);
  }
  void Commit() override { End(SQL_COMMIT, "COMMIT"); }
  void Rollback() override { End(SQL_ROLLBACK, "ROLLBACK"); }

  std::unique_ptr<db::Statement> Prepare(const std::string& sql) override {
    StatementHandle s = NewStatement();
    std::wstring wide = platform::Wide(sql);
    Check(SQLPrepareW(s.get(), reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS), "SQLPrepare",
          SQL_HANDLE_STMT, s.get(), secrets_);
    return std::make_unique<OdbcStatement>(std::move(s), secrets_);
  }

  std::vector<std::vector<std::string>> Query(const std::string& sql,
                                              const std::vector<db::Value>& params) override {
    StatementHandle s = NewStatement();
    std::wstring wide = platform::Wide(sql);
    if (params.empty()) {
      const SQLRETURN rc =
          SQLExecDirectW(s.get(), reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS);
      if (rc != SQL_NO_DATA) Check(rc, "SQLExecDirect", SQL_HANDLE_STMT, s.get(), secrets_);
    } else {
      Check(SQLPrepareW(s.get(), reinterpret_cast<SQLWCHAR*>(wide.data()), SQL_NTS), "SQLPrepare",
            SQL_HANDLE_STMT, s.get(), secrets_);
      db::Rows row;
      row.columns = params.size();
      row.values = params;
      // A single row through the same buffers as the bulk path, so the 32-bit limit on integers
      // holds here too. `block` lives until SQLExecute has read it.
      ParameterBlock block(row, 0, 1);
      block.Bind(s.get(), secrets_);
      const SQLRETURN rc = SQLExecute(s.get());
      if (rc != SQL_NO_DATA) Check(rc, "SQLExecute", SQL_HANDLE_STMT, s.get(), secrets_);
    }
    return FetchAll(s.get(), secrets_);
  }

  std::vector<std::string> Columns(const std::string& table) override {
    StatementHandle s = NewStatement();
    std::wstring wide = platform::Wide(table);
    // Null catalog and schema do not narrow the search, so tables of the same name in several
    // schemas all answer. In the result, row[2] is the table's name and row[3] the column's; a
    // repeated column is kept once, and an unknown table gives an empty list.
    Check(SQLColumnsW(s.get(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLWCHAR*>(wide.data()),
                      SQL_NTS, nullptr, 0),
          "SQLColumns", SQL_HANDLE_STMT, s.get(), secrets_);
    // The name is a pattern to the driver ('_' matches any character): keep its own rows.
    std::vector<std::string> out;
    for (const std::vector<std::string>& row : FetchAll(s.get(), secrets_))
      if (row.size() >= 4 && Lower(row[2]) == Lower(table) &&
          std::find(out.begin(), out.end(), row[3]) == out.end())
        out.push_back(row[3]);
    return out;
  }

  db::RowInserts PreferredRowInserts() const override { return inserts_; }
  size_t MaxParameters() const override { return maxParameters_; }

 private:
  StatementHandle NewStatement() {
    SQLHSTMT s = nullptr;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_.get(), &s), "SQLAllocHandle", SQL_HANDLE_DBC,
          dbc_.get(), secrets_);
    return StatementHandle(s);
  }

  void End(SQLSMALLINT how, const char* what) {
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), how);
    // The records are read before autocommit is set, because that call on the same handle would
    // replace them. Diagnostics has a text even when the driver gives none, so an empty `failure`
    // means success.
    const std::string failure =
        Succeeded(rc) ? std::string() : Diagnostics(SQL_HANDLE_DBC, dbc_.get(), secrets_);
    SQLSetConnectAttrW(dbc_.get(), SQL_ATTR_AUTOCOMMIT,
                       reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!failure.empty()) throw db::Error(std::string(what) + ": " + failure);
  }

  std::string Info(SQLUSMALLINT what) {
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    // SQLGetInfoW takes the buffer's size in bytes, whereas SQLDriverConnectW above takes it in
    // characters.
    if (!Succeeded(SQLGetInfoW(dbc_.get(), what, buffer, sizeof buffer, &length))) return "";
    return platform::Narrow(reinterpret_cast<const wchar_t*>(buffer));
  }

  Secrets secrets_;
  // The order matters: members are destroyed from last to first, and the connection must be freed
  // before its environment.
  EnvironmentHandle env_;
  ConnectionHandle dbc_;
  std::string dbms_;
  db::RowInserts inserts_ = db::RowInserts::ArrayBound;
  size_t maxParameters_ = 999;
};

}  // namespace

std::unique_ptr<db::Connection> Connect(const std::string& connection, RowInsertChoice inserts) {
  return std::make_unique<OdbcConnection>(connection, inserts);
}

}  // namespace tallix::odbc
