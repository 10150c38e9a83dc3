// Whole conversions of the example project under names that a project or
// an operator may give, which must change nothing in the converted project
// but the text of the name itself: the archive's name, written into the
// generated sources, and names holding "=" inside the project.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sha256.h"
#include "run_fixture.h"

namespace trevanta::testing {
namespace {

using testing_support::exampleArguments;
using testing_support::exampleEntries;
using testing_support::readZip;
using testing_support::writeFile;
using testing_support::writeZip;

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The example converted as "plant.zef": the name stands in the generated
// sources as "PLANT.ZEF".
class OutsideNamesTest : public RunTest {
 protected:
  ZipEntries convertExample(const std::string& file, const ZipEntries& entries,
                            const std::string& packed) {
    writeZip(at(file), entries);
    const auto result = trevanta(exampleArguments(file));
    EXPECT_EQ(result.status, 0) << result.out;
    return readZip(at(packed));
  }
};

// The archive's name, upper-cased as every argument is, goes into the
// comments of the Structured Text sections and the text box of the FBD
// sections. Whatever XML characters and comment marks it holds, the
// converted project is well-formed and differs from that of an ordinary
// name only by the name's own text, with its comment marks broken and its
// XML characters escaped: no comment is closed early, no statement added.
TEST_F(OutsideNamesTest, TheArchiveNameChangesNothingButItsOwnText) {
  const std::string ordinary =
      contentOf(convertExample("plant.zef", exampleEntries(), "PLANT_MBP.zef"), "unitpro.xef");
  const size_t named = countOf(ordinary, "PLANT.ZEF");
  ASSERT_GT(named, 0u);

  const struct {
    const char* file;
    const char* packed;   // the new archive
    const char* written;  // the name as the generated sources carry it
  } cases[] = {
      {"Plant (2).zef", "PLANT (2)_MBP.zef", "PLANT (2).ZEF"},
      {"A&B Plant.zef", "A&B PLANT_MBP.zef", "A&amp;B PLANT.ZEF"},
      {"A&foo;.zef", "A&FOO;_MBP.zef", "A&amp;FOO;.ZEF"},
      {"A&amp;B.zef", "A&AMP;B_MBP.zef", "A&amp;AMP;B.ZEF"},
  // Names that no Windows file can have.
#ifndef _WIN32
      {"<b>.zef", "<B>_MBP.zef", "&lt;B&gt;.ZEF"},
      {"say \"hi\".zef", "SAY \"HI\"_MBP.zef", "SAY &quot;HI&quot;.ZEF"},
      {"X*) %MW5 := 1; (*.zef", "X*) %MW5 := 1; (*_MBP.zef", "X* ) %MW5 := 1; ( *.ZEF"},
      {"(*)]]>.zef", "(*)]]>_MBP.zef", "( * )]]&gt;.ZEF"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string project =
        contentOf(convertExample(c.file, exampleEntries(), c.packed), "unitpro.xef");
    writeFile(at("converted.xef"), project);
    testing_support::expectWellFormedXml(at("converted.xef"));
    EXPECT_EQ(countOf(project, c.written), named);
    EXPECT_TRUE(replaced(project, c.written, "PLANT.ZEF") == ordinary);
  }
}

// A Modbus Plus network and a located variable whose names hold "=", which
// is legal in an attribute's value: the head keeps its Peer Cop data, the
// variable's rewrite is listed under its own name, and every file of the
// new archive is what it is without the "=", but for the names.
TEST_F(OutsideNamesTest, NamesHoldingEqualsConvertAsWithoutIt) {
  const ZipEntries ordinary = convertExample("plant.zef", exampleEntries(), "PLANT_MBP.zef");
  ZipEntries entries = exampleEntries();
  std::string& project = entries[1].second;
  ASSERT_EQ(entries[1].first, "unitpro.xef");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"<modbus name=\"PressLink\"",
                                                                     "<modbus name=\"Press=Link\""},
                                 {"name=\"GuardClosed\"", "name=\"Guard=Closed\""}}) {
    ASSERT_EQ(countOf(project, from), 1u) << from;
    project = replaced(project, from, to);
  }
  const ZipEntries equals = convertExample("line2.zef", entries, "LINE2_MBP.zef");

  const std::string notes = contentOf(equals, "convertnotes.txt");
  EXPECT_NE(notes.find("               Name = 'Press=Link'\r\n"), std::string::npos);
  EXPECT_NE(
      contentOf(equals, "relocations.csv").find("\r\nGuard=Closed,124,%I\\2.5\\1.2.1,%I17\r\n"),
      std::string::npos);
  ASSERT_EQ(names(equals), names(ordinary));
  // The review names each input archive by its own size and digest, and
  // each restore file (which names the network) by its digest.
  auto identity = [&](const char* file) {
    return std::pair{std::to_string(fs::file_size(at(file))) + " bytes",
                     common::hexText(*common::sha256OfFile(at(file)))};
  };
  const auto [plantSize, plantDigest] = identity("plant.zef");
  const auto [lineSize, lineDigest] = identity("line2.zef");
  for (const auto& [name, content] : ordinary) {
    SCOPED_TRACE(name);
    std::string back = contentOf(equals, name);
    back = replaced(back, ">" + lineSize + "<", ">" + plantSize + "<");
    back = replaced(back, lineDigest, plantDigest);
    for (const auto& [member, memberContent] : ordinary) {
      back = replaced(back, common::sha256Hex(contentOf(equals, member)),
                      common::sha256Hex(memberContent));
    }
    back = replaced(back, "Press=Link", "PressLink");
    back = replaced(back, "Guard=Closed", "GuardClosed");
    back = replaced(back, "LINE2", "PLANT");
    EXPECT_TRUE(back == content);
  }
}

}  // namespace
}  // namespace trevanta::testing
