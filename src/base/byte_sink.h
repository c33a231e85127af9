#pragma once
// Where a writer puts what it makes: it appends to Buffer() and calls Written() after each
// record; a sink that streams hands the buffer on once it holds a chunk, so no whole copy of a
// large output is held. Finish() hands on the rest.
#include <cstddef>
#include <string>
#include <string_view>

namespace tallix {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;

  std::string& Buffer() { return buffer_; }
  void Append(std::string_view bytes) {
    buffer_ += bytes;
    Written();
  }
  void Written() {
    if (buffer_.size() >= chunk_) Drain();
  }
  // A sink that keeps everything keeps it here too.
  void Finish() {
    if (!buffer_.empty() && chunk_ != kKeepAll) Drain();
  }

 protected:
  // `chunk` 0: everything is kept in the buffer.
  explicit ByteSink(size_t chunk) : chunk_(chunk ? chunk : kKeepAll) {
    if (chunk) buffer_.reserve(chunk + chunk / 4);
  }
  // Takes the buffered bytes away (and clears the buffer).
  virtual void Drain() = 0;
  // From now on everything is kept in the buffer.
  void KeepAll() { chunk_ = kKeepAll; }

  std::string buffer_;

 private:
  static constexpr size_t kKeepAll = static_cast<size_t>(-1);
  size_t chunk_;
};

// The whole output in one string, for callers that want it so (tests, small texts).
class StringSink final : public ByteSink {
 public:
  StringSink() : ByteSink(0) {}
  std::string Take() { return std::move(buffer_); }

 private:
  void Drain() override {}
};

// Runs `write(ByteSink&)` into a string.
template <class Write>
std::string WrittenToString(Write&& write) {
  StringSink sink;
  write(static_cast<ByteSink&>(sink));
  return sink.Take();
}

inline constexpr size_t kStreamChunk = size_t{1} << 20;

}  // namespace tallix
