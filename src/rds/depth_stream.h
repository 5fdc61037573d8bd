// A depth map read while the stereogram is rendered from it: the reader
// runs on a thread of its own and the rows become readable from the top as
// they are decoded, so rendering starts long before the file is read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rds/prefault.h"
#include "stereo/free_generator.h"
#include "targa/picture_sink.h"
#include "targa/wait_counter.h"

namespace rds {

class DepthStream : private targa::PictureSink {
 public:
  // Starts reading `path`. With threads > 1 on a thread of its own (and
  // decoding on up to `threads`); with 1 the whole file is read by
  // wait_shape(), on the caller's thread.
  DepthStream(std::string path, int threads);
  ~DepthStream() override;  // waits for the reader
  DepthStream(const DepthStream&) = delete;
  DepthStream& operator=(const DepthStream&) = delete;

  // Waits until the size is known; false when the file failed first.
  bool wait_shape();
  int width() const { return width_; }
  int height() const { return height_; }
  // Where each row will be; only those up to a waited-for row may be read.
  stereo::DepthRows rows() const;
  // Waits until rows 0..y are in; false once the reading has failed.
  bool wait_rows(int y);
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  // Waits for the reader to end; false (with error()) when it failed.
  bool finish();
  const std::string& error() const { return error_; }

 private:
  bool begin(const targa::PictureShape& shape, std::string& error) override;
  void row(int y, const std::uint16_t* samples) override;
  void read();

  std::string path_;
  int threads_;
  std::thread reader_;
  std::mutex m_;
  std::condition_variable shape_cv_;
  bool shape_known_ = false, ended_ = false;
  targa::PictureShape shape_;
  int width_ = 0, height_ = 0;
  std::unique_ptr<std::uint16_t[]> depth_;  // not zeroed: every row is written
  std::unique_ptr<Prefault> prefault_;      // (before depth_ goes: declared after it)
  std::vector<std::uint8_t> done_;          // per row, under m_
  int top_ = 0;                             // rows complete from the top, under m_
  // Per group of kGroupRows rows: 1 once the group is complete, so that a
  // renderer sleeps on its group alone and is woken for it alone.
  std::unique_ptr<targa::WaitCounter[]> groups_;
  std::atomic<bool> failed_{false};
  std::string error_;
};

}  // namespace rds
