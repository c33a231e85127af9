#pragma once
// TNet: the walk of the network neighbourhood on a worker of its own, at idle priority, one
// event per domain, workgroup or server found. The same worker sweeps a range of addresses
// instead when asked (StartSweep), reporting each address that answers as a server.
//
// The walk runs on the worker, but every event is raised on the main thread, in the order of
// the walk: the worker queues what it finds, and the main thread takes the queue in batches
// (OnBatchEnd after each), so a list can take many rows with its drawing suspended while the
// window stays responsive. Stopping abandons the worker (THProcess::Kill): it may still be
// inside a provider's call, but nothing it finds afterwards is reported.
#include <memory>
#include <string>
#include <vector>

#include "net/host_source.h"
#include "net/neighbourhood_walk.h"
#include "net/tcp_sweep.h"
#include "worker/hprocess.h"

namespace tallix::net {

using TResourceProc = std::function<void(const std::string& Name, const std::string& Comment,
                                         const std::string& Provider, bool IsDomain)>;

class TNet {
 public:
  TNet();
  // Ends a running walk without raising OnEnumTerminate. Not from inside its own events.
  ~TNet();
  TNet(const TNet&) = delete;
  TNet& operator=(const TNet&) = delete;

  TResourceProc OnResource;          // each domain, workgroup or server, after what it contains
  TExecProc OnEnumTerminate;         // the walk ended (HP: the worker) or was stopped (HP: nullptr)
  TExecProc OnEnumStart;             // the walk begins (HP: the worker); before any OnResource
  std::function<void()> OnBatchEnd;  // after each batch of OnResource calls
  // During a sweep: the addresses probed so far of all (about ten times a second, and last);
  // from a source that cannot know its total (the directory), total 0 and the rows found.
  std::function<void(size_t done, size_t total)> OnProgress;

  // Starts a walk on a new thread; nothing while one runs.
  void StartEnum();
  // Starts a sweep of `targets` (ParseAddressRange's addresses) on a new thread in place of
  // the walk, with the same events: each answering address is a server, in the order of the
  // targets, Name its DNS name (when it came in time, see SweepOptions) or else the address,
  // Comment the address, Provider "TCP " and the port. Nothing while a walk or a sweep runs.
  // The caller says which of the two it wants: neither is picked for it.
  void StartSweep(std::vector<std::string> targets, SweepOptions options = {});
  // Starts any host source on a new thread with the same events: each row an OnResource,
  // its progress OnProgress (total 0: found so far). Nothing while a walk runs.
  void StartSource(std::shared_ptr<HostSource> source);
  // Stops a running walk: OnEnumTerminate(nullptr) is raised once before it returns, and no
  // event of that walk follows. Nothing when no walk runs.
  void StopEnum();
  // From StartEnum until OnEnumTerminate has been raised.
  bool Running() const { return walk_ != nullptr; }
  // The answer to opening the top of the network in the last walk that ended by itself
  // (WalkNeighbourhood's): 0 when it could start, ERROR_NO_NETWORK when there is no network.
  unsigned long WalkResult() const { return walkResult_; }

  // Where failures of the walk are reported (nullptr: the system message box).
  void SetErrorBox(ErrorBox* box) { errorBox_ = box; }

  // The most events raised from one posted batch.
  static constexpr size_t kBatchSize = 256;

 private:
  struct Walk;

  void Start(std::function<void(Walk&)> body);
  void Drain(const std::shared_ptr<Walk>& walk, size_t limit);
  void Finish(THProcess* hp);
  void Fail(const std::exception_ptr& error);

  // One worker a walk, so that nothing of an earlier walk (a notice on its way, a thread
  // still leaving a provider's call) can touch the next one.
  std::unique_ptr<THProcess> worker_;
  std::unique_ptr<THProcess> retired_;  // the previous walk's: its end event may be running
  std::shared_ptr<Walk> walk_;          // the current walk; nullptr when idle
  ErrorBox* errorBox_ = nullptr;
  unsigned long walkResult_ = 0;
};

}  // namespace tallix::net
