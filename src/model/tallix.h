#pragma once
// The root of the equipment tree. It holds the survey settings and events; the survey
// itself runs in an engine attached to it (the model knows nothing of WMI or threads).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/container.h"

namespace tallix {

// The 40-byte header of the store file, field for field.
struct TStoreHeader {
  std::array<char, 4> Signature{};
  int32_t Version = 0;
  std::array<char, 16> Comment{};
  int32_t BlockSize = 0;
  // 4 bytes of filler, always zero
  double Date = 0;

  static constexpr size_t kSize = 40;
  std::array<unsigned char, kSize> ToBytes() const;
  static TStoreHeader FromBytes(const unsigned char* bytes);  // kSize bytes
};

class THost;
class TItem;
class TValue;

using TGetInfo = std::function<void(THost& host, TItem& item, TValue& value, int32_t valIndex,
                                    int32_t valCount)>;
using TConnect = std::function<void(THost& host)>;
using TDisconnect = std::function<void(THost& host)>;
using TGetInfoTerminate = std::function<void()>;

class TTallix;

// What runs a survey over the tree: the WMI locator and the worker live behind it.
class SurveyEngine {
 public:
  virtual ~SurveyEngine() = default;
  virtual void StartSurvey(TTallix& root) = 0;
  virtual void StopSurvey(TTallix& root) = 0;
  virtual void SkipHost(TTallix& root) = 0;
  virtual bool Active() const = 0;
};

// Source of the codec's block length; the default draws as the platform's generator does.
using BlockSizeSource = std::function<int32_t()>;

class TTallix : public TContainer {
 public:
  explicit TTallix(TContainer* owner = nullptr);
  ~TTallix() override;

  ContainerKind Kind() const override { return ContainerKind::Tallix; }
  std::string_view ClassName() const override { return "TTallix"; }

  // Clear: destroys every host, the root's own properties stay.
  void Clear() { DestroyChildren(); }

  // The scrambling codec, assigned to OnCode: mode 0 encodes, 1 decodes.
  void CodeStream(const std::string& source, std::string& dest, uint8_t mode);

  // Survey commands, forwarded to the attached engine (none attached: nothing runs).
  void AttachEngine(std::unique_ptr<SurveyEngine> engine);
  SurveyEngine* Engine() const { return engine_.get(); }
  void StartSurvey();
  void StopSurvey();
  void SkipHost();
  bool Active() const;

  int32_t NextHost = 0;
  std::string User;
  std::string Password;  // held in memory only, never written
  int32_t Limit = -1;
  TStoreHeader Header;
  TConnect OnConnect;
  TDisconnect OnDisconnect;
  TGetInfo OnGetInfo;
  TGetInfoTerminate OnGetInfoTerminate;
  BlockSizeSource DrawBlockSize;

 private:
  std::unique_ptr<SurveyEngine> engine_;
};

template <>
inline TTallix* As<TTallix>(TContainer* c) {
  return c && c->Kind() == ContainerKind::Tallix ? static_cast<TTallix*>(c) : nullptr;
}

// Refuses a store file that the codec cannot decode, judged by its first bytes (the header,
// TStoreHeader::kSize of them; fewer when the file is shorter) and its size, with the error
// that decoding would raise. Lets a damaged or foreign file be refused before it is read whole.
void CheckStoreFileStart(std::string_view start, uint64_t fileSize);

// A new container of the class named as the stream formats name them; nullptr for a
// name that is none of the five.
TContainer* CreateContainer(std::string_view className, TContainer* owner);

}  // namespace tallix
