#include "rds/frame_pattern.h"

#include <cstddef>

namespace rds {

namespace {

// Walks the pattern: the text before the field, the field's width and
// zero padding, the text after it. False when it is no frame pattern.
struct Field {
  std::string before, after;
  int width = 0;
  bool zeros = false;
};

bool parse(const std::string& name, Field& f) {
  bool seen = false;
  std::string* text = &f.before;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') {
      *text += name[i];
      continue;
    }
    if (i + 1 < name.size() && name[i + 1] == '%') {
      *text += '%';
      ++i;
      continue;
    }
    if (seen) return false;
    std::size_t j = i + 1;
    if (j < name.size() && name[j] == '0') {
      f.zeros = true;
      ++j;
    }
    const std::size_t digits = j;
    while (j < name.size() && name[j] >= '0' && name[j] <= '9' && j - digits < 2)
      f.width = f.width * 10 + (name[j++] - '0');
    if (j >= name.size() || name[j] != 'd') return false;
    seen = true;
    text = &f.after;
    i = j;
  }
  return seen;
}

}  // namespace

bool is_frame_pattern(const std::string& name) {
  Field f;
  return parse(name, f);
}

std::string frame_file_name(const std::string& pattern, long long number) {
  Field f;
  parse(pattern, f);
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < f.width)
    digits.insert(0, static_cast<std::size_t>(f.width) - digits.size(), f.zeros ? '0' : ' ');
  return f.before + digits + f.after;
}

}  // namespace rds
