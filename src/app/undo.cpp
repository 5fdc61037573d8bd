/*
 * Keeps the picture's edit history as reversible differences. record compares the drawing area
 * with current_, packs the XOR of the two into a step and brings current_ up to date; undo and
 * redo XOR a step into current_ and move it to the other stack. As XOR is its own inverse, one
 * stored step serves both directions, provided steps are applied strictly in stack order. bytes_
 * totals the coded data on both stacks, and trim drops the oldest undo steps to keep within the
 * limits.
 */
#include "app/undo.h"

#include <algorithm>
#include <cstring>

#include "geometry/geometry.h"

namespace tessaro {

namespace {

// PackBits: a header n, then n + 1 literal bytes (n 0..127) or one byte
// repeated 257 - n times (n 129..255). At most one byte in 128 is added.
void pack_runs(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
  std::size_t i = 0;
  while (i < in.size()) {
    std::size_t run = 1;
    while (i + run < in.size() && run < 128 && in[i + run] == in[i]) ++run;
    // A run of two stays literal, since coding it takes two bytes anyway and would split the
    // literals. Five equal bytes give header 252, and unpack_runs gets 257 - 252 = 5 back.
    if (run >= 3) {
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(in[i]);
      i += run;
      continue;
    }
    // Literals up to the next run of three or the limit.
    std::size_t n = 0;
    while (i + n < in.size() && n < 128) {
      if (i + n + 2 < in.size() && in[i + n] == in[i + n + 1] && in[i + n] == in[i + n + 2]) break;
      ++n;
    }
    // n is at least 1 here: three equal bytes at i were taken as a run above, so the scan cannot
    // stop at once.
    out.push_back(static_cast<std::uint8_t>(n - 1));
    out.insert(out.end(), in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(i + n));
    i += n;
  }
}

std::vector<std::uint8_t> unpack_runs(const std::vector<std::uint8_t>& in, std::size_t size) {
  std::vector<std::uint8_t> out;
  out.reserve(size);
  std::size_t i = 0;
  while (i < in.size()) {
    const int n = in[i++];
    if (n < 128) {
      out.insert(out.end(), in.begin() + static_cast<long>(i), in.begin() + static_cast<long>(i) + n + 1);
      i += static_cast<std::size_t>(n) + 1;
    } else {
      out.insert(out.end(), static_cast<std::size_t>(257 - n), in[i++]);
    }
  }
  return out;
}

}  // namespace

void UndoHistory::reset(const std::uint8_t* area, int stride) {
  current_.resize(static_cast<std::size_t>(geometry::kAreaWidth) * geometry::kAreaHeight);
  for (int y = 0; y < geometry::kAreaHeight; ++y)
    std::memcpy(&current_[static_cast<std::size_t>(y) * geometry::kAreaWidth],
                area + static_cast<std::ptrdiff_t>(y) * stride, geometry::kAreaWidth);
  done_.clear();
  undone_.clear();
  bytes_ = 0;
}

bool UndoHistory::record(const std::uint8_t* area, int stride) {
  if (!started()) {
    reset(area, stride);
    return false;
  }
  const auto at = [&](int x, int y) { return area[static_cast<std::ptrdiff_t>(y) * stride + x]; };
  // The bounding box of the changed pixels.
  int top = -1, bottom = -1, left = geometry::kAreaWidth, right = -1;
  for (int y = 0; y < geometry::kAreaHeight; ++y) {
    const std::uint8_t* a = area + static_cast<std::ptrdiff_t>(y) * stride;
    const std::uint8_t* c = current_.data() + y * geometry::kAreaWidth;
    // Past this test the row holds a differing pixel, which is what stops the two unbounded scans
    // below.
    if (std::memcmp(a, c, geometry::kAreaWidth) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int l = 0;
    while (a[l] == c[l]) ++l;
    int r = geometry::kAreaWidth - 1;
    while (a[r] == c[r]) --r;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  if (top < 0) return false;

  Step step;
  step.rect = {left, top, right - left + 1, bottom - top + 1};
  std::vector<std::uint8_t> packed((static_cast<std::size_t>(step.rect.w) * step.rect.h + 1) / 2);
  std::size_t k = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x, ++k) {
      const std::size_t i = static_cast<std::size_t>(y) * geometry::kAreaWidth + x;
      const std::uint8_t d = (at(x, y) ^ current_[i]) & 0x0F;
      // Even k fills the low half, odd k the high: changes from 7 to 15 and 7 to 0 give XORs 8 and
      // 7, packed as 0x78. Levels must lie in 0..15, as only four bits are kept.
      packed[k / 2] |= static_cast<std::uint8_t>(k % 2 ? d << 4 : d);
      current_[i] = at(x, y);
    }
  }
  pack_runs(packed, step.data);
  step.data.shrink_to_fit();

  // A new change makes the undone steps unusable, as they were taken against a different picture;
  // their bytes leave the total before they are cleared.
  for (const Step& s : undone_) bytes_ -= s.data.size();
  undone_.clear();
  bytes_ += step.data.size();
  done_.push_back(std::move(step));
  trim();
  return true;
}

void UndoHistory::apply(const Step& step) {
  const Rect& r = step.rect;
  const std::vector<std::uint8_t> packed =
      unpack_runs(step.data, (static_cast<std::size_t>(r.w) * r.h + 1) / 2);
  std::size_t k = 0;
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::uint8_t* row = current_.data() + static_cast<std::size_t>(y) * geometry::kAreaWidth;
    for (int x = r.x; x < r.x + r.w; ++x, ++k) {
      const std::uint8_t b = packed[k / 2];
      row[x] ^= static_cast<std::uint8_t>(k % 2 ? b >> 4 : b & 0x0F);
    }
  }
}

std::optional<UndoHistory::Rect> UndoHistory::undo() {
  if (done_.empty()) return std::nullopt;
  Step step = std::move(done_.back());
  done_.pop_back();
  apply(step);
  const Rect r = step.rect;
  undone_.push_back(std::move(step));
  return r;
}

std::optional<UndoHistory::Rect> UndoHistory::redo() {
  if (undone_.empty()) return std::nullopt;
  Step step = std::move(undone_.back());
  undone_.pop_back();
  apply(step);
  const Rect r = step.rect;
  done_.push_back(std::move(step));
  return r;
}

void UndoHistory::trim() {
  // Runs only after record has emptied undone_, so bytes_ counts done_ alone and dropping its
  // oldest steps can reach the limit.
  while (!done_.empty() && (done_.size() > kMaxSteps || bytes_ > kMaxBytes)) {
    bytes_ -= done_.front().data.size();
    done_.pop_front();
  }
}

}  // namespace tessaro
