// Room in select's socket sets for every connect in flight (the default is 64).
#define FD_SETSIZE 1024

#include "net/tcp_sweep.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "base/error.h"
#include "net/reverse_lookups.h"
#include "platform/socket.h"
#include "platform/wide.h"

static_assert(FD_SETSIZE >= tallix::net::kMaxSweepParallel);

namespace tallix::net {

using platform::AddressList;
using platform::UniqueSocket;
using platform::WinsockSession;

namespace {

using Clock = std::chrono::steady_clock;

// Lookups mostly wait for a resolver: more of them at once than cores.
constexpr int kLookupThreads = 32;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
// The longest select waits, so that a stop and finished lookups are seen promptly.
constexpr auto kMaxWait = std::chrono::milliseconds(50);

struct Endpoint {
  sockaddr_storage address{};
  int length = 0;
};

// The addresses to try for one target; none when the name does not resolve.
std::vector<Endpoint> Resolve(const std::string& target, uint16_t port) {
  std::vector<Endpoint> out;
  if (target.empty() || target.find('\0') != std::string::npos) return out;
  // Dotted addresses, the bulk of any range, need no resolver call.
  sockaddr_in v4{};
  if (inet_pton(AF_INET, target.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    Endpoint e;
    std::memcpy(&e.address, &v4, sizeof v4);
    e.length = sizeof v4;
    out.push_back(e);
    return out;
  }
  ADDRINFOW hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  AddressList list;
  if (GetAddrInfoW(platform::Wide(target).c_str(), std::to_wstring(port).c_str(), &hints,
                   list.Out()) != 0)
    return out;
  for (const ADDRINFOW* a = list.First(); a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Endpoint e;
    std::memcpy(&e.address, a->ai_addr, a->ai_addrlen);
    e.length = static_cast<int>(a->ai_addrlen);
    out.push_back(e);
  }
  return out;
}

std::string NumericText(const Endpoint& e) {
  wchar_t host[NI_MAXHOST];
  if (GetNameInfoW(reinterpret_cast<const sockaddr*>(&e.address), e.length, host, NI_MAXHOST,
                   nullptr, 0, NI_NUMERICHOST) != 0)
    return std::string();
  return platform::Narrow(host);
}

// One target in flight: its addresses, the one being tried and its socket.
struct Probe {
  size_t target = 0;
  std::vector<Endpoint> endpoints;
  size_t current = 0;  // the endpoint `socket` tries
  UniqueSocket socket;
  Clock::time_point deadline;
};

enum class Start { Pending, Answered, NoMoreAddresses, OutOfSockets };

class Sweep {
 public:
  Sweep(const std::vector<std::string>& targets, const SweepOptions& options,
        const std::function<bool()>& stopRequested,
        const std::function<void(size_t, size_t)>& onProgress,
        const std::function<void(const SweepHit&)>& onHit)
      : targets_(targets),
        port_(options.port),
        timeout_(std::chrono::milliseconds(std::max(1, options.timeoutMs))),
        parallel_(static_cast<size_t>(std::clamp(options.parallel, 1, kMaxSweepParallel))),
        stopRequested_(stopRequested),
        onProgress_(onProgress),
        onHit_(onHit),
        reverseNames_(options.reverseNames),
        nameTimeout_(std::chrono::milliseconds(std::max(1, options.nameTimeoutMs))),
        state_(targets.size(), TargetState::Probing),
        lookups_(kLookupThreads, options.reverseName) {}

  void Run() {
    if (!winsock_.Ok())
      throw Exception(Format("Не удалось запустить Windows Sockets (ошибка %s).",
                             {std::to_string(winsock_.Error())}));
    while (!Stopped()) {
      StartMore();
      if (probes_.empty() && nextTarget_ == targets_.size()) break;
      Wait();
      TakeNames(0);
      ReportProgress(false);
    }
    // The probes are over; what is left is the names of the last hits, each until its time.
    while (!Stopped() && !waiting_.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          waiting_.front().deadline - Clock::now());
      TakeNames(static_cast<int>(std::clamp<int64_t>(left.count() + 1, 1, kMaxWait.count())));
    }
    // Stopped: what was not probed to the end did not answer, and no name is waited for.
    for (TargetState& s : state_)
      if (s == TargetState::Probing) s = TargetState::Silent;
    TakeNames(0);
    for (const Waiting& w : waiting_) state_[w.target] = TargetState::Ready;
    waiting_.clear();
    Release();
    ReportProgress(true);
  }

 private:
  bool Stopped() const { return stopRequested_ && stopRequested_(); }

  void StartMore() {
    // A bounded number of starts a round: targets that fail at once (no route) must not keep
    // the loop from a stop and from reporting progress.
    for (size_t started = 0;
         started < parallel_ && probes_.size() < parallel_ && nextTarget_ < targets_.size();
         ++started) {
      Probe p;
      p.target = nextTarget_;
      p.endpoints = Resolve(targets_[nextTarget_], port_);
      switch (StartCurrent(p)) {
        case Start::Pending:
          probes_.push_back(std::move(p));
          ++nextTarget_;
          break;
        case Start::Answered:
          ++nextTarget_;
          Answered(p);
          break;
        case Start::NoMoreAddresses:
          ++nextTarget_;
          Silent(p);
          break;
        case Start::OutOfSockets:
          // Sockets come back as the probes in flight end; with none in flight there is
          // nothing to wait for.
          if (probes_.empty())
            throw Exception(Format("Не удалось открыть сокет (ошибка %s).",
                                   {std::to_string(WSAGetLastError())}));
          parallel_ = probes_.size();
          return;
      }
    }
  }

  // Opens a socket and connects to the probe's current endpoint, moving on past those that
  // fail at once.
  Start StartCurrent(Probe& p) {
    p.socket.Reset();
    for (; p.current < p.endpoints.size(); ++p.current) {
      const Endpoint& e = p.endpoints[p.current];
      UniqueSocket s(socket(e.address.ss_family, SOCK_STREAM, IPPROTO_TCP));
      if (!s.Valid()) {
        const int error = WSAGetLastError();
        if (error == WSAEMFILE || error == WSAENOBUFS) return Start::OutOfSockets;
        continue;  // e.g. an IPv6 address on a machine without IPv6
      }
      u_long nonBlocking = 1;
      if (ioctlsocket(s.Get(), FIONBIO, &nonBlocking) != 0) return Start::OutOfSockets;
      if (connect(s.Get(), reinterpret_cast<const sockaddr*>(&e.address), e.length) == 0)
        return Start::Answered;
      const int error = WSAGetLastError();
      if (error == WSAEWOULDBLOCK) {
        p.socket = std::move(s);
        p.deadline = Clock::now() + timeout_;
        return Start::Pending;
      }
      if (error == WSAENOBUFS) return Start::OutOfSockets;
      // Refused or unreachable at once: the next address, if any.
    }
    return Start::NoMoreAddresses;
  }

  void Wait() {
    if (probes_.empty()) return;
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    Clock::time_point earliest = probes_.front().deadline;
    for (const Probe& p : probes_) {
      FD_SET(p.socket.Get(), &writable);
      FD_SET(p.socket.Get(), &failed);
      earliest = std::min(earliest, p.deadline);
    }
    const auto now = Clock::now();
    auto wait = std::chrono::duration_cast<std::chrono::microseconds>(earliest - now);
    wait = std::clamp(wait, std::chrono::microseconds(0), std::chrono::microseconds(kMaxWait));
    timeval tv;
    tv.tv_sec = static_cast<long>(wait.count() / 1000000);
    tv.tv_usec = static_cast<long>(wait.count() % 1000000);
    const int n = select(0, nullptr, &writable, &failed, &tv);
    if (n == SOCKET_ERROR) {
      FD_ZERO(&writable);
      FD_ZERO(&failed);
    }
    const auto after = Clock::now();
    std::vector<Probe> still;
    still.reserve(probes_.size());
    for (Probe& p : probes_) {
      const SOCKET s = p.socket.Get();
      bool finished = false;
      bool answered = false;
      if (FD_ISSET(s, &failed)) {
        finished = true;
      } else if (FD_ISSET(s, &writable)) {
        int error = 0;
        int len = sizeof error;
        finished = true;
        answered =
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len) == 0 &&
            error == 0;
      } else if (after >= p.deadline) {
        finished = true;
      }
      if (!finished) {
        still.push_back(std::move(p));
        continue;
      }
      if (answered) {
        Answered(p);
        continue;
      }
      ++p.current;
      switch (StartCurrent(p)) {
        case Start::Pending:
          still.push_back(std::move(p));
          break;
        case Start::Answered:
          Answered(p);
          break;
        case Start::NoMoreAddresses:
        case Start::OutOfSockets:  // this target had its chance; its socket is free again
          Silent(p);
          break;
      }
    }
    probes_.swap(still);
  }

