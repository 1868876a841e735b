#include "console/dump_rows.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "console/row_digest.h"
#include "console/table_rows.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

// The bytes of statements, written through a pointer so that a value costs one check of room.
class StatementBuffer {
  public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_.get(), size_}; }
    // Room for n more bytes at the end; setEnd() then marks how many were written.
    char* room(std::size_t n) {
        if (size_ + n > capacity_)
            grow(size_ + n);
        return data_.get() + size_;
    }
    void setEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(std::string_view text) {
        if (text.empty())
            return;
        char* p = room(text.size());
        std::memcpy(p, text.data(), text.size());
        size_ += text.size();
    }
    void shrink(std::size_t size) { size_ = size; }
    void clear() { size_ = 0; }

  private:
    void grow(std::size_t needed) {
        const std::size_t capacity = std::max({needed, 2 * capacity_, kStatementBytes + (64u << 10)});
        std::unique_ptr<char[]> data(new char[capacity]);
        if (size_)
            std::memcpy(data.get(), data_.get(), size_);
        data_ = std::move(data);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Whole statements of one range, with the rows they hold and notes on their rows.
struct Piece {
    StatementBuffer text;
    std::uint64_t rows = 0;
    std::vector<std::string> notes;
};

struct RangeState {
    std::deque<Piece> pieces;
    std::size_t bytes = 0;  // of the pieces waiting
    bool done = false;      // its last piece has been handed over
};

constexpr const char* kRawResults =
    "SET @dv6_character_set_results=@@character_set_results, character_set_results=binary";
constexpr const char* kConvertedResults = "SET character_set_results=@dv6_character_set_results";

// Raised on a reading thread when the run stops; not an error of its own.
struct Stopped {};

std::string OversizedRowNote(const std::string& table, const std::string& which, std::size_t bytes) {
    const std::size_t mib = (bytes + (1u << 20) - 1) >> 20;
    return "Tabellen " + table + ": rada " + which + " gir ei INSERT-setning på " + std::to_string(mib) +
           " MiB, over 16 MiB. Fila må lastast med større max_allowed_packet på klienten og tenaren.";
}

class RowsRun {
  public:
    RowsRun(const TableRowReader& reader, const std::vector<std::string>& ranges,
            const std::vector<SqlConnection*>& connections)
        : reader_(reader), conditions_(ranges), ranges_(ranges.size()) {
        for (const RowColumn& column : reader.columns())
            insert_ += (insert_.empty() ? "" : ",") + QuoteIdentifier(column.name);
        insert_ = "INSERT INTO " + QuoteIdentifier(reader.table()) + " (" + insert_ + ") VALUES\n";
        for (std::size_t c = 0; c < reader.columns().size(); ++c)
            if (reader.columns()[c].primaryKey)
                key_.push_back(c);
        const std::size_t readers = std::min(connections.size(), ranges.size());
        for (std::size_t k = 0; k < readers; ++k) {
            readers_.push_back(std::make_unique<Reader>());
            readers_.back()->connection = connections[k];
        }
        for (std::size_t k = 0; k < readers; ++k)
            readers_[k]->thread = std::thread(&RowsRun::read, this, k);
    }

    // Stops the readers that are still reading and waits for every thread.
    ~RowsRun() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            for (auto& r : readers_)
                if (r->inRange)
                    r->connection->cancel();
        }
        changed_.notify_all();
        for (auto& r : readers_)
            if (r->thread.joinable())
                r->thread.join();
    }

    DumpedRows write(const DumpRowsCallbacks& callbacks) {
        std::uint64_t rows = 0;
        for (;;) {
            Piece piece;
            bool have = false;
            {
                std::unique_lock lock(mutex_);
                for (;;) {
                    if (error_)
                        std::rethrow_exception(error_);
                    if (head_ == ranges_.size())
                        break;
                    RangeState& range = ranges_[head_];
                    if (!range.pieces.empty()) {
                        piece = std::move(range.pieces.front());
                        range.pieces.pop_front();
                        range.bytes -= piece.text.size();
                        have = true;
                        changed_.notify_all();
                        break;
                    }
                    if (range.done) {
                        if (++head_ < ranges_.size())
                            aheadBytes_ -= ranges_[head_].bytes;
                        changed_.notify_all();
                        continue;
                    }
                    changed_.wait_for(lock, std::chrono::milliseconds(100));
                    lock.unlock();
                    if (callbacks.checkStop)
                        callbacks.checkStop();
                    lock.lock();
                }
            }
            if (!have)
                break;
            if (!piece.text.empty())
                callbacks.write(piece.text.view());
            {
                // Its buffer serves a later piece: buffers of a megabyte each come and go by
                // mapping fresh pages otherwise.
                std::lock_guard lock(mutex_);
                if (spare_.size() < 4)
                    spare_.push_back(std::move(piece.text));
            }
            for (const std::string& note : piece.notes)
                if (callbacks.note)
                    callbacks.note(note);
            rows += piece.rows;
            if (callbacks.progress)
                callbacks.progress(rows);
            if (callbacks.checkStop)
                callbacks.checkStop();
        }
        for (auto& r : readers_)
            r->thread.join();
        DumpedRows done;
        done.rows = rows;
        RowDigest all;
        for (auto& r : readers_)
            all.merge(r->digest);
        done.digest = all.hex();
        return done;
    }

  private:
    struct Reader {
        SqlConnection* connection = nullptr;
        RowDigest digest;
        bool inRange = false;  // inside a result (guarded by mutex_)
        std::thread thread;
    };

    void read(std::size_t k) {
        Reader& me = *readers_[k];
        try {
            // The rows' texts come as the columns hold them (the reader converts those of other
            // character sets itself): converting every value costs the server more than reading it.
            me.connection->execute(kRawResults);
            for (;;) {
                std::size_t range = 0;
                {
                    std::lock_guard lock(mutex_);
                    if (stop_ || next_ == ranges_.size())
                        break;
                    range = next_++;
                    me.inRange = true;
                }
                readRange(me, range);
                std::lock_guard lock(mutex_);
                me.inRange = false;
            }
            me.connection->execute(kConvertedResults);
        } catch (const Stopped&) {
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!stop_)
                error_ = std::current_exception();
            stop_ = true;
            changed_.notify_all();
        }
    }

    void readRange(Reader& me, std::size_t range) {
        std::string sql = reader_.selectSql();
        if (!conditions_[range].empty())
            sql += " WHERE " + conditions_[range];
        SqlCursor cursor = me.connection->query(sql, Fetch::Streamed);
        const std::size_t columns = reader_.columns().size();
        Piece piece = freshPiece();
        std::uint64_t number = 0;
        std::string_view value;
        while (cursor.advance()) {
            ++number;
            StatementBuffer& statement = piece.text;
            const std::size_t rowStart = statement.size();
            statement.append(rowStart == 0 ? std::string_view(insert_) : std::string_view(",\n"));
            const std::size_t valuesStart = statement.size();
            statement.append("(");
            for (std::size_t c = 0; c < columns; ++c) {
                if (cursor.text(c, value)) {
                    char* p = statement.room(reader_.literalBound(c, value.size()) + 1);
                    if (c)
                        *p++ = ',';
                    statement.setEnd(reader_.putLiteral(p, c, value));
                    me.digest.addValue(value);
                } else {
                    statement.append(c ? std::string_view(",NULL") : std::string_view("NULL"));
                    me.digest.addNull();
                }
            }
            statement.append(")");
            me.digest.endRow();
            const std::size_t rowBytes = statement.size() - valuesStart;
            // A row that would take the statement past the limit starts a new one, so a large
            // row never drags the rows before it past what the loading side takes.
            if (rowStart != 0 && statement.size() + 2 > kStatementBytes) {
                Piece next = freshPiece();
                next.text.append(insert_);
                next.text.append(statement.view().substr(valuesStart, rowBytes));
                statement.shrink(rowStart);
                statement.append(";\n");
                handOver(range, std::move(piece), false);
                piece = std::move(next);
            }
            if (insert_.size() + rowBytes + 2 > kDefaultPacketBytes)
                piece.notes.push_back(OversizedRowNote(reader_.table(), whichRow(cursor, number),
                                                       insert_.size() + rowBytes + 2));
            ++piece.rows;
        }
        if (!piece.text.empty())
            piece.text.append(";\n");
        handOver(range, std::move(piece), true);
    }

    // An empty piece, with the buffer of one written already when there is one.
    Piece freshPiece() {
        Piece piece;
        {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                piece.text = std::move(spare_.back());
                spare_.pop_back();
                piece.text.clear();
            }
        }
        return piece;
    }

    // The row named by its primary key, else by its number in the range (a table without a key
    // is read as one range, so that is its number in the file).
    std::string whichRow(SqlCursor& cursor, std::uint64_t number) const {
        std::string which;
        std::string_view value;
        for (std::size_t c : key_) {
            which += which.empty() ? "" : ", ";
            which += reader_.columns()[c].name + "=";
            if (cursor.text(c, value))
                reader_.appendLiteral(which, c, value);
            else
                which += "NULL";
        }
        return which.empty() ? "nr. " + std::to_string(number) : which;
    }

    void handOver(std::size_t range, Piece piece, bool last) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            return stop_ ||
                   (range == head_ ? ranges_[range].bytes < kWriteQueueBytes : aheadBytes_ < kReadAheadBytes);
        });
        if (stop_)
            throw Stopped{};
        RangeState& state = ranges_[range];
        state.bytes += piece.text.size();
        if (range != head_)
            aheadBytes_ += piece.text.size();
        state.pieces.push_back(std::move(piece));
        state.done = last;
        changed_.notify_all();
    }

    const TableRowReader& reader_;
    const std::vector<std::string>& conditions_;
    std::string insert_;
    std::vector<std::size_t> key_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<RangeState> ranges_;
    std::size_t next_ = 0;        // the next range to read
    std::size_t head_ = 0;        // the range being written
    std::size_t aheadBytes_ = 0;  // waiting in the ranges after head_
    bool stop_ = false;
    std::exception_ptr error_;
    std::vector<StatementBuffer> spare_;  // buffers of pieces written
    std::vector<std::unique_ptr<Reader>> readers_;
};

}  // namespace

DumpedRows DumpRows(const TableRowReader& reader, const std::vector<std::string>& ranges,
                    const std::vector<SqlConnection*>& connections, const DumpRowsCallbacks& callbacks) {
    const std::vector<std::string> whole{""};
    RowsRun run(reader, ranges.empty() ? whole : ranges, connections);
    return run.write(callbacks);
}

}  // namespace dravn
