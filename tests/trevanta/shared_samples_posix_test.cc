// A missing sample project fails a test where CI runs and only skips it
// elsewhere.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "trevanta/shared_samples.h"

namespace testing_support {
namespace {

// Sets CI for the test's length and restores what it was.
class CiVariable {
 public:
  explicit CiVariable(const char* value) {
    if (const char* old = std::getenv("CI")) old_ = old;
    if (value != nullptr) {
      setenv("CI", value, 1);
    } else {
      unsetenv("CI");
    }
  }
  ~CiVariable() {
    if (old_) {
      setenv("CI", old_->c_str(), 1);
    } else {
      unsetenv("CI");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(SharedSamplesTest, AMissingSampleFailsOnlyWhereCiRuns) {
  {
    const CiVariable ci("true");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(sampleIsThere("/no/such/sample.xef")),
                            "sample missing where CI runs: /no/such/sample.xef");
  }
  for (const char* value : {static_cast<const char*>(nullptr), "false", "1"}) {
    const CiVariable ci(value);
    EXPECT_FALSE(sampleIsThere("/no/such/sample.xef"));  // no failure: the caller skips
  }
  const CiVariable ci("true");
  EXPECT_TRUE(sampleIsThere(TEST_SOURCE_DIR));
}

}  // namespace
}  // namespace testing_support
