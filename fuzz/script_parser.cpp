// libFuzzer target: any byte string as a script of the headless runner.
// A script is either taken whole, every action well formed, or refused
// with "NAME:LINE: message" and no actions at all.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using host::script::Op;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const host::script::Parsed p = host::script::parse(text, "fuzz.txt");
  if (!p.error.empty()) {
    if (!p.actions.empty() || p.error.rfind("fuzz.txt:", 0) != 0) std::abort();
    return 0;
  }
  long lines = 1;
  for (char c : text) lines += c == '\n';
  for (const host::script::Action& a : p.actions) {
    if (a.line < 1 || a.line > lines) std::abort();
    switch (a.op) {
      case Op::Move:
        break;
      case Op::Press:
      case Op::Release:
        if (a.a != 1 && a.a != 2) std::abort();
        break;
      case Op::Key:
        if (a.a < 0 || a.a > 255) std::abort();
        break;
      case Op::Shot:
      case Op::Await:
      case Op::Drop:
      case Op::Title:
        if (a.text.empty()) std::abort();
        break;
      case Op::Wheel:
        if ((a.a != 1 && a.a != -1) || (a.b != 0 && a.b != 1)) std::abort();
        break;
      case Op::Busy:
        if (a.a < 1) std::abort();
        break;
      case Op::Wait:
        break;
      default:
        std::abort();
    }
  }
  return 0;
}
