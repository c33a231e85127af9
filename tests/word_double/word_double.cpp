/*
 * Answers automation calls by member name over in-memory documents, so report code can run without
 * Word. A call enters at Node::Invoke, which journals and counts it, lets a planned failure
 * strike, checks the member and call kind, and then hands over to the derived class's Handle.
 * Handlers check their arguments with Expect, act on the document model and return new nodes, so a
 * caller walks from the application through documents, ranges and tables down to cells. The nodes
 * of one instance share one WordState, which holds the journal, clipboard, selection and open
 * documents. Closing or quitting passes through EndDocument, which decides between discarding,
 * saving and raising an error. Once Quit has succeeded, each further call fails until the launcher
 * starts the instance again.
 */
#include "word_double.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>

#include "converter.h"
#include "files/files.h"
#include "text/utf.h"

namespace tallix::word_double {

namespace {

using automation::CallKind;
using automation::EAutomationError;
using automation::ObjectPtr;
using automation::Value;
using Args = std::vector<Value>;

const char* KindText(CallKind kind) {
  switch (kind) {
    case CallKind::Get:
      return "get";
    case CallKind::Method:
      return "method";
    case CallKind::Put:
      return "put";
  }
  return "?";
}

// Gives the type for the journal and never the value: a by-reference integer 7 becomes "&i4", a
// plain string "bstr". A value of none of the tested types reads "empty", with the "&" kept if it
// is by reference.
std::string TypeText(const Value& v) {
  std::string t = v.byRef ? "&" : "";
  if (std::holds_alternative<std::string>(v.data)) return t + "bstr";
  if (std::holds_alternative<int32_t>(v.data)) return t + "i4";
  if (std::holds_alternative<bool>(v.data)) return t + "bool";
  if (std::holds_alternative<ObjectPtr>(v.data)) return t + "dispatch";
  return t + "empty";
}

// Argument types a member takes: s text, i integer, b Boolean; those after '|' optional.
void Expect(const Args& args, std::string_view pattern) {
  // With "s|i" the bar is at 1, so one argument is required and types becomes "si": one or two
  // arguments pass, none or three are refused. With "|i" nothing is required. Without a bar the
  // count must match exactly.
  const size_t bar = pattern.find('|');
  const size_t required = bar == std::string_view::npos ? pattern.size() : bar;
  std::string types(pattern.substr(0, required));
  if (bar != std::string_view::npos) types += pattern.substr(bar + 1);
  if (args.size() < required || args.size() > types.size())
    throw EAutomationError("Wrong number of arguments or invalid property assignment.");
  for (size_t i = 0; i < args.size(); ++i) {
    const Value& a = args[i];
    // Text and integers pass by value or by reference, but a Boolean by reference is a type
    // mismatch.
    const bool ok = (types[i] == 's' && std::holds_alternative<std::string>(a.data)) ||
                    (types[i] == 'i' && std::holds_alternative<int32_t>(a.data)) ||
                    (types[i] == 'b' && std::holds_alternative<bool>(a.data) && !a.byRef);
    if (!ok) throw EAutomationError("Type mismatch.");
  }
}

// Str and Int rely on an earlier Expect for the index and the type: the index is not checked here,
// and std::get throws std::bad_variant_access on another type. The reference from Str lives only
// as long as the argument list.
const std::string& Str(const Args& a, size_t i) { return std::get<std::string>(a[i].data); }
int32_t Int(const Args& a, size_t i) { return std::get<int32_t>(a[i].data); }

// Shared answer for an index or position outside a collection.
[[noreturn]] void NoMember() {
  throw EAutomationError("The requested member of the collection does not exist.");
}

// One row of a class's member table; Invoke compares the call kind with these flags. {"Item",
// false, true, false} accepts a method call and a property get, but refuses a put.
struct MemberSpec {
  const char* name;
  bool read;    // property read (needs the property-get flag)
  bool method;  // method (the method flag; Word also takes it with property get)
  bool put;
};

// Base of the objects handed to callers. Invoke and DefaultText are final so that no derived class
// can answer a call without it being journalled and counted first.
class Node : public automation::Object {
 public:
  Node(std::shared_ptr<WordState> state, const char* kind)
      : state_(std::move(state)), kind_(kind) {}

  Value Invoke(std::string_view member, CallKind kind, Args args) final {
    // Recording comes before the lookup, so unknown and refused members also appear in the journal
    // and count as occurrences. It may throw, and then the member has no effect.
    Record(member, kind, args);
    const MemberSpec* rule = Find(member);
    if (!rule) throw automation::EUnknownMember("Unknown name.");
    // A method also answers to a property get, but a readable property does not answer to a method
    // call.
    const bool allowed = (kind == CallKind::Put && rule->put) ||
                         (kind == CallKind::Get && (rule->read || rule->method)) ||
                         (kind == CallKind::Method && rule->method);
    if (!allowed) throw EAutomationError("Member not found.");
    return Handle(member, kind, args);
  }

