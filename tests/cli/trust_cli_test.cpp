// The built dravn6sqladm and whom it trusts: certificates it cannot verify are accepted only by a
// pin or by a fingerprint given on the command line (never by --yes), a workstation server without
// TLS stops the run, every list keeps one item a line, and the process allows no core dump.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli/server_options.h"
#include "foundation/host.h"
#include "mysql/tls_probe.h"
#include "session/server_trust.h"
#include "support/cli_runner.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

using test::CliRun;
using test::Has;

unsigned CompanyPort() {
    return static_cast<unsigned>(std::stoul(test::EnvOrEmpty("DRAVN_TEST_COMPANY_PORT")));
}

class TrustCli : public ::testing::Test {
  protected:
    void SetUp() override {
        DRAVN_REQUIRE_SERVERS();
        etc = cli.brenmotoFolder() + "etc/";
        std::filesystem::create_directories(etc);
        std::filesystem::copy_file(test::TlsDir() + "/client-cert.pem", etc + "brenmoto_cert.pem");
        std::filesystem::copy_file(test::TlsDir() + "/client-key.pem", etc + "brenmoto_key.pem");
        fingerprint = "SHA256:" + ProbeServerCertificate("127.0.0.1", CompanyPort(), "", 5).sha256;
        key = "127.0.0.1:" + std::to_string(CompanyPort());
    }
    test::CliRunner cli;
    std::string etc, fingerprint, key;
};

