/*
 * Applies the check-box and radio rules to a tree reached only through CheckTree. ToggleNode
 * serves a single toggle: it writes the node's new state, then has the parent and, if enabled, the
 * direct children follow. CheckAll and UncheckAll instead visit the whole tree through Walk, and
 * each node they change passes its state down with SetChildrenState.
 */
#include "controls/check_rules.h"

namespace tallix {

void CheckRules::ToggleNode(CheckNode node, int unchecked, int checked, int partly, int radioOff,
                            int radioOn) {
  if (!node) return;
  const int state = tree_.StateIndex(node);
  if (state == unchecked || state == checked) {
    const bool checking = state == unchecked;
    const int next = checking ? checked : unchecked;
    tree_.SetStateIndex(node, next);
    // Must follow the write above, because the parent's state is worked out by rereading its
    // children.
    UpdateParentState(tree_.Parent(node));
    // The children's events come before the node's own.
    if (CheckChildNodes) SetChildrenState(node, next);
    Raise(checking ? OnCheck : OnUnCheck, node);
  } else if (state == partly) {
    // Raised while the node still shows the partly checked box; parent and children stay.
    Raise(OnCheck, node);
    tree_.SetStateIndex(node, checked);
  } else if (state == radioOff) {
    // For a top-level node the parent is null, so FirstChild returns the first root and the roots
    // form one radio group.
    for (CheckNode sibling = tree_.FirstChild(tree_.Parent(node)); sibling;
         sibling = tree_.NextSibling(sibling)) {
      const int s = tree_.StateIndex(sibling);
      if (s == radioOff || s == radioOn) tree_.SetStateIndex(sibling, radioOff);
    }
    tree_.SetStateIndex(node, radioOn);
  }
}

void CheckRules::UpdateParentState(CheckNode node) {
  if (!node) return;
  const int state = tree_.StateIndex(node);
  // A fully checked parent (2) stays so when a child is unchecked. Otherwise one child at 2 turns
  // 1 into 3, and losing the last such child turns 3 back into 1.
  if (state != check::kUnchecked && state != check::kPartlyChecked) return;
  bool anyChecked = false;
  for (CheckNode child = tree_.FirstChild(node); child && !anyChecked;
       child = tree_.NextSibling(child)) {
    anyChecked = tree_.StateIndex(child) == check::kChecked;
  }
  if (state == check::kUnchecked && anyChecked) {
    tree_.SetStateIndex(node, check::kPartlyChecked);
  } else if (state == check::kPartlyChecked && !anyChecked) {
    tree_.SetStateIndex(node, check::kUnchecked);
  }
}

void CheckRules::SetChildrenState(CheckNode node, int state) {
  for (CheckNode child = tree_.FirstChild(node); child; child = tree_.NextSibling(child)) {
    const int current = tree_.StateIndex(child);
    if (current <= check::kNoState) continue;
    if (KeepsPicture && KeepsPicture(child)) continue;
    // A change of a native node's state costs far more than a look at it.
    if (current != state) tree_.SetStateIndex(child, state);
    // The event is raised even for a child that already had this state.
    if (state == check::kUnchecked) {
      Raise(OnUnCheck, child);
    } else if (state == check::kChecked) {
      Raise(OnCheck, child);
    }
  }
}

void CheckRules::Walk(const std::function<void(CheckNode)>& visit) {
  // Pre-order without recursion, so a deep tree cannot exhaust the stack.
  CheckNode node = tree_.FirstChild(nullptr);
  while (node) {
    visit(node);
    if (CheckNode child = tree_.FirstChild(node)) {
      node = child;
      continue;
    }
    while (node && !tree_.NextSibling(node)) node = tree_.Parent(node);
    // Null here means the climb passed the last top-level node, which ends the walk.
    if (node) node = tree_.NextSibling(node);
  }
}

void CheckRules::CheckAll() {
  Walk([this](CheckNode node) {
    const int state = tree_.StateIndex(node);
    // Children already set through their parent read 2 here and return, so they raise no second
    // event; Walk still reaches their own children.
    if (state != check::kUnchecked && state != check::kPartlyChecked) return;
    tree_.SetStateIndex(node, check::kChecked);
    Raise(OnCheck, node);
    SetChildrenState(node, check::kChecked);
  });
}

void CheckRules::UncheckAll() {
  Walk([this](CheckNode node) {
    const int state = tree_.StateIndex(node);
    if (state != check::kChecked && state != check::kPartlyChecked) return;
    tree_.SetStateIndex(node, check::kUnchecked);
    Raise(OnUnCheck, node);
    SetChildrenState(node, check::kUnchecked);
  });
}

}  // namespace tallix
