// Writes the tree as a component stream: per object its class name, its component name,
// the properties that differ from their defaults, then its children.
#include "model/tallix.h"
#include "store/binary.h"
#include "store/store.h"
#include "text/cp1251.h"

namespace tallix {

using store::ByteWriter;
using store::ValueType;

namespace {

void WriteStringProperty(ByteWriter& w, std::string_view name, const std::string& value) {
  if (value.empty()) return;
  w.ShortString(name);
  store::WritePropertyString(w, value);
}

// The object's header and properties with their end: what comes before its children.
void WriteObjectOpening(ByteWriter& w, const TContainer& c);

// children: false leaves them out (the end of the children follows the properties' at once).
void WriteObject(ByteWriter& w, ByteSink& sink, const TContainer& c, bool children = true) {
  WriteObjectOpening(w, c);
  if (children)
    for (const TContainer* child : c.Children()) WriteObject(w, sink, *child);
  w.Type(ValueType::Null);
  sink.Written();
}

void WriteObjectOpening(ByteWriter& w, const TContainer& c) {
  store::WriteClassName(w, c.ClassName());
  w.ShortString(Utf8ToCp1251(c.ComponentName()));

  WriteStringProperty(w, "Name", c.Name);
  if (c.Tag != 0) {
    w.ShortString("Tag");
    store::WriteInteger(w, c.Tag);
  }
  WriteStringProperty(w, "Description", c.Description());
  WriteStringProperty(w, "Caption", c.Caption);
  switch (c.Kind()) {
    case ContainerKind::Value: {
      const auto& v = static_cast<const TValue&>(c);
      if (v.LastUpdate != 0) {
        w.ShortString("LastUpdate");
        w.Type(ValueType::Extended);
        const auto x = store::DoubleToExtended(v.LastUpdate);
        w.Bytes(std::string_view(reinterpret_cast<const char*>(x.data()), x.size()));
      }
      if (!v.Values.Empty()) {
        w.ShortString("Values.Strings");
        w.Type(ValueType::List);
        for (int i = 0; i < v.Values.Count(); ++i) store::WriteLineString(w, v.Values[i]);
        w.Type(ValueType::Null);
      }
      break;
    }
    case ContainerKind::Host:
    case ContainerKind::Item:
      if (c.Enabled) {
        w.ShortString("Enabled");
        w.Type(ValueType::True);
      }
      break;
    case ContainerKind::Tallix: {
      const auto& t = static_cast<const TTallix&>(c);
      // The password is held in memory only.
      WriteStringProperty(w, "User", t.User);
      w.ShortString("Limit");
      store::WriteInteger(w, t.Limit);
      break;
    }
    case ContainerKind::Container:
      break;
  }
  w.Type(ValueType::Null);
}

}  // namespace

void WriteStreamOpening(const TContainer& root, ByteSink& sink) {
  ByteWriter w(sink.Buffer());
  w.Bytes(store::kStreamSignature);
  WriteObjectOpening(w, root);
}

void WriteStreamChildren(const TContainer& root, ByteSink& sink) {
  ByteWriter w(sink.Buffer());
  for (const TContainer* child : root.Children()) WriteObject(w, sink, *child);
}

void WriteStreamEnd(ByteSink& sink) {
  ByteWriter(sink.Buffer()).Type(ValueType::Null);
  sink.Finish();
}

void WriteComponentStream(const TContainer& root, ByteSink& sink) {
  WriteStreamOpening(root, sink);
  WriteStreamChildren(root, sink);
  WriteStreamEnd(sink);
}

void WriteImportedStream(TContainer& root, std::string_view stream, ByteSink& sink) {
  ReadComponentStreamByChildren(
      root, stream, [&] { WriteStreamOpening(root, sink); },
      [&] {
        WriteStreamChildren(root, sink);
        root.DestroyChildren();
      },
      false);
  WriteStreamEnd(sink);
}

std::string WriteObjectStream(const TContainer& object, bool children) {
  return WrittenToString([&](ByteSink& sink) {
    ByteWriter w(sink.Buffer());
    w.Bytes(store::kStreamSignature);
    WriteObject(w, sink, object, children);
    sink.Finish();
  });
}

std::string WriteComponentStream(const TContainer& root) {
  return WrittenToString([&](ByteSink& sink) { WriteComponentStream(root, sink); });
}

}  // namespace tallix
