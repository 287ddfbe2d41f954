// Product settings of the add-in.
#pragma once

namespace qv {

inline constexpr const char* QVProductName = "Quorvel";
inline constexpr const char* QVHomePage = "https://quorvel.dev/";
inline constexpr const char* QVHostName = "Delphi 6";
inline constexpr const char* QVVersion = "ver 1.2";
// Who made the add-in, as the About box shows it.
inline constexpr const char* QVAuthor = "The Quorvel developers";
inline constexpr const char* QVMaker = "Quorvel Workshop";
inline constexpr const char* QVMakerHomePage = "https://quorvel.dev/";
inline constexpr const char* QVSupportEmail = "support@quorvel.dev";
inline constexpr const char* QVMutexName = "QVExperts.For.Borland.IDE";

}  // namespace qv
