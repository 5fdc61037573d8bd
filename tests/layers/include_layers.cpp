/*
 * Reads a text table of layers and checks the quoted includes of a source tree against it. The
 * table is parsed first, with its own mistakes collected as text and not thrown, and the result is
 * then passed to the tree check unchanged. For each source file the check finds the owning layer
 * by longest path prefix, resolves each include to a file or a generated header, and compares the
 * two layers. Layers are handed around as pointers into the table, so the table must outlive them
 * and must not grow meanwhile.
 */
#include "include_layers.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace layers {

namespace {

// Splits at any run of white space, so blank text gives an empty list.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// A string shorter than the prefix compares unequal, and an empty prefix matches everything.
bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// A file that cannot be opened reads as empty text, with no error.
std::string read_all(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Path of p from root, with '/' separators; "" when p lies outside root.
std::string relative_to(const fs::path& p, const fs::path& root) {
  const fs::path rel = p.lexically_normal().lexically_relative(root.lexically_normal());
  const std::string s = rel.generic_string();
  if (s.empty() || starts_with(s, "..")) return "";
  return s;
}

}  // namespace

// With the prefixes src/host/ (9 characters) and src/host/sdl_ (13), src/host/sdl_window.h matches
// both and goes to the second. The order of the lines matters only for equal prefixes, where the
// first one stays. An empty prefix never wins.
const Layer* Table::layer_of(const std::string& path) const {
  const Layer* best = nullptr;
  std::size_t best_len = 0;
  for (const Layer& l : layers)
    for (const std::string& p : l.prefixes)
      if (starts_with(path, p) && p.size() > best_len) {
        best = &l;
        best_len = p.size();
      }
  return best;
}

const Layer* Table::find(const std::string& name) const {
  for (const Layer& l : layers)
    if (l.name == name) return &l;
  return nullptr;
}

Table parse_table(const std::string& text) {
  Table t;
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    // Cut before the line is split, so a comment may follow an entry or stand alone; what is left
    // empty is skipped but still counted in n.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    const std::string where = "line " + std::to_string(n) + ": ";
    if (w[0] == "generated" && w.size() == 3) {
      // A header listed twice keeps the later layer.
      t.generated[w[1]] = w[2];
    } else if (w[0] == "layer") {
      // layer NAME : FILES... : MAY-INCLUDE...
      const std::size_t a = line.find(':');
      // A missing first colon is carried over into b, so the one test of b below covers both
      // colons.
      const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
      const std::vector<std::string> head = words(line.substr(0, a));
      if (b == std::string::npos || head.size() != 2) {
        t.errors.push_back(where + "expected \"layer NAME : FILES... : MAY-INCLUDE...\"");
        continue;
      }
      Layer l{head[1], words(line.substr(a + 1, b - a - 1)), {}};
      for (const std::string& m : words(line.substr(b + 1))) l.may_include.insert(m);
      // The layer is kept despite this mistake or the next, so lines that name it do not raise
      // further errors.
      if (l.prefixes.empty()) t.errors.push_back(where + "layer " + l.name + " holds no files");
      // Asked before the layer is added, or it would find itself.
      if (t.find(l.name)) t.errors.push_back(where + "layer " + l.name + " named twice");
      t.layers.push_back(std::move(l));
    } else {
      t.errors.push_back(where + "not a layer or generated line");
    }
  }
  // Names are checked after the last line because a layer may include one that is defined further
  // down.
  for (const Layer& l : t.layers)
    for (const std::string& m : l.may_include)
      if (!t.find(m)) t.errors.push_back("layer " + l.name + " may include unknown layer " + m);
  for (const auto& [header, layer] : t.generated)
    if (!t.find(layer)) t.errors.push_back("generated " + header + " in unknown layer " + layer);
  return t;
}

// The name of a `#include "name"` line, or empty. (No std::regex: GCC 12
// warns inside it in the sanitizer build.)
static std::string quoted_include(const std::string& line) {
  // Accepts blanks before and after the '#', as the preprocessor does. An include in angle
  // brackets fails at the quote test, and so does a longer word such as include_next.
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return {};
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return {};
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return {};
  const std::size_t end = line.find('"', i + 1);
  // No closing quote, or nothing between the quotes.
  if (end == std::string::npos || end == i + 1) return {};
  return line.substr(i + 1, end - i - 1);
}

std::vector<Finding> check_tree(const fs::path& root, const Table& table,
                                const std::vector<std::string>& folders) {
  std::vector<Finding> findings;
  std::vector<fs::path> files;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".inc")) files.push_back(e.path());
    }
  }
  // Directory iteration has no set order; sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string path = relative_to(file, root);
    const Layer* own = table.layer_of(path);
    // Without a layer of its own there is no rule to hold the file's includes against, so they are
    // not read.
    if (!own) {
      findings.push_back({path, "no layer holds this file"});
      continue;
    }
    std::istringstream in(read_all(file));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string name = quoted_include(line);
      if (name.empty()) continue;
      // Resolved the way the build resolves it: beside (or relative to)
      // the including file first, then from src/.
      std::string target;
      // An include such as ../host/host.h is found here too, relative to the file's folder. A file
      // that lies outside root leaves target empty and is treated as not found.
      if (fs::exists(file.parent_path() / name)) {
        target = relative_to(file.parent_path() / name, root);
      } else if (fs::exists(root / "src" / name)) {
        target = relative_to(root / "src" / name, root);
      }
      const Layer* theirs = nullptr;
      if (!target.empty()) {
        theirs = table.layer_of(target);
      } else if (auto g = table.generated.find(name); g != table.generated.end()) {
        // Reached only when no file of the tree was found, so a real file wins over a generated
        // header of the same name.
        theirs = table.find(g->second);
      } else {
        findings.push_back(
            {path + ":" + std::to_string(n), "includes \"" + name + "\", which is no file of the tree"});
        continue;
      }
      // Both pointers lead into the same table, so comparing addresses tells whether the layer is
      // the file's own. Permission is not passed on: if a may include b and b may include c, a
      // still has to list c itself.
      if (!theirs) {
        findings.push_back({path + ":" + std::to_string(n),
                            "includes \"" + name + "\" (" + target + "), which no layer holds"});
      } else if (theirs != own && !own->may_include.count(theirs->name)) {
        findings.push_back({path + ":" + std::to_string(n),
                            own->name + " includes \"" + name + "\" of layer " + theirs->name});
      }
    }
  }
  return findings;
}

std::vector<std::string> unlisted_src_folders(const fs::path& root, const Table& table) {
  std::vector<std::string> missing;
  for (const auto& e : fs::directory_iterator(root / "src")) {
    if (!e.is_directory()) continue;
    // Needs a prefix equal to the whole folder with its slash. A line with only src/host/sdl_ does
    // not cover src/host/.
    const std::string folder = "src/" + e.path().filename().string() + "/";
    bool named = false;
    for (const Layer& l : table.layers)
      for (const std::string& p : l.prefixes) named = named || p == folder;
    if (!named) missing.push_back(folder);
  }
  std::sort(missing.begin(), missing.end());
  return missing;
}

}  // namespace layers
