#include <gtest/gtest.h>

// A test program of the runner's own small bundle: one test passes, the other fails, or skips itself.
TEST(Fixture, Passes)
{
    SUCCEED();
}

#ifdef QUORVANE_FIXTURE_FAILS
TEST(Fixture, Fails)
{
    FAIL() << "the fixture's planted failure";
}
#else
TEST(Fixture, Skips)
{
    GTEST_SKIP() << "the fixture's planted skip";
}
#endif
