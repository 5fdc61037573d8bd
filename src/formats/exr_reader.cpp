// OpenEXR through the library's C core (libOpenEXRCore), loaded the first
// time a file needs it, so that runs that read none never load it: the
// file's bytes are handed over from memory, the depth channel decoded
// chunk by chunk (scanline blocks or level-0 tiles) as floats into the
// picture, each chunk's place checked against the data window first.
#include "formats/float_depth_readers.h"

#ifdef TESSARO_HAVE_OPENEXR

#include <openexr.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "base/shared_library.h"

namespace formats {

namespace {

// Entry points of the OpenEXR core, held as pointers because the library is opened at run time and
// not linked. Each type is taken from the header's declaration, so calls through the pointers are
// checked like direct ones.
struct ExrLibrary {
  decltype(&exr_start_read) start_read = nullptr;
  decltype(&exr_finish) finish = nullptr;
  decltype(&exr_get_count) get_count = nullptr;
  decltype(&exr_get_storage) get_storage = nullptr;
  decltype(&exr_get_data_window) get_data_window = nullptr;
  decltype(&exr_get_channels) get_channels = nullptr;
  decltype(&exr_get_scanlines_per_chunk) get_scanlines_per_chunk = nullptr;
  decltype(&exr_read_scanline_chunk_info) read_scanline_chunk_info = nullptr;
  decltype(&exr_get_tile_sizes) get_tile_sizes = nullptr;
  decltype(&exr_read_tile_chunk_info) read_tile_chunk_info = nullptr;
  decltype(&exr_decoding_initialize) decoding_initialize = nullptr;
  decltype(&exr_decoding_choose_default_routines) decoding_choose_default_routines = nullptr;
  decltype(&exr_decoding_update) decoding_update = nullptr;
  decltype(&exr_decoding_run) decoding_run = nullptr;
  decltype(&exr_decoding_destroy) decoding_destroy = nullptr;
  decltype(&exr_get_default_error_message) error_message = nullptr;
  bool loaded = false;
};

// Deduces F from the member it fills, so the looked-up symbol gets that member's exact type. One
// miss turns the flag false for good, since &= never sets it back.
template <class F>
void bind(void* library, const char* name, F& f, bool& all) {
  f = base::library_function<F>(library, name);
  all &= f != nullptr;
}

// Returns with loaded still false when the library cannot be opened, or when any one function is
// missing, so a partly matching library is refused as a whole.
ExrLibrary load() {
  ExrLibrary l;
  void* library = base::load_library({"libOpenEXRCore-3_1.so.30", "libOpenEXRCore.so"});
  if (!library) return l;
  bool all = true;
  bind(library, "exr_start_read", l.start_read, all);
  bind(library, "exr_finish", l.finish, all);
  bind(library, "exr_get_count", l.get_count, all);
  bind(library, "exr_get_storage", l.get_storage, all);
  bind(library, "exr_get_data_window", l.get_data_window, all);
  bind(library, "exr_get_channels", l.get_channels, all);
  bind(library, "exr_get_scanlines_per_chunk", l.get_scanlines_per_chunk, all);
  bind(library, "exr_read_scanline_chunk_info", l.read_scanline_chunk_info, all);
  bind(library, "exr_get_tile_sizes", l.get_tile_sizes, all);
  bind(library, "exr_read_tile_chunk_info", l.read_tile_chunk_info, all);
  bind(library, "exr_decoding_initialize", l.decoding_initialize, all);
  bind(library, "exr_decoding_choose_default_routines", l.decoding_choose_default_routines, all);
  bind(library, "exr_decoding_update", l.decoding_update, all);
  bind(library, "exr_decoding_run", l.decoding_run, all);
  bind(library, "exr_decoding_destroy", l.decoding_destroy, all);
  bind(library, "exr_get_default_error_message", l.error_message, all);
  l.loaded = all;
  return l;
}

// The static local runs load() once, on the first call, and keeps the outcome, a failure included,
// for the rest of the run.
const ExrLibrary& library() {
  static const ExrLibrary l = load();
  return l;
}

struct Memory {
  const std::uint8_t* data;
  std::size_t size;
};

// Stands in for a file read: copies what is there and returns the count, clipped at the end. With
// 100 bytes, a request for 20 at offset 90 gives 10. Testing the offset first keeps the
// subtraction below from wrapping.
int64_t read_memory(exr_const_context_t, void* user, void* buffer, uint64_t sz, uint64_t offset,
                    exr_stream_error_func_ptr_t) {
  const auto& m = *static_cast<Memory*>(user);
  if (offset >= m.size) return 0;
  const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(sz, m.size - offset));
  std::memcpy(buffer, m.data + offset, n);
  return static_cast<int64_t>(n);
}

int64_t size_of_memory(exr_const_context_t, void* user) {
  return static_cast<int64_t>(static_cast<Memory*>(user)->size);
}

void quiet(exr_const_context_t, exr_result_t, const char*) {}

bool ends_with(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) !=
        std::tolower(static_cast<unsigned char>(tail[i])))
      return false;
  return true;
}

