// The archive steps of Windows start their lines through the command
// interpreter and wait for each. Without PowerShell (as under wine) the
// expansion cannot happen: the stale project is gone all the same, the del
// line has deleted the .zip, and the step fails.
#include <gtest/gtest.h>

#include "program_support.h"
#include "trevanta/archive_steps.h"
#include "trevanta/run_names.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::writeFile;

TEST(WindowsArchiveStepsTest, LinesRunThroughTheCommandInterpreterOneAfterAnother) {
  testing_support::ScratchDir dir;
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  fs::create_directories("PLANT");
  writeFile("PLANT.zef", "no archive");
  writeFile("PLANT.zip", "left beside the archive");
  writeFile("PLANT\\unitpro.xef", "earlier project");

  const std::unique_ptr<ArchiveSteps> steps = makeHostArchiveSteps();
  std::string error;
  const bool expanded = steps->expand(
      expandStep(splitRunNames("PLANT.ZEF"), "PLANT.ZEF", "PLANT"), [](const std::string&) {},
      error);
  const bool zipLeft = fs::exists("PLANT.zip");
  const bool projectLeft = fs::exists("PLANT\\unitpro.xef");
  fs::current_path(previous);

  EXPECT_FALSE(expanded);
  EXPECT_EQ(error, "no unitpro.xef in the working folder after the expansion");
  EXPECT_FALSE(zipLeft);
  EXPECT_FALSE(projectLeft);
}

}  // namespace
}  // namespace trevanta