  std::string DefaultText() final {
    // Reading the default value counts as a call too, so a failure can be aimed at it with a name
    // such as "Range.[value]".
    Record("[value]", CallKind::Get, {});
    return Text();
  }

  // Looks the name up without journalling or counting, so asking does not shift the occurrence
  // numbers of planned failures.
  bool Has(const std::string& name) const { return Find(name) != nullptr; }

 protected:
  // Find returns a pointer into this list, so it must outlive the call; the derived classes return
  // a function-local static.
  virtual const std::vector<MemberSpec>& Members() const = 0;
  // Runs only for a listed member with an allowed call kind. Handlers therefore test the names
  // they must tell apart and let the last one fall through, so a member added to Members() needs
  // its own branch before that.
  virtual Value Handle(std::string_view member, CallKind kind, Args& args) = 0;
  virtual std::string Text() { return std::string(); }

  template <class T, class... A>
  Value Make(A&&... a) {
    // Passes the shared state on as first constructor argument, which keeps the new object in the
    // same instance as its parent.
    return Value::Obj(std::make_shared<T>(state_, std::forward<A>(a)...));
  }

  std::shared_ptr<WordState> state_;

 private:
  // Names match exactly, including case.
  const MemberSpec* Find(std::string_view name) const {
    for (const MemberSpec& m : Members()) {
      if (name == m.name) return &m;
    }
    return nullptr;
  }

  void Record(std::string_view member, CallKind kind, const Args& args) {
    std::string line = std::string(kind_) + "." + std::string(member) + " " + KindText(kind) + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + TypeText(args[i]);
    line += ")";
    // The line is stored and mirrored before anything below can throw, so a call that fails is
    // still in the journal.
    state_->journal.push_back(line);
    if (state_->journalSink) state_->journalSink(line);
    const std::string key = std::string(kind_) + "." + std::string(member);
    // A new key starts at zero, so the first call is number 1. With a failure for "Rows.Item" at
    // occurrence 2, the first call passes, the second throws and the third passes again.
    const int n = ++state_->calls[key];
    for (const Failure& f : state_->failures) {
      if (f.call == key && f.occurrence == n) throw EAutomationError(f.message);
    }
    // Quit itself gets past this test, because its handler sets the flag only after the call has
    // been recorded. A planned failure for the same call takes precedence over this error.
    if (state_->quit) throw EAutomationError("The RPC server is unavailable.");
  }

  // Not copied, so it must outlive the object; the derived classes pass string literals.
  const char* kind_;
};

// ---- Text ranges of the main text ----

struct DocRef {
  std::shared_ptr<DocumentData> doc;
  // Shared by the copies of one DocRef, so closing through one of them is visible to the others.
  std::shared_ptr<bool> closed;
};

// Paragraphs of the main text in document order, table cells included.
std::vector<std::string*> MainParagraphs(DocumentData& doc) {
  // The pointers lead into the document itself, so callers can edit the text in place. They hold
  // only while no block or paragraph is added or removed.
  std::vector<std::string*> out;
  for (Block& b : doc.body) {
    if (!b.table) {
      out.push_back(&b.paragraph);
      continue;
    }
    for (const CellRef& cell : b.table->Cells()) {
      for (std::string& p : cell->paragraphs) out.push_back(&p);
    }
  }
  return out;
}

// Changes A to Z only and keeps the byte length, so a position found in the folded text is valid
// in the original. Other letters, such as accented ones, still have to match exactly.
std::string FoldAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// Makes new cells, so later edits to the source do not reach the copy. A slot that continues a
// cell from the row above becomes an empty cell of its own, so the copy has no vertical merges.
std::vector<Slot> CopyRow(const std::vector<Slot>& row) {
  std::vector<Slot> copy;
  for (const Slot& s : row) {
    auto cell = std::make_shared<CellData>();
    if (!s.continuation) *cell = *s.cell;
    copy.push_back(Slot{cell, false, s.width});
  }
  return copy;
}

// Counts the cell's paragraphs at the time of the call, so a changed cell text shows in the next
// Count.
class Paragraphs : public Node {
 public:
  Paragraphs(std::shared_ptr<WordState> st, CellRef cell)
      : Node(std::move(st), "Paragraphs"), cell_(std::move(cell)) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{{"Count", true, false, false}};
    return m;
  }
  Value Handle(std::string_view, CallKind, Args& args) override {
    Expect(args, "");
    return Value::Int(static_cast<int32_t>(cell_->paragraphs.size()));
  }

