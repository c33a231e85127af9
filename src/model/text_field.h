#pragma once
// A text field of the tree that costs one pointer while empty: most fields of most containers
// are (a million empty objects in a file are a million times four of them). It reads as a
// `const std::string&` and is assigned from strings, so it is used like one.
//
// The text itself is immutable and shared: a copy of a field shares its text, and assigning
// makes a new one. Names and captions repeat across hosts (every host has the same classes
// and properties), so the store's reader hands out one text for equal names through a
// TextPool, and a tree of ten thousand hosts holds each property's name once.
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tallix {

class TText {
 public:
  TText() = default;
  TText(std::string text) { *this = std::move(text); }
  TText(std::string_view text) : TText(std::string(text)) {}
  TText(const char* text) : TText(std::string(text)) {}
  TText(const TText& other) noexcept : text_(other.text_) {
    if (text_) text_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  TText(TText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  ~TText() { Release(); }

  TText& operator=(std::string text) {
    Shared* made = text.empty() ? nullptr : new Shared{{1}, std::move(text)};
    Release();
    text_ = made;
    return *this;
  }
  TText& operator=(std::string_view text) { return *this = std::string(text); }
  TText& operator=(const char* text) { return *this = std::string(text); }
  TText& operator=(const TText& other) noexcept {
    TText copy(other);
    std::swap(text_, copy.text_);
    return *this;
  }
  TText& operator=(TText&& other) noexcept {
    if (this != &other) {
      Release();
      text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
  }

  const std::string& str() const { return text_ ? text_->text : Empty(); }
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }

  bool empty() const { return !text_; }
  size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }

  friend bool operator==(const TText& a, std::string_view b) { return a.str() == b; }
  // Two fields. Through the form above either one could be the text, and C++20's reversed
  // comparisons make that ambiguous; a template, so that it matches nothing that converts to a
  // field (a string, a literal), whose comparisons stay the form above.
  template <std::same_as<TText> T>
  friend bool operator==(const TText& a, const T& b) {
    return a.str() == b.str();
  }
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
  struct Shared {
    std::atomic<uint32_t> refs;
    const std::string text;
  };
  void Release() noexcept {
    if (text_ && text_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete text_;
    text_ = nullptr;
  }
  static const std::string& Empty() {
    static const std::string kEmpty;
    return kEmpty;
  }
  Shared* text_ = nullptr;  // null while empty
};

// One shared text for equal texts, while the pool lives (the texts outlive it). It keeps at
// most `limit` distinct texts of at most kLongest bytes: past that, texts it does not know yet
// are made one by one, so that a file of a million different names costs no second copy of
// them all.
class TextPool {
 public:
  static constexpr size_t kLongest = 256;
  explicit TextPool(size_t limit = 65536) : limit_(limit) {}

  TText Get(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > kLongest) return TText{std::string(text)};
    // The few names every host repeats come one after another: they are met again here
    // without hashing them.
    TText& recent = recent_[RecentSlot(text)];
    if (recent.str() == text) return recent;
    if (auto it = texts_.find(text); it != texts_.end()) return recent = it->second;
    TText made{std::string(text)};
    if (texts_.size() < limit_) texts_.emplace(made.str(), made);
    return recent = made;
  }

 private:
  static constexpr size_t kRecent = 64;
  static size_t RecentSlot(std::string_view text) {
    return (text.size() * 31 + static_cast<unsigned char>(text.front()) * 7 +
            static_cast<unsigned char>(text.back())) %
           kRecent;
  }

  TText recent_[kRecent];
  size_t limit_;
  // Keyed by a view of the text the value holds, which lives as long as the entry.
  std::unordered_map<std::string_view, TText> texts_;
};

}  // namespace tallix
