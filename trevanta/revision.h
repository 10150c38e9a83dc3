// The converter's revision text, shown in its generated headers.
#pragma once

namespace trevanta {

/// The revision text of the converter.
inline constexpr const char* kRevision = "21FEB2025";

}  // namespace trevanta
