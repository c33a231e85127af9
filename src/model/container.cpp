#include "model/container.h"

#include <algorithm>

#include "model/hash.h"

namespace tallix {

// Empty objects are what a file can hold most of in the fewest bytes: keep them small.
// (8 words, and a value with its date 9: what the allocator gives 72 bytes for.)
static_assert(sizeof(TContainer) <= 8 * sizeof(void*));

TContainer::TContainer(TContainer* owner) : owner_(owner) {
  if (owner_) owner_->ChildList().push_back(this);
}

TContainer::~TContainer() {
  DestroyChildren();
  if (owner_) {
    auto& siblings = owner_->ChildList();
    // Destruction from the end of the list is the common case (DestroyChildren, Clear).
    auto it = std::find(siblings.rbegin(), siblings.rend(), this);
    if (it != siblings.rend()) siblings.erase(std::next(it).base());
  }
}

TContainer::Extras& TContainer::MadeExtras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

const std::vector<TContainer*>& TContainer::Children() const {
  static const std::vector<TContainer*> kNone;
  return extras_ ? extras_->children : kNone;
}

const std::string& TContainer::ComponentName() const {
  static const std::string kNone;
  return extras_ ? extras_->componentName.str() : kNone;
}

void TContainer::SetComponentName(std::string name) {
  if (!name.empty() || extras_) MadeExtras().componentName = std::move(name);
}

const std::string& TContainer::Description() const {
  static const std::string kNone;
  return extras_ ? extras_->description.str() : kNone;
}

void TContainer::SetDescription(std::string text) {
  if (!text.empty() || extras_) MadeExtras().description = std::move(text);
}

const TCodeProc& TContainer::OnCode() const {
  static const TCodeProc kNone;
  return extras_ ? extras_->onCode : kNone;
}

void TContainer::SetOnCode(TCodeProc code) { MadeExtras().onCode = std::move(code); }

int TContainer::IndexOfChild(const TContainer* child) const {
  const auto& children = Children();
  auto it = std::find(children.begin(), children.end(), child);
  return it == children.end() ? -1 : static_cast<int>(it - children.begin());
}

bool TContainer::Remove(TContainer* child) {
  if (!child || child->owner_ != this) return false;
  delete child;  // its destructor takes it out of the children
  return true;
}

void TContainer::DestroyChildren() {
  if (!extras_) return;
  std::vector<TContainer*> doomed;
  doomed.swap(extras_->children);
  for (TContainer* child : doomed) {
    child->owner_ = nullptr;
    delete child;
  }
}

void TContainer::ReserveChildren(size_t count) { ChildList().reserve(count); }

void TContainer::FitChildren() {
  // Fitting copies the list: only worth it when that frees more than it costs.
  auto& list = ChildList();
  if (list.capacity() - list.size() > list.size()) list.shrink_to_fit();
}

void TContainer::MoveTo(TContainer* newOwner) {
  if (newOwner == owner_) {
    if (owner_) {
      // Leaving and re-joining the same list puts the child last.
      auto& list = owner_->ChildList();
      list.erase(std::next(std::find(list.rbegin(), list.rend(), this)).base());
      list.push_back(this);
    }
    return;
  }
  if (owner_) {
    // The stream readers move the child they have just appended: search from the end, or
    // reading a tree would be quadratic in the number of hosts.
    auto& list = owner_->ChildList();
    list.erase(std::next(std::find(list.rbegin(), list.rend(), this)).base());
  }
  owner_ = newOwner;
  if (owner_) owner_->ChildList().push_back(this);
}

bool TContainer::MovesUnder(const TContainer&) const { return true; }

bool TValue::MovesUnder(const TContainer& enclosing) const {
  return enclosing.Kind() == ContainerKind::Item;
}

bool TItem::MovesUnder(const TContainer& enclosing) const {
  return enclosing.Kind() == ContainerKind::Host &&
         !(Owner() && Owner()->Kind() == ContainerKind::Host);
}

bool THost::MovesUnder(const TContainer& enclosing) const {
  return enclosing.Kind() == ContainerKind::Tallix;
}

void TValue::AfterLoading() {
  RecomputeHashes(Values);
  LastValues.Assign(Values);
}

int IndexOfName(const TContainer& container, std::string_view name) {
  for (int i = 0; i < container.ChildCount(); ++i)
    if (container.Child(i)->Name == name) return i;
  return -1;
}

void SnapshotValues(TContainer& root) {
  for (TContainer* a : root.Children())
    for (TContainer* b : a->Children())
      for (TContainer* c : b->Children()) c->LastValues.Assign(c->Values);
}

}  // namespace tallix
