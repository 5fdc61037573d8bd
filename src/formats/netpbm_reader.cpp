#include "formats/netpbm_reader.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formats/picture_limits.h"

namespace formats {

namespace {

// No header of a real file comes near this; a stream of comments or
// whitespace that goes on past it is not a picture.
constexpr int kMaxHeaderBytes = 4096;

class Header {
 public:
  explicit Header(std::FILE* in) : in_(in) {}
  int get() {
    if (++used_ > kMaxHeaderBytes) return EOF;
    return std::getc(in_);
  }
  // A decimal number after whitespace and # comments; -1 when there is none.
  long long number() {
    int c = skip_space();
    if (!std::isdigit(c)) return -1;
    long long v = 0;
    while (std::isdigit(c)) {
      v = v * 10 + (c - '0');
      if (v > 1000000000LL) return -1;
      c = get();
    }
    return std::isspace(c) ? v : -1;  // one whitespace byte ends the number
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
  int skip_space() {
    int c = get();
    for (;;) {
      if (c == '#') {
        while (c != EOF && c != '\n') c = get();
      } else if (c == EOF || !std::isspace(c)) {
        return c;
      }
      c = get();
    }
  }
  std::FILE* in_;
  int used_ = 0;
};

}  // namespace

bool looks_like_netpbm(const unsigned char* head, std::size_t n) {
  return n >= 3 && head[0] == 'P' && (head[1] == '5' || head[1] == '6' || head[1] == '7') &&
         std::isspace(head[2]);
}

bool read_netpbm_picture(std::FILE* in, long long file_size, PictureSink& sink, std::string& error) {
  Header h(in);
  const int p = h.get(), kind = h.get();
  if (p != 'P' || (kind != '5' && kind != '6' && kind != '7')) {
    error = "not a binary Netpbm picture";
    return false;
  }
  long long width = -1, height = -1, maxval = -1, depth = kind == '5' ? 1 : 3;
  if (kind != '7') {
    width = h.number();
    height = h.number();
    maxval = h.number();
  } else {
    std::string word, rest;
    for (;;) {
      if (!h.line(word, rest)) {
        error = "damaged PAM header";
        return false;
      }
      if (word == "ENDHDR") break;
      const long long v = std::atoll(rest.c_str());
      if (word == "WIDTH") width = v;
      if (word == "HEIGHT") height = v;
      if (word == "MAXVAL") maxval = v;
      if (word == "DEPTH") depth = v;
    }
  }
  if (width <= 0 || height <= 0 || maxval < 1 || maxval > 65535 || depth < 1 || depth > 4) {
    error = "damaged or unsupported Netpbm header (width, height, maxval 1..65535, depth 1..4)";
    return false;
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    error = picture_too_large();
    return false;
  }
  // PAM: depth 1 grey, 2 grey and alpha, 3 RGB, 4 RGB and alpha.
  const int channels = depth <= 2 ? 1 : 3;
  const long long sample_bytes = maxval > 255 ? 2 : 1;
  const long long row_bytes = width * depth * sample_bytes;
  const long long header = std::ftell(in);
  if (header < 0 || file_size - header < row_bytes * height) {
    error = "truncated Netpbm file: " + std::to_string(file_size) + " bytes cannot hold a " +
            std::to_string(width) + " x " + std::to_string(height) + " picture";
    return false;
  }
  const int top = maxval > 255 ? 65535 : 255;
  if (!sink.begin(PictureShape{static_cast<int>(width), static_cast<int>(height), channels, top, true},
                  error))
    return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(row_bytes));
  std::vector<std::uint16_t> row(static_cast<std::size_t>(width * channels));
  for (long long y = 0; y < height; ++y) {
    if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) {
      error = "truncated Netpbm file";
      return false;
    }
    for (long long x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        const std::size_t i = static_cast<std::size_t>((x * depth + c) * sample_bytes);
        long long v = sample_bytes == 2 ? (bytes[i] << 8) | bytes[i + 1] : bytes[i];
        if (v > maxval) v = maxval;
        // Scaled to the full range, exactly for the usual maxvals 255 and 65535.
        row[static_cast<std::size_t>(x * channels + c)] =
            static_cast<std::uint16_t>((v * top + maxval / 2) / maxval);
      }
    sink.row(static_cast<int>(y), row.data());
  }
  return true;
}

}  // namespace formats
