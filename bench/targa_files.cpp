// Reading and writing the program's Targa files without the screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "dialogs/okay.h"
#include "formats/depth_map_file.h"
#include "formats/targa_level_reader.h"
#include "stereo/stereogram_file.h"
#include "workspace/palette.h"

using namespace tessaro;
using namespace formats;

namespace {

// The temporary file is deleted when the caller closes it. The position is left at the end of the
// data, so a reader must rewind first, as load does.
std::FILE* stream_of(const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return f;
}

// Rewinding lets one stream serve all iterations. The three reads must keep this order, since each
// goes on from where the previous one left the stream.
void load(std::FILE* f, const TgaPlacement& place, std::int8_t* cells, int w, int h) {
  std::rewind(f);
  const TgaHeader header = tga_read_header(f);
  tga_skip_extras(f, header);
  tga_read_levels(f, header, place, cells, w, h);
}

// A 30-byte file that declares 65535 x 65535 pixels.
void BM_LoadHugeHeaderTinyFile(benchmark::State& state) {
  std::vector<std::uint8_t> file = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 8, 0x20};
  // The header takes 18 bytes, so just 12 bytes of pixel data follow, and the reader meets the end
  // of the file almost at once.
  file.resize(30, 200);
  std::FILE* f = stream_of(file);
  std::vector<std::int8_t> cells(kDepthMapPixels);
  const bool box = state.range(0) != 0;
  // Argument 1 scales the declared size into the area, argument 0 places pixels one to one. The
  // box takes the last coordinates, 571 and 464, where load takes the sizes 572 and 465.
  const TgaPlacement place = box ? tga_fit_box(571, 464, 65535, 65535) : tga_one_to_one();
  for (auto _ : state) {
    load(f, place, cells.data(), 572, 465);
    benchmark::DoNotOptimize(cells.data());
  }
  std::fclose(f);
}
BENCHMARK(BM_LoadHugeHeaderTinyFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A depth map as Save writes it, loaded back into the whole area.
void BM_LoadDepthMap(benchmark::State& state) {
  std::vector<std::int8_t> levels(kDepthMapPixels);
  for (long i = 0; i < kDepthMapPixels; ++i) levels[i] = static_cast<std::int8_t>(i % 16);
  std::vector<std::uint8_t> file(kDepthMapFileSize);
  encode_depth_map(levels.data(), file.data());
  std::FILE* f = stream_of(file);
  for (auto _ : state) {
    // levels can be reused as the destination because its first contents are already encoded in
    // the file.
    load(f, tga_one_to_one(), levels.data(), 572, 465);
    benchmark::DoNotOptimize(levels.data());
  }
  std::fclose(f);
}
BENCHMARK(BM_LoadDepthMap)->Unit(benchmark::kMillisecond);

// The Super Color stereogram file of a whole screen.
void BM_EncodeSuperColor(benchmark::State& state) {
  std::vector<std::uint8_t> screen(640 * 480);
  // 7 and 16 share no factor, so the values run through all 16 colours: 0, 7, 14, 5, 12 and so on.
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i * 7 % 16);
  // The 48 here must match the one given to encode_stereogram, or the buffer may not fit its
  // output.
  std::vector<std::uint8_t> out(stereogram_file_size(48));
  for (auto _ : state) {
    // The palette is global, so it is reset before RecalcCols to give all iterations the same
    // start. This work is part of the measured time.
    std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal);
    RecalcCols();
    encode_stereogram(screen.data(), rgbpal, 48, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  // Puts the shared palette back for whatever runs next in this process.
  std::memcpy(rgbpal, start_rgbpal, sizeof rgbpal);
}
BENCHMARK(BM_EncodeSuperColor)->Unit(benchmark::kMillisecond);

}  // namespace
