#pragma once
// The equipment tree: a root TTallix owns hosts, a host its WMI classes (TItem), a class its
// WMI properties (TValue). A container created with an owner is appended to the owner's
// children and destroyed with it; destroying a child takes it out of its owner's list.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/byte_sink.h"
#include "model/strings.h"
#include "model/text_field.h"

namespace tallix {

enum class ContainerKind { Container, Value, Item, Host, Tallix };

// Filter applied to a whole stream by the file operations: mode 0 encodes, 1 decodes. A codec
// may also judge a coded file by its first bytes and its size (the start check), so that a
// file it could never decode is refused before it is read whole. Only the root assigns one.
class TCodeProc {
 public:
  using Function = std::function<void(const std::string& source, std::string& dest, uint8_t mode)>;
  // Throws what decoding would throw; `start` holds StartSize() bytes, fewer for a shorter file.
  using StartCheck = std::function<void(std::string_view start, uint64_t fileSize)>;

  TCodeProc() = default;
  TCodeProc(std::nullptr_t) {}
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TCodeProc> &&
                                              std::is_constructible_v<Function, F>>>
  TCodeProc(F&& f)
      : hooks_(std::make_unique<Hooks>(Hooks{Function(std::forward<F>(f)), 0, {}, {}, {}, {}})) {}
  TCodeProc(const TCodeProc& other)
      : hooks_(other.hooks_ ? std::make_unique<Hooks>(*other.hooks_) : nullptr) {}
  TCodeProc(TCodeProc&&) noexcept = default;
  TCodeProc& operator=(TCodeProc other) noexcept {
    hooks_ = std::move(other.hooks_);
    return *this;
  }

  explicit operator bool() const { return hooks_ && hooks_->code; }
  void operator()(const std::string& source, std::string& dest, uint8_t mode) const {
    hooks_->code(source, dest, mode);
  }

  // For an assigned filter only.
  void SetStartCheck(size_t bytes, StartCheck check) {
    hooks_->startSize = bytes;
    hooks_->check = std::move(check);
  }
  // 0: no start check.
  size_t StartSize() const { return hooks_ && hooks_->check ? hooks_->startSize : 0; }
  void CheckStart(std::string_view start, uint64_t fileSize) const {
    if (StartSize() > 0) hooks_->check(start, fileSize);
  }

  // Optional forms of the same coding that hold no second whole copy: encoding written to a
  // sink as it goes, decoding in the buffer itself. Each gives the bytes the function gives.
  // The encoder calls writePlain with a sink for the plain bytes and puts the coded ones into
  // `dest` as they come.
  using PlainWriter = std::function<void(ByteSink& plain)>;
  using Encoder = std::function<void(const PlainWriter& writePlain, ByteSink& dest)>;
  using InPlaceDecoder = std::function<void(std::string& data)>;
  void SetStreamingForms(Encoder encode, InPlaceDecoder decode) {
    hooks_->encode = std::move(encode);
    hooks_->decodeInPlace = std::move(decode);
  }
  // Decoding a file read in pieces, holding neither form whole. Made from the file's first
  // StartSize() bytes (which CheckStart accepted) and its size; given the bytes that follow,
  // in order, it turns them into stream bytes in place. Every piece but the last is a multiple
  // of Unit() bytes. End() gives the stream bytes that follow the file's last byte.
  class PieceDecoder {
   public:
    virtual ~PieceDecoder() = default;
    virtual size_t Unit() const = 0;
    virtual uint64_t StreamSize() const = 0;
    virtual void Decode(char* bytes, size_t n) = 0;
    virtual std::string End() = 0;
  };
  using PieceDecoderMaker =
      std::function<std::unique_ptr<PieceDecoder>(std::string_view start, uint64_t fileSize)>;
  void SetPieceDecoder(PieceDecoderMaker make) { hooks_->decodePieces = std::move(make); }
  const PieceDecoderMaker* PieceDecoding() const {
    return hooks_ && hooks_->decodePieces ? &hooks_->decodePieces : nullptr;
  }
  const Encoder* StreamingEncoder() const {
    return hooks_ && hooks_->encode ? &hooks_->encode : nullptr;
  }
  const InPlaceDecoder* DecoderInPlace() const {
    return hooks_ && hooks_->decodeInPlace ? &hooks_->decodeInPlace : nullptr;
  }

 private:
  struct Hooks {
    Function code;
    size_t startSize = 0;
    StartCheck check;
    Encoder encode;
    InPlaceDecoder decodeInPlace;
    PieceDecoderMaker decodePieces;
  };
  std::unique_ptr<Hooks> hooks_;
};

class TContainer {
 public:
  explicit TContainer(TContainer* owner = nullptr);
  virtual ~TContainer();
  TContainer(const TContainer&) = delete;
  TContainer& operator=(const TContainer&) = delete;

