#pragma once
// What the report builder needs of an office application, as an interface of our own: an
// object whose members are called by name with positional arguments (texts, 32-bit integers,
// Booleans, objects), read with the method and property-get flags, assigned with a property
// put. The Windows program implements it over IDispatch (backends/automation_com.h); tests
// use a double of Word. Every call may throw EAutomationError with the application's message.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"

namespace tallix::automation {

TALLIX_EXCEPTION(EAutomationError, Exception);
// The object has no member of that name (an older version of the application, say).
TALLIX_EXCEPTION(EUnknownMember, EAutomationError);

class Object;
using ObjectPtr = std::shared_ptr<Object>;

// One argument or result. A by-reference argument is passed as a reference to a variable
// (the platform's VT_BYREF); the builder never reads what the callee writes back.
struct Value {
  std::variant<std::monostate, std::string, int32_t, bool, ObjectPtr> data;
  bool byRef = false;

  static Value Str(std::string text, bool byRef = false) { return {std::move(text), byRef}; }
  static Value Int(int32_t v, bool byRef = false) { return {v, byRef}; }
  static Value Bool(bool v) { return {v, false}; }
  static Value Obj(ObjectPtr o) { return {std::move(o), false}; }

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(data); }
  // Conversions as the platform makes them; a value of another kind throws EAutomationError.
  // An object converts to the text of its default member.
  std::string AsText() const;
  int32_t AsInt() const;
  ObjectPtr AsObject() const;
};

enum class CallKind {
  Get,     // method | property get: reads, with or without arguments
  Method,  // method
  Put,     // property put: one argument, the value assigned
};

class Object {
 public:
  virtual ~Object() = default;
  virtual Value Invoke(std::string_view member, CallKind kind, std::vector<Value> args) = 0;
  // The default member read as text: a Word range converted to text gives its text.
  virtual std::string DefaultText() = 0;
};

// Starts applications and asks whether one is registered.
class Launcher {
 public:
  virtual ~Launcher() = default;
  // A new instance of the application registered under `progId`.
  virtual ObjectPtr Create(const std::string& progId) = 0;
  // Whether `progId` resolves to a registered class; starts nothing.
  virtual bool IsRegistered(const std::string& progId) = 0;
};

// Shorthands for the calls the builder makes.
inline Value Get(Object& o, std::string_view member, std::vector<Value> args = {}) {
  return o.Invoke(member, CallKind::Get, std::move(args));
}
inline ObjectPtr GetObject(Object& o, std::string_view member, std::vector<Value> args = {}) {
  return Get(o, member, std::move(args)).AsObject();
}
inline Value Call(Object& o, std::string_view member, std::vector<Value> args = {}) {
  return o.Invoke(member, CallKind::Method, std::move(args));
}
inline void Put(Object& o, std::string_view member, Value value) {
  std::vector<Value> args;
  args.push_back(std::move(value));
  o.Invoke(member, CallKind::Put, std::move(args));
}

}  // namespace tallix::automation
