// The text of a WMI value, on any value a host may send: every kind of variant, nested
// arrays, any CIM type code, both decimal separators. Only a conversion error may end it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_checks.h"
#include "survey/property_text.h"
#include "survey/variant_convert.h"

namespace {

using tallix::wmi::Variant;
using tallix::wmi::VarType;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint64_t Word() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(Byte()) << (8 * i);
    return v;
  }
  std::string Text() {
    const size_t n = std::min<size_t>(Byte(), size_ - pos_);
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

Variant MakeVariant(Input& in, int depth) {
  const uint8_t kind = in.Byte() % 9;
  switch (kind) {
    case 0:
      return Variant::Of(VarType::Empty);
    case 1:
      return Variant::Null();
    case 2:
      return Variant::Int(static_cast<int64_t>(in.Word()));
    case 3:
      return Variant::UInt(in.Word());
    case 4: {
      const uint64_t bits = in.Word();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return Variant::Real(d);
    }
    case 5:
      return Variant::Bool(in.Byte() & 1);
    case 6:
      return Variant::Str(in.Text());
    case 7:
      return Variant::Of(VarType::Object);
    default: {
      std::vector<Variant> elements;
      const int n = depth < 3 ? in.Byte() % 6 : 0;
      for (int i = 0; i < n; ++i) elements.push_back(MakeVariant(in, depth + 1));
      return Variant::Arr(std::move(elements));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tallix;
  Input in(data, size);
  const int32_t cimType = in.Byte();
  LocaleFormats formats;
  formats.decimalSeparator = in.Byte() & 1 ? "," : ".";
  const Variant value = MakeVariant(in, 0);
  std::string text;
  try {
    text = PropertyText(value, cimType, formats);
  } catch (const EVariantError&) {
    return 0;  // the survey gives up the class
  }
  const bool integerType = cimType == 2 || cimType == 3 || (cimType >= 16 && cimType <= 20);
  if (integerType && value.type != VarType::Array && value.type != VarType::Null) {
    // A single integer value is a 32-bit decimal number.
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < INT32_MIN || n > INT32_MAX)
      fuzz::Fail("integer text out of form");
  }
  return 0;
}
