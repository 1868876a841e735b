// The client layer's connection against the real test servers: addresses, login failures,
// compression, encryption, catalogue reads, statements, scripts and streamed queries.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"
#include "support/test_servers.h"

namespace dravn {
namespace {

using test::CompanyRoot;
using test::ScratchDatabase;
using test::TlsDir;

// A TCP port on which nothing listens (bound and released again).
unsigned UnusedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

std::string StatusValue(SqlConnection& c, const std::string& name) {
    SqlResult r = c.queryAll("SHOW SESSION STATUS LIKE '" + name + "'");
    return r.rows.empty() ? "" : r.rows[0][1].value_or("");
}

TEST(SqlServerAddress, HostAndOptionalPort) {
    struct Case {
        const char* text;
        const char* host;
        unsigned port;
        bool portGiven;
    } cases[] = {
        {"localhost", "localhost", 3306, false},
        {"db.firma.no:3307", "db.firma.no", 3307, true},
        {"10.0.0.5:33060", "10.0.0.5", 33060, true},
        {":33191", "", 33191, true},
        {"server:", "server:", 3306, false},            // no digits: not a port
        {"server:99999", "server:99999", 3306, false},  // out of range: not a port
        {"[::1]:3310", "::1", 3310, true},
        {"[::1]:x", "[::1]:x", 3306, false},  // not a port: never silently the default one
        {"fe80::1", "fe80::1", 3306, false},  // bare IPv6 address
        {"", "", 3306, false},
    };
    for (const Case& c : cases) {
        ServerAddress a = ParseServerAddress(c.text);
        EXPECT_EQ(a.host, c.host) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
        EXPECT_EQ(a.portGiven, c.portGiven) << c.text;
    }
}

TEST(SqlConnection, OpensReadsCatalogueAndCloses) {
    DRAVN_REQUIRE_SERVERS();
    ScratchDatabase db(CompanyRoot());
    db.admin().executeScript(
        "CREATE TABLE zeta (id INT PRIMARY KEY, Name VARCHAR(20), updated DATETIME);"
        "CREATE TABLE alpha (id INT);"
        "CREATE VIEW mid_view AS SELECT id FROM alpha;");

    SqlConnection c;
    EXPECT_FALSE(c.isOpen());
    c.open(db.options());
    EXPECT_TRUE(c.isOpen());
    EXPECT_FALSE(c.serverVersion().empty());
    EXPECT_EQ(c.currentDatabase(), db.name());
    EXPECT_EQ(c.tableNames(), (std::vector<std::string>{"alpha", "mid_view", "zeta"}));
    EXPECT_EQ(c.fieldNames("zeta"), (std::vector<std::string>{"id", "Name", "updated"}));
    EXPECT_TRUE(c.fieldNames("no_such_table").empty());

    auto dbs = c.databases();
    EXPECT_NE(std::find(dbs.begin(), dbs.end(), db.name()), dbs.end());
    EXPECT_NE(std::find(dbs.begin(), dbs.end(), "mysql"), dbs.end());

    c.selectDatabase("mysql");
    EXPECT_EQ(c.currentDatabase(), "mysql");
    EXPECT_THROW(c.selectDatabase("no_such_database_here"), SqlError);

    c.close();
    EXPECT_FALSE(c.isOpen());
    EXPECT_THROW(c.execute("SELECT 1"), SqlError);
}

TEST(SqlConnection, WithoutDatabaseHasNoTablesOrFields) {
    DRAVN_REQUIRE_SERVERS();
    SqlConnection c;
    c.open(CompanyRoot());
    EXPECT_EQ(c.currentDatabase(), "");
    EXPECT_TRUE(c.tableNames().empty());
    EXPECT_TRUE(c.fieldNames("users").empty());
}

TEST(SqlConnection, LoginFailuresRaiseWithoutThePassword) {
    DRAVN_REQUIRE_SERVERS();
    SqlConnection c;
    ConnectOptions wrong = CompanyRoot();
    wrong.password = "Feil-Passord-123";
    try {
        c.open(wrong);
        FAIL() << "wrong password accepted";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.number(), sqlerr::AccessDenied);
        EXPECT_EQ(e.sqlState(), "28000");
        EXPECT_EQ(std::string(e.what()).find("Feil-Passord-123"), std::string::npos);
    }
    EXPECT_FALSE(c.isOpen());