TEST_F(TrustCli, AnUnverifiableCertificateIsAcceptedOnlyByAPinOrTheGivenFingerprint) {
    const std::string other = "SHA256:" + std::string(64, 'b');
    struct Case {
        const char* what;
        std::string pin;  // line of the known-servers file, empty: none
        std::vector<std::string> args;
        int code;
        std::vector<std::string> said;  // on standard error
    };
    const Case cases[] = {
        {"unknown", "", {}, 1, {fingerprint, "--server-fingerprint"}},
        {"--yes accepts no certificate", "", {"--yes"}, 1, {fingerprint, "--server-fingerprint"}},
        {"given", "", {"--server-fingerprint", fingerprint}, 0, {}},
        {"given in capitals with colons",
         "",
         {"--server-fingerprint", "SHA256:" +
                                      [&] {
                                          std::string hex;
                                          for (size_t i = 7; i < fingerprint.size(); ++i)
                                              hex += std::string(i > 7 && i % 2 == 1 ? ":" : "") +
                                                     static_cast<char>(std::toupper(fingerprint[i]));
                                          return hex;
                                      }()},
         0,
         {}},
        {"another given", "", {"--server-fingerprint", other}, 1, {fingerprint, other}},
        {"not a fingerprint", "", {"--server-fingerprint", "abc"}, 2, {"--server-fingerprint"}},
        {"pinned by the console", key + " " + fingerprint, {}, 0, {}},
        {"changed since pinned", key + " " + other, {}, 1, {fingerprint, other, "dravn_known_servers"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(etc + "dravn_known_servers");
        if (!c.pin.empty())
            std::ofstream(etc + "dravn_known_servers") << c.pin << "\n";
        std::vector<std::string> args = test::OnCompanyServer({"--ssl"});
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("databases");
        CliRun r = cli.run(args);
        EXPECT_EQ(r.code, c.code) << r.err;
        for (const std::string& part : c.said)
            EXPECT_TRUE(Has(r.err, part)) << part << "\n" << r.err;
        if (c.code == 0) {
            EXPECT_TRUE(Has(r.out, "brenmoto")) << r.out;
        }
        // The command line never writes a pin.
        EXPECT_EQ(std::filesystem::exists(etc + "dravn_known_servers"), !c.pin.empty());
    }

    // A certificate the system's CAs vouch for needs neither (the test CA made a system CA here).
    cli.env["SSL_CERT_FILE"] = test::TlsDir() + "/ca.pem";
    CliRun system = cli.run(test::OnCompanyServer({"--ssl", "databases"}));
    EXPECT_EQ(system.code, 0) << system.err;
}

// With --ssl a TCP connection to the workstation server is encrypted as well: a server without TLS
// stops the run and the socket is suggested; the socket itself needs none.
TEST_F(TrustCli, SslCoversTheWorkstationServer) {
    cli.env["DRAVN_LOCAL_PASSWORD"] = test::RootPassword();
    CliRun plain =
        cli.run(test::OnCompanyServer({"--ssl", "--server-fingerprint", fingerprint, "--database", "mysql",
                                       "--local-server", test::WorkstationTcpServer(), "copy-local", "db"}));
    EXPECT_EQ(plain.code, 1) << plain.err;
    EXPECT_TRUE(Has(plain.err, "--local-server localhost")) << plain.err;

    // The company server stands in for a workstation server with TLS: the connection is encrypted
    // and bound to the certificate given for it.
    GlobalOptions options;
    options.local.server = test::CompanyServer();
    options.local.fingerprint = fingerprint;
    ConnectOptions o = LocalServerConnectOptions(options.local, SystemHost(), test::RootPassword(), true);
    ASSERT_TRUE(o.requireTls);
    ServerTrust trust(etc + "dravn_known_servers", [](const std::string&) {});
    trust.Secure(o, CommandLineTrust(options, true));
    EXPECT_FALSE(o.tlsPeerSha1.empty());
    SqlConnection local;
    local.open(o);
    EXPECT_TRUE(local.usesTls());

    options.local.server = "localhost";
    EXPECT_FALSE(LocalServerConnectOptions(options.local, SystemHost(), "", true).requireTls);
}

TEST(ListsCli, EveryListKeepsOneItemALine) {
    DRAVN_REQUIRE_SERVERS();
    test::ScratchDatabase scratch(test::CompanyRoot(), "dvt_cli_lists");
    scratch.admin().execute("CREATE TABLE `nl\ntab\tx\\y` (id INT)");
    scratch.admin().execute("CREATE TABLE plain (id INT)");
    test::CliRunner cli;
    CliRun r = cli.run(test::OnCompanyServer({"--database", scratch.name(), "tables"}));
    ASSERT_EQ(r.code, 0) << r.err;
    // The company schema's tables follow as missing ones; the two of the database come first.
    const std::vector<std::string> lines = test::Lines(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "nl\\ntab\\tx\\\\y\textra");
    EXPECT_EQ(lines[1], "plain\textra");
}

// A logon settings file that is a FIFO ends the command at once with a message; one that names a
// file outside the settings folder is ignored.
TEST(SettingsCli, HostileLogonFilesNeitherHangNorLeadOutOfTheFolder) {
    DRAVN_REQUIRE_SERVERS();
    struct Case {
        const char* logonFile;
        int code;
    };
    for (const Case& c : {Case{"fifo.ini", 1}, Case{"../../../../dev/zero", 0}}) {
        SCOPED_TRACE(c.logonFile);
        test::CliRunner cli;
        const std::string etc = cli.brenmotoFolder() + "etc/";
        std::filesystem::create_directories(etc);
        ASSERT_EQ(::mkfifo((etc + "fifo.ini").c_str(), 0600), 0);
        std::ofstream(etc + "brenmoto.ini")
            << "[STANDARD]\r\nUseLogonIniFile=1\r\nLogonIniFile=" << c.logonFile << "\r\n";
        const auto started = std::chrono::steady_clock::now();
        CliRun r = cli.run(test::OnCompanyServer({"databases"}));
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        if (c.code == 1) {
            EXPECT_TRUE(Has(r.err, etc + "fifo.ini")) << r.err;
        }
        EXPECT_TRUE(std::filesystem::is_fifo(etc + "fifo.ini"));
    }
}

TEST(CoreDumps, AreOffInTheCommandLineProgram) {
    // A server that takes the connection and never greets keeps the program waiting.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::listen(listener, 4);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    test::CliRunner cli;
    cli.env["DRAVN_PASSWORD"] = "x";
    pid_t pid = cli.start({"--server", "127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "databases"});
    std::string limits;
    for (int i = 0; i < 200; ++i) {
        std::ifstream f("/proc/" + std::to_string(pid) + "/limits");
        limits.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename() ==
                "dravn6sqladm" &&
            Has(limits, "Max core file size        0                    0"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(Has(limits, "Max core file size        0                    0")) << limits;
    // The files of a process that may not dump belong to root: seen by a test that is not root.
    struct stat st {};
    if (::geteuid() != 0 && ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0) {
        EXPECT_EQ(st.st_uid, 0u);
    }
    ::kill(pid, SIGTERM);
    cli.finish(pid);
    ::close(listener);

    // The flag itself, as the program sets it at its start.
    pid_t child = ::fork();
    if (child == 0) {
        DisableCoreDumps();
        rlimit r{};
        ::getrlimit(RLIMIT_CORE, &r);
        ::_exit(::prctl(PR_GET_DUMPABLE) == 0 && r.rlim_cur == 0 && r.rlim_max == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace dravn
