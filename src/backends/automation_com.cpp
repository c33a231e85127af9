#include "backends/automation_com.h"

#include <shellapi.h>

#include <deque>
#include <memory>
#include <new>

#include "platform/bstr.h"
#include "platform/com_error.h"
#include "platform/unique_variant.h"
#include "platform/wide.h"
#include "text/utf.h"

namespace tallix::platform {

namespace {

using automation::CallKind;
using automation::EAutomationError;
using automation::EUnknownMember;
using automation::Value;
using Microsoft::WRL::ComPtr;

BSTR NewBstr(std::string_view utf8) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  // Always a real BSTR, also for an empty text: an assignment of "" is a text, not "nothing".
  BSTR b = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()),
                             static_cast<UINT>(wide.size()));
  if (!b) throw std::bad_alloc();
  return b;
}

// The arguments of one call, owned: by-value VARIANTs, and for by-reference ones the variable
// each points at.
class Arguments {
 public:
  explicit Arguments(const std::vector<Value>& args) {
    // Automation passes arguments last to first.
    for (auto it = args.rbegin(); it != args.rend(); ++it) Add(*it);
  }
  VARIANT* Data() { return passed_.empty() ? nullptr : passed_.data(); }
  UINT Count() const { return static_cast<UINT>(passed_.size()); }

 private:
  void Add(const Value& v) {
    VARIANT* held = values_.emplace_back().Out();
    if (const auto* s = std::get_if<std::string>(&v.data)) {
      held->vt = VT_BSTR;
      held->bstrVal = NewBstr(*s);
    } else if (const auto* i = std::get_if<int32_t>(&v.data)) {
      held->vt = VT_I4;
      held->lVal = *i;
    } else if (const auto* b = std::get_if<bool>(&v.data)) {
      held->vt = VT_BOOL;
      held->boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (const auto* o = std::get_if<automation::ObjectPtr>(&v.data)) {
      const auto* d = dynamic_cast<const DispatchObject*>(o->get());
      if (!d) throw EAutomationError("An object of another kind cannot be passed to COM.");
      held->vt = VT_DISPATCH;
      held->pdispVal = d->Dispatch();
      held->pdispVal->AddRef();
    }
    VARIANT arg;
    VariantInit(&arg);
    if (v.byRef && held->vt == VT_BSTR) {
      arg.vt = VT_BYREF | VT_BSTR;
      arg.pbstrVal = &held->bstrVal;
    } else if (v.byRef && held->vt == VT_I4) {
      arg.vt = VT_BYREF | VT_I4;
      arg.plVal = &held->lVal;
    } else {
      arg = *held;  // a shallow copy: `values_` keeps ownership
    }
    passed_.push_back(arg);
  }

  std::deque<UniqueVariant> values_;  // stable addresses for the by-reference arguments
  std::vector<VARIANT> passed_;
};

// Frees the strings of an EXCEPINFO.
struct ExcepInfo {
  EXCEPINFO info{};
  ~ExcepInfo() {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
};

[[noreturn]] void ThrowCall(HRESULT hr, std::string_view member, ExcepInfo& e) {
  if (hr == DISP_E_EXCEPTION) {
    if (e.info.pfnDeferredFillIn) e.info.pfnDeferredFillIn(&e.info);
    std::string message = Bstr::ToUtf8(e.info.bstrDescription);
    if (message.empty()) message = std::string(member) + ": " + HResultText(e.info.scode);
    throw EAutomationError(message);
  }
  if (hr == RPC_E_CALL_REJECTED)
    throw EAutomationError(std::string(member) +
                           ": приложение занято и не принимает вызовы (открыт диалог или оно "
                           "еще запускается). " +
                           HResultText(hr));
  throw EAutomationError(std::string(member) + ": " + HResultText(hr));
}

// A busy application (a dialog open, still starting) rejects calls. Where the thread's message
// filter retried them (Windows) or where none could (Wine ignores a server's rejection in its
// filter, and answers the call's own RPC_E_CALL_REJECTED), the call is tried again every
// 100 ms until `limitMs` have passed.
template <class Call>
HRESULT WhileBusy(DWORD limitMs, Call&& call) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    const HRESULT hr = call();
    if (hr != RPC_E_CALL_REJECTED && hr != RPC_E_SERVERCALL_RETRYLATER) return hr;
    if (GetTickCount64() - start >= limitMs) return hr;
    Sleep(100);
  }
}

// mingw declares the source non-const; VariantChangeType only reads it.
HRESULT ChangeType(UniqueVariant& dest, const VARIANT& src, VARTYPE type) {
  return VariantChangeType(dest.Out(), const_cast<VARIANT*>(&src), 0, type);
}