 private:
  CellRef cell_;
};

class Find : public Node {
 public:
  Find(std::shared_ptr<WordState> st, DocRef doc)
      : Node(std::move(st), "Find"), doc_(std::move(doc)) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{{"Execute", false, true, false}};
    return m;
  }
  Value Handle(std::string_view, CallKind, Args& args) override {
    // FindText, MatchCase, MatchWholeWord, MatchWildcards, MatchSoundsLike, MatchAllWordForms,
    // Forward, Wrap, Format, ReplaceWith, Replace.
    Expect(args, "siiiiiiiisi");
    // Of the eleven arguments, the search text, case, direction, replacement text and replace mode
    // shape the result.
    const bool matchCase = Int(args, 1) != 0;
    const bool forward = Int(args, 6) != 0;
    const int replace = Int(args, 10);  // 0 none, 1 one, 2 all
    const std::string needle = matchCase ? Str(args, 0) : FoldAscii(Str(args, 0));
    // An empty search text would be found at every position, so it is answered as not found before
    // the search starts.
    if (needle.empty()) return Value::Bool(false);
    auto paragraphs = MainParagraphs(*doc_.doc);
    // Backward search needs both the reversed paragraph order and rfind below, so that the first
    // hit is the last one in the document.
    if (!forward) std::reverse(paragraphs.begin(), paragraphs.end());
    bool found = false;
    for (std::string* p : paragraphs) {
      for (;;) {
        // Folded anew on each pass, because the replacement below changes the paragraph and the
        // old positions no longer fit.
        const std::string hay = matchCase ? *p : FoldAscii(*p);
        const size_t at = forward ? hay.find(needle) : hay.rfind(needle);
        if (at == std::string::npos) break;
        found = true;
        // Without replacing, the first hit settles the answer and the document stays unmodified.
        if (replace == 0) return Value::Bool(true);
        p->replace(at, needle.size(), Str(args, 9));
        doc_.doc->modified = true;
        if (replace == 1) return Value::Bool(true);
      }
    }
    return Value::Bool(found);
  }

 private:
  DocRef doc_;
};

class Cells;
class Rows;
class Tables;

// Says which fields of a Range carry meaning: Document has no table, Table has row -1, Row uses
// the table and row index, and Cell also holds the cell.
enum class RangeKind { Document, Table, Row, Cell };

class Range : public Node {
 public:
  Range(std::shared_ptr<WordState> st, RangeKind kind, DocRef doc, TableRef table, int row,
        CellRef cell)
      : Node(std::move(st), "Range"),
        kind_(kind),
        doc_(std::move(doc)),
        table_(std::move(table)),
        row_(row),
        cell_(std::move(cell)) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{
        {"Tables", true, false, false},     {"Find", true, false, false},
        {"Rows", true, false, false},       {"Cells", true, false, false},
        {"Paragraphs", true, false, false}, {"Copy", false, true, false},
        {"Paste", false, true, false}};
    return m;
  }
  // Defined after Tables, because Make needs the complete classes of the objects it creates.
  Value Handle(std::string_view member, CallKind, Args& args) override;
  std::string Text() override;

 private:
  [[noreturn]] void NotTable() const {
    throw EAutomationError(
        "This method or property is not available because the object does not refer to a "
        "table.");
  }

  RangeKind kind_;
  DocRef doc_;
  TableRef table_;
  int row_;
  CellRef cell_;
};

class Cell : public Node {
 public:
  Cell(std::shared_ptr<WordState> st, DocRef doc, TableRef table, CellRef cell)
      : Node(std::move(st), "Cell"),
        doc_(std::move(doc)),
        table_(std::move(table)),
        cell_(std::move(cell)) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{{"Range", true, false, true},
                                           {"RowIndex", true, false, false},
                                           {"Split", false, true, false},
                                           {"Select", false, true, false},
                                           {"Next", true, false, false}};
    return m;
  }
  Value Handle(std::string_view member, CallKind kind, Args& args) override {
    int row = 0, slot = 0;
    // Checked on each call, since the cell may have left the table after this object was made, for
    // example when a paste replaced its row. Locate also supplies the row that Range and RowIndex
    // use.
    if (!table_->Locate(cell_.get(), row, slot))
      throw EAutomationError("The object has been deleted.");
    if (member == "Range") {
      if (kind == CallKind::Put) {
        Expect(args, "s");
        cell_->paragraphs = ParagraphsOf(Str(args, 0));
        doc_.doc->modified = true;
        return {};
      }
      Expect(args, "");
      return Make<Range>(RangeKind::Cell, doc_, table_, row, cell_);
    }
    Expect(args, member == "Split" ? "ii" : "");
    // Rows count from 0 in the model and from 1 for callers, so the first row reports 1.
    if (member == "RowIndex") return Value::Int(row + 1);
    if (member == "Split") {
      // Splits into rows only: (3, 1) is accepted, while (2, 2) and (0, 1) are refused before the
      // table is touched.
      if (Int(args, 0) < 1 || Int(args, 1) != 1)
        throw EAutomationError("The value is out of range.");
      table_->Split(cell_.get(), Int(args, 0));
      doc_.doc->modified = true;
      return {};
    }
    if (member == "Select") {
      // The selection lives in the shared state, where Selection picks it up. Whole-cell mode
      // makes the next text put there replace the cell's content.
      state_->selectionTable = table_;
      state_->selectionCell = cell_;
      state_->selectionWhole = true;
      state_->selectionParagraph = 0;
      return {};
    }
    // Next: the following cell in reading order; none after the last.
    const auto cells = table_->Cells();
    // Cells are compared by identity, not by content. Writing the bound as i + 1 keeps an empty
    // list from wrapping below zero and leaves the last cell without a successor.
    for (size_t i = 0; i + 1 < cells.size(); ++i) {
      if (cells[i] == cell_) return Make<Cell>(doc_, table_, cells[i + 1]);
    }
    return {};
  }

 private:
  DocRef doc_;
  TableRef table_;
  CellRef cell_;
};

