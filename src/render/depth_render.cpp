#include "render/depth_render.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "base/file_bytes.h"
#include "render/parallel.h"
#include "render/raster.h"
#include "render/transform.h"

namespace render {

namespace {

using models::Triangle;
using models::Vec3;

constexpr std::size_t kBatch = 2048;  // triangles a chunk of work

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

struct Box {
  float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                 std::numeric_limits<float>::max()};
  float hi[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                 std::numeric_limits<float>::lowest()};
  void add(float x, float y, float z) {
    lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x);
    lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
    lo[2] = std::min(lo[2], z), hi[2] = std::max(hi[2], z);
  }
  void add(const Box& b) {
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], b.lo[i]), hi[i] = std::max(hi[i], b.hi[i]);
  }
};

// Where each vertex lands: the fitted projection onto the sample grid and
// the attribute interpolated across the triangle (the depth code itself
// for an orthographic view, one over the distance from the camera for a
// perspective one).
struct Projection {
  bool perspective = false;
  double cx = 0, cy = 0, zcam = 0;  // perspective: the camera on the view axis
  double scale = 1, ox = 0, oy = 0;
  double code_a = 0, code_b = 0;          // orthographic: code = a z + b
  double w_min = 0, far = 0, code_k = 0;  // perspective: code = (far - (w - w_min)) k
  bool flat_depth = false;                // no depth to spread: every covered sample nearest

  void place(float x, float y, float z, double& sx, double& sy, double& attr) const {
    double u = x, v = y;
    if (perspective) {
      const double w = zcam - z;
      u = (x - cx) / w, v = (y - cy) / w;
      attr = 1 / w;
    } else {
      attr = flat_depth ? 65535.0 : code_a * z + code_b;
    }
    sx = u * scale + ox;
    sy = oy - v * scale;
  }
  std::uint16_t code(double attr) const {
    double c = attr;
    if (perspective) c = flat_depth ? 65535.0 : (far - (1 / attr - w_min)) * code_k;
    if (!(c > 0)) return 0;  // not-a-number too: never a cast of it
    return static_cast<std::uint16_t>(std::min(c, 65535.0) + 0.5);
  }
};

void keep_nearest(std::uint16_t& cell, std::uint16_t v) {
  std::atomic_ref<std::uint16_t> a(cell);
  std::uint16_t now = a.load(std::memory_order_relaxed);
  while (now < v && !a.compare_exchange_weak(now, v, std::memory_order_relaxed)) {
  }
}

struct Target {
  std::uint16_t* samples;
  int width, height;
  std::atomic<bool>* covered;
};

// To the nearest grid step, halves away from zero (llround's rule without
// its library call): a vertex two triangles share lands on one place.
std::int64_t snap(double v) {
  return static_cast<std::int64_t>(v + (v >= 0 ? 0.5 : -0.5));
}

void raster(const Triangle& t, const Rotation& rot, const Projection& pr, const Target& target) {
  GridVertex g[3];
  for (int i = 0; i < 3; ++i) {
    float x, y, z;
    rot.apply(t[i], x, y, z);
    double sx, sy;
    pr.place(x, y, z, sx, sy, g[i].attr);
    // A model whose transforms flatten it to nothing gives no place at
    // all (not a number): such a triangle draws nothing.
    if (!std::isfinite(sx) || !std::isfinite(sy)) return;
    constexpr double kLimit = 1 << 28;  // fitted vertices are inside; this keeps stray ones harmless
    g[i].x = snap(std::clamp(sx * kSubOne, -kLimit, kLimit));
    g[i].y = snap(std::clamp(sy * kSubOne, -kLimit, kLimit));
  }
  bool any = false;
  raster_triangle(g[0], g[1], g[2], target.width, target.height, [&](int i, int j, double attr) {
    keep_nearest(target.samples[static_cast<std::size_t>(j) * target.width + i], pr.code(attr));
    any = true;
  });
  if (any && !target.covered->load(std::memory_order_relaxed)) target.covered->store(true);
}