  virtual ContainerKind Kind() const { return ContainerKind::Container; }
  virtual std::string_view ClassName() const { return "TContainer"; }

  TContainer* Owner() const { return owner_; }
  int ChildCount() const { return extras_ ? static_cast<int>(extras_->children.size()) : 0; }
  TContainer* Child(int i) const { return extras_->children[i]; }
  const std::vector<TContainer*>& Children() const;
  int IndexOfChild(const TContainer* child) const;

  // A new child of kind T, appended to the children; the container owns it and destroys it
  // with itself or through Remove.
  template <class T>
  T* Add() {
    static_assert(std::is_base_of_v<TContainer, T>);
    return new T(this);  // the constructor appends it
  }
  // Destroys `child` with its subtree; false (and nothing happens) when it is not a child of
  // this container.
  bool Remove(TContainer* child);
  // Destroys every child with its subtree; the container's own fields stay.
  void DestroyChildren();
  // Room for this many children (the stream reader knows a bound of a long list before it is
  // read whole); FitChildren gives back the room when most of it was not needed.
  void ReserveChildren(size_t count);
  void FitChildren();
  // Leaves the current owner's list and is appended to the new owner's.
  void MoveTo(TContainer* newOwner);

  // Parent rule of the stream reader: whether an object nested in `enclosing` in a file moves
  // under it (otherwise it stays a child of the root being read).
  virtual bool MovesUnder(const TContainer& enclosing) const;
  // Runs once a whole stream has been read (only values have work to do).
  virtual void AfterLoading() {}

  // Component base. The component name is always empty unless a file supplies one.
  const std::string& ComponentName() const;
  void SetComponentName(std::string name);
  int32_t Tag = 0;
  bool Enabled = false;  // beside Tag: the two share one word

  TText Caption;
  TText Name;
  // Set on hosts and classes, which have children and so the side block anyway.
  const std::string& Description() const;
  void SetDescription(std::string text);
  TStrings Values;
  TStrings LastValues;

  // Unassigned; the store layer gives roots its codec (UseStoreCodec).
  const TCodeProc& OnCode() const;
  void SetOnCode(TCodeProc code);

 private:
  // What leaves and empty objects lack: children, a component name, a description, a codec.
  // Kept apart so that they pay one pointer for them all.
  struct Extras {
    std::vector<TContainer*> children;
    TText componentName;
    TText description;
    TCodeProc onCode;
  };
  Extras& MadeExtras();
  std::vector<TContainer*>& ChildList() { return MadeExtras().children; }

  TContainer* owner_ = nullptr;
  std::unique_ptr<Extras> extras_;
};

class TValue : public TContainer {
 public:
  using TContainer::TContainer;
  ContainerKind Kind() const override { return ContainerKind::Value; }
  std::string_view ClassName() const override { return "TValue"; }
  bool MovesUnder(const TContainer& enclosing) const override;
  void AfterLoading() override;

  double LastUpdate = 0;  // TDateTime; 0 = never surveyed
};

class TItem : public TContainer {
 public:
  using TContainer::TContainer;
  ContainerKind Kind() const override { return ContainerKind::Item; }
  std::string_view ClassName() const override { return "TItem"; }
  bool MovesUnder(const TContainer& enclosing) const override;
};

class THost : public TContainer {
 public:
  using TContainer::TContainer;
  ContainerKind Kind() const override { return ContainerKind::Host; }
  std::string_view ClassName() const override { return "THost"; }
  bool MovesUnder(const TContainer& enclosing) const override;
};

// Checked downcasts: nullptr when the container is of another kind.
template <class T>
T* As(TContainer* c);
template <>
inline TValue* As<TValue>(TContainer* c) {
  return c && c->Kind() == ContainerKind::Value ? static_cast<TValue*>(c) : nullptr;
}
template <>
inline TItem* As<TItem>(TContainer* c) {
  return c && c->Kind() == ContainerKind::Item ? static_cast<TItem*>(c) : nullptr;
}
template <>
inline THost* As<THost>(TContainer* c) {
  return c && c->Kind() == ContainerKind::Host ? static_cast<THost*>(c) : nullptr;
}

// Index of the first child whose Name equals `name` byte for byte; -1 when none does.
int IndexOfName(const TContainer& container, std::string_view name);

// Three levels below the root: LastValues := Values (lines and hashes).
void SnapshotValues(TContainer& root);

}  // namespace tallix
