#pragma once
// The root of the equipment tree. It holds the survey settings and events; the survey
// itself runs in an engine attached to it (the model knows nothing of WMI or threads).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "model/container.h"

namespace tallix {

// The header of the store file, kept with the root and rewritten by the codec each time it
// writes; its byte layout is the store's (store/store_header.h).
struct TStoreHeader {
  std::array<char, 4> Signature{};
  int32_t Version = 0;
  std::array<char, 16> Comment{};
  int32_t BlockSize = 0;
  double Date = 0;
};

class THost;
class TItem;
class TValue;

using TGetInfo = std::function<void(THost& host, TItem& item, TValue& value, int32_t valIndex,
                                    int32_t valCount)>;
using TConnect = std::function<void(THost& host)>;
using TDisconnect = std::function<void(THost& host)>;
using TGetInfoTerminate = std::function<void()>;
// A class given up at its deadline (of `seconds`): it keeps the lines it had before.
using TClassGivenUp = std::function<void(THost& host, TItem& item, int32_t seconds)>;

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

class TTallix : public TContainer {
 public:
  explicit TTallix(TContainer* owner = nullptr);
  ~TTallix() override;

  ContainerKind Kind() const override { return ContainerKind::Tallix; }
  std::string_view ClassName() const override { return "TTallix"; }

  // Clear: destroys every host, the root's own properties stay.
  void Clear() { DestroyChildren(); }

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
  TClassGivenUp OnClassGivenUp;

 private:
  std::unique_ptr<SurveyEngine> engine_;
};

template <>
inline TTallix* As<TTallix>(TContainer* c) {
  return c && c->Kind() == ContainerKind::Tallix ? static_cast<TTallix*>(c) : nullptr;
}

// A new container of the class named as the stream formats name them; nullptr for a
// name that is none of the five.
TContainer* CreateContainer(std::string_view className, TContainer* owner);

}  // namespace tallix