    ConnectOptions nobody = CompanyRoot();
    nobody.server = "127.0.0.1:" + std::to_string(UnusedPort());
    try {
        c.open(nobody);
        FAIL() << "connected to a port where nothing listens";
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.number() == sqlerr::CannotConnect || e.number() == sqlerr::ConnectionHost)
            << e.number();
    }
    EXPECT_FALSE(c.isOpen());
}

TEST(SqlConnection, EscapesTheSameWithoutAConnection) {
    DRAVN_REQUIRE_SERVERS();
    SqlConnection open;
    open.open(CompanyRoot());
    const SqlConnection closed;
    using namespace std::string_literals;
    for (const std::string& text :
         {"O'Brien"s, "a\\b'"s, "\"q\""s, "nul\0x"s, "line\nbreak\r\x1a"s, "æøå €"s}) {
        EXPECT_EQ(closed.escape(text), open.escape(text)) << text;
        // And the server reads the literal back as the text.
        EXPECT_EQ(open.queryValue("SELECT " + closed.quote(text)), text);
    }
}

TEST(SqlConnection, LocalhostGoesThroughTheSocket) {
    DRAVN_REQUIRE_SERVERS();
    SqlConnection c;
    c.open(test::WorkstationRoot());
    // The workstation server is a different server from the company server.
    SqlConnection company;
    company.open(CompanyRoot());
    EXPECT_NE(c.queryValue("SELECT @@port"), company.queryValue("SELECT @@port"));
    EXPECT_EQ(c.queryValue("SELECT @@port"), test::EnvOrEmpty("DRAVN_TEST_WORKSTATION_PORT"));

    // A port is never ignored: with an empty host or "localhost" it is the port of the loopback
    // address over TCP, even while the local socket is the workstation server's.
    const std::string companyPort = test::EnvOrEmpty("DRAVN_TEST_COMPANY_PORT");
    for (const std::string& server : {":" + companyPort, "localhost:" + companyPort}) {
        ConnectOptions o = test::WorkstationRoot();
        o.server = server;
        SqlConnection tcp;
        tcp.open(o);
        EXPECT_EQ(tcp.queryValue("SELECT @@port"), companyPort) << server;
    }
}

TEST(SqlConnection, CompressionOnAndOff) {
    DRAVN_REQUIRE_SERVERS();
    for (bool compress : {true, false}) {
        ConnectOptions o = CompanyRoot();
        o.compress = compress;
        SqlConnection c;
        c.open(o);
        EXPECT_EQ(StatusValue(c, "Compression"), compress ? "ON" : "OFF");
        EXPECT_EQ(c.queryValue("SELECT REPEAT('x', 100000)")->size(), 100000u);
    }
}

TEST(SqlConnection, TlsWithClientCertificate) {
    DRAVN_REQUIRE_SERVERS();
    ConnectOptions o = CompanyRoot();
    o.tlsCert = TlsDir() + "/client-cert.pem";
    o.tlsKey = TlsDir() + "/client-key.pem";
    // The server's certificate is verified against the test CA (the system's CAs do not know it).
    o.tlsCa = TlsDir() + "/ca.pem";
    SqlConnection c;
    c.open(o);
    EXPECT_TRUE(c.usesTls());
    EXPECT_FALSE(StatusValue(c, "Ssl_cipher").empty());

    // Without any TLS option the connection is plain.
    SqlConnection plain;
    plain.open(CompanyRoot());
    EXPECT_FALSE(plain.usesTls());
}

