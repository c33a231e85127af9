/*
 * Frees ODBC handles when their owners go out of scope, so that code which throws halfway leaks
 * none. get() lends the raw handle without giving it up, and owners must end in ODBC's order:
 * statements, then their connection, then the environment.
 */
#pragma once
// One owner per ODBC handle kind: the environment, a connection (disconnected before it is
// freed) and a statement. Move-only; a null handle owns nothing.
#include <windows.h>
#include <sql.h>
#include <sqlext.h>

#include <utility>

namespace tallix::odbc {

class EnvironmentHandle {
 public:
  EnvironmentHandle() = default;
  explicit EnvironmentHandle(SQLHENV h) : h_(h) {}
  ~EnvironmentHandle() {
    if (h_) SQLFreeHandle(SQL_HANDLE_ENV, h_);
  }
  EnvironmentHandle(EnvironmentHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  // Swaps instead of freeing: the handle held before passes to `o` and is freed when `o` is
  // destroyed, at once for a temporary. Self-assignment changes nothing.
  EnvironmentHandle& operator=(EnvironmentHandle&& o) noexcept {
    std::swap(h_, o.h_);
    return *this;
  }
  SQLHENV get() const { return h_; }

 private:
  SQLHENV h_ = nullptr;
};

class ConnectionHandle {
 public:
  ConnectionHandle() = default;
  explicit ConnectionHandle(SQLHDBC h) : h_(h) {}
  ~ConnectionHandle() {
    if (!h_) return;
    // ODBC refuses to free a connection that is still open.
    if (connected_) SQLDisconnect(h_);
    SQLFreeHandle(SQL_HANDLE_DBC, h_);
  }
  ConnectionHandle(ConnectionHandle&& o) noexcept
      : h_(std::exchange(o.h_, nullptr)), connected_(std::exchange(o.connected_, false)) {}
  ConnectionHandle& operator=(ConnectionHandle&& o) noexcept {
    std::swap(h_, o.h_);
    // The flag must travel with its handle, or the wrong one would be disconnected.
    std::swap(connected_, o.connected_);
    return *this;
  }
  SQLHDBC get() const { return h_; }
  // After a successful SQLDriverConnect: the owner then disconnects first.
  void SetConnected() { connected_ = true; }

 private:
  SQLHDBC h_ = nullptr;
  bool connected_ = false;
};

class StatementHandle {
 public:
  StatementHandle() = default;
  explicit StatementHandle(SQLHSTMT h) : h_(h) {}
  ~StatementHandle() {
    if (h_) SQLFreeHandle(SQL_HANDLE_STMT, h_);
  }
  StatementHandle(StatementHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  StatementHandle& operator=(StatementHandle&& o) noexcept {
    std::swap(h_, o.h_);
    return *this;
  }
  SQLHSTMT get() const { return h_; }

 private:
  SQLHSTMT h_ = nullptr;
};

}  // namespace tallix::odbc
