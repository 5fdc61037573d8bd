/*
 * Checks that opening an input file yields its size and content, and that a path which cannot
 * serve as input is refused with a code telling why. Both ways in, open_input_file and
 * read_input_head, are held to the same codes and messages or counts on files made in a temporary
 * directory.
 */
#include "base/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/deadline.h"
#include "support/run.h"

namespace {

TEST(InputFile, OpensARegularFileWithItsSize) {
  support::TempDir dir;
  dir.write("DEPTH.TGA", "0123456789");
  auto file = base::open_input_file((dir / "DEPTH.TGA").string());
  ASSERT_TRUE(file) << file.error().message();
  EXPECT_EQ(file->size, 10u);
  const auto bytes = base::read_whole(*file);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "0123456789");

  std::uint8_t head[4] = {};
  const auto got = base::read_input_head((dir / "DEPTH.TGA").string(), head, sizeof head);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 4u);
  EXPECT_EQ(std::string(head, head + 4), "0123");
  // A file shorter than the buffer is no error: 2 bytes arrive in room for 4, and only the
  // returned count tells how much of the buffer is new.
  dir.write("TWO", "ab");
  const auto short_head = base::read_input_head((dir / "TWO").string(), head, sizeof head);
  ASSERT_TRUE(short_head);
  EXPECT_EQ(*short_head, 2u);
}

// A caller tells the failures apart by the code: the errno of the open, or
// kNotRegularFile; a FIFO nobody writes to is refused at once.
TEST(InputFile, SaysWhyAndNeverWaits) {
  support::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0600), 0);
  struct Case {
    std::string path;
    int code;
    std::string message;
  } cases[] = {
      {(dir / "MISSING").string(), ENOENT, std::string("cannot open: ") + std::strerror(ENOENT)},
      {dir.path().string(), base::kNotRegularFile, "not a regular file"},
      {(dir / "FIFO").string(), base::kNotRegularFile, "not a regular file"},
      {"/dev/null", base::kNotRegularFile, "not a regular file"},
  };
  for (const Case& c : cases) {
    // A plain blocking open of a FIFO without a writer would hang, so a deadline guards each case.
    // The ASSERTs sit in a lambda and leave only that, so the remaining cases still run.
    support::within_seconds(10, [&] {
      const auto file = base::open_input_file(c.path);
      ASSERT_FALSE(file) << c.path;
      EXPECT_EQ(file.error().code(), c.code) << c.path;
      EXPECT_EQ(file.error().message(), c.message) << c.path;
      std::uint8_t head[4];
      const auto got = base::read_input_head(c.path, head, sizeof head);
      ASSERT_FALSE(got) << c.path;
      EXPECT_EQ(got.error().code(), c.code) << c.path;
    });
  }
}

}  // namespace
