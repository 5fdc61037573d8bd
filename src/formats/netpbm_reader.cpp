#include "formats/netpbm_reader.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/picture_limits.h"

namespace formats {

namespace {

// No header of a real file comes near this; a stream of comments or
// whitespace that goes on past it is not a picture.
constexpr int kMaxHeaderBytes = 4096;

// Characters of a Netpbm file; a '#' starts a comment that runs to the
// end of its line and reads as that line's newline.
class Text {
 public:
  Text(std::FILE* in, long long limit) : in_(in), left_(limit) {}

  int get() {
    if (left_-- <= 0) return EOF;
    return std::getc(in_);
  }
  // The next character with comments read as the newline that ends them.
  int get_visible() {
    int c = get();
    if (c == '#') {
      while (c != EOF && c != '\n' && c != '\r') c = get();
    }
    return c;
  }
  // The next character that is not whitespace (nor a comment).
  int skip_space() {
    int c;
    do c = get_visible();
    while (c != EOF && std::isspace(c));
    return c;
  }
  // A decimal number after whitespace and comments, ended by one
  // whitespace character or a comment; -1 when there is none.
  // `at_end`: the end of the stream may end it too (a plain file's last sample).
  long long number(bool at_end = false) {
    int c = skip_space();
    if (!std::isdigit(c)) return -1;
    long long v = 0;
    while (std::isdigit(c)) {
      v = v * 10 + (c - '0');
      if (v > 1000000000LL) return -1;
      c = get_visible();
    }
    return std::isspace(c) || (at_end && c == EOF) ? v : -1;
  }
  // A PAM header line's first word (e.g. "WIDTH") and the rest after it;
  // blank lines and comments are skipped. False at the end of the stream.
  bool line(std::string& word, std::string& rest) {
    std::string text;
    for (;;) {
      text.clear();
      int c;
      while ((c = get()) != EOF && c != '\n') text += static_cast<char>(c);
      if (c == EOF) return false;
      const auto a = text.find_first_not_of(" \t\r");
      if (a != std::string::npos && text[a] != '#') {
        text.erase(0, a);
        break;
      }
    }
    const auto space = text.find_first_of(" \t\r");
    word = text.substr(0, space);
    rest = space == std::string::npos ? "" : text.substr(space + 1);
    return true;
  }

