#include "console/browser_connection.h"

#include <algorithm>

#include "mysql/sql_text.h"

namespace dravn {

SqlConnection& BrowserConnection::open() {
    if (!connection_.isOpen()) {
        connection_.open(options_);
        packet_ = 0;
    }
    return connection_;
}

SqlCursor BrowserConnection::read(const std::string& sql) {
    try {
        return open().query(sql);
    } catch (const SqlError& e) {
        if (IsConnectionLost(e))
            connection_.close();
        throw;
    }
}

std::uint64_t BrowserConnection::execute(const std::string& sql, const std::vector<std::string>& secrets) {
    if (log_) {
        // Blob literals can be megabytes: the log gets the start of the statement.
        constexpr std::size_t kLogged = 2000;
        const std::string logged = HideInStatement(sql, secrets);
        log_("RunSQL: " + (logged.size() > kLogged ? logged.substr(0, kLogged) + " ..." : logged));
    }
    try {
        return open().execute(sql);
    } catch (const SqlError& e) {
        // Not sent again (it may have been done); the next action connects afresh.
        if (IsConnectionLost(e))
            connection_.close();
        throw;
    }
}

std::uint64_t BrowserConnection::packetLimit(std::uint64_t limit) {
    if (packet_ == 0) {
        SqlCursor cursor = read("SELECT @@max_allowed_packet");
        packet_ = cursor.next() && cursor.row()[0] ? std::stoull(*cursor.row()[0]) : 0;
    }
    return limit ? std::min(limit, packet_) : packet_;
}

}  // namespace dravn
