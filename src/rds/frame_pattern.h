// Numbered frame files named by a printf pattern: "depth%04d.png" names
// depth0000.png, depth0001.png... ("%%" is a percent sign).
#pragma once

#include <string>

namespace rds {

// Whether `name` holds exactly one frame-number field: %d, %Nd or %0Nd
// (N up to 2 digits), any other "%" being "%%".
bool is_frame_pattern(const std::string& name);

// The file name of frame `number` (a pattern is_frame_pattern takes).
std::string frame_file_name(const std::string& pattern, long long number);

}  // namespace rds
