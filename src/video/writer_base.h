// What every animation writer keeps of its failures: the first one's line,
// and a refusal of every later frame. No exception leaves the module: a
// frame that finds no memory fails like any other.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "video/video_module.h"

namespace video {

class WriterBase : public FrameWriter {
 public:
  bool write(const std::uint8_t* pixels, long stride) final {
    if (failed_) return false;
    try {
      return write_frame(pixels, stride);
    } catch (const std::bad_alloc&) {
      return fail("out of memory");
    }
  }
  const char* error() const final { return error_.c_str(); }

 protected:
  // One frame, as write() takes it, after no failure.
  virtual bool write_frame(const std::uint8_t* pixels, long stride) = 0;
  bool failed() const { return failed_; }
  // Keeps `why` and refuses from here on; false, for a return.
  bool fail(const std::string& why) {
    failed_ = true;
    error_ = why;
    return false;
  }

 private:
  bool failed_ = false;
  std::string error_;
};

}  // namespace video
