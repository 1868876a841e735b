// The table browser's own connection on the caller's (the window's) thread: the first chunk of each
// query, the edits and the blob contents go through it. A connection the server has dropped is
// closed and opened afresh by the next action; a write is never sent twice by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mysql/sql_connection.h"

namespace dravn {

class BrowserConnection {
  public:
    BrowserConnection(ConnectOptions options, std::function<void(const std::string&)> log)
        : options_(std::move(options)), log_(std::move(log)) {}

    // The connection, opened when it is not.
    SqlConnection& open();
    SqlConnection& raw() { return connection_; }
    bool isOpen() const { return connection_.isOpen(); }
    void close() { connection_.close(); }

    // A query; a lost connection is closed, to be opened afresh by the next action.
    SqlCursor read(const std::string& sql);
    // A statement that writes, logged with the secrets shown as ***; returns the rows matched.
    std::uint64_t execute(const std::string& sql, const std::vector<std::string>& secrets);
    // The longest statement the server takes (its max_allowed_packet), read once per connection;
    // limit, when not 0, stands in for a lower one.
    std::uint64_t packetLimit(std::uint64_t limit);

  private:
    ConnectOptions options_;
    std::function<void(const std::string&)> log_;
    SqlConnection connection_;
    std::uint64_t packet_ = 0;
};

}  // namespace dravn
