/*
 * Maps each column's kind to the form its values are held and sent in, and empties a batch so that
 * it can collect rows of a given column list. The form chosen here decides which of a column's
 * vectors the fetched rows go into.
 */
#include "mysql/column_batch.h"

namespace dravn {

// Integer and YEAR share the 64-bit form. A String column is Bytes only when it is marked binary,
// and Decimal, Null and every other kind fall to Text.
ValueForm FormOf(const SqlColumn& column) {
    switch (column.kind) {
        case SqlKind::Integer:
        case SqlKind::Year:
            return ValueForm::Integer;
        case SqlKind::Float:
            return ValueForm::Float;
        case SqlKind::Double:
            return ValueForm::Double;
        case SqlKind::Date:
        case SqlKind::Time:
        case SqlKind::DateTime:
        case SqlKind::Timestamp:
            return ValueForm::Time;
        case SqlKind::Bit:
        case SqlKind::Geometry:
            return ValueForm::Bytes;
        case SqlKind::String:
            return column.isBinary ? ValueForm::Bytes : ValueForm::Text;
        default:
            return ValueForm::Text;
    }
}

void ColumnBatch::reset(const std::vector<SqlColumn>& newColumns) {
    // The list of value holders is resized only when the column count changes, so an equal count
    // keeps each vector's memory. Each form is then set again from the new columns and every value
    // is cleared.
    if (columns.size() != newColumns.size())
        values.resize(newColumns.size());
    columns = newColumns;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        ColumnValues& v = values[c];
        v.form = FormOf(columns[c]);
        v.nulls.clear();
        v.integers.clear();
        v.floats.clear();
        v.doubles.clear();
        v.times.clear();
        v.bytes.clear();
        v.lengths.clear();
    }
    rows = 0;
    bytes = 0;
}

}  // namespace dravn
