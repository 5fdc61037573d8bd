// Reveal: the separations of a whole picture, on threads in bands of rows,
// and the depth and the red/cyan anaglyph that follow from them.
#include "stereo/reveal.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stereo/reveal_decode.h"

namespace stereo {

namespace {

bool well_formed(const RgbImage& img) {
  return img.width > 0 && img.height > 0 &&
         img.rgb.size() == static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 3;
}

int thread_count(int threads) {
  return threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The whole separations tried for a range, a little beyond it so that the
// best match inside it has neighbours, and at most kMaxRevealRange of them.
RevealPlan plan_for(const RgbImage& img, const Separations& r, const RevealParams& p) {
  RevealPlan plan;
  plan.cross_eyed = p.cross_eyed;
  plan.threads = p.threads;
  if (!(r.far_px > 0) || !(r.near_px > 0) || !std::isfinite(r.far_px) || !std::isfinite(r.near_px))
    return plan;
  plan.far = std::max(r.far_px, r.near_px);
  plan.near = std::min(r.far_px, r.near_px);
  plan.hi = std::min(img.width - 1, static_cast<int>(std::ceil(std::min(plan.far, 1e6))) + 2);
  plan.lo = std::max({1, static_cast<int>(std::floor(plan.near)) - 2, plan.hi - kMaxRevealRange - 4});
  return plan;
}

std::string pixels(double v) {
  return std::to_string(static_cast<long>(std::lround(v)));
}

}  // namespace

base::Result<> check_reveal(const RgbImage& img, const RevealParams& p) {
  if (img.width <= 0 || img.height <= 0) return base::Error("the picture has no pixels");
  if (img.width > kMaxFreeSide || img.height > kMaxFreeSide)
    return base::Error("the picture may be at most " + std::to_string(kMaxFreeSide) +
                       " pixels wide and high");
  if (!well_formed(img)) return base::Error("the picture has the wrong number of bytes for its size");
  const double lo = p.min_separation, hi = p.max_separation;
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo < 0 || hi < 0)
    return base::Error("separations must be positive numbers");
  if (hi == 0 && lo == 0) return {};
  if (lo <= 0 || hi <= lo)
    return base::Error("the near separation must be positive and smaller than the far one");
  if (hi >= img.width) return base::Error("the far separation does not fit in the picture's width");
  if (hi - lo > kMaxRevealRange)
    return base::Error("at most " + std::to_string(kMaxRevealRange) +
                       " pixels between the near and far separations");
  return {};
}

base::Result<RevealPlan> plan_reveal(const RgbImage& img, const RevealParams& p) {
  BASE_TRY(check_reveal(img, p));
  const bool hinted = p.max_separation > 0;
  const RevealPlan plan = plan_for(img, reveal_range(img, p), p);
  if (plan.hi < plan.lo) return base::Error("no stereogram found: nothing in it repeats along the rows");
  if (!hinted) return plan;
  // Separations given for another picture may fit whole multiples of
  // this one's repeat (its copies match there too) or none of it: the
  // picture's own repeat tells.
  const Separations own = reveal_range(img, RevealParams{0, 0, p.cross_eyed, p.threads});
  if (own.far_px > 0 && (own.far_px < 0.8 * plan.near || own.far_px > 1.25 * plan.far))
    return base::Error("the separations given (" + pixels(plan.near) + " to " + pixels(plan.far) +
                       " pixels) do not fit: the picture repeats at about " + pixels(own.far_px) +
                       " pixels (try --separation=" + pixels(own.far_px) + "," + pixels(own.near_px) + ")");
  return plan;
}

base::Result<RevealPlan> plan_reveal_over(const RgbImage& img, const Separations& scale,
                                          const Separations& search, const RevealParams& p) {
  BASE_TRY(check_reveal(img, RevealParams{0, 0, p.cross_eyed, p.threads}));
  const double far = std::max(scale.far_px, scale.near_px), near = std::min(scale.far_px, scale.near_px);
  if (!(near > 0) || !std::isfinite(far)) return base::Error("no separations to decode over");
  Separations tried = {far, near};
  if (search.far_px > 0 && search.near_px > 0)
    tried = {std::max({far, search.far_px, search.near_px}), std::min({near, search.far_px, search.near_px})};
  RevealPlan plan = plan_for(img, tried, p);
  if (plan.hi < plan.lo) return base::Error("no stereogram found: the separations do not fit in the picture");
  plan.far = far;
  plan.near = near;
  return plan;
}

RevealStats reveal_rows(const RgbImage& img, const RevealPlan& plan,
                        const std::function<void(int y, const float* separations)>& row) {
  RevealStats stats;
  if (!well_formed(img)) return stats;
  const int w = img.width, h = img.height;
  // Bands of rows; each band reads the rows next to it itself, so the
  // result is the same for any number of threads.
  const int band = detail::band_rows(w);
  const int bands = (h + band - 1) / band;
  const int threads = std::clamp(thread_count(plan.threads), 1, bands);
  const auto decode = [&](int b, float* out) {
    const int y0 = b * band, y1 = std::min(h, y0 + band);
    if (plan.hi < plan.lo) {
      std::fill(out, out + static_cast<std::size_t>(y1 - y0) * w, 0.0f);
      return detail::DecodedRows{};
    }
    return detail::decode_rows(img, plan.lo, plan.hi, y0, y1, out);
  };
  const auto hand_over = [&](int b, const float* out) {
    const int y0 = b * band, y1 = std::min(h, y0 + band);
    for (int y = y0; y < y1; ++y) row(y, out + static_cast<std::size_t>(y - y0) * w);
  };
  const std::size_t band_size = static_cast<std::size_t>(band) * w;
  // With plan.give_up, a picture that matches hardly anywhere in its first
  // eighth (at least 128 rows: more than a guide strip) is not decoded on.
  const int trial_rows = std::max(128, h / 8);
  const auto hopeless = [&](int b) {
    return plan.give_up && (b + 1) * band >= trial_rows && (b + 1) * band < h &&
           stats.confidence() < kLeastRevealConfidence / 2;
  };
  if (threads == 1) {
    std::vector<float> out(band_size);
    for (int b = 0; b < bands; ++b) {
      const detail::DecodedRows d = decode(b, out.data());
      stats.clear += d.clear;
      stats.pixels += d.pixels;
      hand_over(b, out.data());
      if (hopeless(b)) {
        stats.gave_up = true;
        break;
      }
    }
    return stats;
  }
  // Workers take bands in order into a ring of slots; this thread hands
  // them over in order and frees their slots. At most `slots` bands are in
  // flight, so memory does not grow with the height.
  const int slots = 2 * threads;
  std::vector<float> ring(band_size * slots);
  std::vector<int> done(static_cast<std::size_t>(slots), -1);
  std::vector<detail::DecodedRows> decoded(static_cast<std::size_t>(slots));
  std::mutex m;
  std::condition_variable changed;
  int next = 0, handed = 0;
  bool stop = false;
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (;;) {
        int b;
        {
          std::unique_lock<std::mutex> lock(m);
          changed.wait(lock, [&] { return next >= bands || stop || next < handed + slots; });
          if (next >= bands || stop) return;
          b = next++;
        }
        const detail::DecodedRows d =
            decode(b, ring.data() + band_size * static_cast<std::size_t>(b % slots));
        {
          const std::lock_guard<std::mutex> lock(m);
          done[static_cast<std::size_t>(b % slots)] = b;
          decoded[static_cast<std::size_t>(b % slots)] = d;
        }
        changed.notify_all();
      }
    });
  for (int b = 0; b < bands; ++b) {
    {
      std::unique_lock<std::mutex> lock(m);
      changed.wait(lock, [&] { return done[static_cast<std::size_t>(b % slots)] == b; });
      stats.clear += decoded[static_cast<std::size_t>(b % slots)].clear;
      stats.pixels += decoded[static_cast<std::size_t>(b % slots)].pixels;
    }
    hand_over(b, ring.data() + band_size * static_cast<std::size_t>(b % slots));
    const bool give_up = hopeless(b);
    {
      const std::lock_guard<std::mutex> lock(m);
      handed = b + 1;
      stop = give_up;
    }
    changed.notify_all();
    if (give_up) {
      stats.gave_up = true;
      break;
    }
  }
  for (auto& t : pool) t.join();
  return stats;
}

