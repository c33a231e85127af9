#include "net/tnet.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "base/error.h"
#include "worker/main_thread.h"

namespace tallix::net {

// One walk: what its worker found and the main thread has not yet raised.
struct TNet::Walk : std::enable_shared_from_this<Walk> {
  struct Item {
    enum Kind { kStart, kResource, kProgress, kWalkResult } kind = kResource;
    NetResource resource;
    size_t done = 0, total = 0;
  };

  TNet* owner = nullptr;  // valid while !dead
  THProcess* worker = nullptr;
  bool dead = false;  // main thread only: stopped, failed, finished, or the owner is gone

  std::mutex lock;
  std::deque<Item> items;

  // On the worker. The first item of an empty queue asks the main thread for a drain.
  void Push(Item item) {
    bool first;
    {
      std::lock_guard guard(lock);
      first = items.empty();
      items.push_back(std::move(item));
    }
    if (first) PostDrain();
  }

  size_t Pending() {
    std::lock_guard guard(lock);
    return items.size();
  }

  void PostDrain() {
    MainThread::Post([self = shared_from_this()] {
      if (!self->dead) self->owner->Drain(self, kBatchSize);
    });
  }
};

TNet::TNet() { MainThread::Init(); }

TNet::~TNet() {
  if (walk_) walk_->dead = true;
  worker_.reset();  // abandons a worker that still runs, without its end event
  retired_.reset();
}

namespace {

// What a source reports goes into its walk's queue; a stop is the worker's abandonment.
class WalkSink : public HostSink {
 public:
  explicit WalkSink(std::function<void(HostRow&&)> row,
                    std::function<void(size_t, size_t)> progress)
      : row_(std::move(row)), progress_(std::move(progress)) {}
  void Row(HostRow&& row) override { row_(std::move(row)); }
  void Progress(size_t done, size_t total) override { progress_(done, total); }
  bool StopRequested() const override { return THProcess::Abandoned(); }

 private:
  std::function<void(HostRow&&)> row_;
  std::function<void(size_t, size_t)> progress_;
};

class SweepSource : public HostSource {
 public:
  SweepSource(std::vector<std::string> targets, SweepOptions options)
      : targets_(std::move(targets)), options_(options) {}
  void Run(HostSink& sink) override {
    const std::string provider = "TCP " + std::to_string(options_.port);
    TcpSweep(
        targets_, options_, [&sink] { return sink.StopRequested(); },
        [&sink](size_t done, size_t total) { sink.Progress(done, total); },
        [&sink, &provider](const SweepHit& hit) {
          sink.Row({hit.dnsName.empty() ? hit.address : hit.dnsName, hit.address, provider, false});
        });
  }

 private:
  std::vector<std::string> targets_;
  SweepOptions options_;
};

}  // namespace

void TNet::StartEnum() {
  Start([](Walk& walk) {
    const unsigned long result = WalkNeighbourhood(
        [&walk](NetResource&& r) {
          walk.Push({Walk::Item::kResource, std::move(r)});
        },
        [] { return THProcess::Abandoned(); });
    walk.Push({Walk::Item::kWalkResult, {}, result, 0});
  });
}

void TNet::StartSweep(std::vector<std::string> targets, SweepOptions options) {
  StartSource(std::make_shared<SweepSource>(std::move(targets), options));
}

void TNet::StartSource(std::shared_ptr<HostSource> source) {
  Start([source = std::move(source)](Walk& walk) {
    WalkSink sink(
        [&walk](HostRow&& r) {
          walk.Push({Walk::Item::kResource,
                     {std::move(r.name), std::move(r.comment), std::move(r.provider), r.isDomain}});
        },
        [&walk](size_t done, size_t total) {
          walk.Push({Walk::Item::kProgress, {}, done, total});
        });
    source->Run(sink);
  });
}

void TNet::Start(std::function<void(Walk&)> body) {
  if (walk_) return;
  // The last walk's worker is kept until the next start: its end event may be on the stack
  // right now. The one before it is surely done with.
  retired_ = std::move(worker_);
  auto walk = std::make_shared<Walk>();
  auto worker = std::make_unique<THProcess>();
  worker->Priority = TThreadPriority::tpIdle;
  worker->SetErrorBox(errorBox_);
  worker->OnExecute = [walk, body = std::move(body)](THProcess*) {
    walk->Push({Walk::Item::kStart, {}, 0, 0});
    body(*walk);
  };
  worker->OnTerminate = [this, walk](THProcess* hp) {
    if (walk_ == walk) Finish(hp);
  };
  walk->owner = this;
  walk->worker = worker.get();
  walkResult_ = 0;
  walk_ = walk;
  worker_ = std::move(worker);
  try {
    worker_->Resume();
  } catch (...) {
    walk_->dead = true;
    walk_.reset();
    throw;
  }
}

void TNet::StopEnum() {
  if (!walk_) return;
  const std::shared_ptr<Walk> walk = walk_;
  walk->dead = true;                   // nothing more of it is raised
  worker_->Kill();                     // raises its end event (Finish) when the worker still ran
  if (walk_ == walk) Finish(nullptr);  // its body had returned; its notice was on the way
}

void TNet::Drain(const std::shared_ptr<Walk>& walk, size_t limit) {
  std::vector<Walk::Item> batch;
  bool more;
  {
    std::lock_guard guard(walk->lock);
    const size_t n = std::min(limit, walk->items.size());
    batch.assign(std::make_move_iterator(walk->items.begin()),
                 std::make_move_iterator(walk->items.begin() + static_cast<ptrdiff_t>(n)));
    walk->items.erase(walk->items.begin(), walk->items.begin() + static_cast<ptrdiff_t>(n));
    more = !walk->items.empty();
  }
  if (more && limit != SIZE_MAX) walk->PostDrain();  // the rest after other messages
  bool rows = false;
  try {
    for (Walk::Item& item : batch) {
      if (walk->dead) return;  // stopped, also by one of these handlers
      switch (item.kind) {
        case Walk::Item::kStart:
          if (OnEnumStart) OnEnumStart(walk->worker);
          break;
        case Walk::Item::kResource:
          rows = true;
          if (OnResource)
            OnResource(item.resource.Name, item.resource.Comment, item.resource.Provider,
                       item.resource.IsDomain);
          break;
        case Walk::Item::kProgress:
          if (OnProgress) OnProgress(item.done, item.total);
          break;
        case Walk::Item::kWalkResult:
          walkResult_ = static_cast<unsigned long>(item.done);
          break;
      }
    }
    if (rows && !walk->dead && OnBatchEnd) OnBatchEnd();
  } catch (...) {
    Fail(std::current_exception());
  }
}

void TNet::Finish(THProcess* hp) {
  if (!walk_->dead && walk_->Pending() > kBatchSize) {
    // The worker ran ahead of the list: the rest still goes a batch a message (the drains
    // are queued), and the end comes after them.
    MainThread::Post([walk = walk_, hp] {
      if (!walk->dead && walk->owner->walk_ == walk) walk->owner->Finish(hp);
    });
    return;
  }
  const std::shared_ptr<Walk> walk = std::move(walk_);
  if (!walk->dead) Drain(walk, SIZE_MAX);  // what the worker found before it ended
  walk->dead = true;
  if (OnEnumTerminate) OnEnumTerminate(hp);
}

void TNet::Fail(const std::exception_ptr& error) {
  THProcess* worker = worker_.get();
  StopEnum();
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    if (worker) worker->HandleException(e);
  } catch (...) {
    if (worker) worker->HandleException(Exception("Unknown exception"));
  }
}

}  // namespace tallix::net
