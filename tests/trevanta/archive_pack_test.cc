// Packing a folder: every file comes back from the archive byte for byte,
// whatever its size against the pieces it is deflated in, and the archive
// is a standard zip. A file that is still the one expanded from a member of
// the input archive gets that member's data as the input holds them; any
// change to the file or to the input archive since the expansion, and data
// that would not make a sound member, make it deflated again.
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "common/host_file.h"
#include "common/textfile.h"
#include "program_support.h"
#include "trevanta/archive/archive.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::projectLikeText;
using testing_support::rawMember;
using testing_support::readFile;
using testing_support::readZip;
using testing_support::ScratchDir;
using testing_support::writeFile;
using testing_support::writeZip;
using testing_support::ZipEntries;

constexpr size_t kMiB = size_t{1} << 20;

std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(random()));
  return bytes;
}

TEST(ArchiveTest, FilesOfEverySizeComeBackWhole) {
  ScratchDir dir;
  const fs::path folder = dir.path() / "PLANT";
  ZipEntries files = {
      {"empty.txt", ""},
      {"one.txt", "x"},
      {"unitpro.xef", projectLikeText(5 * kMiB + 123, 1)},  // several pieces and a short one
      {"orig_unitpro.xef", projectLikeText(2 * kMiB, 2)},   // whole pieces only
      {"DTM/binary.bin", randomBytes(kMiB + 7, 3)},         // does not deflate at all
  };
  for (const auto& [name, content] : files) {
    fs::create_directories((folder / name).parent_path());
    writeFile(folder / name, content);
  }

  std::string error;
  const fs::path archive = dir.path() / "PLANT_MBP.zef";
  ASSERT_TRUE(compressFolder(folder, archive, error)) << error;

  ZipEntries packed = readZip(archive);
  files.emplace_back("DTM/", "");
  std::sort(files.begin(), files.end());
  std::sort(packed.begin(), packed.end());
  ASSERT_EQ(packed.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(packed[i].first, files[i].first);
    EXPECT_TRUE(packed[i].second == files[i].second) << files[i].first;
  }
  EXPECT_LT(fs::file_size(archive), 4 * kMiB);  // the text is deflated

  testing_support::expectStandardZip(archive);
}

// Every member of `archive` is the file of its name in `folder`, and every
// file is a member.
void expectFolderPacked(const fs::path& archive, const fs::path& folder) {
  size_t files = 0;
  for (const auto& [name, content] : readZip(archive)) {
    if (name.back() == '/') continue;
    ++files;
    EXPECT_TRUE(content == readFile(folder / name)) << name;
  }
  size_t inFolder = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) ++inFolder;
  }
  EXPECT_EQ(files, inFolder);
  testing_support::expectStandardZip(archive);
}

// Makes the member `name` of the zip at `path` a stored one.
void storeMember(const fs::path& path, const std::string& name) {
  int error = 0;
  zip_t* archive = zip_open(common::utf8Of(path).c_str(), 0, &error);
  ASSERT_NE(archive, nullptr);
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  ASSERT_GE(index, 0);
  ASSERT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0),
            0);
  ASSERT_EQ(zip_close(archive), 0);
}

// Moves the time the file was last written 10 s on, as any later write on a
// file system of coarse times would.
void touchLater(const fs::path& path) {
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(10));
}

// Writes `content` over the file's own bytes: the same file, changed.
void rewriteInPlace(const fs::path& path, const std::string& content) {
  std::FILE* file = common::openHostFile(path, "r+b");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
  std::fclose(file);
}

// A run's working folder beside its input archive.
struct Expansion {
  ScratchDir dir;
  fs::path input = dir.path() / "plant.zef";
  fs::path folder = dir.path() / "PLANT";
  fs::path output = dir.path() / "PLANT_MBP.zef";
  ExpandedArchive expanded;
  std::string error;
};

