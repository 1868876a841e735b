/*
 * Builds the maintenance tab: three buttons plan optimize, check and repair runs on the database
 * and hand them to an operation runner, and a grid shows each run's report as it grows. The
 * buttons are enabled only while a database is selected and the session connection is open.
 * SQLPostTask starts a plan and keeps a pointer to the running operation. Progress calls redraw
 * the grid from that operation's report, and the end callback clears the pointer, shows the final
 * report and refreshes the table state. The page also passes the start, progress and end calls on
 * to the host's standard operation view.
 */
#include "forms/maintenance_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "console/maintenance.h"
#include "forms/qt_text.h"
#include "session/session.h"
#include "windows/widget_kit.h"

namespace dravn {

namespace {

// Keeps only each entry's name, in the same order, so the plans get every table the server lists.
std::vector<std::string> Names(const std::vector<CheckedName>& items) {
    std::vector<std::string> names;
    for (const CheckedName& item : items)
        names.push_back(item.name);
    return names;
}

}  // namespace

TMaintenancePage::TMaintenancePage(PageHost& host, QTabWidget* tabs)
    : TPage(host, "TabSheet3", "Vedlikehald", tabs) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* panel1 = new QFrame(this);
    panel1->setObjectName("Panel1");
    auto* top = new QVBoxLayout(panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    SpeedButton2 = MakeButton("SpeedButton2", "Optimaliser tabeller", panel1);
    SpeedButton4 = MakeButton("SpeedButton4", "Sjekk tabeller", panel1);
    SpeedButton5 = MakeButton("SpeedButton5", "Reparer tabell", panel1);
    top->addLayout(
        ButtonWithText(SpeedButton2,
                       MakeLabel("Label26",
                                 "Denne rutina optimaliserar tabellane i databasa. Data blir pakket "
                                 "betre for å spare plass, og indeksane blir reorganisert slik at "
                                 "tilgangen til data blir raskare.",
                                 panel1),
                       240));
    top->addLayout(ButtonWithText(
        SpeedButton4, MakeLabel("Label27", "Denne rutina sjekkar tabellar for feil.", panel1), 240));
    auto* repair = new QHBoxLayout();
    repair->setSpacing(16);
    SpeedButton5->setFixedWidth(240);
    eRepairTable = MakeEdit("eRepairTable", panel1);
    eRepairTable->setMaximumWidth(300);
    auto* repairEdit = new QVBoxLayout();
    AddLabelled(repairEdit, "eRepairTableLabel", "Namn på tabell som skal repareres:", eRepairTable);
    repair->addWidget(SpeedButton5, 0, Qt::AlignBottom);
    repair->addLayout(repairEdit, 1);
    repair->addStretch(0);
    top->addLayout(repair);
    // Checked by default; its state goes to both the optimize plan and the check plan.
    NoBlobOpt = new QCheckBox("Ikkje sjekk document_blob-filer", panel1);
    NoBlobOpt->setObjectName("NoBlobOpt");
    NoBlobOpt->setChecked(true);
    top->addWidget(NoBlobOpt);
    layout->addWidget(panel1);
    StringGrid1 = new QTableWidget(this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->setWordWrap(false);
    layout->addWidget(StringGrid1, 1);
    EnableButtons();

    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { SpeedButton5Click(); });
    // Enter in the table field repairs only when the button is enabled, so a disabled page cannot
    // be run this way.
    connect(eRepairTable, &QLineEdit::returnPressed, this, [this] {
        if (SpeedButton5->isEnabled())
            SpeedButton5Click();
    });
}

void TMaintenancePage::DatabaseChanged(const TableState& state) {
    // An empty database name disables all three buttons.
    hasDatabase_ = !state.Database.empty();
    EnableButtons();
}

void TMaintenancePage::PageEntered() {
    EnableButtons();
}

void TMaintenancePage::EnableButtons() {
    // The connection state is read at each call, so PageEntered brings the buttons up to date when
    // the page is shown.
    const bool enabled = hasDatabase_ && Forms().session.DatabaseConnection.isOpen();
    for (QPushButton* b : {SpeedButton2, SpeedButton4, SpeedButton5})
        b->setEnabled(enabled);
}

void TMaintenancePage::SpeedButton2Click() {
    SQLPostTask(PlanOptimizeTables(host_.OperationConnectOptions(),
                                   Names(host_.CurrentTableState().ServerTables), NoBlobOpt->isChecked()));
}

void TMaintenancePage::SpeedButton4Click() {
    SQLPostTask(PlanCheckTables(host_.OperationConnectOptions(),
                                Names(host_.CurrentTableState().ServerTables), NoBlobOpt->isChecked()));
}

void TMaintenancePage::SpeedButton5Click() {
    // A text that is not a table name (and an option) is refused with a message here.
    SQLPostTask(PlanRepairTable(Forms().ui(), host_.OperationConnectOptions(), S(eRepairTable->text())));
}

void TMaintenancePage::SQLPostTask(Plan<MaintenanceOperation> plan) {
    // An empty plan, as after a refused table name, ends here without a message.
    if (!plan)
        return;
    // The pointer is taken before take() hands the operation to the runner. It stays valid only
    // until the end callback clears running_.
    MaintenanceOperation* operation = plan.get();
    const bool started = StartOperation(plan.take(), *this,
                                        [this](MaintenanceOperation& ended, const OperationResult& result) {
                                            running_ = nullptr;
                                            ShowReport(ended);
                                            host_.RefreshTableState();
                                            // A stopped run says how far the report goes; a failed one raises
                                            // its error (with the same words) after this, and the grid keeps
                                            // what was reported.
                                            if (!result.failed() && !OutcomeText(result).empty())
                                                Forms().ui().showMessage(OutcomeText(result));
                                        });
    // The grid follows the run's report while the runner holds the operation.
    if (started)
        running_ = operation;
}

// Sets the column titles once, while the grid has no columns, then appends only the rows not yet
// shown. For example, with 3 rows shown and 5 reported, rows 3 and 4 are added. Short rows leave
// cells empty, and null values show as empty text.
void TMaintenancePage::ShowReport(const MaintenanceOperation& operation) {
    const SqlResult report = operation.report();
    if (StringGrid1->columnCount() == 0 && !report.columns.empty()) {
        QStringList titles;
        for (const SqlColumn& column : report.columns)
            titles << Q(column.name);
        StringGrid1->setColumnCount(static_cast<int>(titles.size()));
        StringGrid1->setHorizontalHeaderLabels(titles);
        // Widths are set only for columns that exist both in the width table and in the titles.
        for (int c = 0; c < static_cast<int>(std::size(kReportColumnWidths)) && c < titles.size(); ++c)
            StringGrid1->setColumnWidth(c, kReportColumnWidths[c]);
    }
    const int columns = StringGrid1->columnCount();
    for (int r = StringGrid1->rowCount(); r < static_cast<int>(report.rows.size()); ++r) {
        StringGrid1->insertRow(r);
        const SqlRow& row = report.rows[r];
        for (int c = 0; c < columns && c < static_cast<int>(row.size()); ++c)
            StringGrid1->setItem(r, c, new QTableWidgetItem(Q(row[c].value_or(std::string()))));
    }
    if (StringGrid1->rowCount() > 0)
        StringGrid1->scrollToBottom();
}

void TMaintenancePage::operationStarted(std::function<void()> stop) {
    // Empties the grid so that the new run's report sets its own columns.
    StringGrid1->setRowCount(0);
    StringGrid1->setColumnCount(0);
    host_.StandardOperationView().operationStarted(std::move(stop));
}

void TMaintenancePage::showProgress(const OperationProgress& progress) {
    host_.StandardOperationView().showProgress(progress);
    // running_ is null before a run starts and after it ends, so progress then only updates the
    // standard view.
    if (running_)
        ShowReport(*running_);
}

void TMaintenancePage::operationEnded() {
    host_.StandardOperationView().operationEnded();
}

}  // namespace dravn
