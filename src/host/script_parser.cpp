/*
 * Turns script text into the flat action list that ScriptBackend plays. The outer parse hands each
 * line to a fresh LineParser, which looks at the first word, checks the arguments and appends to
 * the shared Parsed result. One line may yield no action, one or several: click becomes three and
 * type one key per character. Errors travel back as strings, empty meaning success; the first one
 * ends the parse and empties the list, so a bad script is never played in part.
 */
#include <cctype>
#include <charconv>
#include <sstream>
#include <string_view>

#include "host/keys.h"
#include "host/script.h"

namespace host::script {

namespace {

constexpr int kMaxRepeat = 100000;

// The words are views into the caller's text, which must outlive them.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    std::size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    // Trailing blanks leave j == i, so no empty word is stored and reading the first character of
    // a word is valid.
    if (j > i) w.push_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

bool integer(std::string_view s, int& out) {
  // std::from_chars takes a minus sign but no plus, so the plus is dropped here.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole word must be used up: "12x" stops at the x and fails, and a value too large for int
  // fails through ec.
  return ec == std::errc() && p == s.data() + s.size();
}

bool button(std::string_view s, int& bit) {
  if (s == "left")
    bit = 1;
  else if (s == "right")
    bit = 2;
  else
    return false;
  return true;
}

class LineParser {
 public:
  LineParser(Parsed& out, int line) : out_(out), line_(line) {}

