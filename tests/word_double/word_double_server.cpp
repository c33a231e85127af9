// The Word double as a local server, started by COM with -Embedding as Word is. Each call
// is appended to the file named by TALLIX_WORD_JOURNAL; TALLIX_WORD_FAIL ("Object.Member:n:
// message") makes a call fail; TALLIX_WORD_BUSY=N makes the server reject its first N calls
// as a busy Word does (a dialog open, still starting), "always" every call. The server ends
// when the client has let go of every object.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dispatch_adapter.h"
#include "text/utf.h"

using namespace tallix;
using namespace tallix::word_double;

namespace {

std::string Env(const wchar_t* name) {
  wchar_t buffer[2048];
  const DWORD n = GetEnvironmentVariableW(name, buffer, 2048);
  if (n == 0 || n >= 2048) return {};
  return Utf16ToUtf8(std::u16string(buffer, buffer + n));
}

std::shared_ptr<WordState> MakeState() {
  auto state = std::make_shared<WordState>();
  const std::string journal = Env(L"TALLIX_WORD_JOURNAL");
  if (!journal.empty()) {
    const std::u16string path = Utf8ToUtf16(journal);
    state->journalSink = [path](const std::string& line) {
      if (FILE* f = _wfopen(reinterpret_cast<const wchar_t*>(path.c_str()), L"ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
      }
    };
  }
  const std::string fail = Env(L"TALLIX_WORD_FAIL");
  const size_t a = fail.find(':'), b = fail.find(':', a + 1);
  if (a != std::string::npos && b != std::string::npos)
    state->failures.push_back(
        {fail.substr(0, a), std::atoi(fail.substr(a + 1, b - a - 1).c_str()), fail.substr(b + 1)});
  state->clipboardSink = SetClipboardText;
  return state;
}

}  // namespace

int main() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  // Word's own message filter would refuse the calls while busy; Wine ignores what a server's
  // filter answers, so the double answers RPC_E_CALL_REJECTED itself, as the caller then sees.
  const std::string busy = Env(L"TALLIX_WORD_BUSY");
  if (!busy.empty()) SetBusyCalls(busy == "always" ? -1 : std::atol(busy.c_str()));
  bool created = false;
  IClassFactory* factory = NewClassFactory([&created] {
    created = true;
    return MakeState();
  });
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(kWordDoubleClsid, factory, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE,
                                   &cookie)))
    return 2;
  // Ends once an instance was made and every object of it was released, after a minute with
  // nothing made, or after five minutes in any case (a client that died holds its objects).
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (created && LiveAdapters() == 0) break;
    if (!created && GetTickCount() - start > 60000) break;
    if (GetTickCount() - start > 300000) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  CoRevokeClassObject(cookie);
  factory->Release();
  CoUninitialize();
  return 0;
}
