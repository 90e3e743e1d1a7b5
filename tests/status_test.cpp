#include "base/status.h"

#include <gtest/gtest.h>

namespace tickerhouse {

TEST(Status, OkHasNoReasonAndAnErrorKeepsItsOwn) {
  EXPECT_TRUE(Status::OK().ok());
  EXPECT_TRUE(Status().ok());
  EXPECT_EQ(Status::OK().reason(), "");
  const Status failed = Status::Error("No space left on device");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.reason(), "No space left on device");
  // An error without words is still an error.
  EXPECT_FALSE(Status::Error("").ok());
}

}  // namespace tickerhouse
