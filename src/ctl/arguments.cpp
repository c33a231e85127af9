#include "ctl/arguments.h"

#include <algorithm>

namespace tallix {

namespace {

bool LooksLikeOption(const std::string& word) {
  return word.size() > 2 && word.rfind("--", 0) == 0;
}

const OptionRule* FindOption(const CommandRule& command, std::string_view name) {
  for (const OptionRule& o : command.options)
    if (o.name == name) return &o;
  return nullptr;
}

std::string CountWords(size_t n) {
  return n == 1 ? "значение" : std::to_string(n) + (n < 5 ? " значения" : " значений");
}

}  // namespace

long long ParseNumber(std::string_view what, std::string_view text, long long low, long long high) {
  const std::string range = std::to_string(low) + " до " + std::to_string(high);
  auto fault = [&] {
    return UsageError(std::string(what) + ": ожидается целое число от " + range + ", а не \"" +
                      std::string(text) + "\"");
  };
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i == text.size() || text.size() - i > 18) throw fault();
  long long n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') throw fault();
    n = n * 10 + (text[i] - '0');
  }
  if (negative) n = -n;
  if (n < low || n > high) throw fault();
  return n;
}

bool AsksForHelp(const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w == "--") return false;
    if (w == "--help" || w == "-h") return true;
#ifdef _WIN32
    if (w == "/?") return true;
#endif
  }
  return false;
}

Arguments ParseArguments(const CommandRule& command, const std::vector<std::string>& words) {
  Arguments out;
  bool options = true;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (options && word == "--") {
      options = false;
      continue;
    }
    if (!options || !LooksLikeOption(word)) {
      out.operands_.push_back(word);
      continue;
    }
    const size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const OptionRule* option = FindOption(command, name);
    if (!option) throw UsageError("неизвестный параметр " + name);
    if (out.values_.count(name)) throw UsageError("параметр " + name + " указан дважды");
    std::vector<std::string> values;
    if (option->kind == ValueKind::Flag) {
      if (eq != std::string::npos) throw UsageError("параметр " + name + " не принимает значения");
    } else {
      const size_t count =
          option->kind == ValueKind::Number ? 1 : std::max<size_t>(option->count, 1);
      if (eq != std::string::npos) values.push_back(word.substr(eq + 1));
      while (values.size() < count && i + 1 < words.size()) values.push_back(words[++i]);
      if (values.size() < count ||
          std::any_of(values.begin(), values.end(), [](const std::string& v) { return v.empty(); }))
        throw UsageError("параметру " + name + " нужно " + CountWords(count));
      if (option->kind == ValueKind::Number)
        ParseNumber(name, values[0], option->low, option->high);
    }
    out.values_.emplace(name, std::move(values));
    out.order_.push_back(name);
  }
  for (const OptionRule& o : command.options)
    if (!o.goesWith.empty() && out.Has(o.name) && !out.Has(o.goesWith))
      throw UsageError("параметр " + std::string(o.name) + " указывается только вместе с " +
                       std::string(o.goesWith));
  if (out.operands_.size() < command.minOperands || out.operands_.size() > command.maxOperands) {
    if (command.maxOperands == 0)
      throw UsageError("лишний аргумент \"" + out.operands_.front() + "\"");
    throw UsageError("ожидается " + std::string(command.operands) +
                     ", получено аргументов: " + std::to_string(out.operands_.size()));
  }
  return out;
}

bool Arguments::Has(std::string_view option) const { return values_.find(option) != values_.end(); }

std::optional<std::string> Arguments::Text(std::string_view option) const {
  const auto it = values_.find(option);
  if (it == values_.end() || it->second.empty()) return std::nullopt;
  return it->second.front();
}

std::string Arguments::Text(std::string_view option, std::string fallback) const {
  const std::optional<std::string> value = Text(option);
  return value ? *value : fallback;
}

const std::vector<std::string>& Arguments::Values(std::string_view option) const {
  static const std::vector<std::string> none;
  const auto it = values_.find(option);
  return it == values_.end() ? none : it->second;
}

long long Arguments::Number(std::string_view option, long long fallback) const {
  const std::optional<std::string> value = Text(option);
  // Checked against its range while parsing; the range is not needed again.
  return value ? ParseNumber(option, *value, -999999999999999999LL, 999999999999999999LL)
               : fallback;
}

}  // namespace tallix
