#pragma once
// A tree of hosts, templates written as RTF for the Word double, and a folder per test.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/tallix.h"
#include "files/files.h"
#include "word_document.h"

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace tallix::testing {

class ReportDir {
 public:
  ReportDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("tallix_report_") + info->test_suite_name() + "_" +
                       info->name() + "_" + std::to_string(getpid());
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ReportDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A path inside the folder, as UTF-8 text with the platform's separator.
  std::string File(const std::string& name) const {
    const auto u8 = (path_ / name).u8string();
    return std::string(u8.begin(), u8.end());
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// One value of a host: class, property, lines.
struct ValueSpec {
  std::string item, value;
  std::vector<std::string> lines;
};

inline THost& AddHost(TTallix& root, const std::string& name, const std::string& caption,
                      const std::vector<ValueSpec>& values = {}) {
  auto* host = root.Add<THost>();
  host->Name = name;
  host->Caption = caption;
  for (const ValueSpec& v : values) {
    TContainer* item = nullptr;
    for (TContainer* c : host->Children()) {
      if (c->Name == v.item) item = c;
    }
    if (!item) {
      item = host->Add<TItem>();
      item->Name = v.item;
    }
    auto* value = item->Add<TValue>();
    value->Name = v.value;
    for (const std::string& line : v.lines) value->Values.Add(line);
  }
  return *host;
}

// A template: paragraphs before the table, the table's rows, paragraphs after.
inline std::string WriteTemplate(const ReportDir& dir, const std::string& name,
                                 const std::vector<std::string>& before,
                                 const std::vector<std::vector<std::string>>& rows,
                                 const std::vector<std::string>& after = {},
                                 const std::vector<std::string>& header = {}) {
  word_double::DocumentData doc;
  for (const auto& p : before) doc.body.push_back({p, nullptr});
  if (!rows.empty())
    doc.body.push_back({std::string(), word_double::DocumentData::MakeTable(rows)});
  for (const auto& p : after) doc.body.push_back({p, nullptr});
  doc.header = header;
  const std::string path = dir.File(name);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteWholeFile(path, word_double::WriteRtf(doc));
  return path;
}

}  // namespace tallix::testing