// Runs `work` for every batch of triangles on `threads` threads; a mapped
// file that shrinks meanwhile ends it false.
template <class Work>
bool each_batch(const models::Mesh& mesh, int threads, const Work& work) {
  const std::size_t n = mesh.triangle_count();
  const std::size_t chunks = (n + kBatch - 1) / kBatch;
  std::atomic<bool> shrunk{false};
  base::FileBytes::ThreadGuards guards(mesh.mapped());
  parallel_chunks(chunks, threads, [&](std::size_t c, int t) {
    if (shrunk.load(std::memory_order_relaxed)) return;
    struct Context {
      const models::Mesh* mesh;
      std::size_t first, count;
      const Work* work;
      int thread;
    } ctx{&mesh, c * kBatch, std::min(kBatch, n - c * kBatch), &work, t};
    const auto body = [](void* p) {
      auto& x = *static_cast<Context*>(p);
      Triangle batch[kBatch];
      x.mesh->triangles(x.first, x.count, batch);
      (*x.work)(batch, x.count, x.thread);
    };
    if (!(mesh.mapped() ? base::FileBytes::guarded_here(body, &ctx) : (body(&ctx), true))) shrunk.store(true);
  });
  return !shrunk.load();
}

}  // namespace

base::Result<DepthImage> render_depth(const models::Mesh& mesh, const View& view, int width, int height,
                                      int oversample, int threads, RenderStats* stats) {
  const auto started = std::chrono::steady_clock::now();
  if (mesh.triangle_count() == 0) return base::Error("the model has no triangles");
  const Rotation rot = view_rotation(view);
  threads = std::max(threads, 1);

  // The bounds as the camera sees them (and in the model's own axes, for
  // a whole turn); anything not finite is refused here.
  std::vector<Box> seen(static_cast<std::size_t>(threads)), own(static_cast<std::size_t>(threads));
  std::atomic<bool> finite{true};
  const bool read = each_batch(mesh, threads, [&](const Triangle* batch, std::size_t count, int t) {
    // Kept on this thread's stack and merged once a batch: the threads'
    // slots share cache lines.
    Box s = seen[static_cast<std::size_t>(t)], o = own[static_cast<std::size_t>(t)];
    bool ok = true;
    for (std::size_t i = 0; i < count; ++i)
      for (const Vec3& v : batch[i]) {
        ok &= std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
        float x, y, z;
        rot.apply(v, x, y, z);
        // Finite coordinates may still turn into infinite ones.
        ok &= std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
        s.add(x, y, z);
        o.add(v.x, v.y, v.z);
      }
    seen[static_cast<std::size_t>(t)] = s, own[static_cast<std::size_t>(t)] = o;
    if (!ok) finite.store(false);
  });
  if (!read) return base::Error("the file shrank while it was read");
  if (!finite)
    return base::Error("the model has coordinates that are not finite numbers (or too large to turn)");
  Box box, model;
  for (int t = 0; t < threads; ++t)
    box.add(seen[static_cast<std::size_t>(t)]), model.add(own[static_cast<std::size_t>(t)]);
  double lo[3], hi[3];
  for (int i = 0; i < 3; ++i) lo[i] = box.lo[i], hi[i] = box.hi[i];
  if (view.whole_turn) {
    // The bounding sphere of the model's box, whichever way it turns.
    double r2 = 0;
    Vec3 c;
    c.x = static_cast<float>((static_cast<double>(model.lo[0]) + model.hi[0]) / 2);
    c.y = static_cast<float>((static_cast<double>(model.lo[1]) + model.hi[1]) / 2);
    c.z = static_cast<float>((static_cast<double>(model.lo[2]) + model.hi[2]) / 2);
    for (int i = 0; i < 3; ++i) r2 += std::pow((static_cast<double>(model.hi[i]) - model.lo[i]) / 2, 2);
    const Vec3 rc = rot.apply(c);
    const double centre[3] = {rc.x, rc.y, rc.z}, r = std::sqrt(r2);
    for (int i = 0; i < 3; ++i) lo[i] = centre[i] - r, hi[i] = centre[i] + r;
  }

  int k = std::clamp(oversample, 1, 8);
  while (k > 1 && static_cast<long long>(width) * k * height * k > kMaxSamples) --k;
  const int sw = width * k, sh = height * k;

  Projection pr;
  double u_lo = lo[0], u_hi = hi[0], v_lo = lo[1], v_hi = hi[1];
  double near = view.near.value_or(0), far = 0;
  if (view.fov > 0) {
    // The camera far enough out on the view axis that the bounding sphere
    // of what it sees fills the field of view.
    pr.perspective = true;
    pr.cx = (lo[0] + hi[0]) / 2, pr.cy = (lo[1] + hi[1]) / 2;
    const double r =
        std::sqrt(std::pow(hi[0] - lo[0], 2) + std::pow(hi[1] - lo[1], 2) + std::pow(hi[2] - lo[2], 2)) / 2;
    const double half = view.fov * std::numbers::pi / 360;
    pr.zcam = (lo[2] + hi[2]) / 2 + std::max(r, 1e-30) / std::sin(half);
    double w_lo = pr.zcam - hi[2], w_hi = pr.zcam - lo[2];
    if (!view.whole_turn) {
      // What the model itself projects to.
      std::vector<Box> proj(static_cast<std::size_t>(threads));
      each_batch(mesh, threads, [&](const Triangle* batch, std::size_t count, int t) {
        Box b = proj[static_cast<std::size_t>(t)];
        for (std::size_t i = 0; i < count; ++i)
          for (const Vec3& v : batch[i]) {
            float x, y, z;
            rot.apply(v, x, y, z);
            const double w = pr.zcam - z;
            b.add(static_cast<float>((x - pr.cx) / w), static_cast<float>((y - pr.cy) / w),
                  static_cast<float>(w));
          }
        proj[static_cast<std::size_t>(t)] = b;
      });
      Box all;
      for (const Box& b : proj) all.add(b);
      u_lo = all.lo[0], u_hi = all.hi[0], v_lo = all.lo[1], v_hi = all.hi[1], w_lo = all.lo[2],
      w_hi = all.hi[2];
    } else {
      const double t = std::tan(half);
      u_lo = v_lo = -t, u_hi = v_hi = t;
    }
    pr.w_min = w_lo;
    far = view.far.value_or(w_hi - w_lo);
    pr.far = far;
    pr.flat_depth = !(far > near);
    pr.code_k = pr.flat_depth ? 0 : 65535.0 / (far - near);
  } else {
    far = view.far.value_or(hi[2] - lo[2]);
    pr.flat_depth = !(far > near);
    // distance d = hi_z - z; code = (far - d) / (far - near) * 65535
    if (!pr.flat_depth) {
      pr.code_a = 65535.0 / (far - near);
      pr.code_b = (far - hi[2]) * pr.code_a;
    }
  }
  const double du = u_hi - u_lo, dv = v_hi - v_lo;
  const double fit = 1 - 2 * std::clamp(view.margin, 0.0, 0.49);
  double scale = std::numeric_limits<double>::infinity();
  if (du > 0) scale = std::min(scale, sw * fit / du);
  if (dv > 0) scale = std::min(scale, sh * fit / dv);
  if (!std::isfinite(scale))
    return base::Error("the model covers no area seen from this side (it is a point)");
  pr.scale = scale;
  pr.ox = sw / 2.0 - (u_lo + u_hi) / 2 * scale;
  pr.oy = sh / 2.0 + (v_lo + v_hi) / 2 * scale;
  if (stats) stats->bounds_seconds = seconds_since(started);

  // The samples, cleared on every thread (their pages made there).
  const auto raster_start = std::chrono::steady_clock::now();
  auto samples = base::make_huge_array<std::uint16_t>(static_cast<std::size_t>(sw) * sh);
  constexpr int kClearRows = 64;
  parallel_chunks(static_cast<std::size_t>((sh + kClearRows - 1) / kClearRows), threads,
                  [&](std::size_t c, int) {
                    const int y0 = static_cast<int>(c) * kClearRows, y1 = std::min(sh, y0 + kClearRows);
                    std::memset(samples.get() + static_cast<std::size_t>(y0) * sw, 0,
                                static_cast<std::size_t>(y1 - y0) * sw * 2);
                  });
  std::atomic<bool> covered{false};
  const Target target{samples.get(), sw, sh, &covered};
  if (!each_batch(mesh, threads, [&](const Triangle* batch, std::size_t count, int) {
        for (std::size_t i = 0; i < count; ++i) raster(batch[i], rot, pr, target);
      }))
    return base::Error("the file shrank while it was read");
  if (!covered) return base::Error("the model covers no area seen from this side (it is flat, seen edge-on)");

  DepthImage out;
  out.width = width, out.height = height;
  if (k == 1) {
    out.depth = std::move(samples);
  } else {
    out.depth = base::make_huge_array<std::uint16_t>(static_cast<std::size_t>(width) * height);
    const int kk = k * k;
    parallel_chunks(static_cast<std::size_t>(height), threads, [&](std::size_t yy, int) {
      const int y = static_cast<int>(yy);
      std::uint16_t* o = out.depth.get() + static_cast<std::size_t>(y) * width;
      for (int x = 0; x < width; ++x) {
        std::uint32_t sum = 0;
        for (int j = 0; j < k; ++j) {
          const std::uint16_t* s = samples.get() + static_cast<std::size_t>(y * k + j) * sw + x * k;
          for (int i = 0; i < k; ++i) sum += s[i];
        }
        o[x] = static_cast<std::uint16_t>((sum + kk / 2) / kk);
      }
    });
  }
  if (stats) stats->raster_seconds = seconds_since(raster_start);
  return out;
}

}  // namespace render
