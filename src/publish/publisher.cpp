#include "publish/publisher.h"

#include <algorithm>
#include <cstdlib>

#include "model/value_lines.h"
#include "publish/schema.h"

namespace tallix::publish {

namespace {

// Rows collected and sent in batches, as the database takes them fastest. The SQL holds
// parameter markers only, never a value.
class RowWriter {
 public:
  RowWriter(db::Connection& db, std::string table, std::vector<std::string_view> columns)
      : db_(db), table_(std::move(table)), columns_(columns.size()) {
    for (std::string_view c : columns)
      columnList_ += (columnList_.empty() ? "" : ", ") + std::string(c);
    multiRow_ = db.PreferredRowInserts() == db::RowInserts::MultiRow;
    const size_t byParameters = std::max<size_t>(1, db.MaxParameters() / columns_);
    batch_ = multiRow_ ? std::min(kBatchRows, byParameters) : kBatchRows;
    rows_.columns = columns_;
  }

  void Add(std::initializer_list<db::Value> row) {
    for (const db::Value& v : row) {
      if (const auto* text = std::get_if<std::string>(&v)) textBytes_ += text->size();
      rows_.values.push_back(v);
    }
    if (rows_.Count() >= batch_ || textBytes_ >= kBatchTextBytes) Flush();
  }

  void Flush() {
    const size_t n = rows_.Count();
    if (n == 0) return;
    if (!multiRow_) {
      if (!single_) single_ = db_.Prepare(InsertSql(1));
      single_->Execute(rows_);
    } else {
      // One statement of n rows: a full batch's is kept, the last, shorter one made once.
      std::unique_ptr<db::Statement>& statement = n == batch_ ? full_ : tail_;
      if (!statement || (n != batch_ && tailRows_ != n)) {
        statement = db_.Prepare(InsertSql(n));
        if (n != batch_) tailRows_ = n;
      }
      db::Rows one;
      one.columns = rows_.values.size();
      one.values = std::move(rows_.values);
      statement->Execute(one);
    }
    rows_.Clear();
    textBytes_ = 0;
  }

 private:
  static constexpr size_t kBatchRows = 1000;
  // A batch of long lines goes early: the driver's buffers are as wide as its longest text.
  static constexpr size_t kBatchTextBytes = 4 << 20;

  std::string InsertSql(size_t rows) const {
    std::string marks = "(";
    for (size_t i = 0; i < columns_; ++i) marks += i ? ", ?" : "?";
    marks += ")";
    std::string sql = "INSERT INTO " + table_ + " (" + columnList_ + ") VALUES ";
    for (size_t r = 0; r < rows; ++r) sql += (r ? ", " : "") + marks;
    return sql;
  }

  db::Connection& db_;
  std::string table_;
  size_t columns_;
  std::string columnList_;
  bool multiRow_ = false;
  size_t batch_ = 1;
  db::Rows rows_;
  size_t textBytes_ = 0;
  std::unique_ptr<db::Statement> single_, full_, tail_;
  size_t tailRows_ = 0;
};

int64_t NextRunId(db::Connection& db) {
  const auto rows = db.Query("SELECT MAX(run_id) FROM tallix_run");
  if (rows.empty() || rows[0].empty() || rows[0][0].empty()) return 1;
  return std::strtoll(rows[0][0].c_str(), nullptr, 10) + 1;
}

// Deletes the site's runs beyond its `keep` newest, with their rows.
int64_t RemoveOldRuns(db::Connection& db, const std::string& site, int keep) {
  std::vector<db::Value> params(1);
  params[0].emplace<std::string>(site);
  const auto runs =
      db.Query("SELECT run_id FROM tallix_run WHERE site = ? ORDER BY run_id DESC", params);
  if (runs.size() <= static_cast<size_t>(keep)) return 0;
  db::Rows ids;
  ids.columns = 1;
  ids.values.resize(runs.size() - keep);
  for (size_t i = keep; i < runs.size(); ++i)
    ids.values[i - keep].emplace<int64_t>(std::strtoll(runs[i].at(0).c_str(), nullptr, 10));
  for (const char* table : {"tallix_value", "tallix_host", "tallix_run"})
    db.Prepare(std::string("DELETE FROM ") + table + " WHERE run_id = ?")->Execute(ids);
  return static_cast<int64_t>(ids.Count());
}

void WriteRun(db::Connection& db, const TTallix& root, const PublishOptions& options,
              PublishSummary& summary) {
  const int64_t run = summary.runId;
  RowWriter hosts(db, "tallix_host",
                  {"run_id", "host_no", "host", "caption", "description", "enabled"});
  int64_t hostNo = 0;
  for (const TContainer* host : root.Children())
    hosts.Add({run, ++hostNo, host->Name, host->Caption, host->Description(),
               int64_t{host->Enabled ? 1 : 0}});
  hosts.Flush();
  summary.hosts = hostNo;

  RowWriter values(db, "tallix_value",
                   {"run_id", "host_no", "host", "class_no", "class", "property_no", "property",
                    "caption", "line_no", "line", "mark", "last_update"});
  const TContainer* property = nullptr;
  db::Value lastUpdate;
  ForEachValueLine(root, [&](const ValueLine& v) {
    if (v.property != property) {
      property = v.property;
      const TValue* value =
          property->Kind() == ContainerKind::Value ? static_cast<const TValue*>(property) : nullptr;
      lastUpdate = std::monostate{};
      if (value && value->LastUpdate != 0 && options.localToUtc)
        lastUpdate = options.localToUtc(value->LastUpdate);
    }
    values.Add({run, int64_t{v.hostIndex + 1}, v.host->Name, int64_t{v.itemIndex + 1}, v.item->Name,
                int64_t{v.propertyIndex + 1}, property->Name, property->Caption,
                int64_t{v.line + 1}, std::string(v.text), int64_t{v.mark}, lastUpdate});
    ++summary.lines;
  });
  values.Flush();
}

}  // namespace

PublishSummary Publish(db::Connection& db, const TTallix& root, const PublishOptions& options) {
  PublishSummary summary;
  db.Begin();
  try {
    EnsureSchema(db);
    // Takes the version row's lock: publishers into one database run one after the other,
    // so no two of them choose the same run number.
    db.Query("UPDATE tallix_schema SET version = version");
    summary.runId = NextRunId(db);
    db.Query(
        "INSERT INTO tallix_run (run_id, site, published, store, hosts) VALUES (?, ?, ?, ?, ?)",
        {summary.runId, options.site, options.published, options.store,
         int64_t{static_cast<int64_t>(root.Children().size())}});
    WriteRun(db, root, options, summary);
    if (options.keepRuns > 0)
      summary.runsRemoved = RemoveOldRuns(db, options.site, options.keepRuns);
    db.Commit();
  } catch (...) {
    try {
      db.Rollback();
    } catch (...) {
      // The first failure is the one to report; a connection that broke rolls back by itself.
    }
    throw;
  }
  return summary;
}

}  // namespace tallix::publish
