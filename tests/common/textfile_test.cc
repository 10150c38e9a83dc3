#include "common/textfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "common/fatal.h"
#include "common/host_file.h"

namespace common {
namespace {

namespace fs = std::filesystem;

class TextFileTest : public ::testing::Test {
 protected:
  fs::path path_ =
      fs::temp_directory_path() /
      ("textfile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void TearDown() override { fs::remove(path_); }

  std::vector<std::string> readAll() {
    LineReader reader;
    EXPECT_TRUE(reader.open(path_));
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    return lines;
  }
  void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
};

TEST_F(TextFileTest, ReadsLinesWithoutTheirEnds) {
  const std::string longLine(200000, 'x');
  write("a\r\nb\n\r\n\n" + longLine + "\r\nlast");
  const std::vector<std::string> expected = {"a", "b", "", "", longLine, "last"};
  EXPECT_EQ(readAll(), expected);
  write("");
  EXPECT_TRUE(readAll().empty());
  write("only\r\n");
  EXPECT_EQ(readAll(), std::vector<std::string>{"only"});
}

// A file written in pieces by another thread while it is read: every line
// comes whole, also one cut between two pieces, and the file ends where
// the writing stops, without a line end too.
TEST_F(TextFileTest, AGrowingFileIsReadAsItIsWritten) {
  struct Growing : GrowingFile {
    bool waitBeyond(uint64_t bytes) override {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return written > bytes || done; });
      return written > bytes;
    }
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t written = 0;
    bool done = false;
  } growing;
  const std::vector<std::string> pieces = {"first line\r\nsec", "ond line\r\n", "", "\r\n",
                                           std::string(100000, 'y') + "\r\nthe last"};
  std::FILE* out = openHostFile(path_, "wb");
  ASSERT_NE(out, nullptr);
  LineReader reader;
  ASSERT_TRUE(reader.open(path_));
  reader.follow(&growing);
  std::thread writer([&] {
    for (const std::string& piece : pieces) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::fwrite(piece.data(), 1, piece.size(), out);
      std::fflush(out);
      std::lock_guard<std::mutex> lock(growing.mutex);
      growing.written += piece.size();
      growing.changed.notify_all();
    }
    std::fclose(out);
    std::lock_guard<std::mutex> lock(growing.mutex);
    growing.done = true;
    growing.changed.notify_all();
  });
  std::vector<std::string> lines;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  writer.join();
  const std::vector<std::string> expected = {"first line", "second line", "",
                                             std::string(100000, 'y'), "the last"};
  EXPECT_EQ(lines, expected);
}

TEST_F(TextFileTest, ALineBeyondTheLongestIsFatal) {
  const std::string longest(kMaxLineLength, 'x');
  struct Case {
    std::string bytes;
    bool read;
  };
  const Case cases[] = {
      {longest + "\r\n", true},
      {longest + "x\n", false},
      {"a\n" + longest + "x", false},  // the last line, without a line end
  };
  for (const Case& c : cases) {
    write(c.bytes);
    LineReader reader;
    ASSERT_TRUE(reader.open(path_));
    std::string line;
    auto readToTheEnd = [&] {
      while (reader.next(line)) {
      }
    };
    if (c.read) {
      EXPECT_NO_THROW(readToTheEnd()) << c.bytes.size();
      EXPECT_EQ(line, longest);
    } else {
      EXPECT_THROW(readToTheEnd(), FatalError) << c.bytes.size();
    }
  }
}

TEST_F(TextFileTest, WritesCrLfLinesAndAppends) {
  OutFile out;
  ASSERT_TRUE(out.open(path_));
  out.line("one");
  out.line("");
  out.close();
  ASSERT_TRUE(out.open(path_, OutFile::Mode::Append));
  out.line("two");
  out.close();
  std::ifstream in(path_, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "one\r\n\r\ntwo\r\n");
}

// Lines are written a buffer at a time: many lines across the buffer's
// size, a line longer than it, and the lines of a file that a run leaves
// without closing it all reach the file in order.
TEST_F(TextFileTest, EveryLineReachesTheFileInOrder) {
  std::vector<std::string> expected;
  {
    OutFile out;
    ASSERT_TRUE(out.open(path_));
    for (int i = 0; i < 20000; ++i) expected.push_back("line " + std::to_string(i));
    expected.push_back(std::string(300000, 'y'));
    expected.push_back("after the long line");
    for (const std::string& line : expected) out.line(line);
    out.close();
    EXPECT_EQ(readAll(), expected);

    ASSERT_TRUE(out.open(path_, OutFile::Mode::Append));
    out.line("not closed");
  }  // the run ended early
  expected.push_back("not closed");
  EXPECT_EQ(readAll(), expected);
}

// A line given in parts is the parts joined, for a file as for any sink:
// empty parts, and parts that together outgrow the buffer, after lines
// that nearly fill it.
TEST_F(TextFileTest, ALineOfPartsIsThePartsJoined) {
  const std::string filler(65000, 'f');
  const std::string big(200000, 'z');
  OutFile out;
  common::StringSink sink;
  ASSERT_TRUE(out.open(path_));
  for (common::LineSink* to :
       {static_cast<common::LineSink*>(&out), static_cast<common::LineSink*>(&sink)}) {
    to->lineOf({"a", "", "b,", "c"});
    to->line(filler);
    to->lineOf({"", big, "!"});
    to->lineOf({});
  }
  out.close();
  const std::vector<std::string> expected = {"ab,c", filler, big + "!", ""};
  EXPECT_EQ(readAll(), expected);
  EXPECT_EQ(sink.text(), "ab,c\r\n" + filler + "\r\n" + big + "!\r\n\r\n");
}

TEST_F(TextFileTest, AFileThatCannotBeOpenedIsFatalWhereTheRunNeedsIt) {
  OutFile out;
  EXPECT_FALSE(out.open(path_ / "no" / "such" / "folder"));
  EXPECT_THROW(openOrFail(out, path_ / "no" / "folder"), FatalError);
  // An append continues a file; one that is gone is not made anew.
  EXPECT_THROW(openOrFail(out, path_, OutFile::Mode::Append), FatalError);
  EXPECT_FALSE(fs::exists(path_));
  LineReader reader;
  EXPECT_FALSE(reader.open(path_ / "missing"));
}

}  // namespace
}  // namespace common
