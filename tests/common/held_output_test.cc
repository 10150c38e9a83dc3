#include "common/held_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/fatal.h"

namespace common {
namespace {

struct Lines : LineSink {
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// A console writing into the held stream, as a step's console does.
struct HeldRun {
  explicit HeldRun(size_t bound, bool allowed = true)
      : held([this, allowed] { allow(allowed); }, out, file, bound),
        console(held.stream(), noInput, held.stream()) {}

  void allow(bool allowed) {
    out << "[allowed]";
    ++allowCalls;
    if (!allowed) endRun(1);
  }

  std::ostringstream out;
  Lines file;
  int allowCalls = 0;
  HeldOutput held;
  std::istringstream noInput;
  Console console;
};

// Nothing comes out before the release; then what was held comes out in
// its order, after what `allow` wrote, and later output goes straight on.
TEST(HeldOutputTest, HeldOutputComesOutInOrderAfterTheRelease) {
  HeldRun run(1000);
  run.console.line("first");
  run.held.lines().line("note one");
  run.console.write("prompt ");
  run.held.lines().line("note two");
  EXPECT_EQ(run.out.str(), "");
  EXPECT_TRUE(run.file.lines.empty());

  run.held.release();
  run.held.release();  // once only
  EXPECT_EQ(run.allowCalls, 1);
  EXPECT_EQ(run.out.str(), "[allowed]first\r\nprompt ");
  EXPECT_EQ(run.file.lines, (std::vector<std::string>{"note one", "note two"}));

  run.console.line("after");
  run.held.lines().line("note three");
  EXPECT_EQ(run.out.str(), "[allowed]first\r\nprompt after\r\n");
  EXPECT_EQ(run.file.lines.back(), "note three");
}

// Output past the bound releases what is held at once, from the console or
// from the file, and goes straight on.
TEST(HeldOutputTest, OutputPastTheBoundReleasesAtOnce) {
  HeldRun console(10);
  console.console.line("12345");
  EXPECT_EQ(console.allowCalls, 0);
  console.console.line("67890");  // 14 bytes held
  EXPECT_EQ(console.allowCalls, 1);
  EXPECT_EQ(console.out.str(), "[allowed]12345\r\n67890\r\n");

  HeldRun file(10);
  file.console.line("abc");
  file.held.lines().line("a note of 11");
  EXPECT_EQ(file.allowCalls, 1);
  EXPECT_EQ(file.out.str(), "[allowed]abc\r\n");
  EXPECT_EQ(file.file.lines, std::vector<std::string>{"a note of 11"});
}

// When `allow` ends the run, the end passes through the write that
// released, and nothing held ever comes out.
TEST(HeldOutputTest, AnEndOfTheRunOnReleasePassesThroughTheWrite) {
  HeldRun run(10, false);
  run.held.lines().line("held note");
  EXPECT_THROW(run.console.line("this passes the bound"), RunEnded);
  EXPECT_EQ(run.out.str(), "[allowed]");
  EXPECT_TRUE(run.file.lines.empty());
  run.held.release();  // the run is over: nothing more
  EXPECT_EQ(run.allowCalls, 1);
  EXPECT_EQ(run.out.str(), "[allowed]");
}

}  // namespace
}  // namespace common
