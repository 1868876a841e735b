// Figures for the table browser, against the company server of scripts/test-servers.sh:
//   1. the time from opening `orders` (the company schema's table, filled with --rows rows of about
//      1.3 KB) in the grid model under a table view to its first rows shown, next to the server's
//      own time for the first chunk's query;
//   2. scrolling that grid from the first row to the last in --steps steps: the slowest step and
//      the growth of the resident memory;
//   3. the same for a document table (the schema's `document_blob`) of --docs-mb MB of blobs;
// bench/browser.sh runs it, then races the `select` command of dravn6sqladm against the stock client.
//
// The database `dravn_bench_browser` is filled on first use and kept (--fresh fills it again).
// Memory: the growth of the resident set (VmHWM after the step less VmRSS before it, with the
// peak reset before each step), in MiB.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "forms/browser_model.h"
#include "mysql/sql_connection.h"
#include "mysql/sql_text.h"
#include "schema/catalogue.h"

using namespace dravn;

namespace {

const char* const kDatabase = "dravn_bench_browser";

// Defaults used when a flag is not given; docsMb of 0 is accepted and leaves the document table
// out of both filling and measuring.
struct Settings {
    std::uint64_t rows = 100000;
    std::uint64_t docsMb = 200;
    int steps = 400;
    int opens = 7;
    bool fresh = false;
    std::string part;  // empty: every part
};

// Prints to stdout for code 0 (help) and to stderr otherwise, then ends the process with that
// code, so callers never get control back.
[[noreturn]] void Usage(int code) {
    std::fprintf(
        code ? stderr : stdout,
        "usage: browser_bench [--rows N] [--docs-mb N] [--steps N] [--opens N] [--fresh] [--part P]\n"
        "  --rows N      rows of `orders` (default 100000, about 1.3 KB each)\n"
        "  --docs-mb N   MB of 100 KB blobs in `document_blob` (default 200)\n"
        "  --steps N     scroll steps from the first row to the last (default 400)\n"
        "  --opens N     timed openings of `orders` (default 7)\n"
        "  --fresh       fill the tables again\n"
        "  --part P      only fill, open (1), orders (2) or documents (3); memory figures are\n"
        "                only clean in a process of their own, as bench/browser.sh runs them\n"
        "Servers: the DRAVN_TEST_* variables of scripts/test-servers.sh.\n");
    std::exit(code);
}

Settings ParseArgs(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Reads the value after the current flag and advances i past it; a flag at the end of the
        // line exits with usage. strtoull yields 0 for non-numeric text, so "--rows abc" becomes 0
        // and is rejected by the check below.
        auto number = [&]() -> std::uint64_t {
            if (i + 1 >= argc)
                Usage(2);
            return std::strtoull(argv[++i], nullptr, 10);
        };
        if (a == "--rows")
            s.rows = number();
        else if (a == "--docs-mb")
            s.docsMb = number();
        else if (a == "--steps")
            s.steps = static_cast<int>(number());
        else if (a == "--opens")
            s.opens = static_cast<int>(number());
        else if (a == "--fresh")
            s.fresh = true;
        else if (a == "--part" && i + 1 < argc)
            s.part = argv[++i];
        else if (a == "--help" || a == "-h")
            Usage(0);
        else
            Usage(2);
    }
    // A zero row count or a non-positive steps or opens value is refused here; --part without a
    // value already fell through to the final else and exited with usage 2.
    if (s.rows == 0 || s.steps <= 0 || s.opens <= 0)
        Usage(2);
    return s;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// An empty database means the connection selects none. main uses that to create kDatabase before
// selecting it.
ConnectOptions Company(const std::string& database = {}) {
    ConnectOptions o;
    o.server = Env("DRAVN_TEST_COMPANY_HOST") + ":" + Env("DRAVN_TEST_COMPANY_PORT");
    o.user = "root";
    o.password = Env("DRAVN_TEST_ROOT_PASSWORD");
    o.database = database;
    return o;
}

// A value of /proc/self/status in KiB.
long StatusKib(const char* key) {
    // Finds the line whose text starts with key (rfind at position 0) and parses the number after
    // it. strtol skips the padding, so "VmRSS:   123456 kB" gives 123456. A missing key gives 0.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::string(key).size(), nullptr, 10);
    }
    return 0;
}

