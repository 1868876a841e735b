// The session's server connection against the real test servers: preparing, connecting and its
// failures, compression, encryption, the document-storage flags, disconnecting and shut-down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mysql/tls_probe.h"
#include "support/session_fixture.h"

namespace dravn {
namespace {

using test::ProgramTerminated;
using test::SessionTest;

const char* kQuitQuestion = Session::QuitQuestion;

// "Kan ikkje kople til " + server, then the reason after an empty line; the reason is returned.
std::string CannotConnectReason(const std::string& message, const std::string& server) {
    const std::string head = "Kan ikkje kople til " + server + "\n\n";
    EXPECT_EQ(message.substr(0, head.size()), head) << message;
    return message.size() > head.size() ? message.substr(head.size()) : std::string();
}

std::string Status(SqlConnection& c, const std::string& name) {
    SqlResult r = c.queryAll("SHOW SESSION STATUS LIKE '" + name + "'");
    return r.rows.empty() ? "" : r.rows[0][1].value_or("");
}

TEST_F(SessionTest, PrepareReadsCompressionAndSslSettings) {
    struct Case {
        const char* doNotCompress;  // nullptr: key missing
        const char* useSsl;
        bool compress;
        bool ssl;
    } cases[] = {
        {nullptr, nullptr, true, false},
        {"0", "0", true, false},
        {"1", "1", false, true},
    };
    for (const Case& c : cases) {
        Foundation f(host, ui);
        f.Start();
        if (c.doNotCompress)
            f.settings().WriteIniString("DoNotCompressSQL", c.doNotCompress);
        if (c.useSsl)
            f.settings().WriteIniString("UseSSLConnection", c.useSsl);
        Session s(f);
        s.PrepareDatabaseConnection();
        EXPECT_EQ(s.ConnectionState, ConnectState::Idle);
        EXPECT_EQ(s.CompressConnection(), c.compress);
        EXPECT_EQ(s.ConnectionSettings.UseSSLConnection, c.ssl);

        ConnectOptions o = s.ConnectionOptions();
        EXPECT_EQ(o.compress, c.compress);
        if (c.ssl) {
            std::string etc = f.folders().GetFolder("etc");
            EXPECT_TRUE(o.requireTls);
            EXPECT_EQ(o.tlsCert, etc + "brenmoto_cert.pem");
            EXPECT_EQ(o.tlsKey, etc + "brenmoto_key.pem");
            EXPECT_EQ(o.tlsCa, "");  // no CA file in the etc folder
        } else {
            // Without SSL no certificate, key or encryption is asked for.
            EXPECT_FALSE(o.requireTls);
            EXPECT_EQ(o.tlsCert, "");
            EXPECT_EQ(o.tlsKey, "");
        }
    }
    // The defaults connect as root to localhost on port 3306, with no password and no database.
    Session& s = session();
    ConnectOptions o = s.ConnectionOptions();
    EXPECT_EQ(o.server, "localhost");
    EXPECT_EQ(ParseServerAddress(o.server).port, 3306u);
    EXPECT_EQ(o.user, "root");
    EXPECT_EQ(o.password, "");
    EXPECT_EQ(o.database, "");
    EXPECT_TRUE(Logged("iConnect: Klargjer tilkopling til SQL-tenar"));
}

TEST_F(SessionTest, ConnectsListsTablesAndCompresses) {
    DRAVN_REQUIRE_SERVERS();
    test::ScratchDatabase db(test::CompanyRoot());
    db.admin().executeScript("CREATE TABLE zeta (id INT); CREATE TABLE alpha (id INT);");
    Session& s = session();
    UseCompanyDatabase(db.name());

    EXPECT_FALSE(s.iSQLCommand);
    ASSERT_TRUE(s.iConnect());
    EXPECT_EQ(s.ConnectionState, ConnectState::Connected);
    ASSERT_TRUE(s.iSQLCommand);
    EXPECT_EQ(s.TableNameList, (std::vector<std::string>{"alpha", "zeta"}));
    EXPECT_EQ(s.DatabaseConnection.currentDatabase(), db.name());
    EXPECT_EQ(Status(s.DatabaseConnection, "Compression"), "ON");
    EXPECT_TRUE(Logged("iConnect: root@" + test::CompanyServer() + " DB: " + db.name()));
    EXPECT_TRUE(Logged("iConnect: Tilkopla"));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());

    // Disconnecting twice: true, then false; logged once.
    EXPECT_TRUE(s.DisconnectDatabase());
    EXPECT_EQ(s.ConnectionState, ConnectState::Idle);
    EXPECT_FALSE(s.DisconnectDatabase());
    EXPECT_EQ(LoggedCount("iConnect: Fråkopla"), 1);
    EXPECT_TRUE(s.iSQLCommand) << "the command stays between a disconnect and the next connect";

