// The working files that hold what the conversion generates: the sources
// that the merge inserts into the project, and the device data files from
// which each head's partial restore file takes its entries.
#pragma once

namespace trevanta {

inline constexpr const char* kDataTypesFile = "QDIO_DDT.xml";
inline constexpr const char* kFunctionBlocksFile = "QDIO_FB.xml";
inline constexpr const char* kVariablesFile = "QDIO_VARS.xml";
inline constexpr const char* kConfigSectionsFile = "QDIO_CONFIG.xml";
inline constexpr const char* kInputSectionsFile = "QDIO_INPUTS.xml";
inline constexpr const char* kOutputSectionsFile = "QDIO_OUTPUTS.xml";

inline constexpr const char* kSpecificInFile = "HVX6_SI.hvx6";
inline constexpr const char* kSpecificOutFile = "HVX6_SO.hvx6";
inline constexpr const char* kGlobalInFile = "HVX6_GI.hvx6";
inline constexpr const char* kGlobalOutFile = "HVX6_GO.hvx6";

}  // namespace trevanta