TEST(SqlConnection, TlsIsNeverDroppedSilently) {
    DRAVN_REQUIRE_SERVERS();
    ConnectOptions tls;
    tls.user = "root";
    tls.password = test::RootPassword();
    tls.tlsCert = TlsDir() + "/client-cert.pem";
    tls.tlsKey = TlsDir() + "/client-key.pem";

    // The workstation server has no TLS: over TCP and over its socket the connection must fail.
    for (const ConnectOptions& o : {[&] {
                                        ConnectOptions t = tls;
                                        t.server = test::WorkstationTcpServer();
                                        return t;
                                    }(),
                                    [&] {
                                        ConnectOptions t = tls;
                                        t.server = "localhost";
                                        t.unixSocket = test::EnvOrEmpty("DRAVN_TEST_WORKSTATION_SOCKET");
                                        return t;
                                    }()}) {
        SqlConnection c;
        EXPECT_THROW(c.open(o), SqlError) << o.server;
        EXPECT_FALSE(c.isOpen());
    }

    // A certificate file that does not exist is an error, not a connection without certificate.
    ConnectOptions missing = tls;
    missing.server = test::CompanyServer();
    missing.tlsCert = TlsDir() + "/no-such-cert.pem";
    SqlConnection c;
    EXPECT_THROW(c.open(missing), SqlError);

    // A CA that did not sign the server's certificate fails the verification.
    ConnectOptions wrongCa = tls;
    wrongCa.server = test::CompanyServer();
    wrongCa.tlsCa = TlsDir() + "/client-cert.pem";
    try {
        c.open(wrongCa);
        ADD_FAILURE() << "a certificate the CA did not sign was accepted";
    } catch (const SqlError& e) {
        // A refusal at connect is no lost connection (the lamp and the reconnect offer are not
        // for it).
        EXPECT_FALSE(IsConnectionLost(e)) << e.number() << " " << e.what();
    }
}

// Only the errors that mean an open connection went away count as lost; refusals at connect (TLS,
// a certificate, an authentication plugin) and other client errors do not.
TEST(SqlConnection, WhichErrorsMeanTheConnectionIsLost) {
    const struct {
        unsigned number;
        bool lost;
    } cases[] = {{2006, true},  {2013, true},  {2055, true},  {2026, false}, {2059, false},
                 {2061, false}, {2002, false}, {2003, false}, {2014, false}, {1045, false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsConnectionLost(SqlError(c.number, "HY000", "x")), c.lost) << c.number;
}

// A connection the server ends (a restart, the idle time-out, KILL) is recognised as lost on the
// next statement, over plain TCP and over TLS alike, whatever text the client library gives.
TEST(SqlConnection, AConnectionTheServerEndedIsLost) {
    DRAVN_REQUIRE_SERVERS();
    ConnectOptions tls = CompanyRoot();
    tls.tlsCert = TlsDir() + "/client-cert.pem";
    tls.tlsKey = TlsDir() + "/client-key.pem";
    tls.tlsCa = TlsDir() + "/ca.pem";
    SqlConnection admin;
    admin.open(CompanyRoot());
    for (const ConnectOptions& o : {CompanyRoot(), tls}) {
        SCOPED_TRACE(o.tlsCert.empty() ? "plain" : "TLS");
        SqlConnection c;
        c.open(o);
        admin.execute("KILL " + c.queryValue("SELECT CONNECTION_ID()").value_or(""));
        try {
            c.queryValue("SELECT 1");
            ADD_FAILURE() << "the statement ran on a killed connection";
        } catch (const SqlError& e) {
            EXPECT_TRUE(IsConnectionLost(e)) << e.number() << " " << e.what();
        }
    }
}

TEST(SqlConnection, StatementsAndScripts) {
    DRAVN_REQUIRE_SERVERS();
    ScratchDatabase db(CompanyRoot());
    SqlConnection& c = db.admin();
    c.execute("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(10))");
    EXPECT_EQ(c.execute("INSERT INTO t (v) VALUES ('a'),('b')"), 2u);
    EXPECT_EQ(c.lastInsertId(), 1u);
    // A statement that returns rows may be executed too; its rows are discarded.
    EXPECT_EQ(c.execute("SELECT * FROM t"), 0u);

    // An UPDATE that writes the value a row already holds counts it only where the connection
    // counts matched rows.
    ConnectOptions found = db.options();
    found.foundRows = true;
    SqlConnection f;
    f.open(found);
    EXPECT_EQ(c.execute("UPDATE t SET v='a' WHERE id=1"), 0u);
    EXPECT_EQ(f.execute("UPDATE t SET v='a' WHERE id=1"), 1u);
    EXPECT_EQ(f.execute("UPDATE t SET v='a' WHERE id=99"), 0u);

    // A script stops at its first error and raises it; what ran before stays done.
    try {
        c.executeScript(
            "INSERT INTO t (v) VALUES ('c'); INSERT INTO nowhere VALUES (1); INSERT INTO t (v) VALUES ('d')");
        FAIL() << "script error not raised";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.number(), sqlerr::NoSuchTable);
        EXPECT_EQ(e.sqlState(), "42S02");
    }
    EXPECT_EQ(c.queryValue("SELECT GROUP_CONCAT(v ORDER BY id) FROM t"), "a,b,c");

    // Multi-statement mode is off again: a second statement after ";" is a syntax error.
    try {
        c.execute("INSERT INTO t (v) VALUES ('e'); DELETE FROM t");
        FAIL() << "two statements ran as one command outside a script";
    } catch (const SqlError& e) {
        EXPECT_EQ(e.number(), sqlerr::ParseError);
    }
    EXPECT_EQ(c.queryValue("SELECT COUNT(*) FROM t"), "3");

    // Statements the server cannot prepare go through the text protocol and still return their rows.
    EXPECT_TRUE(c.queryAll("PREPARE dvt_s FROM 'SELECT 42 AS answer, NULL, '''' UNION SELECT 43, 1, 2'")
                    .rows.empty());
    for (Fetch fetch : {Fetch::Buffered, Fetch::Streamed}) {
        SqlCursor r = c.query("EXECUTE dvt_s", fetch);
        EXPECT_EQ(r.columnIndex("answer"), 0);
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.row(), (SqlRow{"42", std::nullopt, ""}));
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.row(), (SqlRow{"43", "1", "2"}));
        EXPECT_FALSE(r.next());
    }
}

