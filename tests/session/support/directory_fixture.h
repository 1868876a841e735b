// The directory of the test servers (scripts/demo-directory.sh made it on both): rows of its own
// for each test, removed again at the end, and a company database on the company server that
// the rows point at. The first argument "test" sends the lookup to "localhost", the workstation
// server's directory.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text_date.h"
#include "support/session_fixture.h"

namespace dravn::test {

class DirectoryTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        host.args = {"test", "--debug"};
        const DirectoryServer builtIn = DirectoryServer::BuiltIn();
        secrets.push_back(UnscrambleText(builtIn.ScrambledUser));
        secrets.push_back(UnscrambleText(builtIn.ScrambledPassword));
        if (!HaveTestServers())
            return;
        directory.open(WorkstationRoot("brenmoto"));
    }

    void TearDown() override {
        if (directory.isOpen()) {
            for (const std::string& email : contacts)
                directory.execute("DELETE FROM contact WHERE email=" + directory.quote(email));
            for (const std::string& name : companies) {
                directory.execute("DELETE FROM company WHERE companyname=" + directory.quote(name));
                directory.execute("DELETE FROM userparameters WHERE company=" + directory.quote(name));
            }
        }
        SessionTest::TearDown();
    }

    // A company of the directory whose server is the company test server with a fresh database
    // (a `users` table, and a server account of its own); returns the company's id.
    int AddCompany(const std::string& name) {
        companyDb = CompanyDatabase();
        serverUser = UniqueName("dvdir").substr(0, 30);
        serverPassword = "Tenar-Pw-" + std::to_string(::getpid());
        CreateServerUser(companyDb->admin(), serverUser, serverPassword, companyDb->name());
        directory.execute("INSERT INTO company (companyname, company_domain) VALUES (" +
                          directory.quote(name) + ", 'firma.no')");
        companies.push_back(name);
        return static_cast<int>(directory.lastInsertId());
    }

    // A person of the company: the given columns over an open account with password `password`,
    // no card, and the company server's settings.
    void AddContact(int companyId, const std::string& email, const std::string& password,
                    std::map<std::string, std::string> columns = {}) {
        std::map<std::string, std::string> all = {{"email", email},
                                                  {"passwd", ScrambleText(password)},
                                                  {"realname", "Kari Nordmann"},
                                                  {"activ", "1"},
                                                  {"companyid", std::to_string(companyId)},
                                                  {"SQL_hostname", CompanyServer()},
                                                  {"sql_internalip", ""},
                                                  {"SQL_database", companyDb->name()},
                                                  {"SQL_user", serverUser},
                                                  {"SQL_passwd", ScrambleText(serverPassword)}};
        for (const auto& [column, value] : columns)
            all[column] = value;
        std::string names, values;
        for (const auto& [column, value] : all) {
            names += (names.empty() ? "" : ",") + column;
            values += (values.empty() ? "" : ",") + directory.quote(value);
        }
        directory.execute("INSERT INTO contact (" + names + ") VALUES (" + values + ")");
        contacts.push_back(email);
        secrets.push_back(password);
    }

    void AddParameter(const std::string& company, int usertag, const std::string& category,
                      const std::string& name, const std::string& value, const std::string& user = {},
                      const std::string& machine = {}) {
        directory.execute(
            "INSERT INTO userparameters (company, machine, user, category, parametername, parametervalue, "
            "usertag) VALUES (" +
            directory.quote(company) + "," + directory.quote(machine) + "," + directory.quote(user) + "," +
            directory.quote(category) + "," + directory.quote(name) + "," + directory.quote(value) + "," +
            std::to_string(usertag) + ")");
    }

    std::string ContactColumn(const std::string& email, const std::string& column) {
        return directory
            .queryValue("SELECT " + column + " FROM contact WHERE email=" + directory.quote(email))
            .value_or("NULL");
    }

    // A unique e-mail address of the test.
    static std::string Address(const std::string& local) { return UniqueName(local) + "@firma.no"; }

    SqlConnection directory;  // root on the workstation server's directory
    std::unique_ptr<ScratchDatabase> companyDb;
    std::string serverUser;
    std::string serverPassword;
    std::vector<std::string> contacts;
    std::vector<std::string> companies;
};

}  // namespace dravn::test
