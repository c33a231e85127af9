/*
 * Walks the tree once, host by host, opening a table or column when a new name turns up, then pads
 * the rows that were built while their table was still narrower.
 */
#include "report/class_tables.h"

#include <string_view>
#include <unordered_map>

namespace tallix {

std::vector<ClassTable> ClassTables(const TTallix& root) {
  std::vector<ClassTable> tables;
  std::unordered_map<std::string_view, size_t> tableOf;
  // Per table: the columns of each property name, one per occurrence within a class.
  std::vector<std::unordered_map<std::string_view, std::vector<size_t>>> columnsOf;
  std::unordered_map<std::string_view, size_t> seen;  // occurrences within the current class

  for (const TContainer* host : root.Children()) {
    for (const TContainer* item : host->Children()) {
      const auto [found, isNew] = tableOf.try_emplace(item->Name, tables.size());
      if (isNew) {
        tables.push_back({item, {}, {}});
        columnsOf.emplace_back();
      }
      // Taken only after the push_back and emplace_back above, since either may reallocate and
      // leave earlier references dangling.
      ClassTable& table = tables[found->second];
      auto& columns = columnsOf[found->second];
      ClassRow row{host, item, std::vector<const TContainer*>(table.columns.size(), nullptr)};
      seen.clear();
      for (const TContainer* value : item->Children()) {
        // The count before this property, so it never exceeds named.size(): a second "Size" in one
        // class has occurrence 1, which opens a column if named holds one and reuses named[1] if
        // it holds two.
        const size_t occurrence = seen[value->Name]++;
        std::vector<size_t>& named = columns[value->Name];
        if (occurrence == named.size()) {
          named.push_back(table.columns.size());
          table.columns.push_back(value);
        }
        const size_t column = named[occurrence];
        if (row.cells.size() <= column) row.cells.resize(column + 1, nullptr);
        row.cells[column] = value;
      }
      table.rows.push_back(std::move(row));
    }
  }
  for (ClassTable& table : tables)
    for (ClassRow& row : table.rows) row.cells.resize(table.columns.size(), nullptr);
  return tables;
}

}  // namespace tallix
