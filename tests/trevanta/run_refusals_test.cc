// Whole runs on input that the converter refuses: device addresses that
// cannot work, given on the command line or typed at a prompt (answers
// through standard input), and projects that are not Quantum projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "trevanta/address_cases.h"
#include "trevanta/shared_samples.h"

namespace trevanta::testing {
namespace {

using testing_support::readFile;
using testing_support::writeFile;
using testing_support::writeZip;

const char* const kHvx6IpPrompt =
    "    HVX6 IP:  Enter HVX6 IP Address for this Head Replacement (x.x.x.x)? ";
const char* const kM580IpPrompt =
    "    HEAD IP:  Enter future IP Address of M580 for this Head Replacement (x.x.x.x)? ";
const char* const kNodePrompt =
    "    HVX6 Node:  Enter HVX6 MB+ node for this Head Replacement (1-64)? ";

class RefusalTest : public RunTest {
 protected:
  testing_support::ProgramResult trevanta(const std::vector<std::string>& args,
                                          const std::string& input = "") {
    return testing_support::runConverter(args, dir_.path(), input);
  }
};

// A refused option ends the run before the name lines: the console holds
// the echoes and the error, and nothing is made beside the archive.
TEST_F(RefusalTest, BadAddressesOnTheCommandLine) {
  writeZip(at("plant.zef"), kArchive);
  for (const char* bad : kBadAddresses) {
    const auto result =
        trevanta({"plant.zef", "-cpuip10.0.0.1", "-cpuhvx6drop1", "-cpuhvx6ip" + std::string(bad)});
    EXPECT_EQ(result.status, 1) << bad;
    EXPECT_EQ(result.out, crlf({"   NOMhead(0).Head_IP = 10.0.0.1", "   NOMhead(0).HVX6_drop = 1",
                                "   NOMhead(0).HVX6_IP = " + std::string(bad),
                                "ERROR: '" + std::string(bad) +
                                    "' given with -CPUHVX6IP is not an IP address (a.b.c.d, each "
                                    "0-255)."}));
  }
  const std::pair<std::vector<std::string>, std::string> others[] = {
      {{"-cpuhvx6drop65"}, "ERROR: '65' given with -CPUHVX6DROP but MB+ node must be 1-64."},
      {{"-nom3hvx6drop-1"}, "ERROR: '-1' given with -NOM3HVX6DROP but MB+ node must be 1-64."},
      {{"-cpuhvx6ip10.0.0.1"}, "ERROR: -CPUIP and -CPUHVX6IP give the same IP address 10.0.0.1."},
      {{"-nom2hvx6ip10.0.0.5", "-nom1hvx6ip10.0.0.5"},
       "ERROR: -NOM1HVX6IP and -NOM2HVX6IP give the same IP address 10.0.0.5."},
  };
  for (const auto& [options, error] : others) {
    std::vector<std::string> args = {"plant.zef", "-cpuip10.0.0.1"};
    args.insert(args.end(), options.begin(), options.end());
    const auto result = trevanta(args);
    EXPECT_EQ(result.status, 1) << error;
    EXPECT_TRUE(endsWith(result.out, error + "\r\n")) << result.out;
    EXPECT_EQ(result.out.find("filetoopen"), std::string::npos) << result.out;
  }
  EXPECT_EQ(listing(dir_.path()), std::vector<std::string>{"plant.zef"});
}

TEST_F(RefusalTest, GoodAddressesOnTheCommandLine) {
  writeZip(at("plant.zef"), kArchive);
  for (const auto& [typed, address] : kGoodAddresses) {
    const auto result = trevanta(
        {"plant.zef", "-cpuip10.0.0.1", "-cpuhvx6drop1", "-cpuhvx6ip" + std::string(typed)});
    ASSERT_EQ(result.status, 0) << typed << "\n" << result.out;
    std::string underscored = address;
    for (char& c : underscored) c = c == '.' ? '_' : c;
    const std::string restore = "HVX6_" + underscored + "_Partial_Restore.hvx6";
    EXPECT_TRUE(fs::exists(at("PLANT") / restore)) << restore;
  }
}

// At the prompt each bad answer gets the prompt's error line and the
// question again; the good answer after them is taken.
TEST_F(RefusalTest, AddressesTypedAtThePrompt) {
  writeZip(at("plant.zef"), kArchive);
  for (const auto& [typed, address] : kGoodAddresses) {
    std::string input;
    std::string asked = kHvx6IpPrompt;
    for (const char* bad : kBadAddresses) {
      input += std::string(bad) + "\r\n";
      asked +=
          "'" + std::string(bad) + "' is not a valid IP address, try again.\r\n" + kHvx6IpPrompt;
    }
    input += std::string(typed) + "\r\n";
    const auto result = trevanta({"plant.zef", "-cpuip10.0.0.1", "-cpuhvx6drop1"}, input);
    ASSERT_EQ(result.status, 0) << typed << "\n" << result.out;
    EXPECT_NE(result.out.find("    NOMhead(0).DioOutBlockCount = 0\r\n" + asked +
                              "     ------ Peer Cop -----------\r\n"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("    NOMhead(0).HVX6_IP = " + std::string(address) + "\r\n"),
              std::string::npos);
  }
}

// The bundled example: the CPU's port (head 0) without Peer Cop data, and a
// NOM (head 1) whose network has Peer Cop data of nodes 1 and 3 and the DIO
// drop 5.
std::vector<std::string> exampleWithout(const std::string& option) {
  std::vector<std::string> args = testing_support::exampleArguments("plant.zef");
  std::erase_if(args, [&](const std::string& arg) { return arg.starts_with(option); });
  return args;
}

// A node given for a head of the project that its network already has ends
// the run before anything of the heads is written.
TEST_F(RefusalTest, AGivenNodeTakenOnItsNetwork) {
  writeZip(at("plant.zef"), testing_support::exampleEntries());
  const std::pair<const char*, const char*> cases[] = {
      {"-nom1hvx6drop5", "ERROR: HVX6 node 5 of head 1 is also DIO drop 5 on its network."},
      {"-nom1hvx6drop3", "ERROR: HVX6 node 3 of head 1 is also Peer Cop node 3 on its network."},
      {"-nom1hvx6drop1", "ERROR: HVX6 node 1 of head 1 is also Peer Cop node 1 on its network."},
  };
  for (const auto& [option, error] : cases) {
    std::vector<std::string> args = exampleWithout("-nom1hvx6drop");
    args.push_back(option);
    const auto result = trevanta(args);
    EXPECT_EQ(result.status, 1) << option;
    EXPECT_TRUE(endsWith(result.out,
                         "------------------  Done with second pass "
                         "--------------------\r\n" +
                             std::string(error) + "\r\n"))
        << result.out;
    for (const std::string& name : listing(at("PLANT"))) {
      EXPECT_FALSE(name.starts_with("HVX6_") || name.starts_with("QDIO_")) << name;
    }
    EXPECT_FALSE(fs::exists(at("PLANT_MBP.zef")));
  }
  // The CPU's own network has none of them.
  std::vector<std::string> args = exampleWithout("-cpuhvx6drop");
  args.push_back("-cpuhvx6drop5");
  EXPECT_EQ(trevanta(args).status, 0);
}

TEST_F(RefusalTest, AddressesTakenAreAskedAgain) {
  writeZip(at("plant.zef"), testing_support::exampleEntries());
  // No M580 address given: each head asks for its own. Head 0's device has
  // 192.168.10.30, head 1's is asked for.
  std::vector<std::string> args = exampleWithout("-cpuip");
  std::erase_if(args, [](const std::string& arg) { return arg.starts_with("-nom1hvx6"); });
  const std::string input = crlf({
      "192.168.10.30", "192.168.10.20",                   // head 0's M580
      "192.168.10.30", "192.168.10.21",                   // head 1's M580
      "192.168.10.30", "192.168.10.20", "192.168.10.21",  // head 1's device
      "192.168.10.31",                                    //
      "5", "3", "1", "4",                                 // its node
  });
  const auto result = trevanta(args, input);
  ASSERT_EQ(result.status, 0) << result.out;
  const std::string again = ", try again.\r\n";
  EXPECT_NE(result.out.find(kM580IpPrompt +
                            std::string("ERROR: M580 IP 192.168.10.30 of head 0 is also the HVX6 "
                                        "IP of head 0") +
                            again + kM580IpPrompt + "     ------ Peer Cop"),
            std::string::npos)
      << result.out;
  EXPECT_NE(
      result.out.find(
          kM580IpPrompt +
          std::string("ERROR: M580 IP 192.168.10.30 of head 1 is also the HVX6 IP of head 0") +
          again + kM580IpPrompt + kHvx6IpPrompt +
          "ERROR: HVX6 IP 192.168.10.30 of head 1 is also the HVX6 IP of head 0" + again +
          kHvx6IpPrompt + "ERROR: HVX6 IP 192.168.10.20 of head 1 is also the M580 IP of head 0" +
          again + kHvx6IpPrompt +
          "ERROR: HVX6 IP 192.168.10.21 of head 1 is also the M580 IP of head 1" + again +
          kHvx6IpPrompt + kNodePrompt +
          "ERROR: HVX6 node 5 of head 1 is also DIO drop 5 on its network" + again + kNodePrompt +
          "ERROR: HVX6 node 3 of head 1 is also Peer Cop node 3 on its network" + again +
          kNodePrompt + "ERROR: HVX6 node 1 of head 1 is also Peer Cop node 1 on its network" +
          again + kNodePrompt + "     ------ Peer Cop"),
      std::string::npos)
      << result.out;
  // The device takes what was accepted: node 4 at 192.168.10.31.
  EXPECT_NE(result.out.find(
                crlf({"  Summary: 140NOM2XX00 v02.10 in Local Rack Slot 3    'PressLink'",
                      "    NOMhead(1).HeadIP = 192.168.10.21", "    NOMhead(1).head_index = 0",
                      "    NOMhead(1).HVX6_IP = 192.168.10.31", "    NOMhead(1).HVX6_Drop = 4"})),
            std::string::npos)
      << result.out;
  EXPECT_TRUE(fs::exists(at("PLANT/HVX6_192_168_10_31_Partial_Restore.hvx6")));
}

// A project of another family ends after its expansion: the working files
// are not made, and an earlier run's notes stay as they were.
TEST_F(RefusalTest, AProjectWithoutAQuantumCpu) {
  struct Case {
    std::string what;
    fs::path archive;  // an exported archive, or none: the entries are written
    ZipEntries entries;
  };
  std::vector<Case> cases = {
      {"no I/O configuration",
       {},
       {{"unitpro.xef",
         crlf({"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", "<ZEFExchangeFile>",
               "\t<fileHeader company=\"Plant\">", "\t</fileHeader>", "</ZEFExchangeFile>"})}}},
  };
  const fs::path samples = SHARED_SAMPLES_DIR;
  for (const char* sample :
       {"estradege_controlexpert_m340.zef", "estradege_controlexpert_m580-safety.zef"}) {
    if (testing_support::sampleIsThere(samples / sample)) {
      cases.push_back({sample, samples / sample, testing_support::readZip(samples / sample)});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    if (c.archive.empty()) {
      writeZip(dir.path() / "plant.zef", c.entries);
    } else {
      fs::copy_file(c.archive, dir.path() / "plant.zef");
    }
    fs::create_directories(dir.path() / "PLANT");
    writeFile(dir.path() / "PLANT/convertnotes.txt", "notes of an earlier run");
    const auto result = testing_support::runConverter(withAddresses({"plant.zef"}), dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(endsWith(result.out, crlf({"del PLANT.zip",
                                           "ERROR: No Quantum CPU in this project: it is not a "
                                           "Quantum project."})))
        << result.out;
    // What the expansion made, and the earlier notes.
    std::vector<std::string> expanded = {"convertnotes.txt"};
    for (const auto& entry : c.entries)
      expanded.push_back(entry.first.substr(0, entry.first.find('/')));
    std::sort(expanded.begin(), expanded.end());
    expanded.erase(std::unique(expanded.begin(), expanded.end()), expanded.end());
    EXPECT_EQ(listing(dir.path() / "PLANT"), expanded);
    EXPECT_EQ(readFile(dir.path() / "PLANT/convertnotes.txt"), "notes of an earlier run");
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"PLANT", "plant.zef"}));
  }
  if (cases.size() == 1) GTEST_SKIP() << "the exported samples are missing";
}

}  // namespace
}  // namespace trevanta::testing
