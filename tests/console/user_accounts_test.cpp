// Staff users: the rights text, typed texts reaching the row exactly as typed, the password kept
// out of the program log and out of the server's logs, the server account and its rights,
// deactivation and activation.
#include "console/user_accounts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/password_hash.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"
#include "session/support/session_fixture.h"

namespace dravn {
namespace {

TEST(PasswordHash, Sha1OfTheStandardVectors) {
    // Each byte becomes two lowercase hex digits, high nibble first; for example 0xda gives "da".
    auto hex = [](const std::array<std::uint8_t, 20>& d) {
        std::string s;
        for (std::uint8_t b : d) {
            s += "0123456789abcdef"[b >> 4];
            s += "0123456789abcdef"[b & 15];
        }
        return s;
    };
    EXPECT_EQ(hex(Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(hex(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(hex(Sha1(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(PasswordHash, EqualsTheServersOwnHash) {
    DRAVN_REQUIRE_SERVERS();
    SqlConnection db;
    db.open(test::CompanyRoot());
    // The texts cover empty input, quotes and backslashes that db.quote must escape, and non-ASCII
    // bytes. The lengths 55 and 56 sit on SHA-1's padding limit, where 55 bytes plus the 1 and the
    // 8-byte length fill one 64-byte block and 56 needs two. 64, 65 and 300 cross further block
    // boundaries.
    const std::string passwords[] = {"",
                                     "password",
                                     "O'Brien \\ \"x\"",
                                     "Ærleg-Øystein-€",
                                     std::string(55, 'x'),
                                     std::string(56, 'x'),
                                     std::string(64, 'x'),
                                     std::string(65, 'x'),
                                     std::string(300, 'y')};
    for (const std::string& password : passwords)
        EXPECT_EQ(NativePasswordHash(password), db.queryValue("SELECT PASSWORD(" + db.quote(password) + ")"))
            << password;
}

TEST(FullRights, OneLinePerListedTableThenTaskAndParticipant) {
    // Listed tables keep the given order (b before a), task and participant follow, and lines are
    // joined by CR LF with no separator after the last.
    EXPECT_EQ(FullRightsParameter({"b", "a"}),
              "b=RWDIAF;\r\na=RWDIAF;\r\ntask=RWDIAF;\r\nparticipant=RWDIAF;");

    const std::string text = FullRightsParameter(DravnTableNames(SchemaScript()));
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        size_t end = text.find("\r\n", start);
        // When no separator is left, end is npos and substr takes the rest of the text.
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    // The schema's 39 tables plus task and participant make 41 lines.
    ASSERT_EQ(lines.size(), 41u);
    EXPECT_EQ(lines.front(), "accounts=RWDIAF;");
    EXPECT_EQ(lines[38], "workpermit=RWDIAF;");
    EXPECT_EQ(lines[39], "task=RWDIAF;");
    EXPECT_EQ(lines.back(), "participant=RWDIAF;");
    // Only the 39 schema lines are sorted; the two fixed lines come after them.
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.begin() + 39));
    // The first LF sits directly after a CR, so the text does not use bare LF line ends.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "lines end in CR LF";
}

TEST(UserGrid, InactiveRowsAreGray) {
    // Only "1" counts as active; "0" and NULL both show gray.
    EXPECT_TRUE(UserRowActive("1"));
    EXPECT_FALSE(UserRowActive("0"));
    EXPECT_FALSE(UserRowActive(std::nullopt));
}

// The users of one company database, created through the session's RunSQL.
class UserAccounts : public test::SessionTest {
  protected:
    // The base SetUp runs first. Then the session is pointed at a fresh company database and must
    // connect, so every test works through the session's own connection.
    void SetUp() override {
        SessionTest::SetUp();
        DRAVN_REQUIRE_SERVERS();
        company = CompanyDatabase();
        UseCompanyDatabase(company->name());
        ASSERT_TRUE(session().iConnect());
    }

    // RunSQL that records each statement, then runs it through the session.
    RunSqlHidingFn recordingRunSQL() {
        // The statement is recorded before it runs, so a statement that throws still appears in
        // sent, as the failing INSERT test relies on.
        return [this](const std::string& statement, const std::vector<std::string>& hidden) {
            sent.push_back(statement);
            return session().RunSQL(statement, hidden);
        };
    }
    NewUserResult create(const NewUser& user) {
        // The password is kept in secrets before the call, so it is there for TearDown's log check
        // even if CreateUser throws.
        secrets.push_back(user.password);
        const CreatedUser created =
            CreateUser(session().DatabaseConnection, recordingRunSQL(), ui, dravn, user);
        lastId = created.id;
        return created.result;
    }
    SqlRow row(std::int64_t id, const std::string& columns) {
        // The row is read through the company's admin connection, independent of the session;
        // at(0) throws when no row has that id.
        return company->admin()
            .queryAll("SELECT " + columns + " FROM users WHERE id=" + std::to_string(id))
            .rows.at(0);
    }
    std::int64_t lastId = 0;  // of the last user created

    std::unique_ptr<test::ScratchDatabase> company;
    const std::vector<std::string> dravn = DravnTableNames(SchemaScript());
    std::vector<std::string> sent;
};

TEST_F(UserAccounts, TypedTextsReachTheRowExactlyAsTypedAndThePasswordIsNotLogged) {
    // The cases cover single and double quotes, backslashes, SQL injection shapes, newline, tab,
    // non-ASCII letters and all-empty fields.
    const NewUser users[] = {
        {"Kari Nordmann", "kari@firma.no", "KN", "kari", "Hemmeleg-1"},
        {"Ola O'Brien", "o'brien@firma.no", "O'B", "o'brien", "it's-2"},
        {"C:\\mappe\\", "a\\'b@x.no", "\\", "back\\slash\\", "pw\\-3\\"},
        {"\"Sitat\" ''", "\"@\"", "\"", "q\"uote", "\"pw-4\"'"},
        {"x'), ('y", "', '', '', 'z'); DROP TABLE users; -- ", "'", "inj", "pw-5', 'z"},
        {"Ærleg Øystein Åsen", "line\nbreak@x.no", "ÆØ", "tab\tname", "pw-6\n€"},
        {"", "", "", "", ""},
    };
    const std::string rights = FullRightsParameter(dravn);
    for (const NewUser& user : users) {
        SCOPED_TRACE(user.realname);
        sent.clear();
        EXPECT_EQ(create(user), NewUserResult::RowCreated);
        // None of these users ask for a server account, so the INSERT into users is the only
        // statement.
        ASSERT_EQ(sent.size(), 1u) << "no server statements without the check box";
        EXPECT_EQ(
            row(lastId,
                "username, passwd, realname, email, initials, usergroup, defaultgroup, activ, parameter"),
            (SqlRow{user.username, user.password, user.realname, user.email, user.initials, "100", "100", "1",
                    rights}));
    }
    // The row count equals the number of cases, so no injection text added or removed rows.
    EXPECT_EQ(company->admin().queryValue("SELECT COUNT(*) FROM users"), std::to_string(std::size(users)));

    // The statement itself, and how the log shows it.
    company->admin().execute("DELETE FROM users WHERE username='kari'");
    sent.clear();
    create(users[0]);
    // Typed texts appear single-quoted, while the fixed usergroup, defaultgroup and activ values
    // appear in double quotes.
    const std::string statement =
        "INSERT INTO users (usergroup, username, passwd, realname, email, defaultgroup, parameter, initials, "
        "activ) VALUES (\"100\", 'kari', 'Hemmeleg-1', 'Kari Nordmann', 'kari@firma.no', \"100\", '" +
        rights + "', 'KN',\"1\")";
    EXPECT_EQ(sent, (std::vector<std::string>{statement}));
    // The log shows the same statement with the password replaced by ***; 10 is the length of
    // "Hemmeleg-1".
    const std::string logged = "RunSQL: " + statement.substr(0, statement.find("Hemmeleg-1")) + "***" +
                               statement.substr(statement.find("Hemmeleg-1") + 10);
    EXPECT_TRUE(Logged(logged));
    // TearDown checks that no password of the table reached the log.
}

// A user name the server takes for one already in `users` (its collation ignores case and trailing
// spaces, as the sign-in's lookup does) is refused before anything is written; empty names may
// repeat.
TEST_F(UserAccounts, UserNameAlreadyThereIsRefused) {
    ASSERT_EQ(create({"Kari", "k@x.no", "K", "kari", "pw-1"}), NewUserResult::RowCreated);
    const std::int64_t kari = lastId;
    struct Case {
        const char* username;
        NewUserResult result;
    };
    // Letter case and trailing spaces make a match, a leading space does not, and empty or blank
    // names never count as taken.
    const Case cases[] = {
        {"kari", NewUserResult::NameTaken},   {"KARI", NewUserResult::NameTaken},
        {"kari  ", NewUserResult::NameTaken}, {" kari", NewUserResult::RowCreated},
        {"kari2", NewUserResult::RowCreated}, {"", NewUserResult::RowCreated},
        {"", NewUserResult::RowCreated},      {"   ", NewUserResult::RowCreated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.username + "'");
        sent.clear();
        ui.messages.clear();
        NewUser user{"Ny", "ny@x.no", "N", c.username, "pw-2"};
        EXPECT_EQ(create(user), c.result);
        if (c.result == NewUserResult::NameTaken) {
            // A refusal sends nothing through RunSQL.
            EXPECT_TRUE(sent.empty()) << sent.front();
            EXPECT_EQ(lastId, kari);
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_NE(ui.messages[0].find("finst alt i tabellen users"), std::string::npos) << ui.messages[0];
        }
    }
    // The 6 rows are kari plus " kari", "kari2", two empty names and "   ".
    EXPECT_EQ(company->admin().queryValue("SELECT COUNT(*) FROM users"), "6");
}

TEST_F(UserAccounts, FailingInsertStopsBeforeTheServerAccount) {
    company->admin().execute("DROP TABLE users");
    // The last field asks for a server account; since users was dropped, the INSERT must fail
    // first.
    NewUser user{"Kari", "k@x.no", "K", test::UniqueName("dvt_nouser"), "Pw-7", true};
    serverUsers.push_back(user.username);
    try {
        create(user);
        FAIL() << "the INSERT did not fail";
    } catch (const SqlError& e) {
        // The server's error comes out of CreateUser unchanged.
        EXPECT_EQ(e.number(), sqlerr::NoSuchTable);
    }
    EXPECT_EQ(sent.size(), 1u);
    // No account reached mysql.user, so nothing ran after the failed INSERT.
    EXPECT_EQ(company->admin().queryValue("SELECT COUNT(*) FROM mysql.user WHERE user=" +
                                          company->admin().quote(user.username)),
              "0");
}

// A database made by the test on the server, dropped at the end of the test.
class DroppedAtEnd {
  public:
    DroppedAtEnd(SqlConnection& admin, std::string name) : admin_(admin), name_(std::move(name)) {
        admin_.execute("CREATE DATABASE " + QuoteIdentifier(name_));
    }
    // Errors are swallowed because an exception leaving a destructor ends the program.
    ~DroppedAtEnd() {
        try {
            admin_.execute("DROP DATABASE IF EXISTS " + QuoteIdentifier(name_));
        } catch (...) {
        }
    }

  private:
    SqlConnection& admin_;
    std::string name_;
};

// Switches the server's general query log on, into the table mysql.general_log, for the life of
// the object; the earlier settings come back at the end.
class GeneralLog {
  public:
    explicit GeneralLog(SqlConnection& admin) : admin_(admin) {
        // The earlier values are saved so the destructor can restore them; a NULL reading falls
        // back to FILE and 0.
        output_ = admin_.queryValue("SELECT @@global.log_output").value_or("FILE");
        enabled_ = admin_.queryValue("SELECT @@global.general_log").value_or("0");
        // Output goes to a table so the test can query what the server logged.
        admin_.execute("SET GLOBAL log_output='TABLE'");
        admin_.execute("SET GLOBAL general_log=1");
    }
    ~GeneralLog() {
        try {
            admin_.execute("SET GLOBAL general_log=" + enabled_);
            admin_.execute("SET GLOBAL log_output=" + admin_.quote(output_));
        } catch (...) {
        }
    }
    // What the server logged for one connection, in order.
    std::vector<std::string> statements(const std::string& threadId) {
        std::vector<std::string> lines;
        // Only Query commands of the given thread are taken, in event_time order; a NULL argument
        // becomes an empty text.
        for (const SqlRow& r : admin_
                                   .queryAll("SELECT argument FROM mysql.general_log WHERE thread_id=" +
                                             threadId + " AND command_type='Query' ORDER BY event_time")
                                   .rows)
            lines.push_back(r.at(0).value_or(""));
        return lines;
    }

  private:
    SqlConnection& admin_;
    std::string output_;
    std::string enabled_;
};

TEST_F(UserAccounts, ServerAccountGetsThePasswordHashAndRightsOnTheCompanyDatabaseOnly) {
    SqlConnection& admin = company->admin();
    // In a GRANT's database name "_" and "%" match any character: a database whose name differs
    // from the company's only there must stay out of the account's reach.
    std::string lookalike = company->name();
    std::replace(lookalike.begin(), lookalike.end(), '_', 'x');
    DroppedAtEnd lookalikeDb(admin, lookalike);
    admin.execute("CREATE TABLE " + QuoteIdentifier(lookalike) + ".t (id int)");
    std::string pattern;
    // Each '_' in the expected GRANT pattern is escaped with a backslash, so it matches only
    // itself.
    for (char ch : company->name())
        pattern += ch == '_' ? std::string("\\_") : std::string(1, ch);
    // The user name has a quote, and the password has a quote, a backslash and a non-ASCII letter.
    NewUser user{"Ola O'Brien", "ola@x.no", "OB", test::UniqueName("o'b"), "Pa'ss\\wørd-8", true};
    serverUsers.push_back(user.username);
    // The session's connection id picks out its own statements in the general log.
    const std::string thread = session().DatabaseConnection.queryValue("SELECT CONNECTION_ID()").value();
    // The hash is computed on the client, so CREATE USER carries the hash instead of the password.
    const std::string hash = NativePasswordHash(user.password);
    {
        GeneralLog general(admin);
        ASSERT_EQ(create(user), NewUserResult::AccountCreated);

        const std::string account = admin.quote(user.username) + "@'%'";
        // sent[0] is the INSERT. The account follows, then a GRANT of data rights only on the
        // escaped company name, then FLUSH PRIVILEGES.
        EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.end()),
                  (std::vector<std::string>{
                      "CREATE USER " + account + " IDENTIFIED BY PASSWORD '" + hash + "'",
                      "GRANT DELETE, INSERT, SELECT, UPDATE ON `" + pattern + "`.* TO " + account,
                      "FLUSH PRIVILEGES"}));
        // The general log holds each statement as the server received it, which is also what its
        // process list shows while the statement runs: only the users row's INSERT has the password.
        const std::vector<std::string> logged = general.statements(thread);
        ASSERT_EQ(logged.size(), 4u);
        // rfind starting at 0 checks that the first logged statement begins with the INSERT.
        EXPECT_EQ(logged[0].rfind("INSERT INTO users", 0), 0u);
        for (size_t i = 1; i < logged.size(); ++i) {
            EXPECT_EQ(logged[i], sent[i]);
            EXPECT_EQ(logged[i].find("wørd"), std::string::npos) << logged[i];
        }
    }
    // A fully successful creation shows no message.
    EXPECT_TRUE(ui.messages.empty());

    // The account logs on with the typed password and reaches the company's data only.
    SqlConnection asUser;
    ConnectOptions o = test::CompanyRoot(company->name());
    o.user = user.username;
    o.password = user.password;
    ASSERT_NO_THROW(asUser.open(o));
    // The account signs on with the typed password, reads its company's users and may change them.
    EXPECT_EQ(asUser.queryValue("SELECT COUNT(*) FROM users"), "1");
    asUser.execute("UPDATE users SET initials='X'");
    // Reading mysql.user, creating or dropping tables, and reading the lookalike database must all
    // fail.
    for (const std::string& refused :
         {std::string("SELECT COUNT(*) FROM mysql.user"), std::string("CREATE TABLE t (id int)"),
          std::string("DROP TABLE users"), "SELECT COUNT(*) FROM " + QuoteIdentifier(lookalike) + ".t"})
        EXPECT_THROW(asUser.execute(refused), SqlError) << refused;
}

TEST_F(UserAccounts, FailingCreateUserKeepsTheRowAndSaysWhatWasNotDone) {
    NewUser user{"Kari", "k@x.no", "K", test::UniqueName("dvt_taken"), "Pw-9", true};
    // Creating the server account first makes CreateUser's CREATE USER fail.
    company->admin().execute("CREATE USER " + company->admin().quote(user.username) + "@'%'");
    serverUsers.push_back(user.username);

    EXPECT_EQ(create(user), NewUserResult::AccountFailed);
    // sent holds only the INSERT and the failed CREATE USER.
    EXPECT_EQ(sent.size(), 2u) << "no GRANT after a failed CREATE USER";
    EXPECT_EQ(row(lastId, "username")[0], user.username);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string expected =
        "Brukaren " + user.username +
        " er oppretta i tabellen users, men kontoen på serveren vart ikkje oppretta.\n";
    // The message starts with this fixed text and line break, and the server's reason follows it.
    EXPECT_EQ(ui.messages[0].substr(0, expected.size()), expected);
    EXPECT_GT(ui.messages[0].size(), expected.size()) << "the server's reason follows";
}

TEST_F(UserAccounts, DeactivateAndActivateChangeOnlyThatRow) {
    create({"Berit", "b@x.no", "B", "berit", "Pw-10"});
    const std::int64_t berit = lastId;
    create({"Anne", "a@x.no", "A", "anne", "Pw-11"});
    const std::int64_t anne = lastId;
    // This adapts the recording runner to RunSqlFn with no hidden values.
    const RunSqlFn RunSQL = [this](const std::string& statement) { return recordingRunSQL()(statement, {}); };
    const std::string columns = "defaultgroup, activ, parameter, usergroup";
    const std::string rights = FullRightsParameter(dravn);

    sent.clear();
    DeactivateUser(RunSQL, berit);
    EXPECT_EQ(sent,
              (std::vector<std::string>{"UPDATE users set defaultgroup=147, activ=0, parameter='' WHERE id=" +
                                        std::to_string(berit)}));
    // Deactivation sets defaultgroup 147, activ 0 and empty rights but leaves usergroup 100;
    // Anne's row is unchanged.
    EXPECT_EQ(row(berit, columns), (SqlRow{"147", "0", "", "100"}));
    EXPECT_EQ(row(anne, columns), (SqlRow{"100", "1", rights, "100"}));

    // The grid's query and the re-read of the changed row.
    SqlResult grid = session().DatabaseConnection.queryAll(kUserGridQuery);
    ASSERT_EQ(grid.rows.size(), 2u);
    // Anne was created after Berit yet comes first, so the grid's order is not creation order.
    EXPECT_EQ(grid.rows[0][grid.columnIndex("realname")], "Anne");
    EXPECT_FALSE(UserRowActive(grid.rows[1][grid.columnIndex("activ")]));
    // UserRowQuery re-reads just the changed row by id.
    SqlResult reread = session().DatabaseConnection.queryAll(UserRowQuery(berit));
    ASSERT_EQ(reread.rows.size(), 1u);
    EXPECT_EQ(reread.rows[0][reread.columnIndex("activ")], "0");

    sent.clear();
    ActivateUser(RunSQL, dravn, berit);
    EXPECT_EQ(sent, (std::vector<std::string>{"UPDATE users set defaultgroup=100, activ=1, parameter='" +
                                              rights + "' WHERE id=" + std::to_string(berit)}));
    // Activation restores default group 100, activ 1 and the full rights text.
    EXPECT_EQ(row(berit, columns), (SqlRow{"100", "1", rights, "100"}));
}

}  // namespace
}  // namespace dravn
