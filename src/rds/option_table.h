// Every option of tessaro-rds, one row each: its name, the value it takes
// with the value's limits, where it has a meaning, where the value goes
// and its line of --help. The parser, the limit checks, the messages and
// the help text all read these rows, so an option is added by adding a
// row (and, when it needs one, a field of Options).
#pragma once

#include <span>
#include <string>

#include "rds/options.h"

namespace rds {

// The runs an option means something in. An option given to a run it
// means nothing to is refused rather than ignored.
enum Mode : unsigned {
  kClassicRun = 1,  // the classic 640x480 stereogram
  kFreeRun = 2,     // the free-size generator
  kRevealRun = 4,   // --reveal
  kEveryRun = kClassicRun | kFreeRun | kRevealRun,
};

enum class ValueKind {
  kNone,      // a switch: --invert
  kOptional,  // a switch with an optional =CHOICE, never the next argument
  kWhole,     // a whole number from lo to hi
  kReal,      // a finite number from lo to hi, either end open as the row says
  kChoice,    // one of `choices` ("bw|4|16|super"), stored as its index
  kText,      // any text but the empty one (file names)
  kSize,      // WxH, both whole numbers from lo to hi
  kFarNear,   // FAR,NEAR: two numbers above lo and up to hi, FAR above NEAR
  kNearFar,   // NEAR,FAR: two numbers from lo to hi, NEAR below FAR
  kNumbers,   // count_lo to count_hi numbers from lo to hi, comma-separated
  kSpan,      // A-B or A-: whole numbers from lo to hi, A at most B (B -1 when left out)
};

// A value read by its row's kind.
struct OptionValue {
  long long whole = 0;         // kWhole; the width of kSize, A of kSpan
  double real[3] = {0, 0, 0};  // kReal; the numbers of kFarNear, kNearFar, kNumbers
  int count = 0;               // how many numbers kNumbers got
  long long second = 0;        // the height of kSize, B of kSpan
  int index = 0;               // kChoice, kOptional (0 without a value)
  std::string text;            // kText
};

// The sections of --help, in order.
enum class Section { kClassic, kFree, kModels, kPairs, kFiles, kAnimation, kReveal, kOther };

struct OptionRow {
  const char* name;  // without the dashes; a single letter is written "-o VALUE"
  ValueKind kind = ValueKind::kNone;
  double lo = 0, hi = 0;  // limits of kWhole, kReal, kSize, kFarNear
  bool open_lo = false, open_hi = false;
  int count_lo = 1, count_hi = 1;  // kNumbers: how many (at most 3)
  const char* choices = nullptr;   // kChoice, kOptional
  unsigned modes = kEveryRun;
  bool selects_free = false;  // giving it (outside --reveal) selects the free-size generator
  void (*store)(Options&, const OptionValue&) = nullptr;
  Action action = Action::kRun;  // kHelp, kVersion: stop here and do that
  Section section = Section::kOther;
  const char* meta = nullptr;  // the value's name in --help; default: the choices
  // Its --help text; lines after the first are indented under it, and
  // "{range}" becomes the limits ("0..15").
  const char* help = "";
};

// The rows, in the order of --help.
std::span<const OptionRow> option_rows();
// The row of `name` ("kind", "o"), or null.
const OptionRow* find_option(const std::string& name);

// Reads `text` as `row` says into `value`; the error names the option and
// says what it takes.
base::Result<OptionValue> read_option_value(const OptionRow& row, const std::string& text);

// "--kind" or "-o", as a user writes it.
std::string option_label(const OptionRow& row);
// "a whole number from 0 to 15": what the row takes, for messages.
std::string value_description(const OptionRow& row);
// "0..15", "-32768..32767", for help texts.
std::string value_range(const OptionRow& row);

}  // namespace rds
