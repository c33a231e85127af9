#pragma once
// One small report and every automation call it makes, in order: it pins the builder's calls,
// their kinds and argument types, in process and across COM alike.
#include <string>
#include <vector>

#include "report_fixture.h"

namespace tallix::testing {

inline void AddSmallReportHost(TTallix& root) {
  AddHost(root, "h1", "c1", {{"C", "V", {"a", "b"}}});
}
inline std::vector<std::vector<std::string>> SmallReportRows() {
  return {{"[Host]", "[C.V]", "x"}};
}

inline std::vector<std::string> SmallReportJournal() {
  return {
      "Application.DisplayAlerts put(i4)",
      "Application.Options get()",
      "Options.CheckSpellingAsYouType put(bool)",
      "Options.CheckGrammarAsYouType put(bool)",
      "Application.Documents get()",
      "Documents.Open method(&bstr)",
      "Document.SaveAs2 method(bstr)",
      "Application.Visible put(bool)",
      "Document.Range get()",
      "Range.Find get()",
      "Find.Execute method(bstr,i4,i4,i4,i4,i4,i4,i4,i4,bstr,i4)",
      "Document.Range get()",
      "Range.Find get()",
      "Find.Execute method(bstr,i4,i4,i4,i4,i4,i4,i4,i4,bstr,i4)",
      "Document.Range get()",
      "Range.Tables get()",
      "Tables.Count get()",
      "Document.Range get()",
      "Range.Tables get()",
      "Tables.Item method(i4)",
      // Table steps: the template row's texts read, no row added for one host.
      "Table.Range get()",
      "Range.Rows get()",
      "Rows.Count get()",
      "Table.Range get()",
      "Range.Rows get()",
      "Rows.Item method(&i4)",
      "Row.Cells get()",
      "Cells.Count get()",
      "Row.Cells get()",
      "Cells.Item method(i4)",
      "Cell.Range get()",
      "Range.[value] get()",
      "Row.Cells get()",
      "Cells.Item method(i4)",
      "Cell.Range get()",
      "Range.[value] get()",
      "Row.Cells get()",
      "Cells.Item method(i4)",
      "Cell.Range get()",
      "Range.[value] get()",
      "Table.Range get()",
      "Range.Rows get()",
      "Rows.Count get()",
      // The host's row, filled from those texts.
      "Table.Range get()",
      "Range.Rows get()",
      "Rows.Item method(i4)",
      "Row.Cells get()",
      "Cells.Count get()",
      // Cell 1: [Host].
      "Row.Cells get()",
      "Cells.Item method(i4)",
      "Cell.Range put(bstr)",
      // Cell 2: the value placeholder, assigned again on its match.
      "Row.Cells get()",
      "Cells.Item method(i4)",
      "Cell.Range put(bstr)",
      "Cell.Range put(bstr)",
      // Cell 3.
      "Row.Cells get()",
      "Cells.Item method(i4)",
      "Cell.Range put(bstr)",
      // Split pass: cells 1 and 2 are examined (row 1 is passed over), cell 3 is the last.
      "Table.Cell method(i4,i4)",
      "Table.Range get()",
      "Range.Cells get()",
      "Cells.Count get()",
      "Cell.RowIndex get()",
      "Cell.Next get()",
      "Table.Range get()",
      "Range.Cells get()",
      "Cells.Count get()",
      "Cell.RowIndex get()",
      "Cell.Next get()",
      "Table.Range get()",
      "Range.Cells get()",
      "Cells.Count get()",
      "Document.SaveAs2 method(bstr,i4)",
      "Document.Close method(i4)",
      "Application.Quit method(i4)",
  };
}

}  // namespace tallix::testing
