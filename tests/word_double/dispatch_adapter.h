#pragma once
// The Word double's COM face: its objects behind IDispatch, as Word's automation server
// presents them (names through GetIDsOfNames, arguments in reverse order, a property put's
// value as the named argument DISPID_PROPERTYPUT, failures as DISP_E_EXCEPTION with the
// message in EXCEPINFO), and a class factory for "Word.Application".
// <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>
// clang-format on

#include <functional>
#include <memory>
#include <string>

#include "word_double.h"

namespace tallix::word_double {

// The class the test prefix registers as "Word.Application".
// {6D1C2F0A-3B7E-4C52-9A61-5E2B7D3A9F10}
inline constexpr CLSID kWordDoubleClsid = {
    0x6d1c2f0a, 0x3b7e, 0x4c52, {0x9a, 0x61, 0x5e, 0x2b, 0x7d, 0x3a, 0x9f, 0x10}};

// A new IDispatch (one reference) over an object of the double.
IDispatch* WrapDispatch(automation::ObjectPtr object);
// Live adapters of this process (the local server ends when the last goes).
long LiveAdapters();
// The next `calls` calls (-1: every call) are rejected as a busy Word rejects them.
void SetBusyCalls(long calls);

// Every CreateInstance starts a new instance: NewApplication over what `makeState` gives.
IClassFactory* NewClassFactory(std::function<std::shared_ptr<WordState>()> makeState);

// Puts text on the system clipboard as Word's Copy does (CF_UNICODETEXT).
void SetClipboardText(const std::string& utf8);
std::string ClipboardText();

// The double's class factory registered for this process for as long as the object lives:
// "Word.Application" started in this process reaches it without a server process.
class ScopedWordDouble {
 public:
  explicit ScopedWordDouble(std::shared_ptr<WordState> state);
  ~ScopedWordDouble();
  ScopedWordDouble(const ScopedWordDouble&) = delete;
  ScopedWordDouble& operator=(const ScopedWordDouble&) = delete;
  bool Registered() const { return cookie_ != 0; }

 private:
  DWORD cookie_ = 0;
};

}  // namespace tallix::word_double
