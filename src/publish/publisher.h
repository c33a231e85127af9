#pragma once
// Publishing a tree as one run into the database: tallix_run, tallix_host and tallix_value
// (schema.h), all of it in one transaction or nothing.
#include <functional>
#include <string>

#include "model/tallix.h"
#include "publish/database.h"

namespace tallix::publish {

struct PublishOptions {
  std::string site;
  std::string store;  // the store file's full path
  db::Timestamp published;
  // Runs of the site kept, the new one included; 0 keeps every run.
  int keepRuns = 0;
  // A value's LastUpdate (TDateTime, local time) in UTC; LastUpdate 0 is stored as NULL.
  std::function<db::Timestamp(double localDateTime)> localToUtc;
};

struct PublishSummary {
  int64_t runId = 0;
  int64_t hosts = 0;
  int64_t lines = 0;
  int64_t runsRemoved = 0;
};

// The line marks come from the tree (LineMark): those of the survey just made, or those
// MarkAgainst gave it. On any failure the transaction is rolled back and the error thrown.
PublishSummary Publish(db::Connection& db, const TTallix& root, const PublishOptions& options);

}  // namespace tallix::publish
