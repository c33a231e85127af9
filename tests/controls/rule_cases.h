#pragma once
// Cases of the check rules, run against the in-memory tree and the native control alike.
// Actions: "toggle x" (click on the state picture or Space on the selected node x),
// "checkall", "uncheckall"; and, for the in-memory tree only, "update x" (UpdateParentState)
// and "children x N" (SetChildrenState). Events: "+x2" is OnCheck for x, "-x1" OnUnCheck,
// each with the state x showed when the event was raised, in the order raised.

#include <ostream>

namespace tallix::testing {

struct RuleCase {
  const char* what;
  bool checkChildNodes;
  const char* before;
  const char* action;
  const char* after;
  const char* events;
};

inline void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

inline constexpr RuleCase kRuleCases[] = {
    // Nodes without a picture, radio buttons that are on and markers are left alone.
    {"no picture (-1)", true, "a-1[b1]", "toggle a", "a-1[b1]", ""},
    {"no picture (0)", true, "a0[b1]", "toggle a", "a0[b1]", ""},
    {"radio on", true, "a5[b1] c4", "toggle a", "a5[b1] c4", ""},
    {"marker", true, "a6[b1]", "toggle a", "a6[b1]", ""},
    // Check boxes.
    {"check", false, "a1", "toggle a", "a2", "+a2"},
    {"uncheck", false, "a2", "toggle a", "a1", "-a1"},
    {"children stay without CheckChildNodes", false, "a1[b1 c2]", "toggle a", "a2[b1 c2]", "+a2"},
    {"first checked child makes the parent partly checked", false, "p1[a1 b1]", "toggle a",
     "p3[a2 b1]", "+a2"},
    {"last unchecked child clears the partly checked parent", false, "p3[a2 b1]", "toggle a",
     "p1[a1 b1]", "-a1"},
    {"one of two checked children leaves the parent partly checked", false, "p3[a2 b2]", "toggle a",
     "p3[a1 b2]", "-a1"},
    {"a checked parent stays checked", false, "p2[a2 b2]", "toggle a", "p2[a1 b2]", "-a1"},
    {"the grandparent never changes", false, "g1[p1[a1]]", "toggle a", "g1[p3[a2]]", "+a2"},
    {"a parent without a box is not recomputed", false, "p-1[a1] q6[b1]", "toggle a",
     "p-1[a2] q6[b1]", "+a2"},
    // Partly checked: OnCheck first, then the tick; parent and children stay.
    {"partly checked", true, "g1[p3[a2 b1 c4]]", "toggle p", "g1[p2[a2 b1 c4]]", "+p3"},
    // Passing the state to the children.
    {"check passes to every child with a picture", true, "p1[a1 b4 c5 d6 e8 f9 g-1 h0 i2[j1]]",
     "toggle p", "p2[a2 b2 c2 d2 e2 f2 g-1 h0 i2[j1]]", "+a2 +b2 +c2 +d2 +e2 +f2 +i2 +p2"},
    {"uncheck passes to every child with a picture", true, "p2[a2 b1 c3[d2]]", "toggle p",
     "p1[a1 b1 c1[d2]]", "-a1 -b1 -c1 -p1"},
    {"parent first, then children, then the node", true, "g1[p1[a1] q1]", "toggle p",
     "g3[p2[a2] q1]", "+a2 +p2"},
    // Radio buttons: the group is the node's siblings; check boxes among them stay.
    {"radio among top-level nodes", true, "a5 b4 c1 d4 e2", "toggle b", "a4 b5 c1 d4 e2", ""},
    {"radio below a parent", true, "p1[a5[x1] b4[y1] c2]", "toggle b", "p1[a4[x1] b5[y1] c2]", ""},
    {"radio in another group stays on", true, "p1[a4] q1[b5]", "toggle a", "p1[a5] q1[b5]", ""},
    // Everything at once, whatever CheckChildNodes says.
    {"check all", false, "a1[b2[c1] d3[e-1 f4]] g0[h1] r4 m6", "checkall",
     "a2[b2[c2] d2[e-1 f4]] g0[h2] r4 m6", "+a2 +b2 +d2 +c2 +h2"},
    {"check all also raises for children already checked", false, "a3[b2 c2]", "checkall",
     "a2[b2 c2]", "+a2 +b2 +c2"},
    {"uncheck all", false, "a2[b1 c3[d2]] e3 f1 r5", "uncheckall", "a1[b1 c1[d1]] e1 f1 r5",
     "-a1 -b1 -c1 -d1 -e1"},
    {"uncheck all with nothing checked", true, "a1[b1] c-1", "uncheckall", "a1[b1] c-1", ""},
    // The internal steps on their own.
    {"update: first checked child", false, "p1[a2]", "update p", "p3[a2]", ""},
    {"update: no checked child", false, "p3[a1 b6]", "update p", "p1[a1 b6]", ""},
    {"update: a checked parent stays", false, "p2[a1]", "update p", "p2[a1]", ""},
    {"update: a marker stays", false, "p6[a2]", "update p", "p6[a2]", ""},
    {"children: markers raise no event", false, "p1[a1 b-1 c9[d1]]", "children p 6",
     "p1[a6 b-1 c6[d1]]", ""},
};

}  // namespace tallix::testing
