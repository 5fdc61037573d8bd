// A mapped input file that another program truncates while it is read
// must give a failed read, not a dead process.
#include "base/file_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/run.h"

namespace {

struct Sum {
  const base::FileBytes* bytes;
  unsigned long total = 0;
};

void add_up(void* context) {
  auto& s = *static_cast<Sum*>(context);
  for (std::size_t i = 0; i < s.bytes->size(); ++i) s.total += s.bytes->data()[i];
}

TEST(FileBytes, ReadsTheStretchAndSurvivesTheFileShrinking) {
  support::TempDir dir;
  const std::string content(20000, '\x03');
  const int fd = open(dir.write("depth.tga", content).c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  for (const bool shrink : {false, true}) {
    base::FileBytes bytes;
    ASSERT_TRUE(bytes.map(fd, 5000, 15000));  // not at a page boundary
    ASSERT_EQ(bytes.size(), 15000u);
    if (shrink) {
      ASSERT_EQ(ftruncate(fd, 0), 0);
    }
    Sum sum{&bytes};
    EXPECT_EQ(base::FileBytes::guarded(add_up, &sum), !shrink);
    if (!shrink) {
      EXPECT_EQ(sum.total, 3u * 15000);
    }
  }
  close(fd);
}

}  // namespace
