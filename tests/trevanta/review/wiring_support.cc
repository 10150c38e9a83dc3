/*
 * Runs a conversion inside the test process and checks its wiring, and builds the projects such
 * tests convert. A run hands its rewrites to a recorder. The findings function then loads facts
 * from the converted and the original project in the working folder and replays those rewrites
 * against them. The project builders work on text line by line, so they rely on the exact layout
 * of the export.
 */
#include "trevanta/review/wiring_support.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/console.h"
#include "trevanta/program_support.h"
#include "trevanta/run.h"

namespace trevanta::testing {

namespace fs = std::filesystem;

// The working directory belongs to the whole process, so relative paths used during the call
// resolve in `folder`, and the previous directory is put back before returning.
RecordedConversion convertRecording(const fs::path& folder, const std::vector<std::string>& args) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  std::ostringstream out;
  std::istringstream in;
  common::Console console(out, in, out);
  RelocationRecorder recorder;
  RecordedConversion result;
  result.status = runConversion(console, args, &recorder);
  fs::current_path(previous);
  result.console = out.str();
  result.relocations = std::move(recorder.kept);
  return result;
}

std::vector<WiringFinding> wiringFindings(const fs::path& workFolder,
                                          const std::vector<KeptRelocation>& relocations) {
  WiringFacts facts;
  EXPECT_TRUE(readConvertedProject(workFolder / "unitpro.xef", facts));
  EXPECT_TRUE(readModuleAddresses(workFolder / "orig_unitpro.xef", facts));
  // The check takes over the facts, so both projects must be read before this.
  WiringCheck check(std::move(facts));
  for (const KeptRelocation& r : relocations) {
    check.relocated({r.lineNumber, r.line, r.before, r.after});
  }
  return check.findings();
}

std::string describe(const std::vector<WiringFinding>& findings) {
  std::string text;
  for (const WiringFinding& finding : findings) text += finding.text + "\n";
  return text;
}

namespace {

// The value of attribute `name` in `line`, empty when it has none.
std::string attribute(const std::string& line, const std::string& name) {
  // The leading space stops a match on the tail of a longer attribute name. It, the equals sign
  // and the opening quote are the 3 added below.
  const size_t at = line.find(" " + name + "=\"");
  if (at == std::string::npos) return {};
  const size_t start = at + name.size() + 3;
  return line.substr(start, line.find('"', start) - start);
}

// A missing or empty attribute counts as 0; other text without a leading number makes std::stoll
// throw.
int64_t number(const std::string& line, const std::string& name) {
  const std::string value = attribute(line, name);
  return value.empty() ? 0 : std::stoll(value);
}

}  // namespace

std::string withEveryChannel(const std::string& project, int& rewritable) {
  rewritable = 0;
  std::vector<std::string> variables;
  auto name = [&] { return "Wiring_" + std::to_string(variables.size() + 1); };
  auto direction = [&](const std::string& topo, const char* bitMarker, const char* wordMarker,
                       int64_t offset, int64_t bytes, bool bits) {
    // An odd byte count rounds up to a whole word: 3 bytes make 24 bit channels or 2 word
    // channels.
    const int64_t channels = bits ? 8 * bytes : (bytes + 1) / 2;
    for (int64_t c = 1; c <= channels; ++c) {
      variables.push_back("\t\t<variables name=\"" + name() + "\" typeName=\"" +
                          (bits ? "EBOOL" : "INT") + "\" topologicalAddress=\"" +
                          (bits ? bitMarker : wordMarker) + topo + "." + std::to_string(c) +
                          "\"></variables>");
      // A direction without an offset still gets its variables; they are just not counted.
      if (offset >= 1) ++rewritable;
    }
  };

  std::istringstream lines(project);
  std::vector<std::string> kept;
  // Both values carry over from earlier lines: a module belongs to the last bus and the last
  // equipment address seen.
  bool dioBus = false;
  std::string topo;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("<busQuantum ") != std::string::npos) {
      dioBus = attribute(line, "busType") == "DIO bus";
    }
    if (line.find("<equipInfo ") != std::string::npos) topo = attribute(line, "topoAddress");
    if (dioBus && line.find("<moduleInfo ") != std::string::npos) {
      direction(topo, "%I", "%IW", number(line, "inputRefOffset"), number(line, "inputNumber"),
                number(line, "inputIsRegister") == 1);
      direction(topo, "%Q", "%QW", number(line, "outputRefOffset"), number(line, "outputNumber"),
                number(line, "outputIsRegister") == 1);
    }
    // Only modules met before this line are in the list, so the buses must precede the end of the
    // data block.
    if (line == "\t</dataBlock>") kept.insert(kept.end(), variables.begin(), variables.end());
    kept.push_back(line);
  }
  std::string text;
  for (const std::string& line : kept) text += line + "\r\n";
  return text;
}

std::string threeHeadsWithMastTask(const std::function<std::string(const std::string&)>& edit) {
  std::string project = testing_support::readFile(
      std::filesystem::path(TEST_SOURCE_DIR) / "trevanta/fixtures/three_heads_peercop_racks.xef");
  // The edit sees the fixture before the task is added.
  if (edit) project = edit(project);
  const std::string end = "</ZEFExchangeFile>\r\n";
  EXPECT_TRUE(project.ends_with(end));
  project.insert(project.size() - end.size(),
                 testing_support::crlf({
                     "\t<logicConf>",
                     "\t\t<resource resName=\"Quantum\" resIdent=\"140CPU43412A 02.30\">",
                     "\t\t\t<taskDesc task=\"MAST\" taskType=\"cyclic\" valueType=\"0\">",
                     "\t\t\t</taskDesc>",
                     "\t\t</resource>",
                     "\t</logicConf>",
                 }));
  return project;
}

// The header's extern declaration gives this constant external linkage. Callers put the archive
// name in front.
const std::vector<std::string> kThreeHeadsAddresses = {
    "-cpuip192.168.10.20",      "-cpuindex1",     "-cpuhvx6ip192.168.10.30",  "-cpuhvx6drop63",
    "-nom1hvx6ip192.168.10.31", "-nom1hvx6drop2", "-nom2hvx6ip192.168.10.32", "-nom2hvx6drop3"};

}  // namespace trevanta::testing
