/*
 * Builds the replication tab and serves as the view of its own run. The two ends are shown from
 * the session and the last database passed in by DatabaseChanged. The button plans the replication
 * on the window thread and hands it to the host's runner with the page itself as view, so the
 * runner drives operationStarted, showProgress and operationEnded, which arm the cancel button and
 * fill the progress panel. The finish function fills the per-table summary grid from the
 * operation's report and reports the outcome in a message.
 */
#include "forms/replicate_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "forms/qt_text.h"
#include "session/session.h"
#include "windows/widget_kit.h"

namespace dravn {

namespace {

// A bar in thousandths, so that row counts of any size fit the bar's int.
void SetPermille(QProgressBar* bar, std::int64_t position, std::int64_t maximum) {
    // The range is set again on every call, replacing the 0..100 the constructor gives. For
    // example, step 3 of 8 shows 3*1000/8 = 375, a position past the maximum is clamped and shows
    // 1000, and a maximum of zero or less shows an empty bar.
    bar->setRange(0, 1000);
    bar->setValue(
        maximum > 0 ? static_cast<int>(std::clamp<std::int64_t>(position, 0, maximum) * 1000 / maximum) : 0);
}

}  // namespace

TReplicatePage::TReplicatePage(PageHost& host, QTabWidget* tabs)
    : TPage(host, "Replicate", "Replikering", tabs) {
    // The local end's fixed server and user; its database is filled in by ShowEnds.
    local_.server = "localhost";
    local_.user = "root";
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    auto* row = new QHBoxLayout();
    row->setSpacing(24);
    // The four end fields only display values: read-only and disabled, so they cannot be focused
    // or edited.
    auto makeReadOnly = [this](const QString& name) {
        QLineEdit* e = MakeEdit(name, this);
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setMinimumWidth(180);
        e->setMaximumWidth(300);
        return e;
    };
    auto* from = new QVBoxLayout();
    RemoteReplServer = makeReadOnly("RemoteReplServer");
    RemoteReplDatabase = makeReadOnly("RemoteReplDatabase");
    AddLabelled(from, "Label8", "Frå server:", RemoteReplServer);
    AddLabelled(from, "Label24", "Database:", RemoteReplDatabase);
    auto* middle = new QVBoxLayout();
    ReplicateButton = MakeButton("ReplicateButton", "REPLIKÈR -->", this, 180);
    ReplicateButton->setEnabled(false);
    ReplBlob = new QCheckBox("Replikér dokument", this);
    ReplBlob->setObjectName("ReplBlob");
    middle->addStretch(1);
    middle->addWidget(ReplicateButton);
    middle->addWidget(ReplBlob);
    middle->addStretch(1);
    auto* to = new QVBoxLayout();
    LocalReplServer = makeReadOnly("LocalReplServer");
    LocalReplDatabase = makeReadOnly("LocalReplDatabase");
    AddLabelled(to, "Label23", "Til server:", LocalReplServer);
    AddLabelled(to, "Label25", "Database:", LocalReplDatabase);
    row->addLayout(from, 1);
    row->addLayout(middle);
    row->addLayout(to, 1);
    layout->addLayout(row);

    // The panel stays hidden until the runner calls operationStarted, and is hidden again in
    // operationEnded.
    ProgressPanel = new QFrame(this);
    ProgressPanel->setObjectName("ProgressPanel");
    auto* panel = new QHBoxLayout(ProgressPanel);
    auto* progress = new QVBoxLayout();
    TableLabel = MakeLabel("TableLabel", "Tabell:", ProgressPanel);
    ProgressBar1 = new QProgressBar(ProgressPanel);
    ProgressBar1->setObjectName("ProgressBar1");
    IDLabel = MakeLabel("IDLabel", "ID:", ProgressPanel);
    ProgressBar2 = new QProgressBar(ProgressPanel);
    ProgressBar2->setObjectName("ProgressBar2");
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    progress->addWidget(TableLabel);
    progress->addWidget(ProgressBar1);
    progress->addWidget(IDLabel);
    progress->addWidget(ProgressBar2);
    panel->addLayout(progress, 1);
    // Does nothing until operationStarted arms it with the run's stop function.
    CancelButton = new TStopButton(ProgressPanel);
    panel->addWidget(CancelButton, 0, Qt::AlignVCenter);
    ProgressPanel->hide();
    layout->addWidget(ProgressPanel);

    // The summary stays hidden until a finished run has at least one row to show.
    ReplSummary = new QTableWidget(0, 5, this);
    ReplSummary->setObjectName("ReplSummary");
    ReplSummary->setHorizontalHeaderLabels(
        {"Tabell", "Nye", "Overskrivne", "Lokalt nyare eller like", "Berre lokale"});
    ReplSummary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ReplSummary->verticalHeader()->hide();
    ReplSummary->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ReplSummary->hide();
    // The list takes the room below when it is shown; the fields above keep their place.
    layout->addWidget(ReplSummary, 10);
    layout->addStretch(1);

    connect(ReplicateButton, &QPushButton::clicked, this, [this] { ReplicateButtonClick(); });
    connect(ReplBlob, &QCheckBox::clicked, this, [this] { ReplBlobClick(); });
}

void TReplicatePage::DatabaseChanged(const TableState& state) {
    // Kept so that PageEntered can show the ends again without a new table state.
    database_ = state.Database;
    ShowEnds();
}

void TReplicatePage::PageEntered() {
    ShowEnds();
}

// Recomputed on every entry and database change, so the fields follow a connect or disconnect made
// elsewhere.
void TReplicatePage::ShowEnds() {
    Session& session = Forms().session;
    // The workstation's database carries the company database's name.
    const std::string database = session.DatabaseConnection.isOpen() ? database_ : std::string();
    local_.database = database;
    LocalReplServer->setText(Q(local_.server));
    LocalReplDatabase->setText(Q(local_.database));
    RemoteReplServer->setText(Q(session.ConnectionSettings.Server));
    RemoteReplDatabase->setText(Q(database));
    ReplicateButton->setEnabled(!database.empty());
    // Stale bars from an earlier run are cleared when the ends are shown again.
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
}

void TReplicatePage::ReplicateButtonClick() {
    // Checked before planning, so no planning question is asked while another operation runs.
    if (RefusedWhileBusy())
        return;
    // The documents are included only when ReplBlob is ticked. An empty plan starts nothing and
    // shows nothing here.
    Plan<ReplicationOperation> replication =
        PlanReplication(Forms().ui(), Forms().session.DatabaseConnection, host_.OperationConnectOptions(),
                        host_.Script(), ReplBlob->isChecked(), LocalServerSettingsOf(local_), false);
    if (!replication)
        return;
    // The summary is shown for every outcome, including a cancel part-way through. A failed result
    // shows no message from this function.
    StartOperation(replication.take(), *this,
                   [this](ReplicationOperation& ended, const OperationResult& result) {
                       ShowSummary(ended.report());
                       if (result.done())
                           Forms().ui().showMessage(OutcomeText(result));
                       else if (result.cancelled())
                           Forms().ui().showMessage("Replikeringa vart avbroten. " + OutcomeText(result));
                   });
}

void TReplicatePage::ReplBlobClick() {
    if (ReplBlob->isChecked())
        Forms().ui().showMessage(kReplBlobMessage);
}

// The stop function goes to the cancel button first, so "Avbryt" works as soon as the panel
// appears.
void TReplicatePage::operationStarted(std::function<void()> stop) {
    CancelButton->Arm(std::move(stop));
    ReplSummary->hide();
    // An empty progress resets the labels to "Tabell:" and "ID:" and both bars to zero before the
    // panel is shown.
    showProgress(OperationProgress{});
    ProgressPanel->show();
}

void TReplicatePage::showProgress(const OperationProgress& p) {
    // With steps known the label reads, for example, "Tabell: customer (2 av 5)"; without steps it
    // shows only the bare caption.
    TableLabel->setText(p.steps > 0
                            ? QString("Tabell: %1 (%2 av %3)").arg(Q(p.stepLabel)).arg(p.step).arg(p.steps)
                            : QString("Tabell:"));
    SetPermille(ProgressBar1, p.step, p.steps);
    // An empty item label falls back to the caption "ID:".
    IDLabel->setText(p.itemLabel.empty() ? QString("ID:") : Q(p.itemLabel));
    SetPermille(ProgressBar2, p.item, p.items);
}

// The stop function is dropped here, so a later click on the button cannot reach an ended run.
void TReplicatePage::operationEnded() {
    CancelButton->Disarm();
    ProgressPanel->hide();
}

void TReplicatePage::ShowSummary(const std::vector<TableReplication>& report) {
    // The tables where there were rows, and one that was not finished; tables empty on both sides
    // would only hide them.
    std::vector<const TableReplication*> shown;
    // A table is shown when it is unfinished or when any of its four counts is above zero; a
    // finished table with all counts zero is left out.
    for (const TableReplication& r : report)
        if (!r.finished || r.inserted + r.overwritten + r.kept + r.localOnly > 0)
            shown.push_back(&r);
    // Setting the row count drops the rows of the previous summary beyond the new count; setItem
    // replaces the items in the rows that remain.
    ReplSummary->setRowCount(static_cast<int>(shown.size()));
    for (int row = 0; row < static_cast<int>(shown.size()); ++row) {
        const TableReplication& r = *shown[row];
        // The five cells follow the header's column order; an unfinished table's name is marked "
        // (ikkje ferdig)".
        const QString cells[] = {Q(r.table) + (r.finished ? "" : " (ikkje ferdig)"),
                                 QString::number(r.inserted), QString::number(r.overwritten),
                                 QString::number(r.kept), QString::number(r.localOnly)};
        for (int column = 0; column < 5; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Only the count columns are right-aligned, so the numbers line up; the table name
            // stays left.
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ReplSummary->setItem(row, column, item);
        }
    }
    // A run that touched no rows hides the grid instead of showing an empty header.
    ReplSummary->setVisible(!shown.empty());
}

}  // namespace dravn
