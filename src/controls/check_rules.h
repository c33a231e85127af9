#pragma once
// What a click on a state picture, Space, "check all" and "uncheck all" do to the states of a
// check-box tree, and which check events they raise in which order.
#include <functional>

#include "controls/check_tree.h"

namespace tallix {

using TCheckEvent = std::function<void(CheckNode node)>;

class CheckRules {
 public:
  explicit CheckRules(CheckTree& tree) : tree_(tree) {}

  // When true, a node toggled by the user passes its new state to its direct children.
  bool CheckChildNodes = false;
  TCheckEvent OnCheck;    // a node became checked
  TCheckEvent OnUnCheck;  // a node became unchecked
  // A child for which this holds keeps its picture when its parent passes a state down
  // (SetChildrenState); unset, every child that shows a picture takes the state.
  std::function<bool(CheckNode node)> KeepsPicture;

  // The user toggled `node` (click on its state picture or Space): ToggleNode with 1..5.
  void Toggle(CheckNode node) {
    ToggleNode(node, check::kUnchecked, check::kChecked, check::kPartlyChecked, check::kRadioOff,
               check::kRadioOn);
  }
  void ToggleNode(CheckNode node, int unchecked, int checked, int partly, int radioOff,
                  int radioOn);
  // Recomputes the partly checked box of `node` from its direct children (one level only).
  void UpdateParentState(CheckNode node);
  // Gives every direct child that shows a picture the state `state`.
  void SetChildrenState(CheckNode node, int state);
  void CheckAll();
  void UncheckAll();

 private:
  void Raise(const TCheckEvent& event, CheckNode node) {
    if (event) event(node);
  }
  // Walks the whole tree depth first; `visit` may change states but not the shape.
  void Walk(const std::function<void(CheckNode)>& visit);

  CheckTree& tree_;
};

}  // namespace tallix