// The members that the run leaves as they were (the original project under
// its new name, the other members) are written with the input's data: the
// same bytes, CRC and method (a stored one stays stored); the files that the
// run writes are deflated.
TEST(ArchiveTest, UnchangedMembersKeepTheirCompressedData) {
  Expansion run;
  writeZip(run.input, {{"unitpro.xef", projectLikeText(300 << 10, 6)},
                       {"props.xml", projectLikeText(20 << 10, 7)},
                       {"DTM/", ""},
                       {"DTM/picture.bin", randomBytes(64 << 10, 8)}});
  storeMember(run.input, "DTM/picture.bin");
  ASSERT_TRUE(run.expanded.expand(run.input, run.folder, run.error)) << run.error;
  ASSERT_TRUE(run.expanded.moveFileOver(run.folder / "unitpro.xef", run.folder / "orig_unitpro.xef",
                                        run.error))
      << run.error;
  writeFile(run.folder / "m_unitpro.xef", projectLikeText(310 << 10, 9));
  ASSERT_TRUE(run.expanded.moveFileOver(run.folder / "m_unitpro.xef", run.folder / "unitpro.xef",
                                        run.error))
      << run.error;
  writeFile(run.folder / "convertnotes.txt", projectLikeText(30 << 10, 10));
  ASSERT_TRUE(compressFolder(run.folder, run.output, run.error, &run.expanded)) << run.error;

  const std::pair<const char*, const char*> copied[] = {
      {"orig_unitpro.xef", "unitpro.xef"},
      {"props.xml", "props.xml"},
      {"DTM/picture.bin", "DTM/picture.bin"},
  };
  for (const auto& [packedName, inputName] : copied) {
    const auto packed = rawMember(run.output, packedName);
    const auto input = rawMember(run.input, inputName);
    EXPECT_TRUE(packed.data == input.data) << packedName;
    EXPECT_EQ(packed.crc, input.crc) << packedName;
    EXPECT_EQ(packed.method, input.method) << packedName;
  }
  EXPECT_EQ(rawMember(run.output, "DTM/picture.bin").method, ZIP_CM_STORE);
  EXPECT_EQ(rawMember(run.output, "unitpro.xef").method, ZIP_CM_DEFLATE);
  EXPECT_EQ(rawMember(run.output, "convertnotes.txt").method, ZIP_CM_DEFLATE);
  expectFolderPacked(run.output, run.folder);
}

// Whether the input's data are copied when the working file or the input
// archive changed after the expansion. A change of the file's size or of
// its time alone is enough to deflate it again, and so is a rewrite in place
// that kept the size and set the time back, before or after the rename that
// the run makes of the project: the change time shows it. The archive is
// read through the handle it was expanded from, so another file given its
// name is never read; the expanded one loses its name then, which moves its
// change time on where the system lets the rename happen.
TEST(ArchiveTest, CompressedDataAreCopiedOnlyWhileFileAndArchiveAreUnchanged) {
  enum class Change {
    FileRewritten,
    FileRewrittenTimeSetBack,
    FileRewrittenTimeSetBackBeforeRename,
    FileReplaced,
    FileGrown,
    FileTouched,
    ArchiveRewritten,
    ArchiveRewrittenTimeSetBack,
    ArchiveRenamedOver
  };
  struct Case {
    const char* what;
    Change change;
    bool projectCopied;
    bool propsCopied;
  };
  const Case cases[] = {
      {"the project rewritten in place later", Change::FileRewritten, false, true},
      {"the project rewritten in place, its time set back", Change::FileRewrittenTimeSetBack, false,
       true},
      {"the project rewritten in place before the rename, its time set back",
       Change::FileRewrittenTimeSetBackBeforeRename, false, true},
      {"the project replaced by a file of the same size", Change::FileReplaced, false, true},
      {"the project grown by a byte, its time set back", Change::FileGrown, false, true},
      {"the project's time alone moved on", Change::FileTouched, false, true},
      {"the archive rewritten in place later", Change::ArchiveRewritten, false, false},
      {"the archive rewritten in place, its time set back", Change::ArchiveRewrittenTimeSetBack,
       false, false},
      {"another archive renamed over the input", Change::ArchiveRenamedOver, false, false},
  };
  const std::string project = projectLikeText(200 << 10, 11);
  const std::string other = projectLikeText(200 << 10, 12);
  const std::string props = projectLikeText(10 << 10, 13);
  for (const Case& c : cases) {
    Expansion run;
    writeZip(run.input, {{"unitpro.xef", project}, {"props.xml", props}});
    const fs::path original = run.dir.path() / "original.zef";
    fs::copy_file(run.input, original);
    const fs::path another = run.dir.path() / "another.zef";
    writeZip(another, {{"props.xml", other}, {"unitpro.xef", other}});
    storeMember(another, "unitpro.xef");
    ASSERT_TRUE(run.expanded.expand(run.input, run.folder, run.error)) << run.error;
    // File times may move on only every few milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (c.change == Change::FileRewrittenTimeSetBackBeforeRename) {
      testing_support::rewriteKeepingTime(run.folder / "unitpro.xef", other);
    }
    ASSERT_TRUE(run.expanded.moveFileOver(run.folder / "unitpro.xef",
                                          run.folder / "orig_unitpro.xef", run.error))
        << run.error;

    const fs::path kept = run.folder / "orig_unitpro.xef";
    bool copiedAfterAll = false;  // the system refused to rename over the input
    switch (c.change) {
      case Change::FileRewritten:
        rewriteInPlace(kept, other);
        touchLater(kept);
        break;
      case Change::FileRewrittenTimeSetBack:
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        testing_support::rewriteKeepingTime(kept, other);
        break;
      case Change::FileRewrittenTimeSetBackBeforeRename:
        break;
      case Change::FileReplaced:
        writeFile(run.folder / "new.xef", other);
        fs::rename(run.folder / "new.xef", kept);
        break;
      case Change::FileGrown: {
        const auto written = fs::last_write_time(kept);
        rewriteInPlace(kept, project + "\n");
        fs::last_write_time(kept, written);
        break;
      }
      case Change::FileTouched:
        touchLater(kept);
        break;
      case Change::ArchiveRewritten:
        writeFile(run.input, readFile(another));  // emptied and written: the same file
        touchLater(run.input);
        break;
      case Change::ArchiveRewrittenTimeSetBack: {
        // The project's data changed in one byte: copied, they would not
        // match their CRC.
        std::string bytes = readFile(run.input);
        const std::string data = rawMember(original, "unitpro.xef").data;
        bytes[bytes.find(data) + data.size() / 2] ^= 0x55;
        testing_support::rewriteKeepingTime(run.input, bytes);
        break;
      }
      case Change::ArchiveRenamedOver: {
        // Windows may refuse to give the name of an open file to another;
        // the archive that packing reads is the same either way.
        std::error_code refused;
        fs::rename(another, run.input, refused);
        copiedAfterAll = static_cast<bool>(refused);
        break;
      }
    }
    ASSERT_TRUE(compressFolder(run.folder, run.output, run.error, &run.expanded))
        << c.what << ": " << run.error;
    EXPECT_EQ(
        rawMember(run.output, "orig_unitpro.xef").data == rawMember(original, "unitpro.xef").data,
        c.projectCopied || copiedAfterAll)
        << c.what;
    EXPECT_EQ(rawMember(run.output, "props.xml").data == rawMember(original, "props.xml").data,
              c.propsCopied || copiedAfterAll)
        << c.what;
    SCOPED_TRACE(c.what);
    expectFolderPacked(run.output, run.folder);
  }
}