// Starts a memory measurement: the peak is reset to the present size, which is returned.
long MemoryMark() {
    // Writing "5" to clear_refs makes Linux reset the peak resident size (VmHWM) to the current
    // one, so a later VmHWM reading covers only what happened after this call.
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusKib("VmRSS:");
}

double GrowthMib(long mark) {
    // Peak since the mark less the size at the mark, in MiB. For example, a mark of 200000 KiB and
    // a VmHWM of 265536 KiB gives 64.0.
    return (StatusKib("VmHWM:") - mark) / 1024.0;
}

// Takes the element at size/2 after sorting, the upper middle for even counts: {3,1,2,4} gives 3.
// An empty vector gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// True only if the table is in the current database and holds exactly the wanted row count. Any
// other count, for example after a different --rows, makes Fill rebuild it.
bool Exists(SqlConnection& c, const std::string& table, std::uint64_t rows) {
    SqlValue n = c.queryValue(
        "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
        "TABLE_NAME=" +
        c.quote(table));
    return n == "1" && c.queryValue("SELECT COUNT(*) FROM " + QuoteIdentifier(table)) == std::to_string(rows);
}

void Fill(SqlConnection& c, const Settings& s) {
    SchemaScript script;
    // orders is rebuilt only on --fresh or a row count mismatch, so repeated runs with the same
    // --rows reuse the data.
    if (s.fresh || !Exists(c, "orders", s.rows)) {
        std::fprintf(stderr, "Filling orders with %llu rows ...\n", static_cast<unsigned long long>(s.rows));
        c.execute("DROP TABLE IF EXISTS orders");
        c.execute(script.tableStatement("orders"));
        // One INSERT ... SELECT over the MariaDB sequence table seq_1_to_N makes ids 1..N
        // server-side. The REPEATed texts give each row its bulk, and the modulo terms vary dates,
        // users and companies across rows.
        c.execute(
            "INSERT INTO orders (id, created, user_created, object_name, object_text, subject, ordernumber, "
            "ordertotal, ordercost, orderVAT, `sum`, discount, deliveryaddress, orderdate, deliverydate, "
            "status, "
            "persons, risctext, department, transport, payment, companyid, userid, projectid) "
            "SELECT seq, DATE_FORMAT('2024-01-01' + INTERVAL seq % 700 DAY, '%d.%m.%Y'), seq % 50, "
            "CONCAT('Ordre ', seq), REPEAT(CONCAT('Linje ', seq % 977, ' med tekst æøå; '), 36), "
            "CONCAT('Emne for ordre ', seq, ' ', REPEAT('x', 60)), CONCAT('O-', seq), seq * 1.25, seq * "
            "0.75, "
            "seq * 0.3125, seq * 1.5, 0, CONCAT('Gate ', seq % 400, ', 5000 Bergen'), "
            "'2024-01-01' + INTERVAL seq % 365 DAY, '2024-02-01' + INTERVAL seq % 365 DAY, 'Open', "
            "REPEAT('Kari Nordmann, ', 8), 'Ingen særskild risiko', 'Sal', 'Bil', '30 dagar', seq % 1000, "
            "seq % 20, seq % 300 FROM seq_1_to_" +
            std::to_string(s.rows));
    }
    // Each row is MD5 hex (32 characters) repeated 3125 times, 100000 bytes, so 10 rows make one
    // MB: --docs-mb 200 gives 2000 rows.
    std::uint64_t docs = s.docsMb * 10;  // 100 KB each
    if (docs && (s.fresh || !Exists(c, "document_blob", docs))) {
        std::fprintf(stderr, "Filling document_blob with %llu MB ...\n",
                     static_cast<unsigned long long>(s.docsMb));
        c.execute("DROP TABLE IF EXISTS document_blob");
        c.execute(script.tableStatement("document_blob"));
        c.execute(
            "INSERT INTO document_blob (id, document_data) SELECT seq, REPEAT(MD5(seq), 3125) FROM "
            "seq_1_to_" +
            std::to_string(docs));
    }
    // The size table is printed only when every part runs or only filling was asked for.
    if (!s.part.empty() && s.part != "fill")
        return;
    SqlResult sizes = c.queryAll(
        "SELECT TABLE_NAME, TABLE_ROWS, DATA_LENGTH, AVG_ROW_LENGTH FROM information_schema.TABLES WHERE "
        "TABLE_SCHEMA=DATABASE() ORDER BY TABLE_NAME");
    for (const SqlRow& r : sizes.rows) {
        std::printf("table %-14s %8s rows, %7.1f MB, %6s bytes a row\n", r[0].value_or("").c_str(),
                    r[1].value_or("").c_str(), std::stod(r[2].value_or("0")) / 1e6,
                    r[3].value_or("").c_str());
    }
}

