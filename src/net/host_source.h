#pragma once
// The one shape of a host source (the neighbourhood walk, a range sweep, the directory): it
// runs on TNet's worker, reports rows and its progress to a sink, stops when the sink asks,
// and ends by returning. TNet raises what the sink got on the main thread.
#include <cstddef>
#include <string>

namespace tallix::net {

struct HostRow {
  std::string name;      // as given: "\\SERVER", a domain's bare name, a DNS name
  std::string comment;   // the description a host is made with
  std::string provider;  // where the row came from
  bool isDomain = false;
};

class HostSink {
 public:
  virtual void Row(HostRow&& row) = 0;
  // How far the source is: `done` of `total`, or `done` found so far when total is 0.
  virtual void Progress(size_t done, size_t total) = 0;
  virtual bool StopRequested() const = 0;

 protected:
  ~HostSink() = default;
};

class HostSource {
 public:
  virtual ~HostSource() = default;
  // On the worker; a failure is thrown and reported by the worker's error box.
  virtual void Run(HostSink& sink) = 0;
};

}  // namespace tallix::net
