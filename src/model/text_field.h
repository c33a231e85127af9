#pragma once
// A text field of the tree that costs one pointer while empty: most fields of most containers
// are (a million empty objects in a file are a million times four of them). It reads as a
// `const std::string&` and is assigned from strings, so it is used like one.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace tallix {

class TText {
 public:
  TText() = default;
  TText(std::string text) { *this = std::move(text); }
  TText(std::string_view text) : TText(std::string(text)) {}
  TText(const char* text) : TText(std::string(text)) {}
  TText(const TText& other) : TText(other.str()) {}
  TText(TText&&) noexcept = default;

  TText& operator=(std::string text) {
    if (text.empty()) {
      text_.reset();
    } else if (text_) {
      *text_ = std::move(text);
    } else {
      text_ = std::make_unique<std::string>(std::move(text));
    }
    return *this;
  }
  TText& operator=(std::string_view text) { return *this = std::string(text); }
  TText& operator=(const char* text) { return *this = std::string(text); }
  TText& operator=(const TText& other) { return *this = other.str(); }
  TText& operator=(TText&&) noexcept = default;

  const std::string& str() const { return text_ ? *text_ : Empty(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }

  bool empty() const { return !text_; }
  size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }

  friend bool operator==(const TText& a, std::string_view b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const TText& t) { return out << t.str(); }
  friend std::string operator+(const TText& a, std::string_view b) {
    std::string s = a.str();
    return s.append(b);
  }
  friend std::string operator+(std::string_view a, const TText& b) {
    std::string s(a);
    return s.append(b.str());
  }

 private:
  static const std::string& Empty() {
    static const std::string kEmpty;
    return kEmpty;
  }
  std::unique_ptr<std::string> text_;  // null while empty
};

}  // namespace tallix
