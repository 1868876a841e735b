// ServerTrust's rules that need no session: a certificate the company's CA signed for another name
// is refused without a question, a fingerprint is recognised in its usual spellings, and the
// local socket needs no TLS.
#include "session/server_trust.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_mysql_server.h"
#include "support/scripted_interaction.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

TEST(ServerTrust, TheCompanyCaRefusesACertificateForAnotherNameWithoutAQuestion) {
    DRAVN_REQUIRE_SERVERS();
    // The path converts implicitly to std::string, and the unique name keeps runs from sharing
    // files.
    const std::string dir = std::filesystem::temp_directory_path() / test::UniqueName("trust");
    std::filesystem::create_directories(dir);
    // Signed by the test CA, but for another server's name.
    const std::string ca = test::TlsDir() + "/ca.pem";
    // The key request is piped straight into signing with the test CA. The serial file goes into
    // the scratch folder so the shared TLS folder is left unchanged.
    const std::string make = "openssl req -newkey rsa:2048 -nodes -subj '/CN=elsewhere.example' -keyout '" +
                             dir + "/key.pem' 2>/dev/null | openssl x509 -req -CA '" + ca + "' -CAkey '" +
                             test::TlsDir() + "/ca-key.pem' -CAcreateserial -CAserial '" + dir +
                             "/ca.srl' -days 2 -out '" + dir + "/cert.pem' 2>/dev/null";
    // The shell reports the status of the last command in the pipe, the x509 signing step.
    ASSERT_EQ(std::system(make.c_str()), 0);
    test::FakeServerScript script;
    script.offerTls = true;
    script.certFile = dir + "/cert.pem";
    script.keyFile = dir + "/key.pem";
    test::FakeMysqlServer fake(script);

    test::ScriptedInteraction ui;
    ServerTrust trust(dir + "/dravn_known_servers", [](const std::string&) {});
    TrustPolicy policy;
    policy.ask = &ui;
    ConnectOptions o;
    o.server = fake.server();
    o.requireTls = true;
    o.tlsCa = ca;
    try {
        // Secure must throw: the chain is valid, but the name does not match the server.
        trust.Secure(o, policy);
        ADD_FAILURE() << "accepted";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.number(), 2026);
        // The message names the CA file that decided the refusal.
        EXPECT_NE(std::string(e.what()).find(ca), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ui.questions.empty());
    // A refusal by the CA must not write a pin file.
    EXPECT_FALSE(std::filesystem::exists(dir + "/dravn_known_servers"));
    EXPECT_EQ(fake.logins(), 0) << "nothing of a login was sent";
    std::filesystem::remove_all(dir);
}

TEST(ServerTrust, FingerprintsAndKeys) {
    const std::string hex(64, 'a');
    // All three spellings normalise to the same form: an upper-case prefix with lower-case hex.
    // The third one puts a colon between each byte pair.
    for (const std::string& given : {"SHA256:" + hex, "sha256:" + std::string(64, 'A'), [&] {
                                         std::string colons = "SHA256:";
                                         // i runs 0, 2, …, 62, giving 32 pairs with no colon
                                         // before the first.
                                         for (size_t i = 0; i < 64; i += 2)
                                             colons += (i ? ":" : "") + hex.substr(i, 2);
                                         return colons;
                                     }()}) {
        EXPECT_EQ(NormalizeFingerprint(given), "SHA256:" + hex) << given;
    }
    // These are refused: no prefix, 63 digits, the wrong algorithm, and a 65th character that is
    // not hex.
    for (const std::string& wrong : {hex, "SHA256:" + hex.substr(1), "SHA1:" + hex, "SHA256:" + hex + "g"})
        EXPECT_EQ(NormalizeFingerprint(wrong), std::nullopt) << wrong;

    ConnectOptions o;
    for (const auto& [server, key] :
         {std::pair<std::string, std::string>{"Firma.Example", "firma.example:3306"},
          {"localhost:3307", "127.0.0.1:3307"},
          {"[::1]:3308", "[::1]:3308"}}) {
        o.server = server;
        EXPECT_EQ(KnownServerKey(o), key);
    }

    // Through the local socket nothing travels over a network: no TLS, nothing to check.
    ServerTrust trust("/nonexistent/dravn_known_servers", [](const std::string&) {});
    o.server = "localhost";
    o.requireTls = true;
    o.tlsCert = "cert.pem";
    // An empty policy and an unreachable pin path still succeed, because plain "localhost" means
    // the local socket.
    trust.Secure(o, {});
    EXPECT_FALSE(WantsTls(o));
}

}  // namespace
}  // namespace dravn
