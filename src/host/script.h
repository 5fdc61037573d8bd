// The script of the headless runner: one step per line, parsed up front
// into the actions that are taken one per waiting input read.
#pragma once

#include <string>
#include <vector>

namespace host::script {

enum class Op {
  Move,     // a = x, b = y
  Press,    // a = button bit (1 left, 2 right)
  Release,  // a = button bit
  Key,      // a = code, b = 1 for an extended key, | 2 with Shift held
  Shot,     // text = PNG path; a = 1 for the live view
  Busy,     // a = N: the next action is taken at the N-th read from now
  Wait,     // a = N: N waiting reads that do nothing
  Await,    // text = a path: hold the program until that file exists
  Wheel,    // a = notches (up positive), b = 1 with Ctrl held
  Drop,     // text = the file dropped on the window
  Title,    // text = the file the window title is written to
};

struct Action {
  Op op;
  int a = 0, b = 0;
  std::string text;
  int line = 0;  // of the script, for messages
};

struct Parsed {
  std::vector<Action> actions;
  std::string error;  // "NAME:LINE: message" when a line is bad
};

// `name` is the file name used in messages. A line is a comment when its
// first non-blank character is '#'; other steps may end in a comment too,
// except `type` and `drop`, whose text is the rest of the line.
Parsed parse(const std::string& text, const std::string& name);

}  // namespace host::script