RevealDepthRows::RevealDepthRows(const RevealPlan& plan, int width,
                                 std::function<void(int y, const float* depth)> out)
    : plan_(plan),
      width_(width),
      out_(std::move(out)),
      depth_(static_cast<std::size_t>(width)),
      from_(static_cast<std::size_t>(width)) {}

void RevealDepthRows::push(const float* s) {
  const int w = width_;
  int decided = 0;
  for (int x = 0; x < w; ++x) decided += s[x] > 0;
  // A row of little decided (a guide strip, a plain band: a quarter of a
  // stereogram's row is far more than a real one ever misses) keeps the
  // last row that had.
  if (decided < std::max(8, w / 4)) {
    if (have_) {
      out_(next_++, depth_.data());
    } else {
      ++held_;
    }
    return;
  }
  // Nearest decided pixel on the row: from the left, then from the right.
  int last = -1;
  for (int x = 0; x < w; ++x) {
    if (s[x] > 0) last = x;
    from_[static_cast<std::size_t>(x)] = last;
  }
  last = -1;
  for (int x = w - 1; x >= 0; --x) {
    if (s[x] > 0) last = x;
    int& f = from_[static_cast<std::size_t>(x)];
    if (last >= 0 && (f < 0 || last - x < x - f)) f = last;
  }
  for (int x = 0; x < w; ++x) {
    const int f = from_[static_cast<std::size_t>(x)];
    double v = depth_at(plan_.far, plan_.near, std::clamp<double>(s[f], plan_.near, plan_.far));
    if (plan_.cross_eyed) v = 1 - v;
    depth_[static_cast<std::size_t>(x)] = static_cast<float>(v);
  }
  have_ = true;
  // The rows above that had nothing take this row's depth.
  for (; held_ > 0; --held_) out_(next_++, depth_.data());
  out_(next_++, depth_.data());
}

