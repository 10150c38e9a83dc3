// Throughput of the line scanner over lines shaped like exported projects.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "trevanta/scan/scanner.h"

namespace {

std::vector<std::string> projectLines() {
  const std::vector<std::string> shapes = {
      "\t\t<variables name=\"Conveyor_Speed_Setpoint\" typeName=\"INT\" "
      "topologicalAddress=\"%MW1024\">",
      "\t\t\t<comment>speed set point of the infeed conveyor in mm/s</comment>",
      "\t\t</variables>",
      "\t\t\t\t\t\t\t\t<partItem family=\"Discrete\" partNumber=\"140DAI34000\" "
      "vendorName=\"Plant Automation\" version=\"01.00\"></partItem>",
      "\t\t\t\t\t\t\t\t<moduleInfo interruptModule=\"0\" fHoldLast=\"0\" inputRefOffset=\"17\" "
      "outputRefOffset=\"0\" inputIsRegister=\"1\" outputIsRegister=\"0\" "
      "conversionModeInput=\"0\" conversionModeOutput=\"0\" quantumTask=\"0\" "
      "inputFormatDPM=\"0\" inputFormatSimple=\"1\" outputFormatDPM=\"0\" "
      "outputFormatSimple=\"0\" inputNumber=\"2\" outputNumber=\"0\" moduleID=\"27\"></moduleInfo>",
      "\tIF %MW100 &gt; 1200 THEN %MW101 := 1200; END_IF;",
      "\t\t\t<variables name=\"Running\" typeName=\"BOOL\"></variables>",
      "\t\t<sectionDesc name=\"Press_Control\" SectionOrder=\"12\"></sectionDesc>",
  };
  std::vector<std::string> lines;
  for (int i = 0; i < 2000; ++i) lines.push_back(shapes[static_cast<size_t>(i) % shapes.size()]);
  return lines;
}

void BM_ExtractLine(benchmark::State& state) {
  const std::vector<std::string> lines = projectLines();
  size_t bytes = 0;
  // The strings hold no line end, so two bytes a line are added for it: a line of 40 characters
  // counts as 42.
  for (const std::string& line : lines) bytes += line.size() + 2;
  // One record serves all lines and iterations, so making it is not timed, while clearing what the
  // last line left is.
  auto record = std::make_unique<trevanta::ScanRecord>();
  for (auto _ : state) {
    for (const std::string& line : lines) {
      // Keeps the result in use, or the compiler could drop the call.
      benchmark::DoNotOptimize(trevanta::scanLine(*record, line));
    }
  }
  // `bytes` is for one pass over the lines, hence the product with the iterations.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ExtractLine);

}  // namespace
