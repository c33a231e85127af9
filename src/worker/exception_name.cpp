/*
 * Names an exception's class, from the object itself where it can tell, otherwise by demangling
 * its runtime type.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "base/error.h"
#include "worker/hprocess.h"

namespace tallix {

std::string ExceptionClassName(const std::exception& e) {
  if (auto* own = dynamic_cast<const Exception*>(&e)) return std::string(own->ClassName());
  int status = 0;
  // The demangled text comes from malloc, hence std::free.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string("Exception");
}

}  // namespace tallix
