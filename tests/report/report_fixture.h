/*
 * Builds the two inputs of a report made through Word: AddHost turns flat ValueSpec lists into the
 * host, class, property and line levels of a TTallix tree, and WriteTemplate turns paragraphs and
 * table rows into a file on disk. Lines go into Values only, so LastValues stays as the new TValue
 * has it. The two functions share no state and may be called in any order.
 */
#pragma once
// A tree of hosts and templates written as RTF for the Word double.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/files.h"
#include "model/tallix.h"
#include "scratch_dir.h"
#include "word_document.h"

namespace tallix::testing {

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
    // Specs of one class share an item: two specs for Win32_BIOS give one TItem with two values.
    // Properties are not looked up, so a repeated one is added twice.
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
inline std::string WriteTemplate(const ScratchDir& dir, const std::string& name,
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
  // Lets name carry a subfolder that does not exist yet.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteWholeFile(path, word_double::WriteRtf(doc));
  return path;
}

}  // namespace tallix::testing
