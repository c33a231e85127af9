#pragma once
// A CSV reader for the tests, independent of the writer.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tallix::testing {

using Record = std::vector<std::string>;

// Reads CSV the way Excel does: ";" between fields, CR LF between records, a field in quotes
// may hold separators, line breaks and doubled quotes.
inline std::vector<Record> ReadCsv(std::string_view text) {
  std::vector<Record> records;
  Record record;
  std::string field;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i; i < text.size(); ++i) {
        if (text[i] != '"') {
          field += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
    }
    if (i == text.size()) break;
    if (text[i] == ';') {
      record.push_back(std::move(field));
      field.clear();
      ++i;
    } else if (text.compare(i, 2, "\r\n") == 0) {
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
      i += 2;
    } else {
      field += text[i++];
    }
  }
  EXPECT_TRUE(field.empty() && record.empty()) << "the last record lacks its CR LF";
  return records;
}

}  // namespace tallix::testing
