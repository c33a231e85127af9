#include "backends/busy_retry_filter.h"

namespace tallix::platform {

namespace {

class RetryFilter final : public IMessageFilter {
 public:
  explicit RetryFilter(DWORD limitMs) : limitMs_(limitMs) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IMessageFilter) {
      *out = static_cast<IMessageFilter*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return left;
  }

  // Calls into this thread are not ours to judge.
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
    return SERVERCALL_ISHANDLED;
  }
  // A rejected call: again in 100 ms, until the limit; then COM fails it.
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsedMs, DWORD rejectType) override {
    if (rejectType == SERVERCALL_REJECTED) return static_cast<DWORD>(-1);
    return elapsedMs < limitMs_ ? 100 : static_cast<DWORD>(-1);
  }
  // Messages that arrive while a call waits: let them be handled, so the window paints.
  DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override {
    return PENDINGMSG_WAITDEFPROCESS;
  }

 private:
  LONG refs_ = 1;
  DWORD limitMs_;
};

}  // namespace

BusyRetryFilter::BusyRetryFilter(DWORD limitMs) : filter_(new RetryFilter(limitMs)) {
  registered_ = SUCCEEDED(CoRegisterMessageFilter(filter_, &previous_));
}

BusyRetryFilter::~BusyRetryFilter() {
  if (registered_) {
    IMessageFilter* ours = nullptr;
    CoRegisterMessageFilter(previous_, &ours);
    if (ours) ours->Release();
    if (previous_) previous_->Release();
  }
  filter_->Release();
}

}  // namespace tallix::platform
