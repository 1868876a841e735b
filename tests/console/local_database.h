// A database of a given name on the workstation server, as the copies and the replication write
// to it, dropped when the test ends.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "console/row_copy.h"
#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"
#include "support/test_servers.h"

namespace dravn::test {

class LocalDatabase {
  public:
    // create: the database is created (and selected); else only its removal at the end is taken care of.
    explicit LocalDatabase(const std::string& name, bool create = true) : name_(name) {
        admin_.open(WorkstationRoot());
        // TIMESTAMP literals in '+00:00' (as ScratchDatabase sets it).
        admin_.execute("SET time_zone='+00:00'");
        if (create) {
            admin_.execute("CREATE DATABASE " + QuoteIdentifier(name));
            admin_.selectDatabase(name);
        }
    }
    ~LocalDatabase() {
        try {
            admin_.execute("DROP DATABASE IF EXISTS " + QuoteIdentifier(name_));
        } catch (...) {
        }
    }
    LocalDatabase(const LocalDatabase&) = delete;
    LocalDatabase& operator=(const LocalDatabase&) = delete;

    SqlConnection& admin() { return admin_; }
    std::vector<std::string> tables() {
        std::vector<std::string> names;
        for (const TableEntry& t : ListTables(admin_))
            names.push_back(t.name);
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::string name_;
    SqlConnection admin_;
};

}  // namespace dravn::test