// The depth channel's index by the rule of read_float_depth, or -1.
int depth_channel(const exr_attr_chlist_t& list) {
  // Returns the first channel that passes one test. Running one test over the whole list before
  // the next makes the rank of the names decide, not their order in the file: with R listed before
  // Y, Y is still taken.
  const auto find = [&](auto matches) {
    for (int i = 0; i < list.num_channels; ++i)
      if (matches(
              std::string(list.entries[i].name.str, static_cast<std::size_t>(list.entries[i].name.length))))
        return i;
    return -1;
  };
  int c = find([](const std::string& n) { return n == "Z"; });
  if (c < 0)
    c = find([](const std::string& n) {
      return ends_with(n, ".Z") || ends_with(n, ".Depth") || ends_with(n, "depth.Z");
    });
  if (c < 0) c = find([](const std::string& n) { return n == "Y"; });
  if (c < 0) c = find([](const std::string& n) { return n == "R"; });
  return c;
}

// Owns the library's context and decoder for one read. Cleanup sits in the destructor alone, so an
// early return on any error releases whatever had been set up by then.
class Context {
 public:
  explicit Context(const ExrLibrary& l) : l_(l) {}
  ~Context() {
    // The decoder goes first, since destroying it still needs the context.
    if (decoding_) l_.decoding_destroy(ctx_, &decoder_);
    if (ctx_) l_.finish(&ctx_);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  base::Result<> check(exr_result_t r, const char* what) const {
    if (r == EXR_ERR_SUCCESS) return {};
    return base::Error(std::string("damaged OpenEXR file: ") + what + ": " + l_.error_message(r));
  }

  base::Result<FloatDepth> read(const std::uint8_t* data, std::size_t size) {
    Memory memory{data, size};
    exr_context_initializer_t init{};  // the library's defaults, as its initializer sets them
    init.size = sizeof init;
    init.zip_level = -2;
    init.dwa_quality = -1;
    init.error_handler_fn = quiet;
    init.user_data = &memory;
    // With its own read function the library opens no file, so the name given to start_read below
    // is only a label.
    init.read_fn = read_memory;
    init.size_fn = size_of_memory;
    init.max_image_width = init.max_image_height = static_cast<int>(kMaxPictureSideForExr);
    init.max_tile_width = init.max_tile_height = 1 << 16;
    init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE;
    BASE_TRY(check(l_.start_read(&ctx_, "depth.exr", &init), "header"));
    int parts = 0;
    BASE_TRY(check(l_.get_count(ctx_, &parts), "parts"));
    // The first part holding a depth channel.
    std::string names;
    // Parts are tried in file order and the first with a usable channel wins. Names pile up only
    // for the error, so parts holding A and B give "it has A, B".
    for (int p = 0; p < parts; ++p) {
      const exr_attr_chlist_t* list = nullptr;
      BASE_TRY(check(l_.get_channels(ctx_, p, &list), "channels"));
      const int c = depth_channel(*list);
      if (c >= 0) return read_part(p, list->entries[c]);
      for (int i = 0; i < list->num_channels; ++i)
        names +=
            (names.empty() ? "" : ", ") +
            std::string(list->entries[i].name.str, static_cast<std::size_t>(list->entries[i].name.length));
    }
    return base::Error("OpenEXR file without a depth channel (Z, *.Depth, *.Z, Y or R): it has " +
                       (names.empty() ? std::string("none") : names));
  }

 private:
  static constexpr long long kMaxPictureSideForExr = 65535;

  base::Result<FloatDepth> read_part(int part, const exr_attr_chlist_entry_t& channel) {
    exr_storage_t storage{};
    BASE_TRY(check(l_.get_storage(ctx_, part, &storage), "storage"));
    if (storage != EXR_STORAGE_SCANLINE && storage != EXR_STORAGE_TILED)
      return base::Error("deep OpenEXR files are not read");
    if (channel.x_sampling != 1 || channel.y_sampling != 1)
      return base::Error("the OpenEXR depth channel is subsampled, which is not read");
    exr_attr_box2i_t window{};
    BASE_TRY(check(l_.get_data_window(ctx_, part, &window), "data window"));
    // Both corners belong to the window, hence the + 1: from -10 to 9 is 20 pixels. Widening first
    // keeps the difference of two far-apart ints from overflowing.
    const long long w = static_cast<long long>(window.max.x) - window.min.x + 1;
    const long long h = static_cast<long long>(window.max.y) - window.min.y + 1;
    BASE_TRY(float_picture_allowed(w, h));
    FloatDepth d;
    d.width = static_cast<int>(w), d.height = static_cast<int>(h);
    d.channel = std::string(channel.name.str, static_cast<std::size_t>(channel.name.length));
    // Pixels no chunk covers are the far plane.
    d.values.assign(static_cast<std::size_t>(w * h), std::numeric_limits<float>::infinity());
    if (storage == EXR_STORAGE_SCANLINE) {
      int32_t lines = 0;
      BASE_TRY(check(l_.get_scanlines_per_chunk(ctx_, part, &lines), "scanlines"));
      // A step of zero or less would keep the loop below from advancing.
      if (lines <= 0) return base::Error("damaged OpenEXR file: no scanlines per chunk");
      // Chunks are asked for by the file's own line numbers, which need not start at 0. With lines
      // -8 to 23 and 16 a chunk, y is -8 and then 8, and the chunks land on picture rows 0 and 16.
      for (long long y = window.min.y; y <= window.max.y; y += lines) {
        exr_chunk_info_t chunk{};
        BASE_TRY(
            check(l_.read_scanline_chunk_info(ctx_, part, static_cast<int>(y), &chunk), "scanline block"));
        BASE_TRY(decode(part, chunk, 0, static_cast<long long>(chunk.start_y) - window.min.y, d));
      }
    } else {
      int32_t tw = 0, th = 0;
      BASE_TRY(check(l_.get_tile_sizes(ctx_, part, 0, 0, &tw, &th), "tile size"));
      if (tw <= 0 || th <= 0) return base::Error("damaged OpenEXR file: empty tiles");
      // Counts tiles so that a partly filled last one is included: a width of 100 with tiles of 64
      // gives tx 0 and 1, the second starting at pixel 64.
      for (long long ty = 0; ty * th < h; ++ty)
        for (long long tx = 0; tx * tw < w; ++tx) {
          exr_chunk_info_t chunk{};
          BASE_TRY(check(
              l_.read_tile_chunk_info(ctx_, part, static_cast<int>(tx), static_cast<int>(ty), 0, 0, &chunk),
              "tile"));
          BASE_TRY(decode(part, chunk, tx * tw, ty * th, d));
        }
    }
    return d;
  }

  // Decodes one chunk whose top-left pixel is (x0, y0) of the picture.
  base::Result<> decode(int part, const exr_chunk_info_t& chunk, long long x0, long long y0, FloatDepth& d) {
    // One decoder serves all chunks, set up at the first and updated after that. The flag is set
    // only on success, so the destructor never destroys a decoder that was not initialized.
    if (!decoding_) {
      BASE_TRY(check(l_.decoding_initialize(ctx_, part, &chunk, &decoder_), "decoder"));
      decoding_ = true;
    } else {
      BASE_TRY(check(l_.decoding_update(ctx_, part, &chunk, &decoder_), "decoder"));
    }
    bool found = false;
    // The other channels are decoded too, into scratch room: the
    // library's unpacking does not always skip channels left out.
    std::size_t scratch = 0;
    for (int c = 0; c < decoder_.channel_count; ++c)
      scratch += static_cast<std::size_t>(std::max(0, decoder_.channels[c].width)) *
                 static_cast<std::size_t>(std::max(0, decoder_.channels[c].height));
    // Sized in full before any pointer into it is handed out, because a later resize could move
    // the buffer under the channels already pointed at it.
    scratch_.resize(scratch);
    std::size_t used = 0;
    for (int c = 0; c < decoder_.channel_count; ++c) {
      exr_coding_channel_info_t& ch = decoder_.channels[c];
      // Each other channel gets its own stretch of scratch, packed tightly: after one of 64 x 16,
      // the next starts at float 1024.
      if (std::string(ch.channel_name) != d.channel) {
        ch.decode_to_ptr = reinterpret_cast<std::uint8_t*>(scratch_.data() + used);
        ch.user_pixel_stride = 4;
        ch.user_line_stride = std::max(0, ch.width) * 4;
        ch.user_data_type = EXR_PIXEL_FLOAT;
        ch.user_bytes_per_element = 4;
        used += static_cast<std::size_t>(std::max(0, ch.width)) *
                static_cast<std::size_t>(std::max(0, ch.height));
        continue;
      }
      // The library writes straight into the picture, so this check is what keeps a chunk with
      // wrong sizes from writing beyond it.
      if (x0 < 0 || y0 < 0 || ch.width < 0 || ch.height < 0 || x0 + ch.width > d.width ||
          y0 + ch.height > d.height)
        return base::Error("damaged OpenEXR file: a chunk outside the data window");
      // In a picture 100 wide, a tile at (64, 16) starts at value 16 * 100 + 64 = 1664.
      ch.decode_to_ptr = reinterpret_cast<std::uint8_t*>(d.values.data() + y0 * d.width + x0);
      ch.user_pixel_stride = 4;
      // The stride is a whole picture row, not the tile's, so that the next line of a tile lands
      // right under the last.
      ch.user_line_stride = d.width * 4;
      ch.user_data_type = EXR_PIXEL_FLOAT;
      ch.user_bytes_per_element = 4;
      found = true;
    }
    if (!found) return base::Error("damaged OpenEXR file: a chunk without the depth channel");
    // The routines fit the channels' types; chosen anew for every chunk,
    // as a chunk's size may change the choice.
    decoder_.unpack_and_convert_fn = nullptr;
    BASE_TRY(check(l_.decoding_choose_default_routines(ctx_, part, &decoder_), "decoder"));
    return check(l_.decoding_run(ctx_, part, &decoder_), "pixels");
  }

  const ExrLibrary& l_;
  exr_context_t ctx_ = nullptr;
  exr_decode_pipeline_t decoder_{};
  std::vector<float> scratch_;  // all zero, as the library's initializer
  bool decoding_ = false;
};

}  // namespace

// Checks the library before any of its pointers is used. Each call has its own Context, which
// releases the library's state once the result is made.
base::Result<FloatDepth> read_exr(const std::uint8_t* data, std::size_t size) {
  const ExrLibrary& l = library();
  if (!l.loaded) return base::Error("OpenEXR files need the OpenEXR library (libOpenEXRCore-3_1.so.30)");
  return Context(l).read(data, size);
}

}  // namespace formats

#else

namespace formats {

base::Result<FloatDepth> read_exr(const std::uint8_t*, std::size_t) {
  return base::Error("this tessaro-rds was built without OpenEXR");
}

}  // namespace formats

#endif
