#include "test_network.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/utf.h"

namespace tallix::test {
namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& utf8) {
  const std::u16string w = Utf8ToUtf16(utf8);
  return std::wstring(w.begin(), w.end());
}

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(fs::path(Wide(path)), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TestNetwork::TestNetwork(const std::string& tag) {
  const fs::path folder = fs::temp_directory_path() /
                          ("tallix-net-" + tag + "-" + std::to_string(GetCurrentProcessId()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  folder_ = Utf8(folder);
  file_ = Utf8(folder / "network.txt");
  log_ = Utf8(folder / "calls.log");
  Write();
  SetEnvironmentVariableW(L"TALLIX_TEST_NETWORK", Wide(file_).c_str());
  SetEnvironmentVariableW(L"TALLIX_TEST_NETWORK_LOG", Wide(log_).c_str());
}

TestNetwork::~TestNetwork() {
  SetEnvironmentVariableW(L"TALLIX_TEST_NETWORK", nullptr);
  SetEnvironmentVariableW(L"TALLIX_TEST_NETWORK_LOG", nullptr);
  std::error_code ignored;
  fs::remove_all(fs::path(Wide(folder_)), ignored);
}

TestNetwork& TestNetwork::Add(int depth, const std::string& kind, const std::string& name,
                              const std::string& comment, const std::string& flags) {
  text_ += std::string(static_cast<size_t>(depth) * 2, ' ') + kind + "\t" + name + "\t" + comment +
           "\t" + flags + "\n";
  return *this;
}

void TestNetwork::Write() const {
  std::ofstream out(fs::path(Wide(file_)), std::ios::binary | std::ios::trunc);
  out << text_;
}

std::vector<std::string> TestNetwork::Log() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(log_));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> TestNetwork::LogOf(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : Log())
    if (line.starts_with(prefix)) lines.push_back(line);
  return lines;
}

size_t TestNetwork::OpenedCount() const {
  size_t n = 0;
  for (const std::string& line : LogOf("NPOpenEnum\t"))
    if (line.ends_with("\t0")) ++n;
  return n;
}

size_t TestNetwork::ClosedCount() const { return LogOf("NPCloseEnum\t").size(); }

void TestNetwork::ClearLog() const {
  std::error_code ignored;
  fs::remove(fs::path(Wide(log_)), ignored);
}

}  // namespace tallix::test