  void Silent(const Probe& p) {
    ++done_;
    state_[p.target] = TargetState::Silent;
  }

  void Answered(Probe& p) {
    p.socket.Reset();
    ++done_;
    SweepHit& hit = hits_[p.target];
    hit.target = p.target;
    hit.address = NumericText(p.endpoints[p.current]);
    if (hit.address.empty()) hit.address = targets_[p.target];
    if (!reverseNames_) {
      state_[p.target] = TargetState::Ready;
      return;
    }
    state_[p.target] = TargetState::Naming;
    waiting_.push_back({p.target, Clock::now() + nameTimeout_});
    lookups_.Submit(p.target, hit.address, waiting_.back().deadline);
  }

  // Names that came, and hits whose name's time is up; then whatever can go out in order.
  void TakeNames(int waitMs) {
    if (!waiting_.empty()) {
      for (auto& [id, name] : lookups_.TakeDone(waitMs)) {
        if (state_[id] != TargetState::Naming) continue;  // late: reported without it
        hits_.at(id).dnsName = std::move(name);
        state_[id] = TargetState::Ready;
      }
      // Every hit waits as long: the deadlines come in the order of the queue.
      const auto now = Clock::now();
      while (!waiting_.empty() && (state_[waiting_.front().target] != TargetState::Naming ||
                                   waiting_.front().deadline <= now)) {
        state_[waiting_.front().target] = TargetState::Ready;
        waiting_.pop_front();
      }
    }
    Release();
  }

