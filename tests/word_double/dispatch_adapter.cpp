#include "dispatch_adapter.h"

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "text/utf.h"

namespace tallix::word_double {

namespace {

using automation::CallKind;
using automation::Value;

std::atomic<long> g_adapters{0};
std::atomic<long> g_busyCalls{0};

// Whether this call is one a busy Word rejects; counts it off.
bool Busy() {
  long left = g_busyCalls.load();
  while (left != 0) {
    if (left < 0) return true;
    if (g_busyCalls.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

// One DISPID per member name, the same for every object of the double.
class NameTable {
 public:
  DISPID IdOf(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto [it, added] = ids_.emplace(name, static_cast<DISPID>(names_.size() + 1));
    if (added) names_.push_back(name);
    return it->second;
  }
  bool NameOf(DISPID id, std::string& name) {
    std::lock_guard lock(mutex_);
    if (id < 1 || id > static_cast<DISPID>(names_.size())) return false;
    name = names_[id - 1];
    return true;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, DISPID> ids_;
  std::vector<std::string> names_;
};

NameTable& Names() {
  static NameTable table;
  return table;
}

BSTR ToBstr(const std::string& utf8) {
  const std::u16string w = Utf8ToUtf16(utf8);
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(w.data()), static_cast<UINT>(w.size()));
}

std::string FromBstr(BSTR b) {
  if (!b) return {};
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(b), SysStringLen(b)));
}

// The argument types Word's calls use here; anything else is a type mismatch.
bool ToValue(const VARIANT& v, Value& out) {
  switch (v.vt) {
    case VT_BSTR:
      out = Value::Str(FromBstr(v.bstrVal));
      return true;
    case VT_BYREF | VT_BSTR:
      out = Value::Str(FromBstr(v.pbstrVal ? *v.pbstrVal : nullptr), true);
      return true;
    case VT_I4:
      out = Value::Int(v.lVal);
      return true;
    case VT_BYREF | VT_I4:
      out = Value::Int(v.plVal ? *v.plVal : 0, true);
      return true;
    case VT_BOOL:
      out = Value::Bool(v.boolVal != VARIANT_FALSE);
      return true;
    default:
      return false;
  }
}

void ToVariant(const Value& v, VARIANT* out) {
  VariantInit(out);
  if (const auto* s = std::get_if<std::string>(&v.data)) {
    out->vt = VT_BSTR;
    out->bstrVal = ToBstr(*s);
  } else if (const auto* i = std::get_if<int32_t>(&v.data)) {
    out->vt = VT_I4;
    out->lVal = *i;
  } else if (const auto* b = std::get_if<bool>(&v.data)) {
    out->vt = VT_BOOL;
    out->boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const auto* o = std::get_if<automation::ObjectPtr>(&v.data)) {
    out->vt = VT_DISPATCH;
    out->pdispVal = WrapDispatch(*o);
  }
}

HRESULT Exception(EXCEPINFO* info, const std::string& message) {
  if (info) {
    *info = EXCEPINFO{};
    info->bstrSource = ToBstr("Word double");
    info->bstrDescription = ToBstr(message);
    info->scode = static_cast<SCODE>(0x800A1066);
  }
  return DISP_E_EXCEPTION;
}

class Adapter : public IDispatch {
 public:
  explicit Adapter(automation::ObjectPtr object) : object_(std::move(object)) { ++g_adapters; }
  virtual ~Adapter() { --g_adapters; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (Busy()) return RPC_E_CALL_REJECTED;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      const std::string name =
          Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(names[i])));
      if (i == 0 && HasMember(*object_, name)) {
        ids[i] = Names().IdOf(name);
      } else {
        ids[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
      }
    }
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argError) override {
    if (Busy()) return RPC_E_CALL_REJECTED;
    try {
      if (result) VariantInit(result);
      if (id == DISPID_VALUE) {
        if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        const std::string text = object_->DefaultText();
        if (result) ToVariant(Value::Str(text), result);
        return S_OK;
      }
      std::string name;
      if (!Names().NameOf(id, name)) return DISP_E_MEMBERNOTFOUND;
      CallKind kind;
      if (flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) {
        kind = CallKind::Get;
      } else if (flags == DISPATCH_METHOD) {
        kind = CallKind::Method;
      } else if (flags == DISPATCH_PROPERTYPUT) {
        kind = CallKind::Put;
        if (!params || params->cNamedArgs != 1 ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
          return DISP_E_PARAMNOTOPTIONAL;
      } else {
        return DISP_E_MEMBERNOTFOUND;
      }
      if (kind != CallKind::Put && params && params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
      std::vector<Value> args;
      const UINT count = params ? params->cArgs : 0;
      for (UINT i = 0; i < count; ++i) {
        // Arguments arrive last to first.
        Value v;
        if (!ToValue(params->rgvarg[count - 1 - i], v)) {
          if (argError) *argError = count - 1 - i;
          return DISP_E_TYPEMISMATCH;
        }
        args.push_back(std::move(v));
      }
      const Value out = object_->Invoke(name, kind, std::move(args));
      if (result) ToVariant(out, result);
      return S_OK;
    } catch (const std::exception& e) {
      return Exception(excep, e.what());
    }
  }

 private:
  std::atomic<ULONG> refs_{1};
  automation::ObjectPtr object_;
};

class Factory : public IClassFactory {
 public:
  explicit Factory(std::function<std::shared_ptr<WordState>()> makeState)
      : makeState_(std::move(makeState)) {}
  virtual ~Factory() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IDispatch* app = WrapDispatch(NewApplication(makeState_()));
    const HRESULT hr = app->QueryInterface(iid, out);
    app->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  std::atomic<ULONG> refs_{1};
  std::function<std::shared_ptr<WordState>()> makeState_;
};

// A message-only window to own the clipboard while text is put on it.
HWND ClipboardOwner() {
  static HWND hwnd =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  return hwnd;
}

bool OpenClipboardPatiently(HWND owner) {
  for (int i = 0; i < 50; ++i) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

IDispatch* WrapDispatch(automation::ObjectPtr object) { return new Adapter(std::move(object)); }

long LiveAdapters() { return g_adapters.load(); }
void SetBusyCalls(long calls) { g_busyCalls = calls; }

IClassFactory* NewClassFactory(std::function<std::shared_ptr<WordState>()> makeState) {
  return new Factory(std::move(makeState));
}

void SetClipboardText(const std::string& utf8) {
  const std::u16string w = Utf8ToUtf16(utf8);
  if (!OpenClipboardPatiently(ClipboardOwner())) return;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(char16_t));
  if (mem) {
    auto* p = static_cast<char16_t*>(GlobalLock(mem));
    std::copy(w.begin(), w.end(), p);
    p[w.size()] = 0;
    GlobalUnlock(mem);
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
}

std::string ClipboardText() {
  if (!OpenClipboardPatiently(nullptr)) return "<clipboard busy>";
  std::string text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
      text = Utf16ToUtf8(std::u16string_view(p));
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

ScopedWordDouble::ScopedWordDouble(std::shared_ptr<WordState> state) {
  IClassFactory* factory = NewClassFactory([state] {
    state->quit = false;
    return state;
  });
  // In-process only: a class registered for local servers would be offered to every process
  // of the prefix, and tests running beside this one would reach it.
  if (FAILED(CoRegisterClassObject(kWordDoubleClsid, factory, CLSCTX_INPROC_SERVER,
                                   REGCLS_MULTIPLEUSE, &cookie_)))
    cookie_ = 0;
  factory->Release();
}

ScopedWordDouble::~ScopedWordDouble() {
  if (cookie_) CoRevokeClassObject(cookie_);
}

}  // namespace tallix::word_double
