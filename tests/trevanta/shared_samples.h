// The real exported projects that some tests read, in SHARED_SAMPLES_DIR
// (the shared samples beside the repository), which the repository does not
// hold. Outside CI a test without its sample skips itself and says why;
// where CI runs (CI=true in the environment) a missing sample fails the
// test, so that no test passes there without having read what it checks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

inline bool runningInCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

/// Records that the sample `what` is missing: a failure of the test where
/// CI runs, nothing elsewhere (the caller then skips).
inline void missingSample(const std::string& what) {
  if (runningInCi()) ADD_FAILURE() << "sample missing where CI runs: " << what;
}

/// Whether the sample file or folder `path` is there; see missingSample.
inline bool sampleIsThere(const std::filesystem::path& path) {
  if (std::filesystem::exists(path)) return true;
  missingSample(path.string());
  return false;
}

}  // namespace testing_support
