#include "report/automation.h"

namespace tallix::automation {

std::string Value::AsText() const {
  if (const auto* s = std::get_if<std::string>(&data)) return *s;
  if (const auto* i = std::get_if<int32_t>(&data)) return std::to_string(*i);
  if (const auto* b = std::get_if<bool>(&data)) return *b ? "True" : "False";
  if (const auto* o = std::get_if<ObjectPtr>(&data)) {
    if (*o) return (*o)->DefaultText();
  }
  return {};
}

int32_t Value::AsInt() const {
  if (const auto* i = std::get_if<int32_t>(&data)) return *i;
  if (const auto* b = std::get_if<bool>(&data)) return *b ? -1 : 0;
  throw EAutomationError("Приложение не вернуло числа там, где оно ожидалось.");
}

ObjectPtr Value::AsObject() const {
  if (const auto* o = std::get_if<ObjectPtr>(&data)) {
    if (*o) return *o;
  }
  throw EAutomationError("Приложение не вернуло объекта там, где он ожидался.");
}

}  // namespace tallix::automation
