#pragma once

// The program's version, from the build.
namespace qv::app {
inline constexpr int kVersionMajor = QV_VERSION_MAJOR;
inline constexpr int kVersionRevision = QV_VERSION_REVISION;
}  // namespace qv::app
