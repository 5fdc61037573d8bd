/*
 * Turns free text into a test name of ASCII signs, and adds the index to keep equal texts apart.
 */
#include "support/case_name.h"

#include <cctype>

namespace support {

std::string name_part(std::string_view text) {
  std::string name;
  bool gap = false;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      // The '_' waits for the next kept character, so "-a--b-" gives "a_b" with none at either
      // end.
      if (gap && !name.empty()) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  if (!name.empty()) return name;
  if (text.empty()) return "Empty";
  // Nothing but signs: spelled by their codes.
  static const char kHex[] = "0123456789ABCDEF";
  name = "Code";
  for (const char c : text) {
    // Without the cast a negative char would index before kHex.
    name += kHex[static_cast<unsigned char>(c) >> 4];
    name += kHex[static_cast<unsigned char>(c) & 15];
  }
  return name;
}

std::string case_name(std::size_t index, std::string_view text) {
  return name_part(text) + "_" + std::to_string(index);
}

}  // namespace support
