/*
 * Builds the backup tab: a checkable list of the database's tables on the left, and on the right a
 * scrolling column of buttons, each with its explanation. Each button plans an operation and
 * starts it through StartOperation: dated copies on the server, removing them, a dump to disk, a
 * copy to the local server, a restore from a dump folder, or a verification of one. Progress goes
 * through FollowingView, which wraps the host's standard operation panel. DatabaseChanged refills
 * and resizes the list and enables the buttons that need a database. The copy, dump and folder
 * handlers check first that no operation is running.
 */
#include "forms/backup_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "console/backup.h"
#include "console/local_copy.h"
#include "console/restore.h"
#include "console/table_dump.h"
#include "console/verify.h"
#include "forms/qt_text.h"
#include "forms/restore_dialog.h"
#include "foundation/folders.h"
#include "foundation/text_date.h"
#include "session/session.h"
#include "windows/widget_kit.h"

namespace dravn {

namespace {

// The window's operation panel, with two things of the page's own: the list's selection moves to
// the table being worked on, and the rows are counted as rows ("Rad 1200 av 5000"; the number of
// rows is the server's estimate, so a count beyond it is shown alone).
class FollowingView : public OperationView {
  public:
    FollowingView(PageHost& host, QListWidget* list) : host_(host), list_(list) {}

    void operationStarted(std::function<void()> stop) override {
        // The host's standard view is fetched again at each start, not kept from construction.
        inner_ = &host_.StandardOperationView();
        // Clearing the label means the first step of a new run selects its table, even when it has
        // the same name as the last step of the previous run.
        shown_.clear();
        inner_->operationStarted(std::move(stop));
    }
    void showProgress(const OperationProgress& progress) override {
        // Work is done only when the step changes, so the selection is not reset and scrolled on
        // every progress tick of the same table.
        if (progress.stepLabel != shown_) {
            shown_ = progress.stepLabel;
            // A step label that matches no item exactly leaves the selection where it was.
            const QList<QListWidgetItem*> found = list_->findItems(Q(shown_), Qt::MatchExactly);
            if (!found.isEmpty()) {
                list_->setCurrentItem(found.front());
                list_->scrollToItem(found.front());
            }
        }
        OperationProgress shown = progress;
        // A label is built only for counted rows with no label of their own. Item 1200 of 5000
        // gives "Rad 1200 av 5000"; item 5200 beyond an estimate of 5000 gives "Rad 5200".
        if (shown.items > 0 && shown.itemLabel.empty()) {
            shown.itemLabel = "Rad " + std::to_string(shown.item);
            if (shown.item <= shown.items)
                shown.itemLabel += " av " + std::to_string(shown.items);
        }
        if (inner_)
            inner_->showProgress(shown);
    }
    void operationEnded() override {
        if (inner_)
            inner_->operationEnded();
        // After the end, progress is no longer forwarded until the next start sets inner_ again.
        inner_ = nullptr;
    }

  private:
    PageHost& host_;
    QListWidget* list_;
    // Null outside a run; showProgress and operationEnded pass nothing on while it is null.
    OperationView* inner_ = nullptr;
    std::string shown_;
};

// The list's width for ordinary names, and how far it may grow for long ones.
constexpr int kListWidth = 280;

}  // namespace

TBackupPage::TBackupPage(PageHost& host, QTabWidget* tabs)
    : TPage(host, "TabSheet1", "Sikkerheitskopiering", tabs) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    Panel13 = new QFrame(this);
    QFrame* panel13 = Panel13;
    panel13->setObjectName("Panel13");
    // This is the starting width; DatabaseChanged widens the panel to fit names, up to kListWidth
    // + 120.
    panel13->setFixedWidth(kListWidth);
    auto* left = new QVBoxLayout(panel13);
    left->setContentsMargins(0, 0, 0, 0);
    Label14 = MakeLabel("Label14", "Tabeller:", panel13);
    BackupTables = MakeCheckList("BackupTables", panel13);
    Button6 = MakeButton("Button6", "Merk / fjern merker på alle", panel13);
    left->addWidget(Label14);
    left->addWidget(BackupTables, 1);
    left->addWidget(Button6);
    layout->addWidget(panel13);

