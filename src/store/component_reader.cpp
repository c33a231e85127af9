// Reads a component stream into an existing container. Every object nested in another is
// created under the root being read and then moved by the parent rule of its class; the
// after-loading step runs only once the root's last byte has been read.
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
    while (in_.Peek() != 0) ReadChild(root_, 2);
    in_.U8();
    // Every container below the root was created by this read (the root's children were
    // gone before it): walking the tree spares a list of them as long as the tree.
    AfterLoading(root_);
  }

  // The root's children one at a time: `childRead` runs after each, the root's children then
  // being that child and the objects its subtree left at the root; no after-loading step.
  void ReadByChildren(const std::function<void()>& propertiesRead,
                      const std::function<void()>& childRead) {
    ReadRootHead();
    propertiesRead();
    in_.U8();
    while (in_.Peek() != 0) {
      ReadChild(root_, 2);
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

  // The nesting is bounded by kMaxNesting, and so is this recursion.
  static void AfterLoading(TContainer& c) {
    if (c.ChildCount() >= kLongChildList) c.FitChildren();
    for (TContainer* child : c.Children()) {
      child->AfterLoading();
      AfterLoading(*child);
    }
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

  TContainer& root_;
  ByteReader in_;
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
                                   const std::function<void()>& childRead) {
  ComponentReader(root, ByteReader(stream)).ReadByChildren(propertiesRead, childRead);
}

}  // namespace tallix