// Runs the event loop until the rows the view shows are all held; the milliseconds it took.
double WaitForVisibleRows(QTableView& view, BrowserModel& model) {
    // rowAt at the top and bottom pixel of the viewport gives the visible range. Rows still shown
    // as "…" in column 0 are not yet held, so the loop keeps pumping events until none remain.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QApplication::processEvents();
        int first = view.rowAt(0);
        int last = view.rowAt(view.viewport()->height() - 1);
        // When the rows end above the bottom of the viewport, rowAt returns -1, and the model's
        // last row closes the range instead.
        if (last < 0)
            last = model.rowCount() - 1;
        // If no row is at the top (an empty model), nothing is ever held, and the timeout below
        // ends the process.
        bool held = first >= 0;
        for (int r = std::max(first, 0); held && r <= last; ++r)
            held = model.index(r, 0).data().toString() != QStringLiteral("…");
        if (held)
            return timer.nsecsElapsed() / 1e6;
        // After 60 s the benchmark exits with status 1 rather than report a wrong figure.
        if (timer.elapsed() > 60000) {
            std::fprintf(stderr, "rows %d..%d never came\n", first, last);
            std::exit(1);
        }
    }
}

// Results of one scroll-through. chunks and heldRows come from the browser after the last step.
struct Scroll {
    double slowestMs = 0;
    double totalS = 0;
    double growthMib = 0;
    std::uint64_t chunks = 0;
    std::size_t heldRows = 0;
};

// The grid model under a shown table view of a window's size.
struct Grid {
    // Declared before view, so the view is destroyed first and never outlives the model it points
    // to.
    BrowserModel model;
    QTableView view;
    Grid() : model(Options()) {
        // The window size fixes how many rows each wait must see held.
        view.resize(1200, 700);
        view.setModel(&model);
        view.show();
    }
    static TableBrowser::Options Options() {
        TableBrowser::Options options;
        options.connect = Company(kDatabase);
        return options;
    }
};

