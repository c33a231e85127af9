// Reads a component stream into an existing container. Every object nested in another is
// created under the root being read and then moved by the parent rule of its class; the
// after-loading step stands only once the root's last byte has been read.
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "base/error.h"
#include "files/file_errors.h"
#include "model/tallix.h"
#include "store/binary.h"
#include "store/names.h"
#include "store/store.h"

namespace tallix {

using store::ByteReader;
using store::ValueType;

namespace {

// The fewest bytes an object can take: the shortest class name ("THost") with its length, an
// empty object name, and the ends of its properties and children.
constexpr size_t kSmallestObject = 1 + 5 + 1 + 1 + 1;
// A list that grows this long in a stream gets room for as many objects as the rest of the
// stream could still hold (the list never has to double beyond that, and doubling is what made
// a million empty objects peak at twice their list), and is fitted once the stream is read.
constexpr int kLongChildList = 1024;

enum class Prop {
  Name,
  Tag,
  Description,
  Caption,
  LastUpdate,
  ValuesStrings,
  LastValuesStrings,
  Enabled,
  User,
  Password,
  Limit,
  NoValue,  // published, but nothing a stream can hold is accepted (lists, Active, events)
};

struct PropName {
  std::string_view name;
  Prop prop;
};

constexpr PropName kContainerProps[] = {{"Name", Prop::Name},
                                        {"Tag", Prop::Tag},
                                        {"Description", Prop::Description},
                                        {"Caption", Prop::Caption}};
constexpr PropName kValueProps[] = {{"LastUpdate", Prop::LastUpdate},
                                    {"Values.Strings", Prop::ValuesStrings},
                                    {"LastValues.Strings", Prop::LastValuesStrings},
                                    {"Values", Prop::NoValue},
                                    {"LastValues", Prop::NoValue}};
constexpr PropName kEnabledProps[] = {{"Enabled", Prop::Enabled}};
constexpr PropName kTallixProps[] = {{"User", Prop::User},
                                     {"Password", Prop::Password},
                                     {"Limit", Prop::Limit},
                                     {"Active", Prop::NoValue},
                                     {"OnGetInfo", Prop::NoValue},
                                     {"OnConnect", Prop::NoValue},
                                     {"OnDisconnect", Prop::NoValue},
                                     {"OnGetInfoTerminate", Prop::NoValue}};

template <size_t N>
std::optional<Prop> FindPropName(const PropName (&table)[N], std::string_view name) {
  for (const auto& p : table)
    if (store::SameText(p.name, name)) return p.prop;
  return std::nullopt;
}

// Property names are matched without regard to case, as the platform's reader does.
std::optional<Prop> FindProperty(const TContainer& c, std::string_view name) {
  if (auto p = FindPropName(kContainerProps, name)) return p;
  switch (c.Kind()) {
    case ContainerKind::Value:
      return FindPropName(kValueProps, name);
    case ContainerKind::Item:
    case ContainerKind::Host:
      return FindPropName(kEnabledProps, name);
    case ContainerKind::Tallix:
      return FindPropName(kTallixProps, name);
    case ContainerKind::Container:
      break;
  }
  return std::nullopt;
}

class ComponentReader {
 public:
  ComponentReader(TContainer& root, ByteReader in) : root_(root), in_(in) {}

  void Read(bool rootPropertiesOnly) {
    ReadRootHead();
    if (rootPropertiesOnly) return;
    in_.U8();
    // Every container below the root is created by this read (the root's children were gone
    // before it). Once a child of the root is read, nothing read later lands in its subtree or
    // in the objects it left at the root: those are the root's children from `done` on, and
    // their after-loading step is taken then, while their bytes are still in the processor's
    // cache (walking a large tree again at the end costs a cache miss at nearly every node).
    // A read that fails takes the step back, so that it leaves what it read without the step.
    int done = 0;
    try {
      while (in_.Peek() != 0) {
        ReadChild(root_, 2);
        for (; done < root_.ChildCount(); ++done) AfterLoading(*root_.Child(done));
      }
      in_.U8();
    } catch (...) {
      for (int i = 0; i < done; ++i) TakeBackAfterLoading(*root_.Child(i));
      throw;
    }
    if (root_.ChildCount() >= kLongChildList) root_.FitChildren();
  }