// `text` deflated as one raw stream, ended with `flush`.
std::string deflated(const std::string& text, int flush) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, flush), flush == Z_FINISH ? Z_STREAM_END : Z_OK);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// A member's data written as they are, recorded as deflated with the given
// CRC and size.
class RawDeflated {
 public:
  static zip_source_t* create(zip_t* archive, std::string data, uint32_t crc, uint64_t size) {
    auto* raw = new RawDeflated{std::move(data), crc, size};
    zip_source_t* source = zip_source_function(archive, &RawDeflated::callback, raw);
    if (source == nullptr) delete raw;
    return source;
  }

 private:
  RawDeflated(std::string data, uint32_t crc, uint64_t size)
      : data_(std::move(data)), crc_(crc), size_(size) {}

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* raw = static_cast<RawDeflated*>(state);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        raw->at_ = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        const size_t n = std::min<size_t>(length, raw->data_.size() - raw->at_);
        std::memcpy(data, raw->data_.data() + raw->at_, n);
        raw->at_ += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        st->size = raw->size_;
        st->crc = raw->crc_;
        st->comp_method = ZIP_CM_DEFLATE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_FREE:
        delete raw;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS,
                                              -1);
      default:
        return -1;
    }
  }

  std::string data_;
  uint32_t crc_;
  uint64_t size_;
  size_t at_ = 0;
};

