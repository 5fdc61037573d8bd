// The OKAY command: type dialog, generator, Super Color pattern, export.
#pragma once

#include <cstdint>

namespace tessaro {

extern std::int16_t invert;
extern std::int16_t RDSType;

void Okay(int background);
int GetRDStype();
void GetNewCol(std::int16_t& colorandage);

void SaveRDS(int kindoffset);
void RecalcCols();
void CalcCols(std::int16_t pal[16][3], int a);

}  // namespace tessaro