Value FromResult(const VARIANT& v, DWORD busyLimitMs) {
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return {};
    case VT_BSTR:
      return Value::Str(Bstr::ToUtf8(v.bstrVal));
    case VT_BOOL:
      return Value::Bool(v.boolVal != VARIANT_FALSE);
    case VT_DISPATCH:
      if (!v.pdispVal) return {};
      return Value::Obj(
          std::make_shared<DispatchObject>(ComPtr<IDispatch>(v.pdispVal), busyLimitMs));
    case VT_UNKNOWN: {
      ComPtr<IDispatch> d;
      if (v.punkVal && SUCCEEDED(v.punkVal->QueryInterface(IID_PPV_ARGS(&d))))
        return Value::Obj(std::make_shared<DispatchObject>(d, busyLimitMs));
      return {};
    }
    default:
      break;
  }
  UniqueVariant converted;
  if (SUCCEEDED(ChangeType(converted, v, VT_I4))) return Value::Int(converted.Get().lVal);
  if (SUCCEEDED(ChangeType(converted, v, VT_BSTR)))
    return Value::Str(Bstr::ToUtf8(converted.Get().bstrVal));
  throw EAutomationError("The application returned a value of an unknown kind.");
}

}  // namespace

DispatchObject::DispatchObject(ComPtr<IDispatch> dispatch, DWORD busyLimitMs)
    : dispatch_(std::move(dispatch)), busyLimitMs_(busyLimitMs) {}

DISPID DispatchObject::IdOf(std::string_view member) {
  if (auto it = ids_.find(member); it != ids_.end()) return it->second;
  std::wstring name = Wide(member);
  LPOLESTR names[] = {name.data()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = WhileBusy(busyLimitMs_, [&] {
    return dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  });
  if (hr == DISP_E_UNKNOWNNAME) throw EUnknownMember(std::string(member) + ": " + HResultText(hr));
  if (hr == RPC_E_CALL_REJECTED) {
    ExcepInfo none;
    ThrowCall(hr, member, none);
  }
  if (FAILED(hr)) throw EAutomationError(std::string(member) + ": " + HResultText(hr));
  ids_.emplace(std::string(member), id);
  return id;
}

Value DispatchObject::Invoke(std::string_view member, CallKind kind, std::vector<Value> args) {
  const DISPID id = IdOf(member);
  Arguments passed(args);
  DISPPARAMS params{passed.Data(), nullptr, passed.Count(), 0};
  DISPID putId = DISPID_PROPERTYPUT;
  WORD flags = DISPATCH_METHOD;
  if (kind == CallKind::Get) flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  if (kind == CallKind::Put) {
    flags = DISPATCH_PROPERTYPUT;
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  UniqueVariant result;
  ExcepInfo excep;
  UINT argError = 0;
  const HRESULT hr = WhileBusy(busyLimitMs_, [&] {
    return dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                             kind == CallKind::Put ? nullptr : result.Out(), &excep.info,
                             &argError);
  });
  if (FAILED(hr)) ThrowCall(hr, member, excep);
  return FromResult(result.Get(), busyLimitMs_);
}

std::string DispatchObject::DefaultText() {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  UniqueVariant result;
  ExcepInfo excep;
  UINT argError = 0;
  const HRESULT hr =
      dispatch_->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                        result.Out(), &excep.info, &argError);
  if (FAILED(hr)) ThrowCall(hr, "[value]", excep);
  UniqueVariant text;
  if (result.Get().vt == VT_BSTR) return Bstr::ToUtf8(result.Get().bstrVal);
  const HRESULT changed = ChangeType(text, result.Get(), VT_BSTR);
  if (FAILED(changed)) throw EAutomationError("[value]: " + HResultText(changed));
  return Bstr::ToUtf8(text.Get().bstrVal);
}

automation::ObjectPtr ComLauncher::Create(const std::string& progId) {
  if (!filter_) filter_ = std::make_unique<BusyRetryFilter>(busyLimitMs_);
  CLSID clsid;
  const std::wstring name = Wide(progId);
  HRESULT hr = CLSIDFromProgID(name.c_str(), &clsid);
  if (FAILED(hr)) throw EAutomationError(progId + ": " + HResultText(hr));
  ComPtr<IDispatch> dispatch;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                        IID_PPV_ARGS(&dispatch));
  if (FAILED(hr)) throw EAutomationError(progId + ": " + HResultText(hr));
  return std::make_shared<DispatchObject>(std::move(dispatch), busyLimitMs_);
}

bool ComLauncher::IsRegistered(const std::string& progId) {
  CLSID clsid;
  return SUCCEEDED(CLSIDFromProgID(Wide(progId).c_str(), &clsid));
}

void ShellOpen(const std::string& path) {
  // The wide call: a path outside the system code page still opens.
  ShellExecuteW(nullptr, L"open", Wide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace tallix::platform