// Peak resident memory of the process in KiB.
long PeakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

TEST(SqlConnection, StreamedQueryKeepsMemoryFlatAndBusiesTheConnection) {
    DRAVN_REQUIRE_SERVERS();
    SqlConnection c;
    c.open(CompanyRoot());
    // 400 rows of 1 MB each pass through the cursor (seq_ tables are generated by the server).
    long before = PeakRssKiB();
    SqlCursor rows =
        c.query("SELECT seq, REPEAT(CHAR(65 + seq % 26), 1000000) FROM mysql.seq_1_to_400", Fetch::Streamed);
    std::uint64_t n = 0;
    while (rows.next()) {
        ++n;
        ASSERT_EQ(rows.row()[1]->size(), 1000000u);
        ASSERT_EQ((*rows.row()[1])[0], static_cast<char>('A' + n % 26));
        if (n == 1) {
            // While a streamed result is being read the connection serves nothing else.
            EXPECT_THROW(c.execute("SELECT 1"), SqlError);
        }
    }
    EXPECT_EQ(n, 400u);
    EXPECT_EQ(rows.rowCount(), 400u);
    // AddressSanitizer keeps freed blocks in quarantine (256 MB by default) before reusing them.
#ifdef __SANITIZE_ADDRESS__
    const long slack = 320 * 1024;
#else
    const long slack = 0;
#endif
    EXPECT_LT(PeakRssKiB() - before, 64 * 1024 + slack) << "400 MB streamed should not stay in memory";
    // Read to its end, the cursor has freed the connection.
    EXPECT_EQ(c.queryValue("SELECT 1"), "1");

    // A cursor closed half-way also frees it.
    SqlCursor half = c.query("SELECT seq FROM mysql.seq_1_to_1000", Fetch::Streamed);
    ASSERT_TRUE(half.next());
    half.close();
    EXPECT_EQ(c.queryValue("SELECT 2"), "2");
}

TEST(SqlText, HiddenSecretsAreFoundInTheTextAsGivenAndMaskedOnce) {
    // Every position covered by an occurrence of a secret in the original text; each run of
    // covered positions becomes one "***". Compared with the routine on random texts and secrets
    // made of a few letters, "*" among them, so that secrets overlap, nest and look like masks.
    auto expected = [](const std::string& text, const std::vector<std::string>& secrets) {
        std::vector<bool> covered(text.size() + 1, false);
        for (const std::string& secret : secrets)
            for (size_t at = secret.empty() ? std::string::npos : text.find(secret); at != std::string::npos;
                 at = text.find(secret, at + 1))
                std::fill(covered.begin() + at, covered.begin() + at + secret.size(), true);
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            // A run ends where the next secret does not start right after: runs that touch are one.
            if (!covered[i])
                out += text[i];
            else if (i == 0 || !covered[i - 1])
                out += "***";
        }
        return out;
    };
    unsigned seed = 7;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto word = [&](unsigned longest) {
        std::string s;
        for (unsigned k = next(longest + 1); k > 0; --k)
            s += "*ab"[next(3)];
        return s;
    };
    for (int round = 0; round < 2000; ++round) {
        const std::string text = word(40);
        std::vector<std::string> secrets;
        for (unsigned k = next(5); k > 0; --k)
            secrets.push_back(word(4));
        ASSERT_EQ(HideSecrets(text, secrets), expected(text, secrets))
            << testing::PrintToString(text) << " " << testing::PrintToString(secrets);
    }

    // Passwords made only of "*" (the mask's own character) do not make the text grow.
    std::string sql = "CREATE USER a";
    for (int i = 0; i < 6; ++i)
        sql += std::string(i ? ", u" : " IDENTIFIED BY '*'") +
               (i ? std::to_string(i) + " IDENTIFIED BY '*'" : "");
    std::string expectedSql = sql;
    for (size_t at = 0; (at = expectedSql.find("'*'", at)) != std::string::npos; at += 5)
        expectedSql.replace(at, 3, "'***'");
    EXPECT_EQ(HideInStatement(sql, {"*", "**", "***", "'*'"}), expectedSql);
    const std::string big(200000, '*');
    EXPECT_EQ(HideSecrets(big, {"*", "**", "***"}), "***");
}

