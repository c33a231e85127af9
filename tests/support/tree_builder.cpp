/*
 * Fills test trees: each call adds one node under an owner the caller already has, copies the
 * spec's fields into it and returns it, so that the next level can be added to it.
 */
#include "tree_builder.h"

#include "model/hash.h"

namespace tallix::testing {

namespace {

template <class T>
T* AddNode(TContainer& owner, const NodeSpec& fields) {
  T* node = owner.Add<T>();
  node->Name = fields.name;
  node->Caption = fields.caption;
  node->Enabled = fields.enabled;
  return node;
}

}  // namespace

THost* AddHost(TTallix& root, const NodeSpec& fields) { return AddNode<THost>(root, fields); }

TItem* AddClass(THost& host, const NodeSpec& fields) { return AddNode<TItem>(host, fields); }

TValue* AddValue(TItem& item, const ValueSpec& fields) {
  TValue* value = item.Add<TValue>();
  value->Name = fields.name;
  value->Caption = fields.caption;
  value->LastUpdate = fields.lastUpdate;
  AddHashedLines(value->Values, fields.values);
  AddHashedLines(value->LastValues, fields.lastValues);
  return value;
}

void AddHashedLines(TStrings& list, const std::vector<std::string>& lines) {
  // The hash is worked out against the list as it stands before the line goes in, so a repeated
  // line gets another tag than its earlier copy.
  for (const std::string& line : lines) list.Add(line, UniqueStrHash(line, list));
}

}  // namespace tallix::testing
