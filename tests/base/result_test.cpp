/*
 * Checks that an error keeps its message and code on its way up through several callers, and that
 * a result can hold a value that cannot be copied. Small helpers form the chain: one digit is
 * parsed, a sum adds context to a failure, and an outer function passes it on.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

base::Result<int> parse_digit(char c) {
  if (c < '0' || c > '9') return base::Error(std::string("not a digit: ") + c);
  return c - '0';
}

base::Result<> sum_digits(const std::string& s, int& sum) {
  sum = 0;
  for (char c : s) {
    auto d = parse_digit(c);
    // On failure the sum keeps what was added so far: "1x3" leaves 1.
    if (!d) return d.error().context("in \"" + s + "\"");
    sum += *d;
  }
  return {};
}

base::Result<> check_all(const std::string& s) {
  int sum = 0;
  BASE_TRY(sum_digits(s, sum));
  return {};
}

TEST(Result, CarriesTheValueOrTheMessageWithItsContext) {
  int sum = -1;
  ASSERT_TRUE(sum_digits("123", sum).ok());
  EXPECT_EQ(sum, 6);
  const auto failed = sum_digits("1x3", sum);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message(), "in \"1x3\": not a digit: x");
  EXPECT_EQ(check_all("9y").error().message(), "in \"9y\": not a digit: y");
  EXPECT_TRUE(check_all("42").ok());
}

TEST(Result, KeepsTheCodeThroughContext) {
  // Each context goes in front, so the one added last is read first.
  const base::Error e = base::Error("cannot open: gone", 2).context("depth.png").context("frame 3");
  EXPECT_EQ(e.message(), "frame 3: depth.png: cannot open: gone");
  EXPECT_EQ(e.code(), 2);
  EXPECT_EQ(e.with_code(1).code(), 1);
  EXPECT_EQ(base::Error("plain").code(), 0);
}

TEST(Result, HoldsMoveOnlyValues) {
  base::Result<std::unique_ptr<int>> r = std::make_unique<int>(7);
  ASSERT_TRUE(r);
  // The result must be moved from, since a unique_ptr cannot be copied out.
  const std::unique_ptr<int> p = std::move(r).value();
  EXPECT_EQ(*p, 7);
}

}  // namespace
