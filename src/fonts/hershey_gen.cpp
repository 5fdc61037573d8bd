// Build-time generator of the stroked font tables.
//
//   hershey_gen HERSHEY_DIR OUT.inc
//
// Reads one Hershey face (.jhf) per stroked font number 1..10 and writes
// their glyphs for the codes 32..126 as constexpr tables that
// src/screen/text.cpp compiles in. Nothing is read at run time.
//
// A .jhf line is one glyph: a 5-column glyph number, a 3-column count of
// coordinate pairs, then the pairs, each coordinate a character offset from
// 'R'. The first pair is the left and right bound, " R" lifts the pen.
// The output is written next to OUT and renamed over it, so a failed run
// never leaves a truncated table behind.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;
constexpr int kGlyphCount = kLastCode - kFirstCode + 1;
constexpr int kPenUp = -128;

struct FaceChoice {
  const char* name;  // the font's name as the program knows it
  const char* file;  // the Hershey face standing for it
};

// Font numbers 1..10 in order. Each face is the Hershey design nearest in
// spirit to the name: the Roman triplex for TRIPLEX, the light Futura for the
// small font that must stay legible at a few pixels, the medium (double
// stroke) Futura for SANS_SERIF, Roman simplex for SIMPLEX, Roman duplex for
// COMPLEX, the complex script for TRIPLEX_SCR, Italian gothic for EUROPEAN
// and bold Times for BOLD.
constexpr FaceChoice kFaces[] = {
    {"TRIPLEX", "rowmant"},  {"SMALL", "futural"},   {"SANS_SERIF", "futuram"},  {"GOTHIC", "gothiceng"},
    {"SCRIPT", "scripts"},   {"SIMPLEX", "rowmans"}, {"TRIPLEX_SCR", "scriptc"}, {"COMPLEX", "rowmand"},
    {"EUROPEAN", "gothitt"}, {"BOLD", "timesrb"},
};

struct Glyph {
  int left = 0, right = 0;
  std::vector<int> points;  // x, y pairs; kPenUp, kPenUp lifts the pen
};

struct Face {
  std::vector<Glyph> glyphs;
  int min_y = 0, max_y = 0;
};

bool fail(const std::string& where, const std::string& why) {
  std::cerr << "hershey_gen: " << where << ": " << why << "\n";
  return false;
}

bool coordinate(char c, int& out) {
  if (c < ' ' || c > '~') return false;
  out = c - 'R';
  return true;
}

bool parse_line(const std::string& where, std::string line, Glyph& g) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() < 10) return fail(where, "line too short for a glyph");
  int count = 0;
  try {
    count = std::stoi(line.substr(5, 3));
  } catch (...) {
    return fail(where, "bad coordinate count");
  }
  if (count < 1 || line.size() != 8 + 2 * static_cast<std::size_t>(count))
    return fail(where, "coordinate count does not match the line length");
  if (!coordinate(line[8], g.left) || !coordinate(line[9], g.right) || g.right < g.left)
    return fail(where, "bad left/right bounds");
  bool pen_down = false;
  for (int i = 1; i < count; ++i) {
    const char a = line[8 + 2 * i], b = line[9 + 2 * i];
    if (a == ' ' && b == 'R') {
      if (pen_down) g.points.insert(g.points.end(), {kPenUp, kPenUp});
      pen_down = false;
      continue;
    }
    int x = 0, y = 0;
    if (!coordinate(a, x) || !coordinate(b, y)) return fail(where, "bad coordinate");
    g.points.insert(g.points.end(), {x, y});
    pen_down = true;
  }
  // A trailing pen-up carries no stroke.
  if (g.points.size() >= 2 && g.points.back() == kPenUp) g.points.resize(g.points.size() - 2);
  // A few glyphs of the data have empty bounds (the Roman triplex 'J'),
  // which would stack the next character on top of them: bound such a glyph
  // by its ink and the usual bearing of two units on either side.
  if (g.right <= g.left && !g.points.empty()) {
    int lo = 127, hi = -127;
    for (std::size_t i = 0; i < g.points.size(); i += 2)
      if (g.points[i] != kPenUp) {
        lo = std::min(lo, g.points[i]);
        hi = std::max(hi, g.points[i]);
      }
    g.left = lo - 2;
    g.right = hi + 2;
  }
  return true;
}

