/*
 * Unpacks and repacks a project archive in process, entirely through zip helpers and filesystem
 * calls. Expanding reads all entries into memory, checks them, then writes them under the work
 * folder. Repacking swaps the project files there by name, then zips whatever the folder then
 * holds, so the modified project must already be in it.
 */
#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "archive_double.h"
#include "common/text.h"
#include "program_support.h"

namespace testing_support {

namespace fs = std::filesystem;

bool InProcessArchive::expand(const trevanta::ExpandStep& step, const trevanta::ShowLine& show,
                              std::string& error) {
  show(step.copyToZip);
  show(step.expand);
  show(step.deleteZipShown);
  ZipEntries entries;
  try {
    entries = readZip(step.archive);
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
  // Checked before anything is written, so a refused archive leaves the work folder untouched.
  if (std::none_of(entries.begin(), entries.end(), [](const auto& entry) {
        return common::equalIgnoringCase(entry.first, "unitpro.xef");
      })) {
    error = "the archive holds no unitpro.xef";
    return false;
  }
  for (const auto& [name, content] : entries) {
    const fs::path target = step.workFolder / name;
    if (!name.empty() && name.back() == '/') {
      fs::create_directories(target);
      continue;
    }
    // An archive may list DTM/a.bin without an entry for DTM/, so parents are made here too.
    fs::create_directories(target.parent_path());
    writeFile(target, content);
  }
  return true;
}

bool InProcessArchive::repack(const trevanta::RepackStep& step, std::string& error) {
  const fs::path& folder = step.workFolder;
  std::error_code ec;
  for (const std::string& source : step.sources) fs::remove(folder / source, ec);
  // Removed first: the MinGW library cannot copy over an existing file.
  fs::remove(folder / "orig_unitpro.xef", ec);
  // Each step runs only if the one before succeeded, so ec keeps the first failure.
  if (!ec) fs::copy_file(folder / "unitpro.xef", folder / "orig_unitpro.xef", ec);
  if (!ec) fs::remove(folder / "unitpro.xef", ec);
  if (!ec) fs::rename(folder / "m_unitpro.xef", folder / "unitpro.xef", ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  ZipEntries entries;
  for (const fs::path& path : found) {
    // Relative with forward slashes: the folder DTM becomes "DTM/", the form expand() recognises
    // as a directory.
    const std::string name = path.lexically_relative(folder).generic_string();
    if (fs::is_directory(path)) {
      entries.emplace_back(name + "/", "");
    } else {
      entries.emplace_back(name, readFile(path));
    }
  }
  writeZip(step.packed, entries);
  return true;
}

}  // namespace testing_support
