/*
 * Collects the facts that identify a conversion at the top of the review page. inputArchive packs
 * the expansion's digest early in the run; gatherTrace later combines it with the head addresses
 * and hashes the restore files from disk, so these must be fully written before it is called.
 */
#include "trevanta/review_trace.h"

#include <utility>

#include "common/sha256.h"
#include "trevanta/generate/revision.h"
#include "trevanta/head_mapping.h"
#include "trevanta/review_files.h"

namespace trevanta {
namespace {

std::string sourceText(AddressSource source) {
  switch (source) {
    case AddressSource::CommandLine:
      return "command line";
    case AddressSource::Prompt:
      return "prompt";
    case AddressSource::None:
      break;
  }
  return "not given";
}

}  // namespace

InputArchive inputArchive(std::string name, const std::optional<ArchiveDigest>& digest) {
  InputArchive input;
  input.name = std::move(name);
  // Without a digest the size stays 0 and the hash empty, which marks them as not known.
  if (digest) {
    input.size = digest->size;
    input.sha256 = common::hexText(digest->sha256);
  }
  return input;
}

TraceData gatherTrace(const InputArchive& input, const Plant& plant, const WorkFolder& folder) {
  TraceData trace;
  trace.converter = std::string("Trevanta Rev ") + kRevision;
  trace.archiveName = input.name;
  trace.archiveSize = input.size;
  trace.archiveSha256 = input.sha256;
  for (int32_t h = 0; h <= plant.heads.nomCount; ++h) {
    const NomHead& head = plant.heads[h];
    if (head.partNumber.empty()) continue;
    const std::string label = headLabel(plant, h);
    trace.addresses.push_back({label, "M580 IP", head.headIp, sourceText(head.headIpSource)});
    trace.addresses.push_back({label, "HVX6 IP", head.hvx6Ip, sourceText(head.hvx6IpSource)});
    trace.addresses.push_back(
        {label, "HVX6 node", std::to_string(head.hvx6Drop), sourceText(head.hvx6DropSource)});
    // The file is found by the name derived from the head's HVX6 address, so that address must be
    // the one it was written under. If no digest can be had, the row stays, with an empty hash.
    const std::string file = restoreFileName(head.hvx6Ip);
    const std::optional<common::Sha256Digest> digest = common::sha256OfFile(folder.hostFile(file));
    trace.restoreFiles.push_back({label, file, digest ? common::hexText(*digest) : std::string()});
  }
  return trace;
}

}  // namespace trevanta
