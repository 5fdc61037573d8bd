// A depth map read while the stereogram is rendered from it, so that
// rendering starts long before the file is read and only a ring of the
// rows still needed is held (pages a process touches for the first time
// are slow to come by, on a virtual machine most of all). Pictures whose
// rows come bottom first are held whole.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/huge_pages.h"
#include "base/wait_counter.h"
#include "formats/picture_sink.h"
#include "stereo/free_generator.h"

namespace rds {

class DepthStream : private formats::PictureSink {
 public:
  // What a reading on the caller's own thread feeds.
  class Consumer {
   public:
    virtual ~Consumer() = default;
    // The size is known (rows() can be called from here on); an Error
    // refuses the picture with a one-line reason.
    virtual base::Result<> start(int width, int height) = 0;
    // Rows 0..ready-1 are in; false when nothing more is wanted.
    virtual bool rows_ready(int ready) = 0;
  };

  // For a stereogram `output_height` rows high (0: as high as the map),
  // which sets how many depth rows an output band reads. With threads > 1
  // the reading starts at once on a thread of its own (decoding on up to
  // `threads`); with 1, read_here() reads.
  DepthStream(std::string path, int threads, int output_height);
  ~DepthStream() override;  // waits for the reader
  DepthStream(const DepthStream&) = delete;
  DepthStream& operator=(const DepthStream&) = delete;

  // Reads the whole file on this thread, feeding `consumer`; an Error when
  // the reading failed or start() refused the picture.
  base::Result<> read_here(Consumer& consumer);

  // With a thread of its own: waits until the size is known; an Error
  // when the file failed first.
  base::Result<> wait_shape();
  // Makes the ring's pages present, on a thread that has nothing else to
  // do (after wait_shape()): the reader then writes into pages that are
  // there.
  void make_ring_present() const;
  int width() const { return width_; }
  int height() const { return height_; }
  // Where each row will be; only those waited for and not released may be
  // read.
  stereo::DepthRows rows() const;
  // Waits until rows 0..y are in; false once the reading has failed.
  bool wait_rows(int y);
  // Rows above row y are no longer read: their room may take new rows.
  void release_before(int y);
  // No more rows are wanted: the reader stops waiting for room and reads
  // on to the end without keeping anything.
  void cancel();
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  // Waits for the reader to end; the first failure, if any.
  base::Result<> finish();

 private:
  base::Result<> begin(const formats::PictureShape& shape) override;
  void row(int y, const std::uint16_t* samples) override;
  std::uint16_t* row_target(int y) override;
  // Waits until row y's room is free; false when the row is not wanted.
  bool room_for(int y);
  void read();
  void fail(const std::string& why);
  // The first failure, once the stream failed.
  base::Error first_error();
  std::uint16_t* slot(int y) const;

  std::string path_;
  int threads_, output_height_;
  Consumer* consumer_ = nullptr;  // reading on the caller's thread
  bool consumer_done_ = false;
  std::thread reader_;
  std::mutex m_;
  std::condition_variable shape_cv_;
  bool shape_known_ = false, ended_ = false;
  formats::PictureShape shape_;
  int width_ = 0, height_ = 0;
  int ring_rows_ = 0;                     // rows held: the height when held whole
  base::HugeArray<std::uint16_t> depth_;  // not zeroed: every row is written before it is read
  std::vector<std::uint8_t> done_;        // per row, when held whole (any order)
  int top_ = 0;                           // rows complete from the top
  int targeted_ = 0;                      // rows before it: written in place by the reader
  base::WaitCounter released_;            // rows above it may be overwritten
  // Per group of rows: 1 once the group is complete, so that a renderer
  // sleeps on its group alone and is woken for it alone.
  std::unique_ptr<base::WaitCounter[]> groups_;
  std::atomic<bool> failed_{false}, cancelled_{false};
  std::string error_;
};

}  // namespace rds
