#include "tree_builder.h"

#include "model/hash.h"

namespace tallix::testing {

namespace {

template <class T>
T* AddNode(TContainer& owner, const NodeSpec& spec) {
  T* node = owner.Add<T>();
  node->Name = spec.name;
  node->Caption = spec.caption;
  node->Enabled = spec.enabled;
  return node;
}

}  // namespace

THost* AddHost(TTallix& root, const NodeSpec& spec) { return AddNode<THost>(root, spec); }

TItem* AddClass(THost& host, const NodeSpec& spec) { return AddNode<TItem>(host, spec); }

TValue* AddValue(TItem& item, const ValueSpec& spec) {
  TValue* value = item.Add<TValue>();
  value->Name = spec.name;
  value->Caption = spec.caption;
  value->LastUpdate = spec.lastUpdate;
  AddHashedLines(value->Values, spec.values);
  AddHashedLines(value->LastValues, spec.lastValues);
  return value;
}

void AddHashedLines(TStrings& list, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) list.Add(line, UniqueStrHash(line, list));
}

}  // namespace tallix::testing