    // The buttons and their explanations lie in a column that scrolls when the page is lower than
    // they need (the operation panel takes room while a run goes on), so that an explanation never
    // lies over a button.
    auto* column = new QWidget();
    column->setObjectName("BackupButtonColumn");
    auto* right = new QVBoxLayout(column);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(12);
    // Captures right by reference, so it is used only while the constructor runs. Buttons and
    // labels get the page as parent, and the layouts place them in the column.
    auto add = [&](QPushButton*& button, const QString& name, const QString& caption, QLabel*& label,
                   const QString& labelName, const QString& text) {
        // Each explanation lies under its button and takes the column's whole width, so that it
        // stays whole however wide the list grows.
        button = MakeButton(name, caption, this);
        // A fixed width keeps every button the same size and aligned left, whatever its caption.
        button->setFixedWidth(320);
        label = MakeLabel(labelName, text, this, true);
        auto* pair = new QVBoxLayout();
        pair->setSpacing(4);
        pair->addWidget(button, 0, Qt::AlignLeft);
        pair->addWidget(label);
        right->addLayout(pair);
    };
    add(CopyTablesOnServerButton, "CopyTablesOnServerButton", "Kopier valde tabellar på server", Label15,
        "Label15",
        "Valgte tabeller blir kopier på server med med tabellnavnet utvidet med backup_dv6 og dato");
    add(RemoveBackupButton, "RemoveBackupButton", "Fjern tabellar som er kopiert på server", Label16,
        "Label16", "Fjerner alle tabellar som inneheld \"backup_dv6\" i tabellnamnet.");
    add(CopyTablesToDiskButton, "CopyTablesToDiskButton", "Kopier valde tabellar lokalt på disk", Label17,
        "Label17", "Tabellene blir kopiert lokalt til disk i en mappe som velges før kopiering.");
    add(CopyToLocalServer, "CopyToLocalServer", "Kopierer valde tabellar til lokal server", Label22,
        "Label22", "Valde tabellar blir kopiert til lokal server (localhost) med same databasenamn.");
    add(RestoreFromFolderButton, "RestoreFromFolderButton", "Gjenopprett frå mappe …", Label23, "Label23",
        "Valde tabellar frå ein dump blir lagde inn att, alle på éin gong.");
    add(VerifyBackupButton, "VerifyBackupButton", "Kontroller sikkerheitskopi …", Label24, "Label24",
        "Ein dump blir prøvd lagd inn på lokal server og samanlikna.");
    right->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("BackupButtonScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the scroll area's width, and with no horizontal bar the explanations wrap
    // instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(column);
    layout->addWidget(scroll, 1);

    // One view serves every operation the page starts, and it follows BackupTables.
    view_ = std::make_unique<FollowingView>(host_, BackupTables);
    // Until a database is chosen there is nothing to copy.
    for (QPushButton* b : {Button6, CopyTablesOnServerButton, RemoveBackupButton, CopyTablesToDiskButton,
                           CopyToLocalServer, RestoreFromFolderButton})
        b->setEnabled(false);
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(CopyTablesOnServerButton, &QPushButton::clicked, this,
            [this] { CopyTablesOnServerButtonClick(); });
    connect(RemoveBackupButton, &QPushButton::clicked, this, [this] { RemoveBackupButtonClick(); });
    connect(CopyTablesToDiskButton, &QPushButton::clicked, this, [this] { CopyTablesToDiskButtonClick(); });
    connect(CopyToLocalServer, &QPushButton::clicked, this, [this] { CopyToLocalServerClick(); });
    connect(RestoreFromFolderButton, &QPushButton::clicked, this, [this] { RestoreFromFolderButtonClick(); });
    connect(VerifyBackupButton, &QPushButton::clicked, this, [this] { VerifyBackupButtonClick(); });
    // A double click shows the table's columns in the browser's field list.
    connect(BackupTables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The field names come from the session's database connection for the table named by the
        // item's text.
        host_.ShowFieldList(Forms().session.DatabaseConnection.fieldNames(S(item->text())));
    });
}