TEST(SqlText, ServerErrorsKeepNoPartOfAPassword) {
    // The server quotes a syntax error's place in the statement, cut after 80 characters.
    const std::string longPassword = "Langt-" + std::string(90, 'p') + "-ende";
    const std::string manual =
        "You have an error in your SQL syntax; check the manual that corresponds to your MariaDB server "
        "version for the right syntax to use near '";
    auto quoted = [&](const std::string& sql, size_t from) {
        std::string rest = sql.substr(from);
        return manual + (rest.size() > 80 ? rest.substr(0, 80) + "..." : rest) + "' at line 1";
    };
    struct Case {
        std::string sql;
        std::string needle;  // where the server's quote starts
        std::vector<std::string> secrets;
        std::string password;
    } cases[] = {
        {"ALTER USER a IDENTIFIED BY 'hemmeleg", "'hemmeleg", {"hemmeleg"}, "hemmeleg"},
        {"ALTER USER a IDENTIFIED BY '" + longPassword, "'Langt", {longPassword}, longPassword},
        {"ALTER USER a IDENTIFIED BY BY '" + longPassword + "'", "BY '", {longPassword}, longPassword},
        // A secret named by the caller, outside any password literal.
        {"DO LENGTH('" + longPassword + "') x", "'Langt", {longPassword}, longPassword},
    };
    for (const Case& c : cases) {
        const std::string error = quoted(c.sql, c.sql.rfind(c.needle));
        const std::string hidden = HideInServerError(error, c.sql, c.secrets);
        EXPECT_EQ(hidden.find(c.password.substr(0, 5)), std::string::npos) << hidden;
        EXPECT_EQ(hidden.rfind(manual, 0), 0u) << hidden;
        EXPECT_NE(hidden.find("***"), std::string::npos) << hidden;
    }
    // The text around the secret stays readable; a quote from another character set is hidden whole.
    EXPECT_EQ(HideInServerError(manual + "BY BY 'Qz9' REQUIRE SSL' at line 1",
                                "ALTER USER a IDENTIFIED BY BY 'Qz9' REQUIRE SSL", {"Qz9"}),
              manual + "BY BY '***' REQUIRE SSL' at line 1");
    EXPECT_EQ(HideInServerError(manual + "BY '\xE6x' at line 1", "ALTER USER a IDENTIFIED BY '\xC3\xA6x'",
                                {"\xC3\xA6x"}),
              manual + "***' at line 1");
}

