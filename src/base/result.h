// The one error type of the modern layers (base, formats, the engines, the
// host and the batch command): a failure is a message a person can read,
// complete in itself ("damaged PNG file: ..."), and what may fail returns
// a Result. Callers add what they know (the file name, the frame number)
// in front with `context`. A caller that must tell failures apart reads
// the code, a number whose meaning the failing function documents (an
// errno value for opening, an exit status in the batch command); 0 says
// nothing more. The program's classic functions keep their own returns.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace base {

class Error {
 public:
  explicit Error(std::string message, int code = 0) : message_(std::move(message)), code_(code) {}
  const std::string& message() const { return message_; }
  int code() const { return code_; }
  // The same failure with "what: " in front (and the same code).
  Error context(const std::string& what) const { return Error(what + ": " + message_, code_); }
  // The same message with another code.
  Error with_code(int code) const { return Error(message_, code); }

 private:
  std::string message_;
  int code_;
};

// A value or the Error that stopped it. Result<> (void) is a plain
// success or failure.
template <class T = void>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), ok_(false) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Error& error() const { return error_; }

 private:
  Error error_{std::string()};
  bool ok_ = true;
};

// Returns a failed Result from the enclosing function.
#define BASE_TRY(expr)                                           \
  do {                                                           \
    auto base_try_result_ = (expr);                              \
    if (!base_try_result_.ok()) return base_try_result_.error(); \
  } while (false)

}  // namespace base