TBackupPage::~TBackupPage() = default;

void TBackupPage::DatabaseChanged(const TableState& state) {
    SetUncheckedItems(BackupTables, state.BackupTables);
    // The list widens for long names (a dated copy adds 20 characters to its table's name), so
    // that they show whole; the explanations beside the buttons wrap into what is left.
    int widest = 0;
    for (const std::string& name : state.BackupTables)
        widest = std::max(widest, BackupTables->fontMetrics().horizontalAdvance(Q(name)));
    // Room is the widest name plus the frame on both sides, the check indicator, the scroll bar
    // and 16 pixels. For example, 330 + 2 + 13 + 16 + 16 = 377 pixels is kept as it is; anything
    // above 400 is capped and anything below 280 is raised.
    const int room = widest + 2 * BackupTables->frameWidth() +
                     BackupTables->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                     BackupTables->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
    Panel13->setFixedWidth(std::clamp(room, kListWidth, kListWidth + 120));
    const bool chosen = !state.Database.empty();
    // VerifyBackupButton is left out: it works on a chosen folder and the local server, not on the
    // selected database.
    for (QPushButton* b : {Button6, CopyTablesOnServerButton, RemoveBackupButton, CopyTablesToDiskButton,
                           CopyToLocalServer, RestoreFromFolderButton})
        b->setEnabled(chosen);
}

void TBackupPage::Button6Click() {
    // Names and marks are copied out in list order, so the marks ToggleBackupMarks returns can be
    // written back by index.
    std::vector<CheckedName> items;
    for (int i = 0; i < BackupTables->count(); ++i)
        items.push_back(
            {S(BackupTables->item(i)->text()), BackupTables->item(i)->checkState() == Qt::Checked});
    ToggleBackupMarks(items);
    for (int i = 0; i < BackupTables->count(); ++i)
        BackupTables->item(i)->setCheckState(items[static_cast<size_t>(i)].checked ? Qt::Checked
                                                                                   : Qt::Unchecked);
}

bool TBackupPage::Idle() {
    // Returns true when no operation runs; otherwise shows the running message and refuses.
    if (!host_.Runner().busy())
        return true;
    Forms().ui().showMessage(kOperationRunningMessage);
    return false;
}

bool TBackupPage::AnyChecked() {
    // Shows a message and refuses when no table is marked.
    if (!CheckedTexts(BackupTables).empty())
        return true;
    Forms().ui().showMessage("Ingen tabellar er merka. Merk tabellane som skal kopierast.");
    return false;
}

void TBackupPage::Run(Plan<Operation> plan, bool refresh) {
    // An empty plan starts nothing.
    if (!plan)
        return;
    StartOperation(plan.take(), *view_, [this, refresh](Operation&, const OperationResult& result) {
        // The table list is reloaded before the result is checked, so it happens even after a
        // failed run.
        if (refresh)
            host_.RefreshTableState();
        if (result.failed())
            return;
        std::string text = OutcomeText(result);
        // A cancelled run is shown as "Avbrote." followed by whatever outcome it had.
        if (result.cancelled())
            text = "Avbrote." + (text.empty() ? std::string() : "\n" + text);
        if (!text.empty())
            Forms().ui().showMessage(text);
    });
}

void TBackupPage::CopyTablesOnServerButtonClick() {
    if (!Idle() || !AnyChecked())
        return;
    Foundation& f = Forms().foundation;
    // The dated copies are named with the host's current date in compact form.
    Run(PlanDatedCopies(Forms().session.DatabaseConnection, host_.OperationConnectOptions(),
                        CheckedTexts(BackupTables), f.textDate().CompactDate(f.host().now())),
        true);
}

