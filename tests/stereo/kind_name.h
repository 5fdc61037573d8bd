// The stereogram kinds by name, for naming test cases.
#pragma once

#include <string>

#include "stereo/generator.h"

namespace stereotest {

inline std::string kind_name(int kindoffset) {
  using namespace tessaro;
  switch (kindoffset) {
    case kKindBlackWhite:
      return "BlackWhite";
    case kKind4Color:
      return "FourColor";
    case kKind16Color:
      return "SixteenColor";
    case kKindSuperColor:
      return "SuperColor";
  }
  return "Kind" + std::to_string(kindoffset);
}

}  // namespace stereotest
