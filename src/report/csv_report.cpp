#include "report/csv_report.h"

#include <string>

#include "model/hash.h"
#include "model/value_lines.h"

namespace tallix {

namespace {

std::string_view StateText(int mark) {
  switch (mark) {
    case kAdded:
      return "добавлено";
    case kChanged:
      return "изменено";
    default:
      return "без изменений";
  }
}

// Line i of every property of a class belongs to the class's instance i; counted from 1.
std::string InstanceText(int line) { return std::to_string(line + 1); }

}  // namespace

void WriteCsvHead(ByteSink& sink) {
  std::string& out = sink.Buffer();
  out += kCsvBom;
  // The instance comes last, so that the columns before it stand where they always stood.
  AppendCsvRecord(
      out, {"Сетевое имя", "Компьютер", "Класс", "Свойство", "Значение", "Состояние", "Экземпляр"});
}

void WriteCsvRows(const TContainer& root, ByteSink& sink) {
  std::string& out = sink.Buffer();
  ForEachValueLine(root, [&](const ValueLine& v) {
    AppendCsvRecord(out, {v.host->Name, v.host->Caption, v.item->Name, v.property->Name, v.text,
                          StateText(v.mark), InstanceText(v.line)});
    sink.Written();
  });
}

void WriteCsvReport(const TTallix& root, ByteSink& sink) {
  WriteCsvHead(sink);
  WriteCsvRows(root, sink);
  sink.Finish();
}

std::string CsvReport(const TTallix& root) {
  return WrittenToString([&](ByteSink& sink) { WriteCsvReport(root, sink); });
}

}  // namespace tallix
