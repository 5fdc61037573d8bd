// Placeholder until the generator is written: emits no glyph tables.
#include <cstdio>
int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::FILE* f = std::fopen(argv[2], "w");
  if (!f) return 1;
  std::fputs("// no fonts yet\n", f);
  return std::fclose(f) == 0 ? 0 : 1;
}
