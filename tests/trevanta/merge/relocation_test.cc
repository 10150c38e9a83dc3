#include "trevanta/merge/relocation.h"

#include <gtest/gtest.h>

#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

class RelocationTest : public testing::StepFixture {
 protected:
  RelocationTest() {
    addModule("\\2.1\\3.4", 101, 17);
    addModule("\\2.1\\3.1", 1, 1);  // its key must not match \2.1\3.10.x
    addModule("\\2.1\\3.10", 501, 601);
    addModule("\\2.2\\1.1", 0, 0);      // a drop adapter: no references
    addModule("\\2.1\\3.4", 900, 900);  // a later module of the same address
    addModule("\\2.2\\1.5", 0, 33);     // outputs only
    addModule("\\2.2\\1.6", -4, 1);     // an offset below 0 from the project
  }
  void addModule(const char* topoAddress, int32_t in, int32_t out) {
    Module& m = plant().modules.add();
    m.topoAddress = topoAddress;
    m.inputRefOffset = in;
    m.outputRefOffset = out;
  }
};

TEST_F(RelocationTest, TheFirstModuleWhoseKeyOccursInTheTailGivesTheNumber) {
  struct Case {
    const char* tail;
    int64_t in;
    int64_t out;
  };
  const Case cases[] = {
      {"\\2.1\\3.4.5", 105, 21},
      {"\\2.1\\3.10.2", 502, 602},
      // The key anywhere in the tail; the channel is read from the last
      // (12 - 9) characters: 4.7 reads as 5.
      {"\\1\\2.1\\3.4.7", 105, 21},
      // Keys of modules 2 (\2.1\3.1.) and 1 (\2.1\3.4.): module 1 decides,
      // though its key comes later; the channel is read from the 11 last
      // characters, 2\2.1\3.4.6, as 2.
      {"\\2.1\\3.1.2\\2.1\\3.4.6", 102, 18},
      {"\\2.1\\3.4", 0, 0},  // no full stop after the address
      // A module without references in a direction gives no address there,
      // whatever the channel: channel - 1 would be another module's address.
      {"\\2.2\\1.1.1", 0, 0},
      {"\\2.2\\1.1.2", 0, 0},
      {"\\2.2\\1.5.1", 0, 33},
      {"\\2.2\\1.5.3", 0, 35},
      {"\\2.2\\1.6.9", 0, 9},
      {"\\9.9\\9.9.1", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(topoInputNumber(plant().modules, c.tail), c.in) << c.tail;
    EXPECT_EQ(topoOutputNumber(plant().modules, c.tail), c.out) << c.tail;
  }
}

TEST_F(RelocationTest, EachRewriteHandlesOnlyItsOwnMarker) {
  const std::string line = "%I\\2.1\\3.4.16 %IW\\2.1\\3.4.2 %Q\\2.1\\3.4.3 %QW\\2.1\\3.4.1";
  EXPECT_EQ(relocateInputBits(plant().modules, line),
            "%I116 %IW\\2.1\\3.4.2 %Q\\2.1\\3.4.3 %QW\\2.1\\3.4.1");
  EXPECT_EQ(relocateInputWords(plant().modules, line),
            "%I\\2.1\\3.4.16 %IW102 %Q\\2.1\\3.4.3 %QW\\2.1\\3.4.1");
  EXPECT_EQ(relocateOutputBits(plant().modules, line),
            "%I\\2.1\\3.4.16 %IW\\2.1\\3.4.2 %M19 %QW\\2.1\\3.4.1");
  EXPECT_EQ(relocateOutputWords(plant().modules, line),
            "%I\\2.1\\3.4.16 %IW\\2.1\\3.4.2 %Q\\2.1\\3.4.3 %MW17");
}

TEST_F(RelocationTest, LinesOfTheProject) {
  struct Case {
    const char* line;
    const char* relocated;
  };
  const Case cases[] = {
      {"\t\t<variables name=\"a\" typeName=\"INT\" topologicalAddress=\"%IW\\2.1\\3.4.2\">",
       "\t\t<variables name=\"a\" typeName=\"INT\" topologicalAddress=\"%IW102\">"},
      {"\t\t<variables name=\"b\" typeName=\"EBOOL\" topologicalAddress=\"%I\\2.1\\3.4.16\">",
       "\t\t<variables name=\"b\" typeName=\"EBOOL\" topologicalAddress=\"%I116\">"},
      {"topologicalAddress=\"%QW\\2.1\\3.4.1\"", "topologicalAddress=\"%MW17\""},
      {"topologicalAddress=\"%Q\\2.1\\3.4.3\"", "topologicalAddress=\"%M19\""},
      // Lower case: the kept text keeps it.
      {"x := %iw\\2.1\\3.4.2; y := %i\\2.1\\3.4.3;", "x := %iw102; y := %i103;"},
      {"%q\\2.1\\3.4.3 := %qw\\2.1\\3.4.2 > 0;", "%M19 := %MW18 > 0;"},
      {"%IW\\2.1\\3.10.2", "%IW502"},
      {"a := %IW\\2.1\\3.4.1 + %IW\\2.1\\3.4.2;", "a := %IW101 + %IW102;"},
      // Unresolved references stay, a later one is still rewritten.
      {"a := %IW\\9.9\\9.9.1 + %IW\\2.1\\3.4.2;", "a := %IW\\9.9\\9.9.1 + %IW102;"},
      {"a := %I\\2.2\\1.1.1 OR %I\\2.1\\3.4.1;", "a := %I\\2.2\\1.1.1 OR %I101;"},
      // The drop adapter's status words stay as written.
      {"topologicalAddress=\"%IW\\2.2\\1.1.2\"", "topologicalAddress=\"%IW\\2.2\\1.1.2\""},
      {"s := %IW\\2.2\\1.1.1 + %IW\\2.2\\1.1.2;", "s := %IW\\2.2\\1.1.1 + %IW\\2.2\\1.1.2;"},
      // A module with outputs only: its inputs stay, its outputs move.
      {"%IW\\2.2\\1.5.2 %QW\\2.2\\1.5.2 %I\\2.2\\1.5.2 %Q\\2.2\\1.5.2",
       "%IW\\2.2\\1.5.2 %MW34 %I\\2.2\\1.5.2 %M34"},
      // Structured Text: the code after the reference stays.
      {"z := %IW\\2.1\\3.4.5; (* \"note\" *)", "z := %IW105; (* \"note\" *)"},
      {"z := %IW\\2.1\\3.4.5;", "z := %IW105;"},
      {"%IW\\2.1\\3.4.5", "%IW105"},
      {"no reference %IW100 %I\\ here", "no reference %IW100 %I\\ here"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(relocateLine(plant().modules, c.line), c.relocated) << c.line;
}

}  // namespace
}  // namespace trevanta
