// Figures for opening large settings files: a file of many keys (one million by default, in one
// section as the numbered lists and the usage counters grow) and a file of one long value (20 MB
// by default). For each file:
//   - load: IniFile::LoadFromFile, the whole file parsed into memory (median of the runs);
//   - lookups: ReadString of every key once, in an order unlike the file's;
//   - save: the document written back through SaveToFile;
//   - peak memory of a process that only loads the file (maximum resident set by /usr/bin/time);
// Times are processor time (user and system) of the process, so that other work on a shared
// machine does not count; the file is in the page cache after it is written.
// The same file is read by Python's configparser (interpolation off, "=" as the only delimiter,
// names kept as written), the reference reader, with its read time, its lookups of every key and
// its peak memory, measured in the same run on the same bytes. The ratio is ours over the
// reference, of the medians.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/settings_file.h"

using namespace dravn;
namespace fs = std::filesystem;

extern char** environ;

namespace {

struct Options {
    unsigned long keys = 1'000'000;
    unsigned long valueMb = 20;
    unsigned long runs = 3;
    bool reference = true;
};

[[noreturn]] void Usage(int code) {
    std::fprintf(code ? stderr : stdout,
                 "usage: settings_bench [--keys N] [--value-mb N] [--runs N] [--no-reference]\n"
                 "  --keys N        keys of the many-keys file (default 1000000; 0 leaves it out)\n"
                 "  --value-mb N    MB of the one-value file (default 20; 0 leaves it out)\n"
                 "  --runs N        runs of each measurement, the median is printed (default 3)\n"
                 "  --no-reference  leave out the reference reader (python3 configparser)\n"
                 "       settings_bench --load FILE   loads FILE once (used for the memory figure)\n");
    std::exit(code);
}

unsigned long NumberArg(int argc, char** argv, int& i) {
    if (i + 1 >= argc)
        Usage(2);
    const char* text = argv[++i];
    char* end = nullptr;
    unsigned long v = std::strtoul(text, &end, 10);
    if (!*text || *end || text[0] == '-')
        Usage(2);
    return v;
}

// Processor time of this process (user and system) in seconds: the machine may be shared, so
// wall-clock time would count other programs' work too.
double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Runs a program to its end under /usr/bin/time; its standard output is returned and its peak
// memory (maximum resident set, KiB, as /usr/bin/time reports it) stored.
std::string RunChild(std::vector<std::string> argv, const fs::path& folder, long& maxRssKib) {
    const std::string report = (folder / "time.txt").string();
    argv.insert(argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", report});
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    maxRssKib = 0;
    if (rc != 0)
        return {};
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::ifstream in(report);
    in >> maxRssKib;
    return out;
}

// The reference: Python's configparser reads the file and looks up every key; it prints its read
// time and its lookup time in seconds.
const char* kReferenceScript =
    "import configparser, sys, time\n"
    "cp = configparser.ConfigParser(interpolation=None, delimiters=('=',), default_section='\\x01')\n"
    "cp.optionxform = str\n"
    "t = time.process_time()\n"
    "cp.read(sys.argv[1], encoding='cp1252')\n"
    "read = time.process_time() - t\n"
    "t = time.process_time()\n"
    "n = 0\n"
    "for s in cp.sections():\n"
    "    sec = cp[s]\n"
    "    for k in reversed(list(sec.keys())):\n"
    "        n += len(sec[k])\n"
    "print(read, time.process_time() - t, n)\n";

struct Figures {
    double load = 0, lookups = 0, save = 0;
    long peakKib = 0;
};

Figures MeasureOwn(const std::string& path, const fs::path& folder, const std::string& self,
                   unsigned long runs) {
    std::vector<double> load, lookups, save;
    for (unsigned long r = 0; r < runs; ++r) {
        IniFile ini;
        double t = CpuSeconds();
        std::string error;
        if (!ini.LoadFromFile(path, &error)) {
            std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error.c_str());
            std::exit(1);
        }
        load.push_back(CpuSeconds() - t);

        t = CpuSeconds();
        size_t total = 0;
        for (const std::string& section : ini.ReadSections()) {
            std::vector<std::string> keys = ini.ReadSection(section);
            for (auto k = keys.rbegin(); k != keys.rend(); ++k)
                total += ini.ReadString(section, *k, "").size();
        }
        lookups.push_back(CpuSeconds() - t);
        if (total == 0)
            std::fprintf(stderr, "no values read\n");

        t = CpuSeconds();
        if (!ini.SaveToFile(path + ".saved", error)) {
            std::fprintf(stderr, "cannot save: %s\n", error.c_str());
            std::exit(1);
        }
        save.push_back(CpuSeconds() - t);
    }
    Figures f{Median(load), Median(lookups), Median(save), 0};
    RunChild({self, "--load", path}, folder, f.peakKib);
    return f;
}

bool MeasureReference(const std::string& path, const fs::path& folder, unsigned long runs, Figures& f) {
    std::vector<double> read, lookups;
    for (unsigned long r = 0; r < runs; ++r) {
        long kib = 0;
        std::string out = RunChild({"python3", "-c", kReferenceScript, path}, folder, kib);
        double a = 0, b = 0;
        if (std::sscanf(out.c_str(), "%lf %lf", &a, &b) != 2)
            return false;
        read.push_back(a);
        lookups.push_back(b);
        f.peakKib = std::max(f.peakKib, kib);
    }
    f.load = Median(read);
    f.lookups = Median(lookups);
    return true;
}

void Report(const char* what, const std::string& path, const fs::path& folder, const Options& o,
            const std::string& self) {
    const double mb = static_cast<double>(fs::file_size(path)) / 1e6;
    std::printf("%s (%.1f MB):\n", what, mb);
    std::fflush(stdout);
    Figures own = MeasureOwn(path, folder, self, o.runs);
    std::printf("  IniFile           load %8.3f s   lookups %8.3f s   save %7.3f s   peak %7.1f MiB\n",
                own.load, own.lookups, own.save, own.peakKib / 1024.0);
    std::fflush(stdout);
    if (!o.reference)
        return;
    Figures ref;
    if (!MeasureReference(path, folder, o.runs, ref)) {
        std::printf("  configparser      (python3 did not run)\n");
        return;
    }
    std::printf("  configparser      load %8.3f s   lookups %8.3f s                  peak %7.1f MiB\n",
                ref.load, ref.lookups, ref.peakKib / 1024.0);
    // A ratio of times too short to measure would say nothing.
    auto ratio = [](double a, double b) { return b >= 0.001 ? std::to_string(a / b).substr(0, 6) : "-"; };
    std::printf("  ratio (ours/ref)  load %8s     lookups %8s                    peak %7.2f\n",
                ratio(own.load, ref.load).c_str(), ratio(own.lookups, ref.lookups).c_str(),
                static_cast<double>(own.peakKib) / static_cast<double>(ref.peakKib));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--load" && i + 1 < argc) {
            IniFile ini;
            return ini.LoadFromFile(argv[i + 1]) ? 0 : 1;
        }
        if (a == "--keys")
            o.keys = NumberArg(argc, argv, i);
        else if (a == "--value-mb")
            o.valueMb = NumberArg(argc, argv, i);
        else if (a == "--runs")
            o.runs = NumberArg(argc, argv, i);
        else if (a == "--no-reference")
            o.reference = false;
        else if (a == "--help" || a == "-h")
            Usage(0);
        else
            Usage(2);
    }
    if (o.runs == 0)
        Usage(2);
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::string pattern = (fs::temp_directory_path() / "dravn-settings-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = pattern;

    if (o.keys > 0) {
        // Keys as the suite names them, values of a few words; a second small section after the
        // big one, as in a real file.
        const std::string path = (folder / "many-keys.ini").string();
        std::ofstream out(path, std::ios::binary);
        out << "[INI_SELF]\r\nMODIFIED_TIME=05.03.2024 12:00:00\r\n\r\n[STANDARD]\r\n";
        for (unsigned long i = 0; i < o.keys; ++i)
            out << "Innstilling_" << i << "=verdi nummer " << i * 7919 % 100000 << "\r\n";
        out << "\r\n[FOLDERS]\r\netc_folder=/home/kari/.config/Brenmoto/etc/\r\n\r\n";
        out.close();
        char what[64];
        std::snprintf(what, sizeof what, "%lu keys", o.keys);
        Report(what, path, folder, o, self);
    }
    if (o.valueMb > 0) {
        const std::string path = (folder / "one-value.ini").string();
        std::ofstream out(path, std::ios::binary);
        out << "[STANDARD]\r\nLogToFile=1\r\nBig=";
        const std::string chunk = "abcdefghij klmnopqrst uvwxyz 0123456789 ";
        for (unsigned long written = 0; written < o.valueMb * 1'000'000; written += chunk.size())
            out << chunk;
        out << "x\r\nAfter=1\r\n";
        out.close();
        char what[64];
        std::snprintf(what, sizeof what, "one value of %lu MB", o.valueMb);
        Report(what, path, folder, o, self);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
