// Splitting a large table into ranges of its key, so that several connections can read its rows
// at once, each range on one of them.
//
// A table is split on the first column of its primary key when that column is an integer: every
// row lies in exactly one range whatever the other key columns hold, and the server reads a
// range through the key. The ranges divide the key's values between the smallest and the largest
// evenly; the first is open below and the last open above, so no row is missed whatever the
// smallest and largest are when the ranges are read (under the read locks they are the same).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mysql/sql_connection.h"

namespace dravn {

// A table smaller than this is read on one connection: starting a second costs more than it saves.
inline constexpr std::uint64_t kSplitTableBytes = 16u << 20;
// About this much of the table's data in each range.
inline constexpr std::uint64_t kSplitRangeBytes = 8u << 20;

struct SplitKey {
    std::string column;
    std::uint64_t dataBytes = 0;  // the server's figure for the table's data
};

// The tables of the current database among `tables` that are worth reading in ranges (base
// tables of at least minBytes with an integer first key column), by name.
std::map<std::string, SplitKey> SplitKeys(SqlConnection& db, const std::vector<std::string>& tables,
                                          std::uint64_t minBytes = kSplitTableBytes);

// The WHERE conditions of `parts` ranges of the column between min and max (decimal integers
// as the server gives them), in the order of the key; one empty condition (the whole table) when
// either is missing or not an integer. Fewer ranges when there are fewer values than parts.
std::vector<std::string> KeyRanges(const std::string& column, const SqlValue& min, const SqlValue& max,
                                   std::size_t parts);

// The ranges of a table to read now: its key's smallest and largest value read on the
// connection, about rangeBytes of data in each range (at least two, at most 256).
std::vector<std::string> ReadKeyRanges(SqlConnection& db, const std::string& table, const SplitKey& key,
                                       std::uint64_t rangeBytes = kSplitRangeBytes);

}  // namespace dravn
