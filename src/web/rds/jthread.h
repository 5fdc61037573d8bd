// The browser build's C++ library predates std::jthread. The engine only
// needs threads that are joined when they go (and the page's runs use one
// job, so they are hardly ever started); this is that, for that build.
#pragma once

#include <thread>
#include <type_traits>
#include <utility>
#include <version>

#if !defined(__cpp_lib_jthread)
namespace std {  // NOLINT(cert-dcl58-cpp): filling a gap of an old library

class jthread {
 public:
  jthread() noexcept = default;
  template <class F, class... A>
  requires(!is_same_v<remove_cvref_t<F>, jthread>) explicit jthread(F&& f, A&&... a)
      : t_(std::forward<F>(f), std::forward<A>(a)...) {}
  jthread(jthread&&) noexcept = default;
  jthread& operator=(jthread&& other) noexcept {
    if (t_.joinable()) t_.join();
    t_ = std::move(other.t_);
    return *this;
  }
  ~jthread() {
    if (t_.joinable()) t_.join();
  }
  bool joinable() const noexcept { return t_.joinable(); }
  void join() { t_.join(); }
  thread::id get_id() const noexcept { return t_.get_id(); }

 private:
  thread t_;
};

}  // namespace std
#endif