class Cells : public Node {
 public:
  Cells(std::shared_ptr<WordState> st, DocRef doc, TableRef table, int row)
      : Node(std::move(st), "Cells"), doc_(std::move(doc)), table_(std::move(table)), row_(row) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{{"Count", true, false, false},
                                           {"Item", false, true, false}};
    return m;
  }
  Value Handle(std::string_view member, CallKind, Args& args) override {
    // The cast keeps the comparison signed; as an unsigned number, the -1 for the whole table
    // would count as past the end.
    if (row_ >= static_cast<int>(table_->rows.size())) NoMember();
    const auto cells = row_ < 0 ? table_->Cells() : table_->RowCells(row_);
    if (member == "Count") {
      Expect(args, "");
      return Value::Int(static_cast<int32_t>(cells.size()));
    }
    Expect(args, "i");
    const int32_t i = Int(args, 0);
    // Positions are 1-based: with four cells, 1 to 4 are valid and 4 returns cells[3].
    if (i < 1 || i > static_cast<int32_t>(cells.size())) NoMember();
    return Make<Cell>(doc_, table_, cells[i - 1]);
  }

 private:
  DocRef doc_;
  TableRef table_;
  int row_;  // -1: every cell of the table
};

// Holds a row index, not the row's content, so after a paste it refers to the new cells at the
// same position.
class Row : public Node {
 public:
  Row(std::shared_ptr<WordState> st, DocRef doc, TableRef table, int row)
      : Node(std::move(st), "Row"), doc_(std::move(doc)), table_(std::move(table)), row_(row) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{{"Range", true, false, false},
                                           {"Cells", true, false, false}};
    return m;
  }
  Value Handle(std::string_view member, CallKind, Args& args) override {
    Expect(args, "");
    if (member == "Range") return Make<Range>(RangeKind::Row, doc_, table_, row_, nullptr);
    return Make<Cells>(doc_, table_, row_);
  }

 private:
  DocRef doc_;
  TableRef table_;
  int row_;
};

class Rows : public Node {
 public:
  Rows(std::shared_ptr<WordState> st, DocRef doc, TableRef table)
      : Node(std::move(st), "Rows"), doc_(std::move(doc)), table_(std::move(table)) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{
        {"Count", true, false, false}, {"Item", false, true, false}, {"Add", false, true, false}};
    return m;
  }
  Value Handle(std::string_view member, CallKind, Args& args) override {
    // Taken before Add appends, so it doubles as the new row's index: a table of three rows gives
    // 3, and the added row stands at rows[3].
    const int32_t count = static_cast<int32_t>(table_->rows.size());
    if (member == "Count") {
      Expect(args, "");
      return Value::Int(count);
    }
    if (member == "Add") {
      // Add([BeforeRow]): only the form without a row is offered here. The new row comes
      // after the last one, with its cells' widths and an empty paragraph in each cell.
      Expect(args, "");
      // The new row takes its widths from the last one, so a table without rows has nothing to
      // model it on.
      if (table_->rows.empty()) NoMember();
      std::vector<Slot> added;
      for (const Slot& slot : table_->rows.back())
        added.push_back(Slot{std::make_shared<CellData>(), false, slot.width});
      table_->rows.push_back(std::move(added));
      doc_.doc->modified = true;
      return Make<Row>(doc_, table_, count);
    }
    // Word refuses the rows of a table in which a cell spans rows.
    for (const auto& row : table_->rows)
      for (const Slot& slot : row)
        if (slot.continuation)
          throw EAutomationError(
              "Cannot access individual rows in this collection because the table has "
              "vertically merged cells.");
    // Reached only in a table without vertical merges; Count and Add have returned earlier and
    // work with merged cells too.
    Expect(args, "i");
    const int32_t i = Int(args, 0);
    if (i < 1 || i > count) NoMember();
    return Make<Row>(doc_, table_, i - 1);
  }

 private:
  DocRef doc_;
  TableRef table_;
};

