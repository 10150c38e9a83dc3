// The archive steps of a POSIX host, done in-process (archive.h): the
// archive is expanded straight from the .zef, so no file beside it is
// created or removed, and the new archive is written under a temporary name
// and renamed, so an earlier NAME_MBP.zef is replaced only by a complete
// one. The command lines are only shown.
#include <system_error>

#include "trevanta/archive.h"
#include "trevanta/archive_steps.h"
#include "trevanta/hostpath.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

class InProcessArchiveSteps : public ArchiveSteps {
 public:
  bool expand(const ExpandStep& step, const ShowLine& show, std::string& error) override {
    show(step.copyToZip);
    std::error_code ec;
    if (!fs::is_regular_file(step.archive, ec)) {
      error = "the archive does not exist";
      return false;
    }
    show(step.expand);
    if (!expandArchive(step.archive, step.workFolder, error)) return false;
    // The original project goes into the new archive as it is: its first
    // pieces are deflated on the second core while the run reads it.
    packAhead_ = startPackAhead(hostEntry(step.workFolder, "unitpro.xef"));
    show(step.deleteZipShown);
    return true;
  }

  bool repack(const RepackStep& step, std::string& error) override {
    auto file = [&](std::string_view name) { return hostEntry(step.workFolder, name); };
    for (const std::string& source : step.sources) removeQuietly(file(source));
    // Each copy the printed commands make is followed by the removal of the
    // file it copied from: here that is a rename.
    if (!moveFileOver(file("unitpro.xef"), file("orig_unitpro.xef"), error)) return false;
    if (!moveFileOver(file("m_unitpro.xef"), file("unitpro.xef"), error)) return false;
    const bool packed = compressFolder(step.workFolder, step.packed, error, packAhead_.get());
    packAhead_.reset();
    return packed;
  }

 private:
  PackAheadHandle packAhead_;
};

}  // namespace

std::unique_ptr<ArchiveSteps> makeHostArchiveSteps() {
  return std::make_unique<InProcessArchiveSteps>();
}

}  // namespace trevanta
