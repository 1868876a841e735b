// The program's version, in one place: the logon window, the main window's version line, the
// settings file's version keys and the command line's --version all take it from here.
#pragma once

#include <string>

namespace dravn::version {

inline constexpr const char* Release = "11¾";      // the suite's release as users know it
inline constexpr const char* Number = "11.69";     // program version
inline constexpr const char* Bits = "64";          // build width
inline constexpr const char* Build = "3361";       // build number
inline constexpr const char* Date = "24.11.2026";  // build date (dd.mm.yyyy)

// "11.69/64", as the settings file records it.
inline std::string NumberAndBits() {
    return std::string(Number) + "/" + Bits;
}
// "Versjon 11.69-3361  24.11.2026", as the logon window shows it.
inline std::string LogonText() {
    return std::string("Versjon ") + Number + "-" + Build + "  " + Date;
}

}  // namespace dravn::version