bool read_face(const std::string& path, Face& face) {
  std::ifstream in(path);
  if (!in) return fail(path, "cannot open");
  std::string line;
  int n = 0;
  while (static_cast<int>(face.glyphs.size()) < kGlyphCount && std::getline(in, line)) {
    ++n;
    if (line.empty() || line == "\r") continue;
    Glyph g;
    if (!parse_line(path + ":" + std::to_string(n), line, g)) return false;
    face.glyphs.push_back(std::move(g));
  }
  if (static_cast<int>(face.glyphs.size()) < kGlyphCount)
    return fail(path, "fewer than " + std::to_string(kGlyphCount) + " glyphs");
  bool first = true;
  for (const Glyph& g : face.glyphs)
    for (std::size_t i = 0; i + 1 < g.points.size(); i += 2) {
      if (g.points[i] == kPenUp) continue;
      const int y = g.points[i + 1];
      if (first || y < face.min_y) face.min_y = y;
      if (first || y > face.max_y) face.max_y = y;
      first = false;
    }
  return true;
}

std::string emit(const std::vector<Face>& faces) {
  std::ostringstream o;
  o << "// Generated by hershey_gen from the Hershey font data; do not edit.\n"
       "// The Hershey Fonts were originally created by Dr. A. V. Hershey while working\n"
       "// at the U. S. National Bureau of Standards. The format of the font data was\n"
       "// originally created by James Hurt, Cognition, Inc., 900 Technology Park\n"
       "// Drive, Billerica, MA 01821.\n"
       "namespace stroked_fonts {\n\n"
       "inline constexpr int kFirstCode = "
    << kFirstCode << ";\ninline constexpr int kLastCode = " << kLastCode
    << ";\ninline constexpr int kGlyphCount = " << kGlyphCount
    << ";\ninline constexpr int kFaceCount = " << faces.size()
    << ";\ninline constexpr signed char kPenUp = " << kPenUp
    << ";\n\n"
       "struct Glyph {\n  signed char left, right;  // advance = right - left\n"
       "  unsigned short first;      // index of the first x in kPoints\n"
       "  unsigned short count;      // number of x, y pairs\n};\n\n"
       "struct Face {\n  const char* name;\n  const char* source;\n"
       "  signed char min_y, max_y;  // ink extent over the face\n};\n\n";

  o << "inline constexpr signed char kPoints[] = {";
  std::vector<std::vector<unsigned>> first(faces.size());
  unsigned index = 0;
  int column = 0;
  for (std::size_t f = 0; f < faces.size(); ++f)
    for (const Glyph& g : faces[f].glyphs) {
      first[f].push_back(index);
      for (int v : g.points) {
        if (column++ % 24 == 0) o << "\n   ";
        o << ' ' << v << ',';
        ++index;
      }
    }
  o << "\n};\n\n";

  o << "inline constexpr Glyph kGlyphs[kFaceCount][kGlyphCount] = {\n";
  for (std::size_t f = 0; f < faces.size(); ++f) {
    o << "    {  // " << kFaces[f].name << "\n";
    for (std::size_t c = 0; c < faces[f].glyphs.size(); ++c) {
      const Glyph& g = faces[f].glyphs[c];
      o << "        {" << g.left << ", " << g.right << ", " << first[f][c] << ", " << g.points.size() / 2
        << "},\n";
    }
    o << "    },\n";
  }
  o << "};\n\n";

  o << "inline constexpr Face kFaces[kFaceCount] = {\n";
  for (std::size_t f = 0; f < faces.size(); ++f)
    o << "    {\"" << kFaces[f].name << "\", \"" << kFaces[f].file << "\", " << faces[f].min_y << ", "
      << faces[f].max_y << "},\n";
  o << "};\n\n}  // namespace stroked_fonts\n";
  return o.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: hershey_gen HERSHEY_DIR OUT.inc\n";
    return 2;
  }
  const std::string dir = argv[1], out = argv[2];
  std::vector<Face> faces;
  for (const FaceChoice& choice : kFaces) {
    Face face;
    if (!read_face(dir + "/" + choice.file + ".jhf", face)) return 1;
    faces.push_back(std::move(face));
  }
  std::size_t points = 0;
  for (const Face& f : faces)
    for (const Glyph& g : f.glyphs) points += g.points.size();
  if (points > 65535) {
    std::cerr << "hershey_gen: too many points for 16-bit indices\n";
    return 1;
  }

  const std::string text = emit(faces);
  const std::string tmp = out + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << text;
    o.flush();
    if (!o) {
      std::remove(tmp.c_str());
      std::cerr << "hershey_gen: cannot write " << tmp << "\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::remove(tmp.c_str());
    std::cerr << "hershey_gen: cannot rename " << tmp << " to " << out << "\n";
    return 1;
  }
  return 0;
}