    // "DoNotCompressSQL" switches compression off at the next preparation.
    foundation().settings().WriteIniBool("DoNotCompressSQL", true);
    s.PrepareDatabaseConnection();
    ASSERT_TRUE(s.iConnect());
    EXPECT_EQ(Status(s.DatabaseConnection, "Compression"), "OFF");
}

TEST_F(SessionTest, FailedConnectAnsweredNoShowsTheServerAndLaterSucceeds) {
    DRAVN_REQUIRE_SERVERS();
    Session& s = session();
    UseCompanyDatabase("");
    s.ConnectionSettings.Password = "Galt-Passord-42";
    secrets.push_back("Galt-Passord-42");
    ui.yesNoAnswers = {false};

    EXPECT_FALSE(s.iConnect());
    EXPECT_EQ(s.ConnectionState, ConnectState::Attempted);
    EXPECT_FALSE(foundation().settings().ProgramTerminating);
    EXPECT_FALSE(s.iSQLCommand);
    // The quit question comes first, then the message with the server name and the server's
    // reason, without the password.
    EXPECT_EQ(ui.questions, (std::vector<std::string>{kQuitQuestion}));
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string reason = CannotConnectReason(ui.messages[0], test::CompanyServer());
    EXPECT_NE(reason.find("Access denied for user 'root'"), std::string::npos) << reason;
    EXPECT_EQ(ui.messages[0].find("Galt-Passord-42"), std::string::npos);

    s.ConnectionSettings.Password = test::RootPassword();
    EXPECT_TRUE(s.iConnect());
    EXPECT_EQ(s.ConnectionState, ConnectState::Connected);
    EXPECT_EQ(ui.waitDepth, 0);
}

TEST_F(SessionTest, FailedConnectAnsweredYesEndsTheProgramWithCodeOne) {
    Session& s = session();
    // Nothing listens on port 1 of the loopback address.
    s.ConnectionSettings.Server = "127.0.0.1:1";
    ui.yesNoAnswers = {true};
    try {
        s.iConnect();
        FAIL() << "the program did not end";
    } catch (const ProgramTerminated& t) {
        EXPECT_EQ(t.exitCode, 1);
    }
    EXPECT_TRUE(foundation().settings().ProgramTerminating);
    EXPECT_TRUE(ui.messages.empty()) << "no second dialog when the program ends";

    // While the program is ending, iConnect does nothing at all.
    size_t lines = Log().size();
    EXPECT_FALSE(s.iConnect());
    EXPECT_EQ(Log().size(), lines);
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(s.ConnectionState, ConnectState::Attempted);
}

// With SSL the company server is reached encrypted with the etc folder's client certificate, and
// only when its certificate is known: the first time the console asks (fingerprint, subject,
// validity) and pins it; later runs accept exactly that certificate; a changed one is refused with
// both fingerprints; a CA file decides without a question.
TEST_F(SessionTest, SslConnectsOnlyToAKnownCertificateAndNeverInPlainText) {
    DRAVN_REQUIRE_SERVERS();
    namespace fs = std::filesystem;
    foundation().settings().WriteIniBool("UseSSLConnection", true);
    Session& s = session();
    ASSERT_TRUE(s.ConnectionSettings.UseSSLConnection);
    const std::string etc = foundation().folders().GetFolder("etc");
    const std::string pins = s.KnownServersFile();
    EXPECT_EQ(pins, foundation().folders().BaseFolder() + "etc/dravn_known_servers");
    const std::string key = "127.0.0.1:" + test::EnvOrEmpty("DRAVN_TEST_COMPANY_PORT");
    const std::string fingerprint =
        "SHA256:" +
        ProbeServerCertificate("127.0.0.1", std::stoul(test::EnvOrEmpty("DRAVN_TEST_COMPANY_PORT")), "", 5)
            .sha256;

    UseCompanyDatabase("");
    fs::copy_file(test::TlsDir() + "/client-cert.pem", etc + "brenmoto_cert.pem");
    fs::copy_file(test::TlsDir() + "/client-key.pem", etc + "brenmoto_key.pem");

    // First contact: the question shows the fingerprint, subject and validity; no keeps no pin.
    ui.questions.clear();
    ui.yesNoAnswers = {false, false};
    EXPECT_FALSE(s.iConnect());
    ASSERT_GE(ui.questions.size(), 1u);
    for (const char* shown : {fingerprint.c_str(), "CN=127.0.0.1", "Gyldig", key.c_str()})
        EXPECT_NE(ui.questions[0].find(shown), std::string::npos) << shown << "\n" << ui.questions[0];
    EXPECT_FALSE(fs::exists(pins));

    // Yes pins it (0600, one line) and connects encrypted.
    ui.questions.clear();
    ui.yesNoAnswers = {true};
    ASSERT_TRUE(s.iConnect());
    EXPECT_TRUE(s.DatabaseConnection.usesTls());
    EXPECT_FALSE(Status(s.DatabaseConnection, "Ssl_cipher").empty());
    EXPECT_EQ(fs::status(pins).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream pinFile(pins);
    std::string line;
    std::getline(pinFile, line);
    EXPECT_EQ(line, key + " " + fingerprint);
    // Operations of the run open their own connections bound to the same certificate.
    SqlConnection operation;
    EXPECT_NO_THROW(operation.open(s.ConnectionOptions()));
    s.DisconnectDatabase();

    // A later run knows the server: no question.
    {
        Session next(foundation());
        next.PrepareDatabaseConnection();
        next.ConnectionSettings = s.ConnectionSettings;
        ui.questions.clear();
        ASSERT_TRUE(next.iConnect());
        EXPECT_TRUE(ui.questions.empty());
        next.DisconnectDatabase();
    }

    // A changed certificate (the pin names another) is refused, with both fingerprints and the way
    // to accept the new one.
    const std::string old = "SHA256:" + std::string(64, 'a');
    std::ofstream(pins) << key << " " << old << "\n";
    {
        Session next(foundation());
        next.PrepareDatabaseConnection();
        next.ConnectionSettings = s.ConnectionSettings;
        ui.messages.clear();
        ui.yesNoAnswers = {false};
        EXPECT_FALSE(next.iConnect());
        ASSERT_EQ(ui.messages.size(), 1u);
        for (const std::string& shown : {old, fingerprint, pins, std::string("fjern linja")})
            EXPECT_NE(ui.messages[0].find(shown), std::string::npos) << shown << "\n" << ui.messages[0];
    }

    // With the company's CA file the certificate is verified: no question, no pin needed; a CA that
    // did not sign it refuses it without a question.
    fs::remove(pins);
    for (const auto& [ca, opens] : {std::pair{test::TlsDir() + "/ca.pem", true},
                                    std::pair{test::TlsDir() + "/client-cert.pem", false}}) {
        SCOPED_TRACE(ca);
        fs::copy_file(ca, etc + "brenmoto_ca.pem", fs::copy_options::overwrite_existing);
        Session next(foundation());
        next.PrepareDatabaseConnection();
        next.ConnectionSettings = s.ConnectionSettings;
        EXPECT_EQ(next.ConnectionOptions().tlsCa, etc + "brenmoto_ca.pem");
        ui.questions.clear();
        ui.yesNoAnswers = {false};
        EXPECT_EQ(next.iConnect(), opens);
        EXPECT_EQ(ui.questions.size(), opens ? 0u : 1u) << "only the quit question";
        EXPECT_FALSE(fs::exists(pins));
    }

    // The workstation server has no TLS over TCP: refused. Its socket needs none.
    s.ConnectionSettings.Server = test::WorkstationTcpServer();
    ui.yesNoAnswers = {false};
    ui.messages.clear();
    EXPECT_FALSE(s.iConnect());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("TLS"), std::string::npos) << ui.messages[0];
    s.ConnectionSettings.Server = "localhost";
    ASSERT_TRUE(s.iConnect());
    EXPECT_FALSE(s.DatabaseConnection.usesTls());
}

TEST_F(SessionTest, DocumentStorageFlags) {
    DRAVN_REQUIRE_SERVERS();
    struct Case {
        const char* tables;
        bool inBlobTable;
        bool split;
    } cases[] = {
        {"CREATE TABLE document (id INT, DOCUMENT_DATA LONGBLOB); CREATE TABLE document_blob_1 (id INT);",
         false, false},
        {"CREATE TABLE document (id INT, name TEXT); CREATE TABLE document_blob_1 (id INT);", true, true},
        {"CREATE TABLE document (id INT, name TEXT); CREATE TABLE document_blob (id INT);", true, false},
        // No table `document`: its field list is empty, so the contents count as kept elsewhere.
        {"CREATE TABLE other (id INT);", true, false},
    };
    Session& s = session();
    for (const Case& c : cases) {
        test::ScratchDatabase db(test::CompanyRoot());
        db.admin().executeScript(c.tables);
        UseCompanyDatabase(db.name());
        ASSERT_TRUE(s.iConnect());
        EXPECT_EQ(s.DocumentsInBlobTable, c.inBlobTable) << c.tables;
        EXPECT_EQ(s.DocumentBlobsSplit, c.split) << c.tables;
        EXPECT_TRUE(s.DetectDocumentStorage());
        s.DisconnectDatabase();
    }
}

TEST_F(SessionTest, ShutDownReleasesEverythingAndSurvivesAClosedConnection) {
    DRAVN_REQUIRE_SERVERS();
    Session& s = session();
    UseCompanyDatabase("");
    ASSERT_TRUE(s.iConnect());
    s.DisconnectDatabase();
    // The sign-off statement cannot run on the closed connection; the end goes on all the same.
    host.time = test::FakeHost::LocalTime(2024, 3, 5, 23, 0);
    EXPECT_NO_THROW(s.ShutDownDatabase());
    EXPECT_FALSE(s.iSQLCommand);
    EXPECT_FALSE(s.DatabaseConnection.isOpen());
    EXPECT_EQ(s.ConnectionState, ConnectState::Idle);
    EXPECT_EQ(s.ConnectionSettings.Password, "");
    EXPECT_TRUE(Logged("RunSQL: UPDATE users SET checked=12 WHERE id=0"));
}

}  // namespace
}  // namespace dravn
