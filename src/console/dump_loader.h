// Loading one dump file into a table of a server, and reading the loaded rows back into the digest
// that the dump computed: the piece that restores and verifications share.
//
// The file is read by DumpScriptReader (only the statements a dump writes, values as literals) and
// its rows are sent as new multi-row INSERTs into the named table, on two connections at once so
// that the server parses two statements at a time. No statement is longer than the server's
// max_allowed_packet: a row that alone would be is refused, naming the table and the row, before
// anything further happens. The rows are then read back with the dump's own row reader
// (TableRowReader) into a RowDigest.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/row_digest.h"
#include "mysql/sql_connection.h"

namespace dravn {

class OperationContext;

struct LoadedFile {
    bool isView = false;            // the file holds a view: nothing was loaded
    std::uint64_t rows = 0;         // rows read back from the table
    std::string digest;             // their digest
    std::uint64_t closingRows = 0;  // the count of the file's closing line
    std::string sha256;             // of the file as it is on disk
};

class DumpLoader {
  public:
    // target: the server with the database selected. The connections are opened here.
    // packetLimit: the longest statement to send; 0 for the server's max_allowed_packet.
    explicit DumpLoader(const ConnectOptions& target, int connections = 2, std::size_t packetLimit = 0);
    ~DumpLoader();
    DumpLoader(const DumpLoader&) = delete;
    DumpLoader& operator=(const DumpLoader&) = delete;

    // Loads the file of `table` into the new table `into` (created from the file's CREATE TABLE),
    // then reads it back into a digest of the given kind. progress receives the rows sent so far; stop is
    // checked between statements (OperationCancelled). Raises DumpFileError for a file that is refused,
    // SqlError for the server's errors; the loader can load the next file after either.
    LoadedFile load(const std::string& path, const std::string& table, const std::string& into,
                    DigestKind digest, const std::function<void(std::uint64_t rows)>& progress,
                    const std::function<void()>& checkStop);

  private:
    LoadedFile loadFile(const std::string& path, const std::string& table, const std::string& into,
                        DigestKind digest, const std::function<void(std::uint64_t rows)>& progress,
                        const std::function<void()>& checkStop);
    struct Senders;
    ConnectOptions target_;
    std::size_t packetLimit_;
    std::unique_ptr<Senders> senders_;
};

// The digest of a table's rows as the dump's row reader reads them, on a connection set up as a
// dump's is (utf8mb4, time zone '+00:00').
struct TableDigest {
    std::uint64_t rows = 0;
    std::string digest;
};
TableDigest ReadTableDigest(SqlConnection& db, const std::string& table, DigestKind kind);

// One table of a run of loads: its progress step.
struct TableLoadStep {
    std::string label;       // the table
    std::int64_t items = 0;  // its rows, when known (0: not counted)
};
// What a table's work gets: a loader of its worker's own, where to report the rows sent, and the
// check between statements (OperationCancelled once the run stops).
struct TableLoadWork {
    DumpLoader& loader;
    std::function<void(std::uint64_t rows)> progress;
    std::function<void()> checkStop;
};

// Runs work(i, ...) for every step, `parallel` tables at a time, each on a worker thread with a
// DumpLoader (and so connections) of its own to `target`. The context is used on the calling
// thread only: it shows the steps in order, each from its start to its end (the next may already
// be loading), and a stop request there stops the workers between statements. The first error of
// a work ends the others and is raised here once all have ended; a stop raises OperationCancelled.
void LoadTablesInParallel(OperationContext& context, const ConnectOptions& target,
                          const std::vector<TableLoadStep>& steps,
                          const std::function<void(std::size_t index, TableLoadWork& work)>& work,
                          std::size_t parallel = 2);

}  // namespace dravn
