// Loading and saving depth maps.
#pragma once

namespace tessaro {

void loadimage();
int Save();  // 0 only when the user answered N

}  // namespace tessaro