void RevealDepthRows::finish() {
  std::fill(depth_.begin(), depth_.end(), 0.0f);
  for (; held_ > 0; --held_) out_(next_++, depth_.data());
}

void anaglyph_row(const float* z, int w, std::uint8_t* o) {
  // Nearer is brighter and stands out of the screen: the left eye's view
  // moves it right, the right eye's left, nearer points covering farther.
  const double shift = std::max(2.0, w / 60.0);
  std::vector<float> zbuf(static_cast<std::size_t>(w));
  std::vector<int> view(static_cast<std::size_t>(w));
  for (int eye = 0; eye < 2; ++eye) {
    std::fill(zbuf.begin(), zbuf.end(), -1.0f);
    std::fill(view.begin(), view.end(), -1);
    const double dir = eye == 0 ? 0.5 : -0.5;
    for (int x = 0; x < w; ++x) {
      const int t = x + static_cast<int>(std::lround(dir * shift * z[x]));
      if (t < 0 || t >= w || z[x] <= zbuf[static_cast<std::size_t>(t)]) continue;
      zbuf[static_cast<std::size_t>(t)] = z[x];
      view[static_cast<std::size_t>(t)] = static_cast<int>(std::lround(48 + 207 * z[x]));
    }
    int last = 48;
    for (int x = 0; x < w; ++x) {
      int v = view[static_cast<std::size_t>(x)];
      if (v < 0) v = last;
      last = v;
      if (eye == 0) {
        o[3 * x] = static_cast<std::uint8_t>(v);
      } else {
        o[3 * x + 1] = o[3 * x + 2] = static_cast<std::uint8_t>(v);
      }
    }
  }
}

std::vector<float> reveal_separations(const RgbImage& img, const RevealParams& p) {
  if (!well_formed(img)) return {};
  const RevealPlan plan = plan_for(img, reveal_range(img, p), p);
  std::vector<float> out(static_cast<std::size_t>(img.width) * img.height, 0.0f);
  reveal_rows(img, plan, [&](int y, const float* s) {
    std::copy(s, s + img.width, out.begin() + static_cast<std::ptrdiff_t>(y) * img.width);
  });
  return out;
}

DepthField reveal_depth(const RgbImage& img, const RevealParams& p) {
  DepthField d;
  if (!well_formed(img)) return d;
  const RevealPlan plan = plan_for(img, reveal_range(img, p), p);
  d.width = img.width;
  d.height = img.height;
  d.depth.assign(static_cast<std::size_t>(img.width) * img.height, 0.0f);
  RevealDepthRows rows(plan, img.width, [&](int y, const float* z) {
    std::copy(z, z + img.width, d.depth.begin() + static_cast<std::ptrdiff_t>(y) * img.width);
  });
  reveal_rows(img, plan, [&](int, const float* s) { rows.push(s); });
  rows.finish();
  return d;
}

RgbImage reveal_anaglyph(const RgbImage& img, const RevealParams& p) {
  RgbImage out;
  if (!well_formed(img)) return out;
  const DepthField d = reveal_depth(img, p);
  out.width = d.width;
  out.height = d.height;
  out.rgb.assign(static_cast<std::size_t>(d.width) * d.height * 3, 0);
  for (int y = 0; y < d.height; ++y)
    anaglyph_row(d.depth.data() + static_cast<std::size_t>(y) * d.width, d.width,
                 out.rgb.data() + static_cast<std::size_t>(y) * d.width * 3);
  return out;
}

}  // namespace stereo
