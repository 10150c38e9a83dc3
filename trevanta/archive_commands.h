// The archive steps carried out by starting their command lines, one at a
// time, each waited for: the archive steps of Windows, where the lines start
// PowerShell and the command interpreter. Their exit status is not read, so
// the steps judge by the files: a stale unitpro.xef is removed before the
// expansion and a missing one afterwards is the expansion's failure; in the
// repack, every copy must leave its file (an earlier one is removed first)
// before the next command runs, so a failed copy stops the repack before
// its source is removed, and an earlier NAME_MBP.zef is replaced only once
// the new NAME_MBP.zip exists.
#pragma once

#include <functional>
#include <string>

#include "trevanta/archive_steps.h"

namespace trevanta {

/// Starts one command line and waits for it to end.
using CommandRunner = std::function<void(const std::string& line)>;

class CommandArchiveSteps : public ArchiveSteps {
 public:
  explicit CommandArchiveSteps(CommandRunner runner) : runner_(std::move(runner)) {}

  bool expand(const ExpandStep& step, const ShowLine& show, std::string& error) override;
  bool repack(const RepackStep& step, std::string& error) override;

 private:
  CommandRunner runner_;
};

}  // namespace trevanta