void TBackupPage::RemoveBackupButtonClick() {
    if (!Idle())
        return;
    // Removal takes every name in the list, marked or not, so no marks are checked first.
    Run(PlanRemoveBackups(host_.OperationConnectOptions(), ItemTexts(BackupTables)), true);
}

void TBackupPage::CopyTablesToDiskButtonClick() {
    if (!Idle() || !AnyChecked())
        return;
    // The dump starts from the "backup" folder of the foundation's folders.
    Plan<DumpOperation> dump =
        PlanDump(Forms().ui(), host_.OperationConnectOptions(), CheckedTexts(BackupTables),
                 Forms().foundation.folders().GetFolder("backup"));
    // Passing false means the table list is not reloaded after this run.
    Run(std::move(dump), false);
}

void TBackupPage::CopyToLocalServerClick() {
    if (!Idle() || !AnyChecked())
        return;
    Plan<LocalCopyOperation> copy =
        PlanLocalCopy(Forms().ui(), Forms().session.DatabaseConnection, host_.OperationConnectOptions(),
                      host_.Script(), CheckedTexts(BackupTables), LocalServer, false);
    // An empty plan means nothing is to be done; the marks are left as they are.
    if (!copy)
        return;
    // What is not a table of the schema is skipped and loses its mark.
    for (const std::string& name : copy->skipped())
        for (QListWidgetItem* item : BackupTables->findItems(Q(name), Qt::MatchExactly))
            item->setCheckState(Qt::Unchecked);
    Run(std::move(copy), false);
}

std::string TBackupPage::ChooseDumpFolder() {
    if (!Idle())
        return {};
    // Returns empty when an operation is running or no folder is chosen; both callers stop on an
    // empty string.
    return Forms().ui().chooseFolder(Forms().foundation.folders().GetFolder("backup"));
}

void TBackupPage::RestoreFromFolderButtonClick() {
    const std::string chosen = ChooseDumpFolder();
    if (chosen.empty())
        return;
    UserInteraction& ui = Forms().ui();
    DumpFolderContents folder;
    // A folder that cannot be read is reported by its message and ends the click.
    try {
        folder = ReadDumpFolder(chosen);
    } catch (const std::exception& e) {
        ui.showMessage(e.what());
        return;
    }
    TRestoreDialog dialog(folder, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::vector<std::string> tables = dialog.ChosenTables();
    // The dialog can be accepted with no table chosen, which is refused here.
    if (tables.empty()) {
        ui.showMessage("Ingen tabellar er merka.");
        return;
    }
    Plan<RestoreOperation> restore;
    try {
        restore = PlanRestore(ui, host_.OperationConnectOptions(), folder, tables);
    } catch (const std::exception& e) {
        ui.showMessage(e.what());
        return;
    }
    if (restore)
        Run(std::move(restore), true);
}

void TBackupPage::VerifyBackupButtonClick() {
    const std::string chosen = ChooseDumpFolder();
    if (chosen.empty())
        return;
    UserInteraction& ui = Forms().ui();
    // The password is asked on each verification; no value means the question was cancelled.
    std::optional<std::string> password = ui.askLocalServerPassword(LocalServer.user, LocalServer.server);
    if (!password)
        return;
    Plan<VerifyOperation> verify;
    try {
        // An empty database name is passed; VerifyOperation clears the database in any case and
        // creates its own scratch one.
        verify = PlanVerify(LocalServerOptions(LocalServer, *password, ""), chosen);
    } catch (const std::exception& e) {
        ui.showMessage(e.what());
        return;
    }
    // Verification has its own callback: it lists each table's state and reason, including the
    // tables finished before a cancel, and does not reload the table list.
    StartOperation(verify.take(), *view_, [this](VerifyOperation& done, const OperationResult& result) {
        if (result.failed())
            return;
        std::string text = result.cancelled() ? "Avbrote.\n" : "";
        for (const VerifiedTable& t : done.results())
            text += t.table + ": " + t.state + (t.why.empty() ? "" : " (" + t.why + ")") + "\n";
        Forms().ui().showMessage(text + OutcomeText(result));
    });
}

}  // namespace dravn
