#pragma once
// The directory as a host source: every computer of the query, sorted by name, once the whole
// listing has come (a list cut short by a failure would look complete), with "found so far"
// as its progress after each page.
#include <functional>
#include <memory>

#include "net/directory_reader.h"
#include "net/host_source.h"

namespace tallix::net {

// The provider column of the directory's rows.
inline constexpr char kDirectoryProvider[] = "Active Directory";

class DirectorySource : public HostSource {
 public:
  using SessionFactory = std::function<std::unique_ptr<DirectorySession>()>;
  DirectorySource(DirectoryQuery query, SessionFactory makeSession)
      : query_(std::move(query)), makeSession_(std::move(makeSession)) {}

  void Run(HostSink& sink) override;

 private:
  DirectoryQuery query_;
  SessionFactory makeSession_;
};

}  // namespace tallix::net
