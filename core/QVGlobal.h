// Product settings of the add-in.
#pragma once

namespace qv {

inline constexpr const char* QVProductName = "Quorvel";
inline constexpr const char* QVHomePage = "https://quorvel.dev/";
inline constexpr const char* QVMutexName = "QVExperts.For.Borland.IDE";

}  // namespace qv
