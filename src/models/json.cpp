/*
 * Parses JSON by recursive descent into a tree of Json values and looks members up in it.
 * Json::parse() runs a JsonParser over the text; value() picks the routine by the first character,
 * and array() and object() call it again for their contents. These routines share the cursor p_,
 * which moves only forward. A failure stores its message and returns false through the callers up
 * to document(), which turns it into an error.
 */
#include "models/json.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace models {

class JsonParser {
 public:
  JsonParser(std::string_view text, int max_depth)
      : p_(text.data()), end_(p_ + text.size()), max_depth_(max_depth) {}

  // Exactly one value may be in the text, with space around it; "{} x" is an error.
  base::Result<Json> document() {
    Json j;
    if (!value(j, 0)) return base::Error(error_);
    skip_space();
    if (p_ != end_) return base::Error("damaged JSON: text after the document");
    return j;
  }

 private:
  // Keeps the first message and returns false, so a caller can write return fail(...).
  bool fail(const char* what) {
    if (error_.empty()) error_ = std::string("damaged JSON: ") + what;
    return false;
  }
  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
      return fail("unknown word");
    p_ += word.size();
    return true;
  }

  bool value(Json& j, int depth) {
    // The outermost value has depth 0, so a max_depth of 64 allows 65 levels. This also bounds the
    // recursion and with it the stack.
    if (depth > max_depth_) return fail("nested too deeply");
    // A value costs about a hundred bytes as a tree: this bounds the memory.
    if (++values_ > kMaxValues) return fail("too many values");
    skip_space();
    if (p_ == end_) return fail("cut short");
    switch (*p_) {
      case '{':
        return object(j, depth);
      case '[':
        return array(j, depth);
      case '"':
        j.kind_ = Json::Kind::kString;
        return string(j.string_);
      case 't':
        j.kind_ = Json::Kind::kBool;
        j.boolean_ = true;
        return literal("true");
      case 'f':
        j.kind_ = Json::Kind::kBool;
        return literal("false");
      case 'n':
        // Nothing to set: a new Json is already kNull.
        return literal("null");
      default:
        return number(j);
    }
  }

  bool number(Json& j) {
    const char* s = p_;
    // Takes the longest run of characters a number may contain; from_chars then judges it.
    while (p_ != end_ && (std::isdigit(static_cast<unsigned char>(*p_)) || *p_ == '-' || *p_ == '+' ||
                          *p_ == '.' || *p_ == 'e' || *p_ == 'E'))
      ++p_;
    if (s == p_) return fail("unexpected character");
    const char* start = *s == '+' ? end_ : s;  // JSON has no leading '+'
    const auto r = std::from_chars(start, p_, j.number_);
    // The whole run must be used: in "1-2" from_chars stops at the second sign, so it is refused.
    // A number too large for a double, such as 1e999, fails as well.
    if (r.ec != std::errc() || r.ptr != p_) return fail("bad number");
    j.kind_ = Json::Kind::kNumber;
    return true;
  }

  // Writes one code point in one to four bytes: 0xE9 becomes C3 A9, from 0xE9 >> 6 = 3 and the low
  // six bits 0x29.
  static void put_utf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  bool hex4(std::uint32_t& v) {
    if (end_ - p_ < 4) return fail("cut short");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return fail("bad \\u escape");
    }
    return true;
  }

  bool string(std::string& out) {
    // The caller has seen the quote at p_, both for values and for keys.
    ++p_;  // the opening quote
    for (;;) {
      const char* s = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\') ++p_;
      // Plain text is copied a run at a time, up to the next quote or backslash.
      out.append(s, p_);
      if (p_ == end_) return fail("a string without its end");
      if (*p_++ == '"') return true;
      if (p_ == end_) return fail("cut short");
      const char e = *p_++;
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t c = 0;
          if (!hex4(c)) return false;
          if (c >= 0xD800 && c < 0xDC00 && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
            p_ += 2;
            std::uint32_t low = 0;
            if (!hex4(low)) return false;
            // Joins a surrogate pair into one code point: D83D and DE00 give 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600. The low half is in reach only if six more characters remain.
            if (low >= 0xDC00 && low < 0xE000) c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          }
          put_utf8(out, c);
          break;
        }
        default:
          return fail("bad escape");
      }
    }
  }

  bool array(Json& j, int depth) {
    j.kind_ = Json::Kind::kArray;
    ++p_;
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      j.items_.emplace_back();
      // The reference to back() stays valid during the call, since the nested value grows its own
      // vectors and not this one. After a comma a value must follow: in "[1,]" the ']' reaches
      // number() and fails.
      if (!value(j.items_.back(), depth + 1)) return false;
      skip_space();
      if (p_ == end_) return fail("an array without its end");
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_++ != ',') return fail("expected ',' in an array");
    }
  }

  bool object(Json& j, int depth) {
    j.kind_ = Json::Kind::kObject;
    ++p_;
    skip_space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      skip_space();
      if (p_ == end_ || *p_ != '"') return fail("expected a key");
      // A key and its value are appended in step, so keys_[i] names items_[i]; find() depends on
      // it.
      j.keys_.emplace_back();
      if (!string(j.keys_.back())) return false;
      skip_space();
      if (p_ == end_ || *p_++ != ':') return fail("expected ':'");
      j.items_.emplace_back();
      if (!value(j.items_.back(), depth + 1)) return false;
      skip_space();
      if (p_ == end_) return fail("an object without its end");
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_++ != ',') return fail("expected ',' in an object");
    }
  }

  const char* p_;
  const char* end_;
  int max_depth_;
  static constexpr long kMaxValues = 1L << 20;
  long values_ = 0;
  std::string error_;
};

base::Result<Json> Json::parse(std::string_view text, int max_depth) {
  return JsonParser(text, max_depth).document();
}

const Json* Json::find(std::string_view key) const {
  // A linear search; of duplicate keys the first wins. Other kinds than objects have no keys, so
  // find() on them returns null and callers need not test the kind first. The pointer is into this
  // tree.
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == key) return &items_[i];
  return nullptr;
}

}  // namespace models
