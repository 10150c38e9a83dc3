// The converter's revision text, shown in the sources and files it generates.
#pragma once

namespace trevanta {

/// The revision text of the converter.
inline constexpr const char* kRevision = "21FEB2025";

}  // namespace trevanta
