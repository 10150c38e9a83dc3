#include "trevanta/archive_steps.h"

#include "trevanta/hostpath.h"
#include "trevanta/run_names.h"

namespace trevanta {
namespace {

// Working sources removed before the folder is packed again.
constexpr const char* kSourceFiles[] = {
    "HVX6_SI.hvx6",    "HVX6_SO.hvx6",     "HVX6_GI.hvx6",    "HVX6_GO.hvx6",  "QDIO_FB.xml",
    "QDIO_INPUTS.xml", "QDIO_OUTPUTS.xml", "QDIO_CONFIG.xml", "QDIO_VARS.xml", "QDIO_DDT.xml",
};

std::string powershell(const std::string& command) {
  return "powershell.exe -Nop -NonI -Command \"" + command + "\"";
}

std::string copyItem(const std::string& from, const std::string& to) {
  return powershell("Copy-Item '" + from + "' -Destination '" + to + "'");
}

std::string removeItem(const std::string& name) {
  return "powershell.exe -NonI -Command \"Remove-Item -Force '" + name + "' -Recurse\"";
}

}  // namespace

ExpandStep expandStep(const RunNames& names, const std::filesystem::path& archive,
                      const std::filesystem::path& workFolder) {
  const std::string zip = names.zefFileName + ".zip";
  ExpandStep step;
  step.copyToZip =
      powershell("Copy-Item -Force '" + names.origZefFileName + ".zef' -Destination '" + zip + "'");
  step.expand = powershell("Expand-Archive -Force -LiteralPath '" + zip + "' -Destination '" +
                           names.powershellPath + "'");
  step.deleteZip = "del \"" + zip + "\"";
  step.deleteZipShown = "del " + zip;
  step.archive = archive;
  step.workFolder = workFolder;
  return step;
}

RepackStep repackStep(const RunNames& names, const std::filesystem::path& workFolder) {
  auto full = [&](const std::string& file) { return names.powershellPath + file; };
  const std::string zip = names.zefFileName + "_MBP.zip";
  RepackStep step;
  for (const char* file : kSourceFiles) {
    step.sources.emplace_back(file);
    step.removeSources.push_back(removeItem(full(file)));
  }
  step.keepOriginal = copyItem(full("unitpro.xef"), full("orig_unitpro.xef"));
  step.removeProject = removeItem(full("unitpro.xef"));
  step.placeModified = copyItem(full("m_unitpro.xef"), full("unitpro.xef"));
  step.removeModified = removeItem(full("m_unitpro.xef"));
  // This command line has no closing double quote.
  step.compress =
      "powershell.exe -Nop -NonI -Command \"Compress-Archive -Compressionlevel Fastest '" +
      names.zefFileName + "\\*' '" + zip + "'";
  step.copyToZef = copyItem(zip, names.origZefFileName + "_MBP.zef");
  step.removeZip = removeItem(zip);
  step.workFolder = workFolder;
  const std::filesystem::path beside = workFolder.parent_path();
  step.packedZip = hostEntry(beside, names.baseName + "_MBP.zip");
  step.packed = hostEntry(beside, names.baseName + "_MBP.zef");
  return step;
}

}  // namespace trevanta
