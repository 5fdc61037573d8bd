// Names for the cases of parameterised tests, so that a failing case is
// reported by what it is rather than by the bytes of its parameter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace support {

// `text` made fit for a test name: letters and digits kept, every run of
// other characters one '_', none at the ends. A text of signs only is
// spelled by its character codes ("#" gives "Code23"), "" gives "Empty".
std::string name_part(std::string_view text);

// name_part(text) followed by the case's index, unique within a table even
// when two texts differ only in their punctuation.
std::string case_name(std::size_t index, std::string_view text);

}  // namespace support
