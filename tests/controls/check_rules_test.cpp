#include "controls/check_rules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "memory_tree.h"
#include "model/state_pictures.h"
#include "rule_cases.h"

namespace tallix::testing {
namespace {

// The window shows the model's pictures in the control: the rules must read them as theirs.
static_assert(kNoState == check::kNoState && kUnchecked == check::kUnchecked &&
              kChecked == check::kChecked && kPartlyChecked == check::kPartlyChecked &&
              kRadioOff == check::kRadioOff && kRadioOn == check::kRadioOn);

class CheckRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(CheckRulesTest, OnMemoryTree) {
  const RuleCase& c = GetParam();
  MemoryTree tree(c.before);
  CheckRules rules(tree);
  rules.CheckChildNodes = c.checkChildNodes;
  std::string events;
  auto log = [&](char sign) {
    return [&events, &tree, sign](CheckNode node) {
      if (!events.empty()) events += ' ';
      events += sign + static_cast<MemoryNode*>(node)->name + std::to_string(tree.StateIndex(node));
    };
  };
  rules.OnCheck = log('+');
  rules.OnUnCheck = log('-');

  std::istringstream action(c.action);
  std::string verb, name;
  int state = 0;
  action >> verb >> name >> state;
  if (verb == "toggle") {
    rules.Toggle(tree.Find(name));
  } else if (verb == "checkall") {
    rules.CheckAll();
  } else if (verb == "uncheckall") {
    rules.UncheckAll();
  } else if (verb == "update") {
    rules.UpdateParentState(tree.Find(name));
  } else if (verb == "children") {
    rules.SetChildrenState(tree.Find(name), state);
  } else {
    FAIL() << "unknown action " << c.action;
  }
  EXPECT_EQ(tree.Render(), c.after);
  EXPECT_EQ(events, c.events);
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckRulesTest, ::testing::ValuesIn(kRuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

TEST(CheckRules, NothingHappensWithoutANodeOrWithoutHandlers) {
  MemoryTree tree("p1[a1 b2]");
  CheckRules rules(tree);
  rules.CheckChildNodes = true;
  rules.Toggle(nullptr);
  rules.UpdateParentState(nullptr);
  EXPECT_EQ(tree.Render(), "p1[a1 b2]");
  rules.Toggle(tree.Find("a"));  // no handlers assigned: states still change
  EXPECT_EQ(tree.Render(), "p3[a2 b2]");
  rules.UncheckAll();
  EXPECT_EQ(tree.Render(), "p1[a1 b1]");
}

TEST(CheckRules, ChildrenThatKeepTheirPictureAreLeftAloneAndRaiseNothing) {
  MemoryTree tree("p1[a1 v6 w8 x-1] q2[b2 y8]");
  CheckRules rules(tree);
  rules.CheckChildNodes = true;
  rules.KeepsPicture = [](CheckNode node) {
    const char name = static_cast<MemoryNode*>(node)->name[0];
    return name == 'v' || name == 'w' || name == 'y';
  };
  std::string events;
  rules.OnCheck = [&](CheckNode n) { events += "+" + static_cast<MemoryNode*>(n)->name; };
  rules.OnUnCheck = [&](CheckNode n) { events += "-" + static_cast<MemoryNode*>(n)->name; };
  rules.Toggle(tree.Find("p"));
  EXPECT_EQ(tree.Render(), "p2[a2 v6 w8 x-1] q2[b2 y8]");
  EXPECT_EQ(events, "+a+p");
  events.clear();
  rules.UncheckAll();
  EXPECT_EQ(tree.Render(), "p1[a1 v6 w8 x-1] q1[b1 y8]");
  EXPECT_EQ(events, "-p-a-q-b");
}

TEST(CheckRules, NotationRoundTripsAndRejectsMalformedText) {
  EXPECT_EQ(MemoryTree("a1[b-1 c2[d9]] e0").Render(), "a1[b-1 c2[d9]] e0");
  EXPECT_EQ(NativeStates("a-1[b0 c2]"), "a0[b0 c2]");
  for (const char* bad : {"a", "1", "a1[b1", "a1]", "a1[b]"}) {
    EXPECT_THROW(ParseNotation(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace tallix::testing
