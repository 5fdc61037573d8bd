// The cores a process may use are those of its affinity mask, not all the
// machine has: threads sized to the machine would take turns on them.
#include "base/usable_cores.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace {

TEST(UsableCores, AreThoseOfTheAffinityMask) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(base::usable_cores(), CPU_COUNT(&all));
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one core: nothing to narrow";
  // Narrowed to one core (this thread only, put back afterwards).
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int narrowed = base::usable_cores();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(narrowed, 1);
}

}  // namespace
