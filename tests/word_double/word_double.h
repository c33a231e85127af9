#pragma once
// A double of Word's automation object model: exactly the members the report builder
// calls, over documents of paragraphs and tables, behaving as Word does for them. Every call
// is journalled ("Rows.Item method(&i4)"), and a test can make any call fail with a message
// of its own, as Word's errors carry one.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/automation.h"
#include "word_document.h"

namespace tallix::word_double {

// Makes the `occurrence`-th call (1-based) of "Object.Member" fail with `message`.
struct Failure {
  std::string call;
  int occurrence = 1;
  std::string message;
};

// What one Word instance did and holds; shared by all objects of the instance.
struct WordState {
  std::vector<std::string> journal;
  std::vector<Failure> failures;
  std::map<std::string, int> calls;  // "Object.Member" -> calls so far

  bool noSaveAs2 = false;  // a Word before 2010, which has SaveAs only
  bool visible = false;
  int displayAlerts = -1;  // wdAlertsAll until told otherwise
  // A question Word would have shown (and waited on, unseen, in a hidden instance).
  std::vector<std::string> blockingPrompts;
  bool checkSpelling = true;
  bool checkGrammar = true;
  bool quit = false;
  int documentsClosed = 0;

  // What the last Copy put on the clipboard: a table row, and its text for the system
  // clipboard (cells separated by tabs).
  std::vector<Slot> copiedRow;
  bool hasCopiedRow = false;
  std::function<void(const std::string& text)> clipboardSink;

  // The selection: a whole cell, or an insertion point at the start of one.
  TableRef selectionTable;
  CellRef selectionCell;
  bool selectionWhole = false;
  size_t selectionParagraph = 0;  // the line of the cell the insertion point is on

  std::vector<std::pair<std::string, int>> saved;  // path, format (-1: none given)
  // Mirror of each journal line as it is made (the local server writes it to a file).
  std::function<void(const std::string& line)> journalSink;
  // Documents opened by this instance, for assertions; the last one is the most recent.
  std::vector<std::shared_ptr<DocumentData>> documents;
};

// A new Word instance: its application object.
automation::ObjectPtr NewApplication(std::shared_ptr<WordState> state);

// Whether an object of the double has a member of that name (the COM adapter's name lookup).
bool HasMember(const automation::Object& object, const std::string& name);
// Whether the object is one of the double's; the COM adapter unwraps its own objects.
bool IsDoubleObject(const automation::Object& object);

// A launcher that starts the double for one registered name; every instance shares `state`
// (a test looks at what its report did there). Other names are not registered.
class DoubleLauncher : public automation::Launcher {
 public:
  explicit DoubleLauncher(std::shared_ptr<WordState> state, std::string progId = "Word.Application")
      : state_(std::move(state)), progId_(std::move(progId)) {}
  automation::ObjectPtr Create(const std::string& progId) override;
  bool IsRegistered(const std::string& progId) override { return progId == progId_; }
  int Started() const { return started_; }

 private:
  std::shared_ptr<WordState> state_;
  std::string progId_;
  int started_ = 0;
};

}  // namespace tallix::word_double