class Table : public Node {
 public:
  Table(std::shared_ptr<WordState> st, DocRef doc, TableRef table)
      : Node(std::move(st), "Table"), doc_(std::move(doc)), table_(std::move(table)) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{
        {"Range", true, false, false}, {"Rows", true, false, false}, {"Cell", false, true, false}};
    return m;
  }
  Value Handle(std::string_view member, CallKind, Args& args) override {
    if (member == "Range") {
      Expect(args, "");
      return Make<Range>(RangeKind::Table, doc_, table_, -1, nullptr);
    }
    if (member == "Rows") {
      Expect(args, "");
      return Make<Rows>(doc_, table_);
    }
    Expect(args, "ii");
    // Turns 1-based arguments into 0-based positions: Cell(2, 1) looks up row 1, slot 0. A null
    // result means there is no such cell.
    const CellRef cell = table_->CellAt(Int(args, 0) - 1, Int(args, 1) - 1);
    if (!cell || Int(args, 1) < 1) NoMember();
    return Make<Cell>(doc_, table_, cell);
  }

 private:
  DocRef doc_;
  TableRef table_;
};

class Tables : public Node {
 public:
  Tables(std::shared_ptr<WordState> st, DocRef doc)
      : Node(std::move(st), "Tables"), doc_(std::move(doc)) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{{"Count", true, false, false},
                                           {"Item", false, true, false}};
    return m;
  }
  Value Handle(std::string_view member, CallKind, Args& args) override {
    // Rebuilt on each call, so the numbering follows the current order of tables in the body.
    std::vector<TableRef> tables;
    for (const Block& b : doc_.doc->body) {
      if (b.table) tables.push_back(b.table);
    }
    if (member == "Count") {
      Expect(args, "");
      return Value::Int(static_cast<int32_t>(tables.size()));
    }
    Expect(args, "i");
    const int32_t i = Int(args, 0);
    if (i < 1 || i > static_cast<int32_t>(tables.size())) NoMember();
    return Make<Table>(doc_, tables[i - 1]);
  }

 private:
  DocRef doc_;
};

Value Range::Handle(std::string_view member, CallKind, Args& args) {
  Expect(args, "");
  if (member == "Tables") {
    // Only the document's range lists tables, although the error text is the one shared by all
    // unsuitable ranges.
    if (kind_ != RangeKind::Document) NotTable();
    return Make<Tables>(doc_);
  }
  // The class keyword is needed here: inside a Node, plain Find names the member lookup function.
  if (member == "Find") return Make<class Find>(doc_);
  if (member == "Paragraphs") {
    if (kind_ != RangeKind::Cell) NotTable();
    return Make<Paragraphs>(cell_);
  }
  if (member == "Rows") {
    if (kind_ != RangeKind::Table) NotTable();
    return Make<Rows>(doc_, table_);
  }
  if (member == "Cells") {
    if (kind_ != RangeKind::Table && kind_ != RangeKind::Row) NotTable();
    // A row's range lists that row's cells, a table's range passes -1 for the cells of the whole
    // table.
    return Make<Cells>(doc_, table_, kind_ == RangeKind::Row ? row_ : -1);
  }
  // Copy and Paste are the members left at this point, and both need a row that exists in the
  // table.
  if (kind_ != RangeKind::Row || row_ >= static_cast<int>(table_->rows.size())) NotTable();
  if (member == "Copy") {
    // A snapshot: editing the row afterwards does not change what a later Paste brings.
    state_->copiedRow = CopyRow(table_->rows[row_]);
    state_->hasCopiedRow = true;
    if (state_->clipboardSink) {
      // The last two characters of each CellText result are cut off and a tab follows each cell,
      // the last one included: cells A and B give A, tab, B, tab.
      std::string text;
      for (const Slot& s : state_->copiedRow)
        text += CellText(*s.cell).substr(0, CellText(*s.cell).size() - 2) + "\t";
      state_->clipboardSink(text);
    }
    return {};
  }
  // Paste: a range that is not collapsed (a row's is not) is replaced by what is pasted.
  if (!state_->hasCopiedRow)
    throw EAutomationError(
        "This method or property is not available because the Clipboard is empty or not valid.");
  // Copied once more, so pasting twice gives rows with separate cells. The row count stays the
  // same, and objects for the replaced cells report a deleted object from then on.
  table_->rows[row_] = CopyRow(state_->copiedRow);
  doc_.doc->modified = true;
  return {};
}

std::string Range::Text() {
  if (kind_ == RangeKind::Cell) return CellText(*cell_);
  std::string text;
  // Each paragraph ends with a carriage return, the last one included.
  for (std::string* p : MainParagraphs(*doc_.doc)) text += *p + "\r";
  return text;
}

