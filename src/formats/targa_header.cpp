/*
 * Packs a Targa header into its 18 bytes and unpacks it again, field by field at fixed offsets, so
 * neither struct padding nor the host's byte order shows in a file. Encoding and decoding use the
 * same offsets and must change together. Neither checks a value: the functions after them judge a
 * header once it is decoded.
 */
#include "formats/targa_header.h"

namespace formats {

namespace {

// Low byte first: 640 (0x0280) is stored as 0x80, 0x02.
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

void encode_tga_header(const TgaHeader& h, std::uint8_t out[kTgaHeaderSize]) {
  out[0] = h.id_length;
  out[1] = h.colormap_type;
  out[2] = h.image_type;
  for (int i = 0; i < 5; ++i) out[3 + i] = h.colormap_spec[i];
  put16(out + 8, h.x_origin);
  put16(out + 10, h.y_origin);
  put16(out + 12, h.width);
  put16(out + 14, h.height);
  out[16] = h.pixel_depth;
  out[17] = h.descriptor;
}

TgaHeader decode_tga_header(const std::uint8_t in[kTgaHeaderSize]) {
  TgaHeader h;
  h.id_length = in[0];
  h.colormap_type = in[1];
  h.image_type = in[2];
  for (int i = 0; i < 5; ++i) h.colormap_spec[i] = in[3 + i];
  h.x_origin = get16(in + 8);
  h.y_origin = get16(in + 10);
  h.width = get16(in + 12);
  h.height = get16(in + 14);
  h.pixel_depth = in[16];
  h.descriptor = in[17];
  return h;
}

TgaHeader make_tga_header(std::uint8_t image_type, int width, int height) {
  TgaHeader h;
  h.image_type = image_type;
  // The casts keep the low 16 bits, so 65536 would become 0; callers must stay within 0..65535.
  h.width = static_cast<std::uint16_t>(width);
  h.height = static_cast<std::uint16_t>(height);
  h.pixel_depth = image_type == kTgaTypeGrey ? 8 : 24;
  h.descriptor = kTgaTopToBottom;
  return h;
}

bool tga_pair_supported(const TgaHeader& h) {
  return (h.image_type == kTgaTypeGrey && h.pixel_depth == 8) ||
         (h.image_type == kTgaTypeTrueColor && h.pixel_depth == 24);
}

int tga_bytes_per_pixel(const TgaHeader& h) {
  return h.image_type == kTgaTypeTrueColor ? 3 : 1;
}

bool tga_top_to_bottom(const TgaHeader& h) {
  return (h.descriptor & kTgaTopToBottom) != 0;
}

long tga_extra_bytes(const TgaHeader& h) {
  long n = h.id_length;
  if (h.colormap_type == 1) {
    const long length = h.colormap_spec[2] | (h.colormap_spec[3] << 8);
    // Entry bits round up to whole bytes: with 15-bit entries, a 256-entry map adds 256 * 2 = 512
    // bytes.
    const long entry_bytes = (h.colormap_spec[4] + 7) / 8;
    n += length * entry_bytes;
  }
  return n;
}

}  // namespace formats
