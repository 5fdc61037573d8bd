// ISA-L's CRC-32 for the browser build (see igzip_lib.h beside this file).
#pragma once

#include <cstdint>

std::uint32_t crc32_gzip_refl(std::uint32_t crc, const unsigned char* buf, std::uint64_t len);
