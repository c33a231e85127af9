#pragma once
// The automation interface over IDispatch: members called by name through GetIDsOfNames and
// Invoke, arguments as owned VARIANTs (texts as BSTRs, numbers as VT_I4, Booleans as VT_BOOL),
// errors carrying the application's own message (EXCEPINFO). Applications are started from
// their registered name (CLSIDFromProgID, then CoCreateInstance in-process or as a local
// server). COM must be initialised on the calling thread.
// <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>
// clang-format on

#include <map>
#include <memory>
#include <string>

#include "backends/busy_retry_filter.h"
#include "report/automation.h"

namespace tallix::platform {

class DispatchObject : public automation::Object {
 public:
  // Calls an application rejects while busy are retried for up to `busyLimitMs`.
  DispatchObject(Microsoft::WRL::ComPtr<IDispatch> dispatch, DWORD busyLimitMs = kBusyRetryLimitMs);
  automation::Value Invoke(std::string_view member, automation::CallKind kind,
                           std::vector<automation::Value> args) override;
  std::string DefaultText() override;
  IDispatch* Dispatch() const { return dispatch_.Get(); }

 private:
  DISPID IdOf(std::string_view member);

  Microsoft::WRL::ComPtr<IDispatch> dispatch_;
  DWORD busyLimitMs_;
  std::map<std::string, DISPID, std::less<>> ids_;
};

// Starts applications on the calling thread. While it lives, the thread retries calls that
// a busy application rejects, up to `busyLimitMs`, then they fail with a message that says so.
class ComLauncher : public automation::Launcher {
 public:
  explicit ComLauncher(DWORD busyLimitMs = kBusyRetryLimitMs) : busyLimitMs_(busyLimitMs) {}
  automation::ObjectPtr Create(const std::string& progId) override;
  bool IsRegistered(const std::string& progId) override;

 private:
  DWORD busyLimitMs_;
  std::unique_ptr<BusyRetryFilter> filter_;  // registered by the first Create on the thread
};

// Opens a file as the shell's "open" verb does, with no owner window and the normal show
// state; a file the shell cannot open is passed over silently.
void ShellOpen(const std::string& path);

}  // namespace tallix::platform
