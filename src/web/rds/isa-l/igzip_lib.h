// The part of ISA-L's inflate interface the PNG fast path uses, for the
// browser build of tessaro-rds, which has no ISA-L: the project's own
// inflater (formats/inflate_stream.h) behind the same state, so that the fast
// path reads PNG files there as it does on the command line.
#pragma once

#include <cstdint>
#include <memory>

#include "formats/inflate_stream.h"

enum { ISAL_DEFLATE = 0 };
enum { ISAL_DECOMP_OK = 0, ISAL_INVALID_BLOCK = -1 };
enum { ISAL_BLOCK_NEW_HDR = 0, ISAL_BLOCK_FINISH = 4 };

struct inflate_state {
  std::uint8_t* next_in = nullptr;
  std::uint32_t avail_in = 0;
  std::uint8_t* next_out = nullptr;
  std::uint32_t avail_out = 0;
  int block_state = ISAL_BLOCK_NEW_HDR;
  int crc_flag = ISAL_DEFLATE;
  std::uint32_t hist_bits = 15;  // the stream's window; every distance within 32 KiB is taken
  // Input taken and not yet decoded, as bits (see InflateStream::held_bits).
  std::uint64_t read_in = 0;
  std::int32_t read_in_length = 0;
  std::unique_ptr<formats::InflateStream> inflater;
};

void isal_inflate_init(inflate_state* state);
int isal_inflate(inflate_state* state);
std::uint32_t isal_adler32(std::uint32_t adler, const unsigned char* buf, std::uint64_t len);