  // The root's children one at a time: `childRead` runs after each, the root's children then
  // being that child and the objects its subtree left at the root, with their after-loading
  // step taken when asked for (nothing to take back: the caller has what was read).
  void ReadByChildren(const std::function<void()>& propertiesRead,
                      const std::function<void()>& childRead, bool afterLoading) {
    ReadRootHead();
    propertiesRead();
    in_.U8();
    while (in_.Peek() != 0) {
      ReadChild(root_, 2);
      if (afterLoading)
        for (TContainer* child : root_.Children()) AfterLoading(*child, false);
      childRead();
    }
    in_.U8();
  }

 private:
  // The signature, the root's header and its properties (ReadBody's first half for the root).
  void ReadRootHead() {
    if (in_.Remaining() < store::kStreamSignature.size()) store::ThrowReadError();
    if (in_.Bytes(store::kStreamSignature.size()) != store::kStreamSignature)
      throw EReadError("Invalid stream format");
    ReadHeader();  // the root's class name is ignored
    root_.SetComponentName(objectName_);
    while (in_.Peek() != 0) ReadProperty(root_);
  }

  // The step for `c` and its subtree, keeping what TakeBackAfterLoading needs when asked to.
  // The nesting is bounded by kMaxNesting, and so is this recursion.
  void AfterLoading(TContainer& c, bool keepForTakingBack = true) {
    if (keepForTakingBack && c.Kind() == ContainerKind::Value && !c.LastValues.Empty())
      readLastValues_.emplace_back(&c, c.LastValues);
    c.AfterLoading();
    if (c.ChildCount() >= kLongChildList) c.FitChildren();
    for (TContainer* child : c.Children()) AfterLoading(*child, keepForTakingBack);
  }

  // Undoes AfterLoading(c): the lines' hashes are those the reader gave them (0), the lines
  // before a survey those the stream held.
  void TakeBackAfterLoading(TContainer& c) {
    if (c.Kind() == ContainerKind::Value) {
      c.LastValues.Clear();
      for (int i = 0; i < c.Values.Count(); ++i) c.Values.SetHash(i, 0);
      // The records are in the order of this walk, which is AfterLoading's.
      if (takenBack_ < readLastValues_.size() && readLastValues_[takenBack_].owner == &c)
        c.LastValues.Assign(readLastValues_[takenBack_++].lines);
    }
    for (TContainer* child : c.Children()) TakeBackAfterLoading(*child);
  }

  // Flags (inherited, child position, inline) are accepted and skipped; the class name and
  // the object name are left in className_ and objectName_.
  void ReadHeader() {
    store::SkipObjectFlags(in_);
    className_ = in_.ShortString();
    objectName_ = store::ComponentNameFromStream(in_.ShortString());
  }

  void ReadBody(TContainer& object, int depth) {
    while (in_.Peek() != 0) ReadProperty(object);
    in_.U8();
    while (in_.Peek() != 0) ReadChild(object, depth + 1);
    in_.U8();
  }

  void ReadChild(TContainer& enclosing, int depth) {
    if (depth > store::kMaxNesting) throw EReadError("Objects nested too deeply");
    in_.ReleaseBehind();
    ReadHeader();
    const std::string_view known = store::KnownClassName(className_);
    if (known.empty())
      throw EClassNotFound(Format("Class %s not found", {store::NameForMessage(className_)}));
    TContainer* child = CreateContainer(known, &root_);
    if (child->MovesUnder(enclosing)) child->MoveTo(&enclosing);
    TContainer& owner = *child->Owner();
    if (owner.ChildCount() == kLongChildList)
      owner.ReserveChildren(kLongChildList + in_.Remaining() / kSmallestObject);
    child->SetComponentName(objectName_);
    ReadBody(*child, depth);
  }

