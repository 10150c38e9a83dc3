// The first pass and the extraction inside a whole conversion run.
#include <gtest/gtest.h>

#include "trevanta/run.h"
#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing::crlf;

class FirstPassRunTest : public testing::StepFixture {
 protected:
  // Packs `project`, with a local rack whose CPU in slot 1 serves no drop
  // put before its first bus, as the unitpro.xef of PLANT.ZEF in the test
  // folder and converts it in this process, with the CPU port's device
  // addresses given; returns the exit status.
  int convert(const char* project) {
    std::string text = readFile(fs::path(TEST_SOURCE_DIR) / "trevanta/fixtures" / project);
    text.insert(
        text.find("<busQuantum "),
        crlf({"<busQuantum busNumber=\"1\" busType=\"Local Quantum Bus\" "
              "headSlotLocation=\"1\">",
              "<partItem family=\"Bus\" partNumber=\"LOCAL\" vendorName=\"V\" version=\"1\"/>",
              "<dropQuantum dropNumber=\"1\" dropType=\"0\" headSlotLocation=\"1\">",
              "<rackQuantum>",
              "<partItem family=\"Rack\" partNumber=\"140XBP01000\" vendorName=\"V\" "
              "version=\"1\"/>",
              "<equipInfo topoAddress=\"\\1.1\\1\" position=\"1\"/>", "<moduleQuantum>",
              "<partItem family=\"Quantum\" partNumber=\"140CPU43412A\" vendorName=\"V\" "
              "version=\"02.30\"/>",
              "<equipInfo topoAddress=\"\\1.1\\1.1\" position=\"1\"/>", "</moduleQuantum>",
              "</rackQuantum>", "</dropQuantum>", "</busQuantum>"}));
    testing_support::writeZip(folder() / "PLANT.ZEF", {{"unitpro.xef", text}});
    std::ostringstream out;
    std::istringstream in;
    common::Console console(out, in, out);
    const int status = runConversion(console, {(folder() / "PLANT.ZEF").string(), "-cpuip10.0.0.1",
                                               "-cpuhvx6ip10.0.0.2", "-cpuhvx6drop1"});
    printed_ = out.str();
    return status;
  }

  std::string printed_;
};

TEST_F(FirstPassRunTest, ConsoleLinesOfThePassAndTheExtractionAndTheRegisterList) {
  ASSERT_EQ(convert("dio_addresses.xef"), 0) << printed_;
  const size_t opened = printed_.find("m_unitpro.xef' open successful...");
  const size_t spaces = printed_.find(
      "    CPU address spaces:  0x = 1-2048   1x = 1-1024   3x = 1-512   4x = 1-1000\r\n");
  const size_t passDone =
      printed_.find("------------------  Done with first pass --------------------\r\n");
  const size_t bus = printed_.find("   qbusnumber = 3   bustype  = 'DIO bus'\r\n");
  const size_t extracted = printed_.find(
      " ------------------- Done with extraction from first pass -----------------\r\n");
  ASSERT_NE(opened, std::string::npos) << printed_;
  EXPECT_LT(opened, spaces);
  EXPECT_LT(spaces, passDone);
  EXPECT_LT(passDone, bus);
  EXPECT_LT(bus, extracted);
  EXPECT_NE(extracted, std::string::npos);

  const fs::path work = folder() / "PLANT";
  const std::string notes = readFile(work / "convertnotes.txt");
  EXPECT_EQ(
      notes.rfind("CPU address spaces:  0x = 1-2048   1x = 1-1024   3x = 1-512   4x = 1-1000\r\n"
                  "-------------- CPU --------------\r\n",
                  0),
      0u)
      << notes;
  EXPECT_NE(notes.find("\r\n\r\n-------------- DIO Drop(1) --------------\r\n"), std::string::npos);
  // The register output of the first pass, then the health block that the
  // layout gives head 0, the CPU in slot 1 with node 1 (13 words and 2
  // spare under register 1000).
  const std::string owner = "DIO bus_Drop2_Rack1_Slot4 140ACO13000";
  std::vector<std::string> list = {" ",
                                   "   200  " + owner + "  (1)",
                                   "   201  " + owner + "  (2)",
                                   "   202  " + owner + "  (3)",
                                   "   203  " + owner + "  (4)",
                                   " "};
  for (int r = 986; r <= 998; ++r) {
    list.push_back("   " + std::to_string(r) + "  HVX6_Hs1_Hn1_Health  (" +
                   std::to_string(r - 985) + ")");
  }
  EXPECT_EQ(readFile(work / "MW_Register_List.txt"), crlf(list));
}

}  // namespace
}  // namespace trevanta