  // Reports the hits of the targets done so far, in the order of the targets.
  void Release() {
    for (; released_ < state_.size() && state_[released_] != TargetState::Probing &&
           state_[released_] != TargetState::Naming;
         ++released_) {
      if (state_[released_] != TargetState::Ready) continue;
      const auto it = hits_.find(released_);
      if (onHit_) onHit_(it->second);
      hits_.erase(it);
    }
  }

  void ReportProgress(bool last) {
    if (!onProgress_) return;
    const auto now = Clock::now();
    if (!last && (done_ == reported_ || now - lastReport_ < kProgressInterval)) return;
    onProgress_(done_, targets_.size());
    reported_ = done_;
    lastReport_ = now;
  }

  const std::vector<std::string>& targets_;
  const uint16_t port_;
  const Clock::duration timeout_;
  size_t parallel_;
  const std::function<bool()>& stopRequested_;
  const std::function<void(size_t, size_t)>& onProgress_;
  const std::function<void(const SweepHit&)>& onHit_;

  WinsockSession winsock_;
  std::vector<Probe> probes_;
  size_t nextTarget_ = 0;
  size_t done_ = 0;
  size_t reported_ = 0;
  Clock::time_point lastReport_{};
  const bool reverseNames_;
  const Clock::duration nameTimeout_;

  // What became of each target; hits go out in the order of the targets.
  enum class TargetState : uint8_t { Probing, Silent, Naming, Ready };
  struct Waiting {
    size_t target;
    Clock::time_point deadline;  // of its name
  };
  std::vector<TargetState> state_;
  std::unordered_map<size_t, SweepHit> hits_;  // by target, until reported
  std::deque<Waiting> waiting_;                // hits whose name may still come, oldest first
  size_t released_ = 0;                        // the targets before it are reported
  ReverseLookups lookups_;
};

}  // namespace

void TcpSweep(const std::vector<std::string>& targets, const SweepOptions& options,
              const std::function<bool()>& stopRequested,
              const std::function<void(size_t done, size_t total)>& onProgress,
              const std::function<void(const SweepHit&)>& onHit) {
  Sweep(targets, options, stopRequested, onProgress, onHit).Run();
}

std::string ReverseName(const std::string& numericAddress) {
  sockaddr_storage address{};
  int length = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
  if (inet_pton(AF_INET, numericAddress.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    length = sizeof(sockaddr_in);
  } else if (inet_pton(AF_INET6, numericAddress.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    length = sizeof(sockaddr_in6);
  } else {
    return std::string();
  }
  WinsockSession winsock;
  if (!winsock.Ok()) return std::string();
  wchar_t host[NI_MAXHOST];
  if (GetNameInfoW(reinterpret_cast<const sockaddr*>(&address), length, host, NI_MAXHOST, nullptr,
                   0, NI_NAMEREQD) != 0)
    return std::string();
  return platform::Narrow(host);
}

}  // namespace tallix::net
