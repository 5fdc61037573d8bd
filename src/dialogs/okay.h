// The OKAY command: the type dialog, the stereogram on the screen and the
// question whether to export it.
#pragma once

#include <cstdint>

namespace tessaro {

extern std::int16_t invert;
extern std::int16_t RDSType;

void Okay(int background);
int GetRDStype();
void SaveRDS(int kindoffset);
// The working palette scaled to 8 bits, as the export writes it.
void RecalcCols();

}  // namespace tessaro