 private:
  std::FILE* in_;
  long long left_;
};

struct Header {
  char kind = 0;  // the magic number's digit
  long long width = -1, height = -1, maxval = -1, depth = 1;
};

base::Result<Header> read_header(Text& text) {
  Header h;
  const int p = text.get(), kind = text.get();
  if (p != 'P' || kind < '1' || kind > '7') return base::Error("not a Netpbm picture");
  h.kind = static_cast<char>(kind);
  const bool bitmap = kind == '1' || kind == '4';
  h.depth = kind == '3' || kind == '6' ? 3 : 1;
  if (kind != '7') {
    h.width = text.number();
    h.height = text.number();
    h.maxval = bitmap ? 1 : text.number();
  } else {
    std::string word, rest;
    for (;;) {
      if (!text.line(word, rest)) return base::Error("damaged PAM header");
      if (word == "ENDHDR") break;
      const long long v = std::atoll(rest.c_str());
      if (word == "WIDTH") h.width = v;
      if (word == "HEIGHT") h.height = v;
      if (word == "MAXVAL") h.maxval = v;
      if (word == "DEPTH") h.depth = v;
    }
  }
  if (h.width <= 0 || h.height <= 0 || h.maxval < 1 || h.maxval > 65535 || h.depth < 1 || h.depth > 4)
    return base::Error("damaged or unsupported Netpbm header (width, height, maxval 1..65535, depth 1..4)");
  if (h.width > kMaxPictureSide || h.height > kMaxPictureSide) return base::Error(picture_too_large());
  return h;
}

// A sample of a plain (P1, P2, P3) file; -1 when the text has none here.
long long plain_sample(Text& text, bool bitmap) {
  if (!bitmap) return text.number(true);
  const int c = text.skip_space();
  return c == '0' || c == '1' ? c - '0' : -1;
}

}  // namespace

bool looks_like_netpbm(const unsigned char* head, std::size_t n) {
  return n >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7' &&
         (std::isspace(head[2]) || head[2] == '#');
}

base::Result<> read_netpbm_picture(std::FILE* in, long long file_size, PictureSink& sink) {
  Text header_text(in, kMaxHeaderBytes);
  auto header = read_header(header_text);
  if (!header) return header.error();
  const Header& h = *header;
  const bool bitmap = h.kind == '1' || h.kind == '4';
  const bool plain = h.kind >= '1' && h.kind <= '3';
  // PAM: depth 1 grey, 2 grey and alpha, 3 RGB, 4 RGB and alpha.
  const int channels = h.depth <= 2 ? 1 : 3;
  const long long sample_bytes = h.maxval > 255 ? 2 : 1;
  // The least the rows can take: raw samples; a packed bit a pixel; in
  // plain files a digit a sample, and a space between two numbers.
  const long long samples = h.width * h.height * h.depth;
  const long long row_bytes = h.kind == '4' ? (h.width + 7) / 8 : h.width * h.depth * sample_bytes;
  const long long least = h.kind == '1' ? samples : plain ? 2 * samples - 1 : row_bytes * h.height;
  const long long at = std::ftell(in);
  if (at < 0 || file_size - at < least)
    return base::Error("truncated Netpbm file: " + std::to_string(file_size) + " bytes cannot hold a " +
                       std::to_string(h.width) + " x " + std::to_string(h.height) + " picture");
  // PBM's 1 is black; every other sample is scaled to the full range,
  // exactly for the usual maxvals 255 and 65535.
  const int top = h.maxval > 255 ? 65535 : 255;
  BASE_TRY(
      sink.begin(PictureShape{static_cast<int>(h.width), static_cast<int>(h.height), channels, top, true}));
  const auto scaled = [&](long long v) -> std::uint16_t {
    if (bitmap) return v ? 0 : 255;
    if (v > h.maxval) v = h.maxval;
    return static_cast<std::uint16_t>((v * top + h.maxval / 2) / h.maxval);
  };
  std::vector<std::uint16_t> row(static_cast<std::size_t>(h.width * channels));
  std::vector<std::uint8_t> bytes(plain ? 0 : static_cast<std::size_t>(row_bytes));
  Text raster(in, file_size - at);
  // The usual depth map, grey samples of 8 or 16 bits at their full range,
  // is taken as it is (the scaling leaves such samples alone), into the
  // receiver's own row where it offers one.
  const bool as_is = !plain && !bitmap && h.depth == 1 && h.maxval == top;
  for (long long y = 0; y < h.height; ++y) {
    if (as_is) {
      std::uint16_t* out = sink.row_target(static_cast<int>(y));
      if (!out) out = row.data();
      if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
        return base::Error("truncated Netpbm file");
      const std::uint8_t* b = bytes.data();
      if (sample_bytes == 2) {
        for (long long x = 0; x < h.width; ++x)
          out[x] = static_cast<std::uint16_t>(b[2 * x] << 8 | b[2 * x + 1]);
      } else {
        for (long long x = 0; x < h.width; ++x) out[x] = b[x];
      }
      sink.row(static_cast<int>(y), out);
      continue;
    }
    if (plain) {
      for (long long x = 0; x < h.width; ++x)
        for (int c = 0; c < h.depth; ++c) {
          const long long v = plain_sample(raster, bitmap);
          if (v < 0) return base::Error("damaged plain Netpbm file: a sample is missing or not a number");
          row[static_cast<std::size_t>(x * channels + c)] = scaled(v);
        }
    } else {
      if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
        return base::Error("truncated Netpbm file");
      for (long long x = 0; x < h.width; ++x) {
        if (h.kind == '4') {
          row[static_cast<std::size_t>(x)] =
              scaled((bytes[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1);
          continue;
        }
        for (int c = 0; c < channels; ++c) {
          const std::size_t i = static_cast<std::size_t>((x * h.depth + c) * sample_bytes);
          row[static_cast<std::size_t>(x * channels + c)] =
              scaled(sample_bytes == 2 ? (bytes[i] << 8) | bytes[i + 1] : bytes[i]);
        }
      }
    }
    sink.row(static_cast<int>(y), row.data());
  }
  return {};
}

}  // namespace formats