// Opens the table in a grid and scrolls from the first row to the last in steps.
Scroll ScrollThrough(const std::string& table, int steps, double* openGrowthMib = nullptr) {
    // Marked before the grid is built, so the growth includes the model, the view and every chunk
    // read.
    long mark = MemoryMark();
    Grid grid;
    BrowserModel& model = grid.model;
    QTableView& view = grid.view;
    model.open({table, "*", ""});
    WaitForVisibleRows(view, model);
    // Scrolling starts only once the row count is known, so the scroll bar's maximum spans the
    // whole table.
    while (!model.browser().countKnown())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (openGrowthMib)
        *openGrowthMib = GrowthMib(mark);
    Scroll s;
    auto start = std::chrono::steady_clock::now();
    QScrollBar* bar = view.verticalScrollBar();
    for (int i = 1; i <= steps; ++i) {
        // The product is computed in long long so maximum*i cannot overflow int. With maximum
        // 99970 and 400 steps, step 1 goes to 249 and step 400 to exactly 99970.
        bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * i / steps));
        s.slowestMs = std::max(s.slowestMs, WaitForVisibleRows(view, model));
    }
    s.totalS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The peak was reset only at the mark, so this growth covers opening and the whole scroll.
    s.growthMib = GrowthMib(mark);
    s.chunks = model.browser().chunksRead();
    s.heldRows = model.browser().heldRows();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s = ParseArgs(argc, argv);
    if (Env("DRAVN_TEST_ROOT_PASSWORD").empty()) {
        std::fprintf(stderr,
                     "DRAVN_TEST_* variables not set (source the env file of scripts/test-servers.sh)\n");
        return 2;
    }
    try {
        // Must be set before QApplication is constructed. The offscreen platform lets the view run
        // without a display, unless the caller chose a platform.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        {
            // The admin connection lives only in this block, so it is closed before the grid
            // timings start.
            SqlConnection admin;
            admin.open(Company());
            admin.execute(std::string("CREATE DATABASE IF NOT EXISTS ") + kDatabase);
            admin.selectDatabase(kDatabase);
            Fill(admin, s);
            if (s.part == "fill")
                return 0;

            // The server's own time for the first chunk, as a reference.
            std::vector<double> server;
            for (int i = 0; (s.part.empty() || s.part == "open") && i < s.opens; ++i) {
                auto t = std::chrono::steady_clock::now();
                // The same first 200 rows by id, timed at the client, so transfer is included.
                admin.queryAll("SELECT * FROM orders ORDER BY id LIMIT 200");
                server.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
            }
            if (!server.empty())
                std::printf("first chunk query alone (200 rows)      median %7.1f ms\n",
                            Median(server) * 1000);
        }

        auto part = [&](const char* name) { return s.part.empty() || s.part == name; };
        // 1. Opening `orders` to its first rows on the screen.
        std::vector<double> open;
        std::vector<double> counted;
        // A new Grid for each opening, so no rows are held over from the previous one.
        for (int i = 0; part("open") && i < s.opens; ++i) {
            Grid grid;
            BrowserModel& model = grid.model;
            QTableView& view = grid.view;
            // Lets the shown view finish its own pending work before the timer starts.
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            model.open({"orders", "*", ""});
            WaitForVisibleRows(view, model);
            open.push_back(timer.nsecsElapsed() / 1e9);
            // Polls in 5 ms slices, so the count-known time is measured to within a few
            // milliseconds.
            while (!model.browser().countKnown())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            counted.push_back(timer.nsecsElapsed() / 1e9);
        }
        if (part("open")) {
            std::printf("orders: first rows shown                 median %7.1f ms  (goal < 500 ms)\n",
                        Median(open) * 1000);
            std::printf("orders: row count known                  median %7.1f ms\n", Median(counted) * 1000);
        }

        // 2. and 3. Scrolling to the end.
        if (part("orders")) {
            Scroll orders = ScrollThrough("orders", s.steps);
            std::printf(
                "orders: scrolled to the end in %d steps %6.2f s, slowest step %6.1f ms, %llu chunks, "
                "%zu rows held\n",
                s.steps, orders.totalS, orders.slowestMs, static_cast<unsigned long long>(orders.chunks),
                orders.heldRows);
            std::printf("orders: memory growth                    %7.1f MiB  (goal <= 64 MiB)\n",
                        orders.growthMib);
        }
        // Skipped when --docs-mb is 0, since the table was then never filled.
        if (s.docsMb && part("documents")) {
            double openGrowth = 0;
            Scroll docs = ScrollThrough("document_blob", s.steps, &openGrowth);
            std::printf("document_blob: memory growth when opened %7.1f MiB  (goal <= 64 MiB)\n", openGrowth);
            std::printf(
                "document_blob: scrolled to the end       %6.2f s, slowest step %6.1f ms, memory growth "
                "%6.1f MiB\n",
                docs.totalS, docs.slowestMs, docs.growthMib);
        }
    } catch (const SqlError& e) {
        // This handler comes first so server errors are reported with their error number.
        std::fprintf(stderr, "SQL error %u: %s\n", e.number(), e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
