#include "model/tallix.h"

#include <cstring>

namespace tallix {

namespace {

// The maker's 12-character mark, followed by four NUL bytes.
constexpr char kMakerMark[] = "Tallix store";
static_assert(sizeof(kMakerMark) == 13);

void PutLE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t GetLE32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::array<unsigned char, TStoreHeader::kSize> TStoreHeader::ToBytes() const {
  std::array<unsigned char, kSize> b{};
  std::memcpy(&b[0], Signature.data(), 4);
  PutLE32(&b[4], static_cast<uint32_t>(Version));
  std::memcpy(&b[8], Comment.data(), 16);
  PutLE32(&b[24], static_cast<uint32_t>(BlockSize));
  uint64_t bits;
  std::memcpy(&bits, &Date, 8);
  PutLE32(&b[32], static_cast<uint32_t>(bits));
  PutLE32(&b[36], static_cast<uint32_t>(bits >> 32));
  return b;
}

TStoreHeader TStoreHeader::FromBytes(const unsigned char* b) {
  TStoreHeader h;
  std::memcpy(h.Signature.data(), &b[0], 4);
  h.Version = static_cast<int32_t>(GetLE32(&b[4]));
  std::memcpy(h.Comment.data(), &b[8], 16);
  h.BlockSize = static_cast<int32_t>(GetLE32(&b[24]));
  const uint64_t bits = GetLE32(&b[32]) | (static_cast<uint64_t>(GetLE32(&b[36])) << 32);
  std::memcpy(&h.Date, &bits, 8);
  return h;
}

TTallix::TTallix(TContainer* owner) : TContainer(owner) {
  OnCode = [this](const std::string& source, std::string& dest, uint8_t mode) {
    CodeStream(source, dest, mode);
  };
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
