/*
 * Ties a BrowserPager (plan and row cache), a RowEditor (pending edits) and a BrowserConnection
 * into the grid's view of one query. Both connections get foundRows set: the browser's through
 * CountingMatchedRows and the loader's through the pager options. Closing and destruction stop the
 * pager with a callback that sends KILL QUERY for the loader's statement over the browser's
 * connection. A cell comes from the editor's saved original row when there is one, else from the
 * pager's cache, with an unwritten edit shown over it unless it conflicts. Refusals of its own are
 * raised as SqlError with number 0 and SQLSTATE HY000.
 */
#include "console/table_browser.h"

#include "foundation/settings_file.h"
#include "mysql/sql_text.h"

namespace dravn {

namespace {

[[noreturn]] void Refuse(const std::string& text) {
    throw SqlError(0, "HY000", text);
}

// A size-only column holds its size as decimal text; text that stoull rejects gives 0 instead of
// an exception.
std::uint64_t SizeOf(const std::string& text) {
    try {
        return std::stoull(text);
    } catch (...) {
        return 0;
    }
}

PagerOptions PagerOptionsOf(const TableBrowser::Options& o) {
    PagerOptions p = o;
    p.connect.foundRows = true;
    return p;
}

// Takes the options by value, so options_.connect itself is left unchanged.
ConnectOptions CountingMatchedRows(ConnectOptions o) {
    o.foundRows = true;
    return o;
}

}  // namespace

// The initializers follow the member order: options_ is filled first so the others can read it,
// and editor_ comes last because it refers to pager_ and connection_.
TableBrowser::TableBrowser(Options options, Post post, BrowserListener* listener)
    : options_(std::move(options)),
      connection_(CountingMatchedRows(options_.connect), options_.log),
      pager_(PagerOptionsOf(options_), std::move(post), listener),
      editor_(pager_, connection_) {
    pager_.onCut([this](std::size_t count) { editor_.cutAt(count); });
}

TableBrowser::~TableBrowser() {
    // connection_ is still alive inside the destructor body, so the stop callback can still send
    // KILL QUERY through it.
    pager_.stop([this](std::uint64_t id) { killQuery(id); });
}

void TableBrowser::killQuery(std::uint64_t id) {
    // The id is an integer, so the statement text is only digits after KILL QUERY.
    if (!connection_.isOpen())
        Refuse("Ingen tilkopling å avbryte med.");
    connection_.raw().execute("KILL QUERY " + std::to_string(id));
}

// ---------------------------------------------------------------------------------------------
// Opening and reading

void TableBrowser::close() {
    pager_.close([this](std::uint64_t id) { killQuery(id); });
    editor_.reset();
}

void TableBrowser::open(const BrowserQuery& query) {
    // The old plan and edits are dropped before the new open, which is why a refused statement
    // leaves the browser closed.
    close();
    try {
        pager_.open(connection_.open(), query);
    } catch (const SqlError& e) {
        // A connection the server dropped (after a long pause, say) is opened afresh once.
        if (!IsConnectionLost(e))
            throw;
        connection_.close();
        pager_.open(connection_.open(), query);
    }
}

void TableBrowser::refresh() {
    if (!pager_.plan())
        return;
    // The query is copied because open() calls close(), which can discard the plan that holds it.
    BrowserQuery query = pager_.plan()->query;
    open(query);
}

std::string TableBrowser::selectText() const {
    return pager_.plan() ? BrowserSelectText(pager_.plan()->query) : std::string();
}

std::vector<BrowserColumn> TableBrowser::columns() const {
    const BrowserPlan* plan = pager_.plan();
    if (!plan)
        return {};
    // Columns past shownColumns stay in the plan but are not returned.
    return {plan->columns.begin(), plan->columns.begin() + static_cast<std::ptrdiff_t>(plan->shownColumns)};
}

bool TableBrowser::readOnly() const {
    // With no plan the browser counts as read-only; otherwise a non-empty reason makes it
    // read-only.
    return !pager_.plan() || !pager_.plan()->readOnlyReason.empty();
}

std::string TableBrowser::readOnlyReason() const {
    return pager_.plan() ? pager_.plan()->readOnlyReason : std::string();
}

std::string TableBrowser::note() const {
    if (!pager_.plan())
        return {};
    // Once the pager has cut the rows, the cut note replaces the plan's own note.
    if (pager_.cut())
        return "Viser dei første " + std::to_string(pager_.rowCount()) +
               " radene: resten får ikkje plass i minnet. Avgrens vilkåret for å sjå fleire.";
    return pager_.plan()->note;
}

// ---------------------------------------------------------------------------------------------
// Cells

BrowserCell TableBrowser::cell(std::size_t position, std::size_t column) {
    BrowserCell out;
    const BrowserPlan* plan = pager_.plan();
    // Out of range, a default cell is returned with loaded false and nothing is requested.
    if (!plan || position >= pager_.rowCount() || column >= plan->shownColumns)
        return out;
    // The editor's saved original takes precedence, so the edited row is shown even when the pager
    // holds no row at that position.
    const SqlRow* values = editor_.original(position);
    if (!values) {
        const CachedRow* row = pager_.row(position);
        if (!row) {
            // A row that is not held is requested and reported as not loaded; the listener hears
            // when it arrives.
            pager_.want(position);
            return out;
        }
        values = &row->values;
    }
    out.loaded = true;
    const SqlValue* edit = editor_.edit(position, column);
    out.edited = edit != nullptr;
    out.conflict = out.edited && editor_.conflicted(column);
    // In a conflict the server's value is shown and the unwritten edit moves to mine or mineSize.
    const bool showEdit = out.edited && !out.conflict;
    const SqlValue& value = showEdit ? *edit : (*values)[column];
    out.sizeOnly = plan->columns[column].sizeOnly;
    if (out.sizeOnly) {
        if (value)
            out.blobSize = showEdit ? value->size() : SizeOf(*value);
        if (out.conflict && *edit)
            out.mineSize = (*edit)->size();
    } else {
        out.value = value;
        if (out.conflict)
            out.mine = *edit;
    }
    return out;
}

// Same precedence as in cell(), but a missing row throws instead of being requested.
const SqlRow& TableBrowser::heldRow(std::size_t position) const {
    if (const SqlRow* edited = editor_.original(position))
        return *edited;
    const CachedRow* row = pager_.row(position);
    if (!row)
        Refuse("Rada er ikkje lesen frå tenaren enno.");
    return row->values;
}

void TableBrowser::requireOpen() const {
    if (!pager_.plan())
        Refuse("Ingen tabell er open.");
}

PostOutcome TableBrowser::setCell(std::size_t position, std::size_t column, SqlValue value) {
    return editor_.setCell(position, column, std::move(value));
}

PostOutcome TableBrowser::insertRow(std::size_t position) {
    return editor_.insertRow(position);
}

PostOutcome TableBrowser::post() {
    return editor_.post("Endringa", options_.packetLimit);
}

void TableBrowser::cancel() {
    editor_.cancel();
}

bool TableBrowser::deleteRow(std::size_t position, UserInteraction& ui, PostOutcome* outcome) {
    return editor_.deleteRow(position, ui, outcome);
}

// ---------------------------------------------------------------------------------------------
// Blobs

SqlValue TableBrowser::cellContents(std::size_t position, std::size_t column) {
    requireOpen();
    const BrowserPlan& plan = *pager_.plan();
    if (column >= plan.shownColumns)
        Refuse("Inga slik kolonne.");
    // An edit holds the real bytes even for a size-only column, so it is returned without a query.
    if (const SqlValue* edit = editor_.edit(position, column))
        return *edit;
    const SqlRow& row = heldRow(position);
    const BrowserColumn& c = plan.columns[column];
    // For a column that is not size-only, or a NULL, the held value already is the contents.
    if (!c.sizeOnly || !row[column])
        return row[column];
    SqlConnection& connection = connection_.open();
    std::string sql = "SELECT " + QuoteIdentifier(c.name) + " FROM " + plan.from;
    if (plan.keyed()) {
        sql += plan.keyCondition(connection, plan.keyOf(row));
    } else {
        // The newline before the closing parenthesis keeps a trailing -- comment in the condition
        // from swallowing it.
        if (!plan.query.where.empty())
            sql += " WHERE (" + plan.query.where + "\n)";
        // Without a key the row is found by its position, so rows that shifted on the server
        // meanwhile give another row.
        sql += " LIMIT 1 OFFSET " + std::to_string(position);
    }
    SqlCursor cursor = connection_.read(sql);
    if (!cursor.next())
        Refuse("Rada finst ikkje lenger på tenaren.");
    return cursor.row()[0];
}

bool TableBrowser::saveCellToFile(std::size_t position, std::size_t column, const std::string& path,
                                  std::string& error) {
    SqlValue contents = cellContents(position, column);
    // NULL has no bytes, so no file is written, keeping NULL apart from an empty value.
    if (!contents) {
        error = "Feltet har ingen verdi (NULL).";
        return false;
    }
    return WriteFileAtomically(path, *contents, error);
}

PostOutcome TableBrowser::replaceCell(std::size_t position, std::size_t column, std::string bytes) {
    return editor_.replaceCell(position, column, std::move(bytes), "Verdien", options_.packetLimit);
}

PostOutcome TableBrowser::replaceCellFromFile(std::size_t position, std::size_t column,
                                              const std::string& path) {
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, error))
        Refuse("Kan ikkje lese " + path + ": " + error);
    return editor_.replaceCell(position, column, std::move(bytes), "Fila", options_.packetLimit);
}

}  // namespace dravn