  // Returns an error message, or empty when the line was good.
  std::string parse(std::string_view text) {
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos || text[start] == '#') return {};
    text.remove_prefix(start);
    std::size_t end = text.find_first_of(" \t");
    std::string_view step = text.substr(0, end);
    // drop and type are handled before the line is split into words, so a '#' and runs of blanks
    // in their text survive.
    if (step == "drop") {
      // The file's name is the rest of the line: a host path may hold blanks.
      std::string_view rest = end == std::string_view::npos ? "" : text.substr(end + 1);
      if (rest.empty()) return "drop needs a file name";
      add(Op::Drop, 0, 0, std::string(rest));
      return {};
    }
    if (step == "type") {
      // Exactly one blank separates the step from its text.
      std::string_view rest = end == std::string_view::npos ? "" : text.substr(end + 1);
      if (rest.empty()) return "type needs a text";
      for (char c : rest) {
        unsigned char u = static_cast<unsigned char>(c);
        // Bytes of non-ASCII UTF-8 text are above 126 and end here. Characters before the bad one
        // are already added; the caller clears them.
        if (u < 32 || u > 126) return "type: only printable ASCII characters can be typed";
        add(Op::Key, u, 0);
      }
      return {};
    }
    std::vector<std::string_view> w = words(text);
    // Trailing comment.
    for (std::size_t i = 1; i < w.size(); ++i) {
      // "key #" names the key itself, so a '#' directly after key is no comment; in "key # # note"
      // the second one is.
      if (w[i][0] == '#' && !(step == "key" && i == 1)) {
        w.resize(i);
        break;
      }
    }
    // Counted after the comment is cut: "move 10 20 # note" has two arguments.
    std::size_t args = w.size() - 1;
    auto want = [&](std::size_t n, const char* usage) -> std::string {
      if (args != n) return std::string("usage: ") + usage;
      return {};
    };
    int x = 0, y = 0, bit = 0, n = 0;
    if (step == "move") {
      if (auto e = want(2, "move X Y"); !e.empty()) return e;
      if (!integer(w[1], x) || !integer(w[2], y)) return "move: X and Y must be integers";
      add(Op::Move, x, y);
    } else if (step == "press" || step == "release") {
      if (auto e = want(1, "press|release left|right"); !e.empty()) return e;
      if (!button(w[1], bit)) return "the button is left or right";
      add(step == "press" ? Op::Press : Op::Release, bit, 0);
    } else if (step == "click") {
      // "click left 10 20" gives Move 10 20, Press 1 and Release 1, all with the same line number.
      if (auto e = want(3, "click left|right X Y"); !e.empty()) return e;
      if (!button(w[1], bit)) return "the button is left or right";
      if (!integer(w[2], x) || !integer(w[3], y)) return "click: X and Y must be integers";
      // Three reads apart, so that a polling loop sees the button down.
      add(Op::Move, x, y);
      add(Op::Press, bit, 0);
      add(Op::Release, bit, 0);
    } else if (step == "key") {
      if (auto e = want(1, "key NAME"); !e.empty()) {
        // "key CODE N" has two arguments and so fails the count above; it is recognised here
        // before the usage message is returned.
        if (args == 2 && w[1] == "CODE") {
          if (!integer(w[2], n) || n < 0 || n > 255) return "key CODE: a number 0..255";
          add(Op::Key, n, 0);
          return {};
        }
        return e;
      }
      KeyCode k;
      if (!key_by_name(w[1], k)) return "unknown key name '" + std::string(w[1]) + "'";
      // ScriptBackend unpacks these bits again: an extended key with Shift has b = 3.
      add(Op::Key, k.code, (k.extended ? 1 : 0) | (k.shift ? 2 : 0));
    } else if (step == "busy") {
      if (auto e = want(1, "busy N"); !e.empty()) return e;
      if (!integer(w[1], n) || n < 1) return "busy: N must be a whole number of at least 1";
      add(Op::Busy, n, 0);
    } else if (step == "wait") {
      if (args > 1) return "usage: wait [N]";
      n = 1;
      // Without an argument the conversion is skipped and n stays 1.
      if (args == 1 && (!integer(w[1], n) || n < 1 || n > kMaxRepeat))
        return "wait: N must be 1.." + std::to_string(kMaxRepeat);
      add(Op::Wait, n, 0);  // one action however long: a wait costs no memory
    } else if (step == "await") {
      if (auto e = want(1, "await FILE"); !e.empty()) return e;
      add(Op::Await, 0, 0, std::string(w[1]));
    } else if (step == "wheel") {
      const bool ctrl = args == 2 && w[1] == "ctrl";
      // The direction is the last word, so "wheel ctrl" alone reads ctrl as the direction and is
      // refused.
      std::string_view way = args >= 1 ? w[args] : "";
      if ((args != 1 && !ctrl) || (way != "up" && way != "down")) return "usage: wheel [ctrl] up|down";
      add(Op::Wheel, way == "up" ? 1 : -1, ctrl ? 1 : 0);
    } else if (step == "title") {
      if (auto e = want(1, "title FILE"); !e.empty()) return e;
      add(Op::Title, 0, 0, std::string(w[1]));
    } else if (step == "shot") {
      // Only the two-argument form means the live view; "shot live" writes the ordinary screen to
      // a file named live.
      if (args == 2 && w[1] == "live") {
        add(Op::Shot, 1, 0, std::string(w[2]));
        return {};
      }
      if (auto e = want(1, "shot [live] FILE.png"); !e.empty()) return e;
      add(Op::Shot, 0, 0, std::string(w[1]));
    } else {
      return "unknown step '" + std::string(step) + "'";
    }
    return {};
  }

 private:
  void add(Op op, int a, int b, std::string text = {}) {
    // The line number goes with the action because the runner's trace and failure messages quote
    // it.
    out_.actions.push_back(Action{op, a, b, std::move(text), line_});
  }
  Parsed& out_;
  int line_;
};

}  // namespace

Parsed parse(const std::string& text, const std::string& name) {
  Parsed out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so messages match the script's own numbering.
    ++number;
    // std::getline removes only the newline, so a script with CRLF endings would otherwise keep
    // '\r' in its last word or typed text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string error = LineParser(out, number).parse(line);
    if (!error.empty()) {
      out.actions.clear();
      out.error = name + ":" + std::to_string(number) + ": " + error;
      return out;
    }
  }
  return out;
}

}  // namespace host::script