  void ReadProperty(TContainer& c) {
    in_.ReleaseBehind();
    const std::string_view name = in_.ShortString();
    const auto prop = FindProperty(c, name);
    if (!prop)
      throw EReadError(Format("Property %s does not exist", {store::NameForMessage(name)}));
    const auto type = static_cast<ValueType>(in_.U8());
    switch (*prop) {
      case Prop::Name:
        c.Name = Shared(type);
        break;
      case Prop::Description:
        c.SetDescription(String(type));
        break;
      case Prop::Caption:
        c.Caption = Shared(type);
        break;
      case Prop::Tag:
        c.Tag = Integer(type);
        break;
      case Prop::Enabled:
        if (type != ValueType::True && type != ValueType::False) store::ThrowInvalidPropertyValue();
        c.Enabled = type == ValueType::True;
        break;
      case Prop::LastUpdate:
        static_cast<TValue&>(c).LastUpdate = Float(type);
        break;
      case Prop::ValuesStrings:
        Lines(type, c.Values);
        break;
      case Prop::LastValuesStrings:
        Lines(type, c.LastValues);
        break;
      case Prop::User:
        static_cast<TTallix&>(c).User = String(type);
        break;
      case Prop::Password:
        static_cast<TTallix&>(c).Password = String(type);
        break;
      case Prop::Limit:
        static_cast<TTallix&>(c).Limit = Integer(type);
        break;
      case Prop::NoValue:
        store::ThrowInvalidPropertyValue();
    }
  }

  std::string String(ValueType type) {
    if (!store::IsStringType(type)) store::ThrowInvalidPropertyValue();
    return store::ReadStringPayload(in_, type);
  }

  // Names and captions repeat from host to host: equal ones share one text.
  TText Shared(ValueType type) {
    if (!store::IsStringType(type)) store::ThrowInvalidPropertyValue();
    return texts_.Get(store::StringPayloadView(in_, type, scratch_));
  }

  int32_t Integer(ValueType type) {
    int64_t v;
    if (type == ValueType::Int64 || !store::ReadIntegerPayload(in_, type, v))
      store::ThrowInvalidPropertyValue();
    return static_cast<int32_t>(v);
  }

  double Float(ValueType type) {
    if (type == ValueType::Extended) {
      const std::string_view b = in_.Bytes(10);
      return store::ExtendedToDouble(reinterpret_cast<const uint8_t*>(b.data()));
    }
    return Integer(type);
  }

  // The list replaces the lines; those read before an error stay.
  void Lines(ValueType type, TStrings& lines) {
    if (type != ValueType::List) store::ThrowInvalidPropertyValue();
    lines.Clear();
    // Counted first: a long list gets the room it needs, instead of up to twice as much.
    ByteReader ahead = in_;
    size_t count = 0, bytes = 0;
    while (ahead.Remaining() > 0 && ahead.Peek() != 0 &&
           store::SkipStringPayload(ahead, static_cast<ValueType>(ahead.U8()), bytes))
      ++count;
    if (count > 0) lines.Reserve(count, bytes);
    while (in_.Peek() != 0) {
      const auto type = static_cast<ValueType>(in_.U8());
      if (!store::IsStringType(type)) store::ThrowInvalidPropertyValue();
      lines.Add(store::StringPayloadView(in_, type, scratch_));
    }
    in_.U8();
  }

  // Lines before a survey that the stream itself held (rare: the writer never writes them), for
  // TakeBackAfterLoading.
  struct ReadLines {
    ReadLines(const TContainer* o, const TStrings& l) : owner(o) { lines.Assign(l); }
    const TContainer* owner;
    TStrings lines;
  };

  TContainer& root_;
  ByteReader in_;
  std::deque<ReadLines> readLastValues_;
  size_t takenBack_ = 0;
  std::string className_;  // its own: the object name's read may move the window's bytes
  std::string objectName_;
  std::string scratch_;
  TextPool texts_;
};

}  // namespace

void ReadComponentStream(TContainer& root, std::string_view stream) {
  ComponentReader(root, ByteReader(stream)).Read(false);
}

void ReadComponentStream(TContainer& root, store::StreamWindow& stream, bool rootPropertiesOnly) {
  ComponentReader(root, ByteReader(stream)).Read(rootPropertiesOnly);
}

void ReadRootProperties(TContainer& root, std::string_view stream) {
  ComponentReader(root, ByteReader(stream)).Read(true);
}

void ReadComponentStreamByChildren(TContainer& root, std::string_view stream,
                                   const std::function<void()>& propertiesRead,
                                   const std::function<void()>& childRead, bool afterLoading) {
  ComponentReader(root, ByteReader(stream)).ReadByChildren(propertiesRead, childRead, afterLoading);
}

void ReadComponentStreamByChildren(TContainer& root, store::StreamWindow& stream,
                                   const std::function<void()>& propertiesRead,
                                   const std::function<void()>& childRead, bool afterLoading) {
  ComponentReader(root, ByteReader(stream)).ReadByChildren(propertiesRead, childRead, afterLoading);
}

}  // namespace tallix