// Keeps the position in the shared state and not in the object, so every Selection of the instance
// sees the same one.
class Selection : public Node {
 public:
  Selection(std::shared_ptr<WordState> st, DocRef doc)
      : Node(std::move(st), "Selection"), doc_(std::move(doc)) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{{"Range", false, false, true},
                                           {"MoveEnd", false, true, false},
                                           {"MoveDown", false, true, false}};
    return m;
  }
  Value Handle(std::string_view member, CallKind, Args& args) override {
    WordState& s = *state_;
    if (member == "Range") {
      Expect(args, "s");
      if (!s.selectionTable) throw EAutomationError("The selection is not in the document.");
      // A table without a cell means MoveDown went past the table's last row, so the text belongs
      // after the table.
      if (!s.selectionCell) {
        InsertAfterTable(Str(args, 0));
        return {};
      }
      auto added = ParagraphsOf(Str(args, 0));
      auto& old = s.selectionCell->paragraphs;
      doc_.doc->modified = true;
      // The whole cell stays selected, so a second put replaces the first text instead of adding
      // to it.
      if (s.selectionWhole) {
        old = added;
        return {};
      }
      // Typing at an insertion point: the text goes in before the rest of its line.
      const size_t at = std::min(s.selectionParagraph, old.size() - 1);
      // With old lines x and y, the point on y and new paragraphs a and b, the last new one
      // becomes "by" and the cell ends as x, a, by.
      added.back() += old[at];
      old.erase(old.begin() + static_cast<long>(at));
      old.insert(old.begin() + static_cast<long>(at), added.begin(), added.end());
      return {};
    }
    if (member == "MoveEnd") {
      Expect(args, "ii");
      // Accepts unit 4 with any count and answers 1, leaving the stored selection as it was.
      if (Int(args, 0) != 4) throw EAutomationError("Bad parameter.");
      return Value::Int(1);
    }
    Expect(args, "iii");
    if (Int(args, 0) != 5 || Int(args, 2) != 0) throw EAutomationError("Bad parameter.");
    // By lines: within a cell of several lines (a paragraph of a template's cell is one line)
    // to its next line, from its last line to the cell below. A whole cell selected moves
    // from its first line.
    for (int32_t i = 0; i < Int(args, 1) && s.selectionCell; ++i) {
      const size_t line = s.selectionWhole ? 0 : s.selectionParagraph;
      s.selectionWhole = false;
      if (line + 1 < s.selectionCell->paragraphs.size()) {
        s.selectionParagraph = line + 1;
        continue;
      }
      int row = 0, slot = 0;
      // A cell no longer in the table has no position to move from, so the selection stays there.
      if (!s.selectionTable->Locate(s.selectionCell.get(), row, slot)) break;
      // Adds the span to skip the rows the cell itself covers: from row 0 with span 2 the move
      // goes to row 2. A null result marks the point after the table.
      s.selectionCell = s.selectionTable->CellAt(row + s.selectionTable->Span(row, slot), slot);
      s.selectionParagraph = 0;
    }
    // Also needed when the loop did not run, so that a move by 0 still turns a whole-cell
    // selection into an insertion point.
    s.selectionWhole = false;
    return Value::Int(1);
  }

 private:
  void InsertAfterTable(const std::string& text) {
    auto& body = doc_.doc->body;
    for (size_t i = 0; i < body.size(); ++i) {
      // If the selected table is not in this document's body, the loop ends without inserting
      // anything.
      if (body[i].table != state_->selectionTable) continue;
      // A paragraph after the table takes the text at its start: "X" before "End" gives "XEnd". If
      // another table or nothing follows, a new paragraph is put in between.
      if (i + 1 < body.size() && !body[i + 1].table) {
        body[i + 1].paragraph = text + body[i + 1].paragraph;
      } else {
        body.insert(body.begin() + static_cast<long>(i) + 1, Block{text, nullptr});
      }
      return;
    }
  }

  DocRef doc_;
};

// The values Close and Quit accept for SaveChanges; EndDocument refuses others, even for an
// unchanged document.
constexpr int32_t kDoNotSaveChanges = 0;
constexpr int32_t kSaveChanges = -1;
constexpr int32_t kPromptToSaveChanges = -2;

// Word does not save over a file that is read-only, or that another program holds open.
void RefuseUnwritable(const std::string& path) {
#ifdef _WIN32
  const std::u16string wide = Utf8ToUtf16(path);
  // The cast works because wchar_t has 16 bits on Windows, the same as char16_t. The name points
  // into wide, which must stay alive until the last use.
  const auto* name = reinterpret_cast<const wchar_t*>(wide.c_str());
  const DWORD attributes = GetFileAttributesW(name);
  // No attributes usually means there is no such file yet, so nothing stands in the way here; a
  // real obstacle shows when the file is written.
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    throw EAutomationError("This file is read-only. (" + path + ")");
  // Share mode 0 asks for sole access, so a handle held elsewhere makes the open fail with a
  // sharing violation. OPEN_EXISTING neither creates nor empties the file.
  const HANDLE h = CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_SHARING_VIOLATION)
      throw EAutomationError("Word cannot save this file because it is already open elsewhere. (" +
                             path + ")");
    return;
  }
  // Must be closed before the caller writes, or this exclusive handle would itself block the save.
  CloseHandle(h);
