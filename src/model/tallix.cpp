#include "model/tallix.h"

#include <cstring>

namespace tallix {

namespace {

// The maker's 12-character mark, followed by four NUL bytes.
constexpr char kMakerMark[] = "Tallix store";
static_assert(sizeof(kMakerMark) == 13);

}  // namespace

TTallix::TTallix(TContainer* owner) : TContainer(owner) {
  std::memcpy(Header.Signature.data(), "TLX", 4);
  Header.Version = 1;
  std::memcpy(Header.Comment.data(), kMakerMark, 12);
  SnapshotValues(*this);
}

TTallix::~TTallix() {
  // The engine stops its worker before the tree it walks goes away.
  engine_.reset();
}

void TTallix::AttachEngine(std::unique_ptr<SurveyEngine> engine) { engine_ = std::move(engine); }

void TTallix::StartSurvey() {
  if (engine_) engine_->StartSurvey(*this);
}
void TTallix::StopSurvey() {
  if (engine_) engine_->StopSurvey(*this);
}
void TTallix::SkipHost() {
  if (engine_) engine_->SkipHost(*this);
}
bool TTallix::Active() const { return engine_ && engine_->Active(); }

TContainer* CreateContainer(std::string_view className, TContainer* owner) {
  if (className == "TContainer") return new TContainer(owner);
  if (className == "TValue") return new TValue(owner);
  if (className == "TItem") return new TItem(owner);
  if (className == "THost") return new THost(owner);
  if (className == "TTallix") return new TTallix(owner);
  return nullptr;
}

}  // namespace tallix
