#pragma once
// Publishing a store's tree over ODBC, for `publish` and `survey --publish`.
#include <string>

#include "model/tallix.h"
#include "publish/publisher.h"

namespace tallix {

struct PublishRequest {
  std::string connection;  // as given: a connection string, or @FILE
  std::string site;        // empty: the computer's name
  int keepRuns = 0;        // 0: every run kept
};

// Publishes `root`, read from or written to `storePath`, as one run; prints what it wrote.
// Failures throw with a message that names no password.
publish::PublishSummary PublishStore(const TTallix& root, const std::string& storePath,
                                     const PublishRequest& request);

// The summary line of a publish, as the commands print it.
std::string PublishSummaryText(const publish::PublishSummary& s);

}  // namespace tallix