// Deflated data of the input as a hostile or broken writer may leave them.
// Those that expand as the text go into the new archive only when they are
// exactly one deflate stream; otherwise the text is deflated again, so the
// new archive never holds data that a reader could take for less or more.
// Those whose CRC, size or stream is wrong are refused as before.
TEST(ArchiveTest, DeflatedDataThatMakeNoSoundMemberAreDeflatedAgain) {
  const std::string text = projectLikeText(100 << 10, 14);
  const std::string stream = deflated(text, Z_FINISH);
  const auto crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  struct Case {
    const char* what;
    std::string data;
    uint32_t crc;
    uint64_t size;
    const char* refusal;  // empty: expanded
    bool copied;
  };
  const Case cases[] = {
      {"one deflate stream", stream, crc, text.size(), "", true},
      {"bytes after the end of the stream", stream + "trailing bytes", crc, text.size(), "", false},
      {"a stream without its end", deflated(text, Z_SYNC_FLUSH), crc, text.size(), "", false},
      {"a wrong CRC", stream, crc ^ 1u, text.size(), "CRC error", false},
      {"a wrong size", stream, crc, text.size() + 1, "Zip archive inconsistent", false},
      {"no deflate stream", std::string(4, '\xff') + stream, crc, text.size(),
       "Zlib error: data error", false},
  };
  for (const Case& c : cases) {
    Expansion run;
    writeZip(run.input, {{"unitpro.xef", "<project/>"}});
    int error = 0;
    zip_t* archive = zip_open(common::utf8Of(run.input).c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    zip_source_t* source = RawDeflated::create(archive, c.data, c.crc, c.size);
    ASSERT_GE(zip_file_add(archive, "raw.xml", source, 0), 0);
    ASSERT_EQ(zip_close(archive), 0);

    const bool expanded = run.expanded.expand(run.input, run.folder, run.error);
    if (*c.refusal != '\0') {
      EXPECT_FALSE(expanded) << c.what;
      EXPECT_EQ(run.error, c.refusal) << c.what;
      continue;
    }
    ASSERT_TRUE(expanded) << c.what << ": " << run.error;
    EXPECT_TRUE(readFile(run.folder / "raw.xml") == text) << c.what;
    ASSERT_TRUE(compressFolder(run.folder, run.output, run.error, &run.expanded))
        << c.what << ": " << run.error;
    EXPECT_EQ(rawMember(run.output, "raw.xml").data == c.data, c.copied) << c.what;
    EXPECT_EQ(rawMember(run.output, "raw.xml").crc, crc) << c.what;
    SCOPED_TRACE(c.what);
    expectFolderPacked(run.output, run.folder);
  }
}

// Writes `lines` lines of `width` characters (and CR LF) to `path`, told
// to `expanded` for the packing into `archive` as the file is opened.
void writeWatched(ExpandedArchive& expanded, const fs::path& archive, const fs::path& path,
                  size_t lines, size_t width) {
  common::OutFile file;
  ASSERT_TRUE(file.open(path));
  expanded.deflateAsWritten(file, archive);
  for (size_t i = 0; i < lines; ++i) {
    std::string line = std::to_string(i) + " <variables name=\"V" + std::to_string(i * 7) + "\">";
    line.resize(width, static_cast<char>('a' + i % 26));
    file.line(line);
  }
  file.close();
}

// Renames `from` over `to`. Windows refuses while `to` is open, as a file
// deflated while written is until its last piece is made.
void renameOverWhenFree(const fs::path& from, const fs::path& to) {
  std::error_code error;
  for (int tries = 0; tries < 500; ++tries) {
    fs::rename(from, to, error);
    if (!error) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FAIL() << "cannot rename over " << to << ": " << error.message();
}

// The files beside the working folder: the input, the folder and the new
// archive, and no temporary folder left.
void expectNothingElseBeside(const Expansion& run) {
  for (const auto& entry : fs::directory_iterator(run.dir.path())) {
    const fs::path name = entry.path().filename();
    EXPECT_TRUE(name == "plant.zef" || name == "PLANT" || name == "PLANT_MBP.zef") << name;
  }
}

// A file that the run writes can be deflated while it is written: the new
// archive then holds it whole, whatever its size against the pieces (none,
// less than one, whole pieces only, several and a short one), also when it
// was renamed before the packing, and no temporary file stays behind.
TEST(ArchiveTest, FilesDeflatedWhileWrittenComeBackWhole) {
  Expansion run;
  writeZip(run.input, {{"unitpro.xef", projectLikeText(50 << 10, 15)}});
  ASSERT_TRUE(run.expanded.expand(run.input, run.folder, run.error)) << run.error;
  struct Case {
    const char* name;
    size_t lines;
    size_t width;
  };
  const Case cases[] = {
      {"empty.txt", 0, 0},
      {"short.txt", 10, 50},
      {"whole.txt", 2048, 1022},  // 2 MiB with the line ends
      {"m_unitpro.xef", 3500, 1021},
  };
  for (const Case& c : cases) {
    writeWatched(run.expanded, run.output, run.folder / c.name, c.lines, c.width);
  }
  EXPECT_EQ(fs::file_size(run.folder / "whole.txt"), 2 * kMiB);
  ASSERT_TRUE(run.expanded.moveFileOver(run.folder / "unitpro.xef", run.folder / "orig_unitpro.xef",
                                        run.error))
      << run.error;
  ASSERT_TRUE(run.expanded.moveFileOver(run.folder / "m_unitpro.xef", run.folder / "unitpro.xef",
                                        run.error))
      << run.error;
  ASSERT_TRUE(compressFolder(run.folder, run.output, run.error, &run.expanded)) << run.error;
  expectFolderPacked(run.output, run.folder);
  EXPECT_EQ(rawMember(run.output, "unitpro.xef").method, ZIP_CM_DEFLATE);
  expectNothingElseBeside(run);
}

// What was deflated while the file was written is taken only for the file
// as it was closed. A change of its size or time, another file in its place,
// or a rewrite in place with its time set back, before or after the run
// renamed it, has it deflated again.
TEST(ArchiveTest, FilesDeflatedWhileWrittenAreTakenOnlyAsTheyWereClosed) {
  enum class Change {
    None,
    RewrittenTimeSetBack,
    RenamedRewrittenTimeSetBack,
    RewrittenLater,
    Replaced
  };
  struct Case {
    const char* what;
    Change change;
    bool piecesTaken;
  };
  const Case cases[] = {
      {"unchanged", Change::None, true},
      {"rewritten in place, its time set back", Change::RewrittenTimeSetBack, false},
      {"renamed by the run, then rewritten in place, its time set back",
       Change::RenamedRewrittenTimeSetBack, false},
      {"rewritten in place later", Change::RewrittenLater, false},
      {"replaced by a file of the same size", Change::Replaced, false},
  };
  for (const Case& c : cases) {
    Expansion run;
    writeZip(run.input, {{"unitpro.xef", "<project/>"}});
    ASSERT_TRUE(run.expanded.expand(run.input, run.folder, run.error)) << run.error;
    const fs::path notes = run.folder / "notes.txt";
    const fs::path before = run.folder / "m_notes.txt";  // the name it is written under
    const bool renamed = c.change == Change::RenamedRewrittenTimeSetBack;
    writeWatched(run.expanded, run.output, renamed ? before : notes, 1500, 1000);
    if (renamed) {
      ASSERT_TRUE(run.expanded.moveFileOver(before, notes, run.error)) << run.error;
    }
    const std::string written = readFile(notes);
    const std::string other = projectLikeText(written.size(), 16);
    // File times may move on only every few milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    switch (c.change) {
      case Change::None:
        break;
      case Change::RewrittenTimeSetBack:
      case Change::RenamedRewrittenTimeSetBack:
        testing_support::rewriteKeepingTime(notes, other);
        break;
      case Change::RewrittenLater:
        rewriteInPlace(notes, other);
        touchLater(notes);
        break;
      case Change::Replaced:
        writeFile(run.folder / "new.txt", other);
        renameOverWhenFree(run.folder / "new.txt", notes);
        break;
    }
    ASSERT_TRUE(compressFolder(run.folder, run.output, run.error, &run.expanded))
        << c.what << ": " << run.error;
    std::string packed;
    for (const auto& [name, content] : readZip(run.output)) {
      if (name == "notes.txt") packed = content;
    }
    EXPECT_EQ(packed == written, c.piecesTaken) << c.what;
    EXPECT_TRUE(packed == readFile(notes)) << c.what;
    testing_support::expectStandardZip(run.output);
    expectNothingElseBeside(run);
  }
}

// A run that ends before the packing leaves no temporary folder beside the
// archive it would have made.
TEST(ArchiveTest, AnEndedRunLeavesNoTemporaryFolder) {
  Expansion run;
  writeZip(run.input, {{"unitpro.xef", "<project/>"}});
  {
    ExpandedArchive expanded;
    ASSERT_TRUE(expanded.expand(run.input, run.folder, run.error)) << run.error;
    common::OutFile file;
    ASSERT_TRUE(file.open(run.folder / "m_unitpro.xef"));
    expanded.deflateAsWritten(file, run.output);
    for (int i = 0; i < 30000; ++i) file.line(projectLikeText(100, static_cast<unsigned>(i)));
  }
  expectNothingElseBeside(run);
}

}  // namespace
}  // namespace trevanta