#else
  // The error code overload keeps a failed status query from throwing, and a missing file passes.
  // Only the owner's write permission is examined.
  std::error_code error;
  const auto status = std::filesystem::status(
      std::filesystem::path(std::u8string(path.begin(), path.end())), error);
  if (!error && std::filesystem::exists(status) &&
      (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
    throw EAutomationError("This file is read-only. (" + path + ")");
#endif
}

// What Word does with a document it is told to close (or quit over): false when it stays open.
// A changed document without a saving choice makes Word ask; shown or not, nobody answers a
// hidden Word, so the double records the question and refuses the call.
bool EndDocument(DocumentData& doc, int32_t saveChanges, WordState& state) {
  if (saveChanges != kDoNotSaveChanges && saveChanges != kSaveChanges &&
      saveChanges != kPromptToSaveChanges)
    throw EAutomationError("The value is out of range.");
  // Nothing is written for an unchanged document, even when saving was asked for.
  if (!doc.modified || saveChanges == kDoNotSaveChanges) return true;
  // For a changed document, -2 throws while displayAlerts is -1, but goes on to save once it is 0.
  // The question is recorded before the throw, so it stays visible even if the caller swallows the
  // error.
  if (saveChanges == kPromptToSaveChanges && state.displayAlerts != 0) {
    state.blockingPrompts.push_back("Do you want to save the changes to " +
                                    (doc.path.empty() ? std::string("Document1") : doc.path) + "?");
    throw EAutomationError("Word is waiting for an answer to a question nobody sees.");
  }
  // Saving, asked for or the default answer with the alerts off.
  if (!doc.path.empty()) WriteWholeFile(doc.path, WriteRtf(doc));
  doc.modified = false;
  return true;
}

class Document : public Node {
 public:
  Document(std::shared_ptr<WordState> st, DocRef doc)
      : Node(std::move(st), "Document"), doc_(std::move(doc)) {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{{"SaveAs", false, true, false},
                                           {"SaveAs2", false, true, false},
                                           {"Range", true, false, false},
                                           {"Close", false, true, false}};
    return m;
  }
  Value Handle(std::string_view member, CallKind, Args& args) override {
    // Tested before the arguments, so any member of a closed document gives this error.
    if (*doc_.closed) throw EAutomationError("The object has been deleted.");
    if (member == "Range") {
      Expect(args, "");
      return Make<Range>(RangeKind::Document, doc_, nullptr, -1, nullptr);
    }
    if (member == "Close") {
      // Close([SaveChanges]): 0 discards, -1 saves, -2 (the default) asks when changed.
      Expect(args, "|i");
      const int32_t saveChanges = args.empty() ? kPromptToSaveChanges : Int(args, 0);
      // Runs before the flags below are set: if it throws, the document still counts as open and
      // Close can be called again.
      if (!EndDocument(*doc_.doc, saveChanges, *state_)) return {};
      *doc_.closed = true;
      // A second flag, on the document data, because Quit goes through the documents and not
      // through DocRef; it makes Quit skip this one.
      doc_.doc->closed = true;
      ++state_->documentsClosed;
      return {};
    }
    // The same error as for an unlisted name, so a caller sees SaveAs2 as a member that does not
    // exist.
    if (member == "SaveAs2" && state_->noSaveAs2) throw automation::EUnknownMember("Unknown name.");
    Expect(args, "s|i");
    const std::string& path = Str(args, 0);
    // Comes before the format is examined, so an unwritable target is reported even when the
    // format is not available either.
    RefuseUnwritable(path);
    const int format = args.size() > 1 ? Int(args, 1) : -1;
    std::string data;
    // A call without a format arrives as -1 and is written as RTF, like 0 and 6. An unknown number
    // throws before the target file is touched.
    switch (format) {
      case -1:
      case 0:
      case 6:
        data = WriteRtf(*doc_.doc);
        break;
      case 9:
        data = WriteWebArchive(*doc_.doc);
        break;
      case 10:
        data = WriteHtml(*doc_.doc);
        break;
      default:
        throw EAutomationError("The file format is not available.");
    }
    try {
      WriteWholeFile(path, data);
    } catch (const std::exception&) {
      throw EAutomationError("Word cannot save or create this file. (" + path + ")");
    }
    // Reached only after a successful write, so a failed save leaves the list, path and modified
    // flag as they were. The new path is where a later saving Close writes.
    state_->saved.emplace_back(path, format);
    doc_.doc->path = path;
    doc_.doc->modified = false;
    return {};
  }

 private:
  DocRef doc_;
};

class Documents : public Node {
 public:
  explicit Documents(std::shared_ptr<WordState> st) : Node(std::move(st), "Documents") {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{{"Open", false, true, false}};
    return m;
  }
  Value Handle(std::string_view, CallKind, Args& args) override {
    Expect(args, "s");
    const std::string& path = Str(args, 0);
    std::string data;
    if (!ReadWholeFile(path, data))
      throw EAutomationError("This file could not be found. (" + path + ")");
    // Like Word, by the content, not by the name: a .doc may hold RTF, Word 97 or OOXML.
    const DocumentKind kind = KindOf(data);
    // These two kinds are converted first; everything else goes straight to ReadRtf, which decides
    // whether the content is readable.
    if (kind == DocumentKind::Word97 || kind == DocumentKind::Ooxml) {
      std::string reason;
      if (!ConvertToRtf(path, data, reason))
        throw EAutomationError("Word found unreadable content in " + path + ". (" + reason + ")");
    }
    auto doc = std::make_shared<DocumentData>();
    if (!ReadRtf(data, *doc))
      throw EAutomationError("Word found unreadable content in " + path + ".");
    doc->path = path;
    // Added only once the content has been read, so a failed Open leaves no trace among the
    // documents. From here on, Quit and Selection take the document into account.
    state_->documents.push_back(doc);
    return Make<Document>(DocRef{doc, std::make_shared<bool>(false)});
  }
};

class Options : public Node {
 public:
  explicit Options(std::shared_ptr<WordState> st) : Node(std::move(st), "Options") {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{{"CheckSpellingAsYouType", false, false, true},
                                           {"CheckGrammarAsYouType", false, false, true}};
    return m;
  }
  Value Handle(std::string_view member, CallKind, Args& args) override {
    // Both options take one Boolean, and the member name picks which field of the shared state
    // receives it.
    Expect(args, "b");
    (member == "CheckSpellingAsYouType" ? state_->checkSpelling : state_->checkGrammar) =
        std::get<bool>(args[0].data);
    return {};
  }
};

class Application : public Node {
 public:
  explicit Application(std::shared_ptr<WordState> st) : Node(std::move(st), "Application") {}

 protected:
  const std::vector<MemberSpec>& Members() const override {
    static const std::vector<MemberSpec> m{
        {"Options", true, false, false},   {"Documents", true, false, false},
        {"Visible", false, false, true},   {"DisplayAlerts", true, false, true},
        {"Selection", true, false, false}, {"Quit", false, true, false}};
    return m;
  }
  Value Handle(std::string_view member, CallKind kind, Args& args) override {
    if (member == "Visible") {
      Expect(args, "b");
      state_->visible = std::get<bool>(args[0].data);
      return {};
    }
    if (member == "DisplayAlerts") {
      // The one member here that is both read and written, so the call kind decides; a new value
      // takes effect at the next Close or Quit.
      if (kind == CallKind::Get) return Value::Int(state_->displayAlerts);
      Expect(args, "i");
      state_->displayAlerts = Int(args, 0);
      return {};
    }
    if (member == "Quit") {
      // Quit([SaveChanges]): every open document ends as Close would end it.
      Expect(args, "|i");
      const int32_t saveChanges = args.empty() ? kPromptToSaveChanges : Int(args, 0);
      // An exception from one document stops the loop with quit still unset, so the instance goes
      // on answering; documents handled before it keep their result.
      for (const auto& doc : state_->documents)
        if (!doc->closed) EndDocument(*doc, saveChanges, *state_);
      state_->quit = true;
      return {};
    }
    // The members left take no arguments and return objects.
    Expect(args, "");
    if (member == "Options") return Make<Options>();
    if (member == "Documents") return Make<Documents>();
    if (member == "Selection") {
      if (state_->documents.empty()) throw EAutomationError("No document is open.");
      // The selection works on the document opened last.
      return Make<Selection>(DocRef{state_->documents.back(), std::make_shared<bool>(false)});
    }
    return {};
  }
};

}  // namespace

// The state must not be null, as the first call already writes to its journal. Applications given
// the same state share call counts, clipboard, selection and documents.
ObjectPtr NewApplication(std::shared_ptr<WordState> state) {
  return std::make_shared<Application>(std::move(state));
}

// An object of another kind fails the cast and gives false. Node is local to this source file, so
// callers elsewhere need this function to ask.
bool HasMember(const automation::Object& object, const std::string& name) {
  const Node* node = dynamic_cast<const Node*>(&object);
  return node && node->Has(name);
}

bool IsDoubleObject(const automation::Object& object) {
  return dynamic_cast<const Node*>(&object) != nullptr;
}

ObjectPtr DoubleLauncher::Create(const std::string& progId) {
  // Refused before the counter moves, so Started() counts successful starts.
  if (progId != progId_) throw EAutomationError("Invalid class string");
  ++started_;
  // Clears the flag that would make each call fail after an earlier Quit, and restores the alerts.
  // Journal, call counts, documents and clipboard carry over, so a failure's occurrence is counted
  // across restarts.
  state_->quit = false;
  state_->displayAlerts = -1;
  return NewApplication(state_);
}

}  // namespace tallix::word_double
