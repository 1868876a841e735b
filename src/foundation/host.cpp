/*
 * Implements the platform interface with POSIX and glibc calls: the environment, the system clock,
 * the local UTC offset, the LC_TIME patterns, the working directory, the program path, and the
 * host and account names. Monitors and key states are answered empty and false here.
 * DisableCoreDumps sets the core limit to zero and marks the process as not dumpable.
 */
#include "foundation/host.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <langinfo.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace dravn {

SystemHost::SystemHost(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {}

std::optional<std::string> SystemHost::env(const std::string& name) const {
    const char* v = std::getenv(name.c_str());
    if (v == nullptr)
        return std::nullopt;
    return std::string(v);
}

TimePoint SystemHost::now() const {
    return Clock::now();
}

// tm_gmtoff includes daylight saving at that moment; for Central European Time it is 3600 in
// January and 7200 in July.
long SystemHost::utcOffsetSeconds(TimePoint at) const {
    std::time_t t = Clock::to_time_t(at);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

RegionalFormats SystemHost::regionalFormats() const {
    RegionalFormats f;
    // Read LC_TIME from the environment without disturbing the rest of the program's locale.
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return f;
    // _NL_LOCALE_NAME is a glibc extension that gives the name LC_TIME resolved to, such as
    // "nb_NO.UTF-8".
    const char* raw = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), loc);
    std::string name = raw != nullptr ? raw : "";
    // The C and POSIX locales (also "C.UTF-8") have no regional format of their own.
    bool plain = name.empty() || name == "POSIX" || name == "C" || name.rfind("C.", 0) == 0;
    if (!plain) {
        std::string d = nl_langinfo_l(D_FMT, loc);
        std::string t = nl_langinfo_l(T_FMT, loc);
        // An empty pattern keeps the default for that field.
        if (!d.empty())
            f.shortDate = d;
        if (!t.empty())
            f.longTime = t;
    }
    freelocale(loc);
    return f;
}

std::string SystemHost::currentDirectory() const {
    std::error_code ec;
    std::string d = std::filesystem::current_path(ec).string();
    if (d.empty() || d.back() != '/')
        d += '/';
    return d;
}

std::string SystemHost::programPath() const {
    std::error_code ec;
    // /proc/self/exe is Linux's link to the running binary; the result is empty when the link
    // cannot be read.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::vector<std::string> SystemHost::arguments() const {
    return arguments_;
}

std::string SystemHost::hostName() const {
    // The buffer is zeroed and one byte is held back, so the name stays terminated even when
    // gethostname truncates it. For "pc7.office.local" this gives "pc7" and domainName gives
    // "office.local".
    char buf[HOST_NAME_MAX + 1] = {};
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    std::string h = buf;
    auto dot = h.find('.');
    return dot == std::string::npos ? h : h.substr(0, dot);
}

std::string SystemHost::domainName() const {
    char buf[HOST_NAME_MAX + 1] = {};
    if (gethostname(buf, sizeof buf - 1) != 0)
        return {};
    std::string h = buf;
    auto dot = h.find('.');
    return dot == std::string::npos ? std::string() : h.substr(dot + 1);
}

std::string SystemHost::accountName() const {
    // getpwuid returns static storage, so the name is copied into a string at once.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr)
        return pw->pw_name;
    return {};
}

std::vector<Monitor> SystemHost::monitors() const {
    return {};
}
bool SystemHost::ctrlKeyDown() const {
    return false;
}
bool SystemHost::shiftKeyDown() const {
    return false;
}

bool DisableCoreDumps() {
    const rlimit none{0, 0};
    // Both calls are made before the results are combined, so the process is marked undumpable
    // even when setrlimit fails.
    const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

}  // namespace dravn
