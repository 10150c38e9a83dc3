// The working folder of a conversion, beside the archive, and the files that
// the run keeps open across its steps. Every other working file is opened
// and closed by the step that writes it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/textfile.h"

namespace trevanta {

class WorkFolder {
 public:
  WorkFolder() = default;
  /// The folder `host` on this host, which the run's messages and command
  /// lines name `shownPath` (ending in a folder separator).
  WorkFolder(std::filesystem::path host, std::string shownPath)
      : host_(std::move(host)), shownPath_(std::move(shownPath)) {}

  /// The full name of a working file as the run shows it.
  std::string fullName(std::string_view file) const { return shownPath_ + std::string(file); }
  /// Where a working file is on this host: in the folder, matched ignoring
  /// case.
  std::filesystem::path hostFile(std::string_view file) const;
  /// Both names of a working file.
  common::NamedFile file(std::string_view name) const { return {fullName(name), hostFile(name)}; }

  const std::filesystem::path& host() const { return host_; }

 private:
  std::filesystem::path host_;
  std::string shownPath_;
};

struct WorkFiles {
  WorkFolder folder;
  common::LineReader project;  // unitpro.xef, during a pass and the merge
  common::OutFile notes;       // convertnotes.txt
  common::OutFile modified;    // m_unitpro.xef
};

}  // namespace trevanta
