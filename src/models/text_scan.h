// Reading numbers and words out of a text model file (ASCII STL and PLY,
// OBJ) without copying it and without the locale.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace models {

class TextScan {
 public:
  TextScan(const std::uint8_t* data, std::size_t size)
      : p_(reinterpret_cast<const char*>(data)), end_(p_ + size) {}

  bool at_end() {
    skip_space();
    return p_ == end_;
  }
  // The next word (a run of non-space bytes), empty at the end.
  std::string_view word() {
    skip_space();
    const char* s = p_;
    while (p_ != end_ && !is_space(*p_)) ++p_;
    return {s, static_cast<std::size_t>(p_ - s)};
  }
  // The next word as a number; false when it is none.
  bool number(float& v) {
    const std::string_view w = word();
    if (w.empty()) return false;
    const char* s = w.data();
    if (*s == '+') ++s;
    const auto r = std::from_chars(s, w.data() + w.size(), v);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
  }
  // The rest of the current line, without its end; moves to the next line.
  std::string_view line() {
    const char* s = p_;
    while (p_ != end_ && *p_ != '\n') ++p_;
    std::string_view l(s, static_cast<std::size_t>(p_ - s));
    if (p_ != end_) ++p_;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
  }
  const char* position() const { return p_; }
  bool done() const { return p_ == end_; }

  static bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  }

 private:
  void skip_space() {
    while (p_ != end_ && is_space(*p_)) ++p_;
  }
  const char* p_;
  const char* end_;
};

// Splits a line into words, one at a time.
class Words {
 public:
  explicit Words(std::string_view line) : rest_(line) {}
  std::string_view next() {
    std::size_t i = 0;
    while (i < rest_.size() && TextScan::is_space(rest_[i])) ++i;
    std::size_t j = i;
    while (j < rest_.size() && !TextScan::is_space(rest_[j])) ++j;
    const std::string_view w = rest_.substr(i, j - i);
    rest_.remove_prefix(j);
    return w;
  }

 private:
  std::string_view rest_;
};

inline bool parse_float(std::string_view w, float& v) {
  if (w.empty()) return false;
  const char* s = w.data();
  if (*s == '+') ++s;
  const auto r = std::from_chars(s, w.data() + w.size(), v);
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

inline bool parse_int(std::string_view w, long long& v) {
  if (w.empty()) return false;
  const char* s = w.data();
  if (*s == '+') ++s;
  const auto r = std::from_chars(s, w.data() + w.size(), v);
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

}  // namespace models
