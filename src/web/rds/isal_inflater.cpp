// ISA-L's inflate and checksums for the browser build of tessaro-rds, on
// the project's own inflater and the zlib stand-in's checksums.
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <cstddef>

#include "formats/isal_library.h"
#include "zlib.h"

void isal_inflate_init(inflate_state* state) {
  *state = inflate_state{};
  state->inflater = std::make_unique<formats::InflateStream>();
}

int isal_inflate(inflate_state* state) {
  formats::InflateStream& inflater = *state->inflater;
  // A caller that set the held bits aside has taken them itself.
  if (state->read_in_length == 0 && inflater.held_bit_count() != 0) inflater.drop_held();
  const std::uint8_t* in = state->next_in;
  std::size_t in_left = state->avail_in, out_left = state->avail_out;
  const formats::InflateStream::Status s = inflater.run(in, in_left, state->next_out, out_left);
  state->next_in += state->avail_in - in_left;
  state->avail_in = static_cast<std::uint32_t>(in_left);
  state->avail_out = static_cast<std::uint32_t>(out_left);
  state->read_in = inflater.held_bits();
  state->read_in_length = inflater.held_bit_count();
  if (inflater.ended()) state->block_state = ISAL_BLOCK_FINISH;
  return s == formats::InflateStream::Status::kBad ? ISAL_INVALID_BLOCK : ISAL_DECOMP_OK;
}

std::uint32_t isal_adler32(std::uint32_t adler, const unsigned char* buf, std::uint64_t len) {
  return static_cast<std::uint32_t>(adler32(adler, buf, static_cast<uInt>(len)));
}

std::uint32_t crc32_gzip_refl(std::uint32_t crc, const unsigned char* buf, std::uint64_t len) {
  return static_cast<std::uint32_t>(crc32(crc, buf, static_cast<uInt>(len)));
}

namespace formats {

const IsalLibrary& isal_library() {
  static const IsalLibrary library{isal_inflate_init, isal_inflate, crc32_gzip_refl, isal_adler32};
  return library;
}

}  // namespace formats
