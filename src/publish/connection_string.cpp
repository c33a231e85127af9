#include "publish/connection_string.h"

#include "base/error.h"
#include "files/files.h"

namespace tallix::publish {

namespace {

std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

bool IsPasswordKey(std::string_view key) {
  std::string k = Trimmed(key);
  for (char& c : k)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return k == "pwd" || k == "password";
}

// One attribute `key=value` of the string: where its value starts and ends (a braced value
// up to its closing brace, "}}" standing for one brace), and where the attribute ends.
struct Attribute {
  size_t keyStart, valueStart, valueEnd, end;
};

Attribute NextAttribute(const std::string& s, size_t from) {
  Attribute a{from, from, from, from};
  size_t i = from;
  while (i < s.size() && s[i] != '=' && s[i] != ';') ++i;
  if (i >= s.size() || s[i] == ';') {  // no value at all
    a.valueStart = a.valueEnd = a.end = i;
    return a;
  }
  a.valueStart = ++i;
  size_t j = i;
  while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
  if (j < s.size() && s[j] == '{') {
    ++j;
    while (j < s.size()) {
      if (s[j] == '}') {
        if (j + 1 < s.size() && s[j + 1] == '}') {
          j += 2;
          continue;
        }
        ++j;
        break;
      }
      ++j;
    }
  }
  while (j < s.size() && s[j] != ';') ++j;
  a.valueEnd = a.end = j;
  return a;
}

template <typename Visit>
void ForEachAttribute(const std::string& s, Visit visit) {
  size_t i = 0;
  while (i < s.size()) {
    const Attribute a = NextAttribute(s, i);
    visit(a);
    i = a.end + 1;
  }
}

}  // namespace

std::string MaskPassword(const std::string& connection) {
  std::string out;
  size_t copied = 0;
  ForEachAttribute(connection, [&](const Attribute& a) {
    const std::string_view key(connection.data() + a.keyStart, a.valueStart - a.keyStart);
    if (a.valueStart > a.keyStart && IsPasswordKey(key.substr(0, key.size() - 1))) {
      out.append(connection, copied, a.valueStart - copied);
      out += "***";
      copied = a.valueEnd;
    }
  });
  out.append(connection, copied);
  return out;
}

std::vector<std::string> Passwords(const std::string& connection) {
  std::vector<std::string> out;
  ForEachAttribute(connection, [&](const Attribute& a) {
    const std::string_view key(connection.data() + a.keyStart, a.valueStart - a.keyStart);
    if (a.valueStart > a.keyStart && IsPasswordKey(key.substr(0, key.size() - 1))) {
      std::string value =
          Trimmed(std::string_view(connection).substr(a.valueStart, a.valueEnd - a.valueStart));
      if (value.size() >= 2 && value.front() == '{' && value.back() == '}') {
        std::string inner;
        for (size_t i = 1; i + 1 < value.size(); ++i) {
          inner += value[i];
          if (value[i] == '}' && value[i + 1] == '}') ++i;
        }
        value = inner;
      }
      if (!value.empty()) out.push_back(value);
    }
  });
  return out;
}

std::string ConnectionArgument(const std::string& argument) {
  if (argument.empty() || argument[0] != '@') {
    if (argument.empty()) throw Exception("Строка подключения пуста");
    return argument;
  }
  const std::string path = argument.substr(1);
  std::string data, reason;
  if (!ReadWholeFile(path, data, &reason))
    throw Exception("Файл строки подключения \"" + path + "\": " + reason);
  if (data.rfind("\xEF\xBB\xBF", 0) == 0) data.erase(0, 3);
  const size_t end = data.find_first_of("\r\n");
  if (end != std::string::npos) data.resize(end);
  if (Trimmed(data).empty())
    throw Exception("Файл строки подключения \"" + path + "\": первая строка пуста");
  return data;
}

}  // namespace tallix::publish
