// Fuzz target: a whole conversion in this process. The input is the project
// file of an archive that the run converts in a temporary folder, with its
// console in memory and every device address given on the command line or
// answered at the prompts. Besides the sanitizers' findings, a run must end
// with status 0, 1 or 2, leave the input archive as it was, create nothing
// beside it but the working folder and the new archive, and leave a new
// archive exactly when it ends with status 0.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "fuzz/work_folder.h"
#include "trevanta/run.h"

namespace {

namespace fs = std::filesystem;

const char* const kArchive = "plant.zef";
const char* const kWorkFolder = "PLANT";
const char* const kNewArchive = "PLANT_MBP.zef";

// An archive holding `project` as unitpro.xef, stored uncompressed.
bool writeArchive(const std::string& project) {
  int error = 0;
  zip_t* archive = zip_open(kArchive, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return false;
  zip_source_t* source = zip_source_buffer(archive, project.data(), project.size(), 0);
  const zip_int64_t index = zip_file_add(archive, "unitpro.xef", source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    zip_discard(archive);
    return false;
  }
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  return zip_close(archive) == 0;
}

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "conversion_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::workInTemporaryFolder("conversion_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) fs::remove_all(entry);
  if (!writeArchive(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  const std::string archiveBytes = readFile(kArchive);

  // Heads 0 to 3 have options, with nodes that the seeds' networks leave
  // free; the others are answered at the prompts, where an address read as
  // a node number gives node 10.
  std::string answers;
  for (int i = 0; i < 3 * 7; ++i) answers += "10.0.0.9\n";
  std::ostringstream out;
  std::istringstream in(answers);
  common::Console console(out, in, out);
  const int status = trevanta::runConversion(
      console, {kArchive, "-cpuip10.0.0.1", "-cpuindex1", "-cpuhvx6ip10.0.0.2", "-cpuhvx6drop63",
                "-nom1hvx6ip10.0.0.3", "-nom1hvx6drop62", "-nom2hvx6ip10.0.0.4", "-nom2hvx6drop59",
                "-nom3hvx6ip10.0.0.5", "-nom3hvx6drop58"});

  check(status == 0 || status == 1 || status == 2, "unexpected exit status");
  check(readFile(kArchive) == archiveBytes, "the input archive changed");
  check(fs::exists(kNewArchive) == (status == 0), "a new archive without a complete run");
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    check(name == kArchive || name == kWorkFolder || name == kNewArchive,
          "a file beside the archive");
  }
  return 0;
}
