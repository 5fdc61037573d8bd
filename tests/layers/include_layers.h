// The include rule between the layers: a table of which files form which
// layer and which layers each may include (tests/layers/layers.txt), and a
// check of every quoted #include of a source tree against it.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace layers {

struct Layer {
  std::string name;
  std::vector<std::string> prefixes;  // paths from the top of the tree
  std::set<std::string> may_include;  // besides itself
};

struct Table {
  std::vector<Layer> layers;
  std::map<std::string, std::string> generated;  // header name -> layer
  std::vector<std::string> errors;               // of the table itself

  // The layer of a path from the top of the tree (longest prefix), or
  // nullptr when no line holds it.
  const Layer* layer_of(const std::string& path) const;
  const Layer* find(const std::string& name) const;
};

Table parse_table(const std::string& text);

// One line of a report: "src/host/x.cpp:3: host includes \"screen/y.h\"
// (screen)".
struct Finding {
  std::string where;  // file:line
  std::string what;
};

// Checks every .h/.cpp/.inc file under the given folders of `root`
// (those that exist) against the table: each quoted #include must name a
// file of the tree (beside the including file, relative to it, or under
// src/) or a generated header, and its layer must be the includer's own or
// one it may include. Files that no table line holds are reported too.
std::vector<Finding> check_tree(const std::filesystem::path& root, const Table& table,
                                const std::vector<std::string>& folders);

// Folders of root/src that no layer line names.
std::vector<std::string> unlisted_src_folders(const std::filesystem::path& root, const Table& table);

}  // namespace layers
