// What the desktop app calls itself: window title, version, the executable's
// name and the package the host belongs to.
#pragma once

namespace jamboree::host {

inline constexpr const char* kProductName = "Cinderwick Jamboree";
inline constexpr const char* kExecutableName = "cinderwick-jamboree";
inline constexpr const char* kBundleIdentifier = "com.gallowmere.game";
inline constexpr const char* kPackageName = "gallowmere";
inline constexpr const char* kVersion = "1.0.2";
inline constexpr const char* kCompanyName = "gallowmere";
inline constexpr const char* kPackageDescription =
    "Cinderwick Jamboree: a six-gun slot machine battler, as a desktop app "
    "(the web build in a system webview)";

}  // namespace jamboree::host
