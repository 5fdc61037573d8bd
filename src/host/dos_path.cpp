#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/host.h"

namespace host {

namespace {

// The real name of `component` inside `dir`: an exact match wins, else,
// of the entries equal to it without regard to letter case, the one first
// in byte order (capitals before small letters), so that the choice never
// depends on the order the directory lists its entries in; else the text
// as written (a file about to be created).
std::string match_component(const std::string& dir, const std::string& component) {
  if (component == "." || component == "..") return component;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return component;
  std::string found;
  bool exact = false;
  while (dirent* e = readdir(d)) {
    if (component == e->d_name) {
      exact = true;
      break;
    }
    if (strcasecmp(component.c_str(), e->d_name) == 0 && (found.empty() || found.compare(e->d_name) > 0))
      found = e->d_name;
  }
  closedir(d);
  if (exact || found.empty()) return component;
  return found;
}

}  // namespace

std::string map_dos_path(const char* dos_name) {
  std::string name = dos_name ? dos_name : "";
  bool absolute = !name.empty() && (name[0] == '\\' || name[0] == '/');

  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);

  std::string result = absolute ? "/" : "";
  std::string dir = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string real = match_component(dir, parts[i]);
    if (i > 0) result += '/';
    result += real;
    dir = result;
  }
  // A name that ends in a separator still names a directory.
  if (!parts.empty() && (name.back() == '\\' || name.back() == '/')) result += '/';
  return result;
}

bool current_dos_directory(std::string& out) {
  out.clear();
  std::vector<char> buf(4096);
  if (!getcwd(buf.data(), buf.size())) return false;
  std::string cwd = buf.data();
  std::size_t start = cwd.find_first_not_of('/');
  if (start == std::string::npos) return true;  // the root
  for (std::size_t i = start; i < cwd.size(); ++i) out += cwd[i] == '/' ? '\\' : cwd[i];
  return true;
}

}  // namespace host
