#include "publish/against.h"

#include <map>
#include <string>
#include <vector>

namespace tallix::publish {

namespace {

// The children of `owner` by name, each name's in the order they stand.
class ChildrenByName {
 public:
  explicit ChildrenByName(const TContainer* owner) {
    if (!owner) return;
    for (TContainer* c : owner->Children()) byName_[c->Name].push_back(c);
  }
  // The next child of that name not yet taken, or nullptr.
  const TContainer* Take(const std::string& name) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return nullptr;
    size_t& next = taken_[name];
    return next < it->second.size() ? it->second[next++] : nullptr;
  }

 private:
  std::map<std::string, std::vector<TContainer*>> byName_;
  std::map<std::string, size_t> taken_;
};

}  // namespace

void MarkAgainst(TTallix& root, const TTallix& old) {
  ChildrenByName oldHosts(&old);
  for (TContainer* host : root.Children()) {
    ChildrenByName oldItems(oldHosts.Take(host->Name));
    for (TContainer* item : host->Children()) {
      ChildrenByName oldProperties(oldItems.Take(item->Name));
      for (TContainer* property : item->Children()) {
        const TContainer* before = oldProperties.Take(property->Name);
        if (before)
          property->LastValues.Assign(before->Values);
        else
          property->LastValues.Clear();
      }
    }
  }
}

}  // namespace tallix::publish