TEST(SqlText, IdentifiersAndEscaping) {
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"firma_2024", true},
        {"Dravn$", true},
        {"123", false},
        {"", false},
        {"a b", false},
        {"x;DROP TABLE y", false},
        {"ærlig", false},
        {"a`b", false},
        {"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcd", true},
        {"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcde", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainIdentifier(c.name), c.plain) << c.name;
    EXPECT_EQ(QuoteIdentifier("users"), "`users`");
    EXPECT_EQ(QuoteIdentifier("a`b"), "`a``b`");

    struct Hidden {
        const char* sql;
        const char* logged;
    } statements[] = {
        {"CREATE USER 'kari'@'%' IDENTIFIED BY 'hemmeleg'", "CREATE USER 'kari'@'%' IDENTIFIED BY '***'"},
        {"GRANT ALL ON firma.* TO kari@'%' identified by 'It''s \\'x\\''; FLUSH PRIVILEGES",
         "GRANT ALL ON firma.* TO kari@'%' identified by '***'; FLUSH PRIVILEGES"},
        {"CREATE USER x IDENTIFIED BY PASSWORD '*94BDCEBE19083CE2A1F959FD02F964C7AF4CFC29'",
         "CREATE USER x IDENTIFIED BY PASSWORD '***'"},
        {"SET PASSWORD FOR 'kari'@'%' = PASSWORD(\"abc\")", "SET PASSWORD FOR 'kari'@'%' = PASSWORD('***')"},
        {"SET PASSWORD = '*94BD'", "SET PASSWORD = '***'"},
        {"ALTER USER kari IDENTIFIED VIA ed25519 USING PASSWORD('abc')",
         "ALTER USER kari IDENTIFIED VIA ed25519 USING PASSWORD('***')"},
        {"CREATE USER y IDENTIFIED WITH mysql_native_password AS '*94BD'",
         "CREATE USER y IDENTIFIED WITH mysql_native_password AS '***'"},
        // A malformed statement hides its password as well; the next statement is its own.
        {"ALTER USER a IDENTIFIED BY BY 'geheim' REQUIRE SSL; SELECT 'ope'",
         "ALTER USER a IDENTIFIED BY BY '***' REQUIRE SSL; SELECT 'ope'"},
        {"SET PASSWORD FOR a = 'x'; SELECT 'y' = 'y'", "SET PASSWORD FOR a = '***'; SELECT 'y' = 'y'"},
        // Texts that only look like the keywords are left alone.
        {"UPDATE users SET realname='IDENTIFIED BY', note='x' WHERE id=1",
         "UPDATE users SET realname='IDENTIFIED BY', note='x' WHERE id=1"},
        {"SELECT a AS 'b' FROM t", "SELECT a AS 'b' FROM t"},
        {"SELECT 1 /* IDENTIFIED BY 'x' */, 'y'", "SELECT 1 /* IDENTIFIED BY 'x' */, 'y'"},
        // The server runs what an executable comment holds.
        {"CREATE USER /*! x IDENTIFIED BY 'hemmeleg' */", "CREATE USER /*! x IDENTIFIED BY '***' */"},
        {"/*!50706 ALTER USER x IDENTIFIED BY 'a' */; SELECT 'b'",
         "/*!50706 ALTER USER x IDENTIFIED BY '***' */; SELECT 'b'"},
        {"SELECT 1 /*M!100401 , PASSWORD('a') */ FROM dual",
         "SELECT 1 /*M!100401 , PASSWORD('***') */ FROM dual"},
        // A literal without its closing quote is hidden to the end.
        {"ALTER USER a IDENTIFIED BY 'hemmeleg", "ALTER USER a IDENTIFIED BY '***'"},
        {"ALTER USER a IDENTIFIED BY 'hemmeleg\\", "ALTER USER a IDENTIFIED BY '***'"},
    };
    for (const Hidden& h : statements)
        EXPECT_EQ(HidePasswords(h.sql), h.logged) << h.sql;
    EXPECT_EQ(PasswordLiterals("CREATE USER a IDENTIFIED BY 'O\\'Neill'"),
              (std::vector<std::string>{"O\\'Neill"}));
    EXPECT_EQ(PasswordLiterals("CREATE USER a IDENTIFIED BY 'hemmeleg"),
              (std::vector<std::string>{"hemmeleg"}));
    EXPECT_EQ(HideSecrets("near 'IDENTIFIED BY 'abc'' and abc again", {"abc", ""}),
              "near 'IDENTIFIED BY '***'' and *** again");

    DRAVN_REQUIRE_SERVERS();
    SqlConnection c;
    c.open(CompanyRoot());
    // A quoted text comes back exactly as given, whatever it holds.
    for (std::string text :
         {std::string("O'Brien"), std::string("back\\slash\\"), std::string("' OR '1'='1"),
          std::string("nul\0byte", 8), std::string("æøå €"), std::string("\"dobbel\"\n\r\x1a")}) {
        EXPECT_EQ(c.queryValue("SELECT " + c.quote(text)), text);
    }
}

}  // namespace
}  // namespace dravn
