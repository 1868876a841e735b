// The certificate probe, the binding of a connection to a pinned certificate, and the restricted
// authentication plugins, against the company test server (TLS with the test CA) and small fake
// servers on loopback ports.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "mysql/sql_connection.h"
#include "mysql/tls_probe.h"
#include "support/fake_mysql_server.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

using test::FakeMysqlServer;
using test::FakeServerScript;

unsigned CompanyPort() {
    return static_cast<unsigned>(std::stoul(test::EnvOrEmpty("DRAVN_TEST_COMPANY_PORT")));
}

// The fingerprint as the README tells an administrator to read it on the server.
std::string OpenSslFingerprint(const std::string& certificate) {
    std::string command = "openssl x509 -noout -fingerprint -sha256 -in '" + certificate + "'";
    std::FILE* p = ::popen(command.c_str(), "r");
    char buf[256] = {};
    std::string out = std::fgets(buf, sizeof buf, p) ? buf : "";
    ::pclose(p);
    std::string hex;
    for (char c : out.substr(out.find('=') + 1))
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

struct TempFolder {
    std::string path = std::filesystem::temp_directory_path() / test::UniqueName("tls");
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

TEST(TlsProbe, ReadsTheServersCertificateAndVerifiesItAgainstTheGivenCaOnly) {
    DRAVN_REQUIRE_SERVERS();
    const ServerCertificate withCa =
        ProbeServerCertificate("127.0.0.1", CompanyPort(), test::TlsDir() + "/ca.pem", 5);
    EXPECT_TRUE(withCa.verified) << withCa.verifyError;
    EXPECT_EQ(withCa.sha256, OpenSslFingerprint(test::TlsDir() + "/server-cert.pem"));
    EXPECT_EQ(withCa.sha1.size(), 40u);
    EXPECT_NE(withCa.subject.find("CN=127.0.0.1"), std::string::npos);
    EXPECT_NE(withCa.validTo.find("UTC"), std::string::npos);

    // The system's CAs do not know the test CA: the certificate is then unverifiable.
    const ServerCertificate system = ProbeServerCertificate("127.0.0.1", CompanyPort(), "", 5);
    EXPECT_FALSE(system.verified);
    EXPECT_EQ(system.sha256, withCa.sha256);
    EXPECT_FALSE(system.verifyError.empty());

    // The name is checked as typed: the certificate names localhost too.
    EXPECT_TRUE(ProbeServerCertificate("localhost", CompanyPort(), test::TlsDir() + "/ca.pem", 5).verified);
}

TEST(TlsProbe, AServerWithoutTlsIsRefused) {
    FakeMysqlServer plain({});
    try {
        ProbeServerCertificate("127.0.0.1", ParseServerAddress(plain.server()).port, "", 5);
        FAIL() << "no TLS, no certificate";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.number(), 2026);
        EXPECT_NE(std::string(e.what()).find("TLS"), std::string::npos) << e.what();
    }
    EXPECT_EQ(plain.logins(), 0);
}

// An encrypted connection is either verified (CA) or bound to one certificate (its SHA-1); with
// neither, the system's CAs decide, which do not know the test server.
TEST(TlsConnection, OpensOnlyAVerifiedOrPinnedCertificate) {
    DRAVN_REQUIRE_SERVERS();
    const ServerCertificate c = ProbeServerCertificate("127.0.0.1", CompanyPort(), "", 5);
    struct Case {
        const char* what;
        std::string ca;
        std::string sha1;
        bool opens;
    };
    std::string wrongSha1 = c.sha1;
    wrongSha1[0] = wrongSha1[0] == '0' ? '1' : '0';
    const Case cases[] = {
        {"test CA", test::TlsDir() + "/ca.pem", "", true},
        {"pinned", "", c.sha1, true},
        {"another certificate pinned", "", wrongSha1, false},
        {"nothing vouches for it", "", "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ConnectOptions o = test::CompanyRoot();
        o.requireTls = true;
        o.tlsCa = k.ca;
        o.tlsPeerSha1 = k.sha1;
        SqlConnection db;
        if (k.opens) {
            ASSERT_NO_THROW(db.open(o));
            EXPECT_TRUE(db.usesTls());
        } else {
            EXPECT_THROW(db.open(o), SqlError);
            EXPECT_FALSE(db.isOpen());
        }
    }
}

// A server (or an impostor) that asks for a plugin which sends the password itself never gets it,
// encrypted or not; the refusal is no lost connection.
TEST(RestrictedAuth, PluginsThatSendThePasswordAreRefused) {
    TempFolder folder;
    ASSERT_TRUE(test::MakeSelfSignedCertificate(folder.path, "fake"));
    struct Case {
        const char* plugin;
        bool tls;
    };
    const Case cases[] = {
        {"mysql_clear_password", false},  {"mysql_clear_password", true}, {"dialog", false},
        {"caching_sha2_password", false}, {"sha256_password", false},
    };
    const std::string password = "Hemmeleg-Passord_42";
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.plugin) + (k.tls ? " over TLS" : ""));
        FakeServerScript script;
        script.offerTls = k.tls;
        script.certFile = folder.path + "/fake-cert.pem";
        script.keyFile = folder.path + "/fake-key.pem";
        script.switchToPlugin = k.plugin;
        FakeMysqlServer fake(script);
        ConnectOptions o;
        o.server = fake.server();
        o.user = "kari";
        o.password = password;
        o.connectTimeout = 5;
        if (k.tls) {
            // As the user would after accepting the fake's certificate: pinned, so TLS goes on.
            o.requireTls = true;
            o.tlsPeerSha1 =
                ProbeServerCertificate("127.0.0.1", ParseServerAddress(fake.server()).port, "", 5).sha1;
        }
        SqlConnection db;
        try {
            db.open(o);
            ADD_FAILURE() << "connected to the fake server";
        } catch (const SqlError& e) {
            EXPECT_FALSE(IsConnectionLost(e)) << e.number() << " " << e.what();
            EXPECT_EQ(e.number(), 5010) << e.what();  // CR_PLUGIN_NOT_ALLOWED
            EXPECT_NE(std::string(e.what()).find("Passordet vart ikkje sendt"), std::string::npos)
                << e.what();
        }
        EXPECT_GE(fake.logins(), 1);
        EXPECT_EQ(fake.received().find(password), std::string::npos);
    }
}

}  // namespace
}  // namespace dravn
