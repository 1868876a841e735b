/*
 * Builds the tables tab: the schema's tables and the server's tables as check lists, the upgrade
 * and its preview, two document conversions, and two example memos. DatabaseChanged sets the check
 * marks and the conversion controls from the table state. The upgrade and the conversions are
 * planned on the window thread and run on the host's runner with the standard view; each finish
 * function, and a document plan that comes back empty, asks the host to read the table state anew.
 * That routes back through DatabaseChanged and updates the page.
 */
#include "forms/tables_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/console_session.h"
#include "console/document_storage.h"
#include "console/table_upgrade.h"
#include "forms/qt_text.h"
#include "forms/upgrade_preview.h"
#include "session/session.h"
#include "windows/widget_kit.h"

namespace dravn {

namespace {

// The text colour of a conversion's explanation once that conversion is done.
const QColor kGray(128, 128, 128);

}  // namespace

TTablesPage::TTablesPage(PageHost& host, QTabWidget* tabs) : TPage(host, "TabSheet2", "Tabellar", tabs) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(10);
    QFont note = font();
    note.setPixelSize(13);

    // Builds one fixed-width column: a title, a check list that takes the spare height, and a
    // wrapped note below it.
    auto addList = [&](const QString& panelName, QLabel*& title, const QString& titleName,
                       const QString& caption, QListWidget*& list, const QString& listName, QLabel*& text,
                       const QString& textName, const QString& explanation, int width) {
        auto* panel = new QWidget(this);
        panel->setObjectName(panelName);
        panel->setFixedWidth(width);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        title = MakeLabel(titleName, caption, panel);
        list = MakeCheckList(listName, panel);
        // The columns have fixed widths, so long names are cut off at the edge instead of adding a
        // horizontal scroll bar.
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text = MakeLabel(textName, explanation, panel, true);
        text->setFont(note);
        column->addWidget(title);
        column->addWidget(list, 1);
        column->addWidget(text);
        layout->addWidget(panel);
    };
    addList("DravnTablesPanel", Label2, "Label2", "Solvenkaret:", DravnTables, "DravnTables", Label11,
            "Label11",
            "Denne lista viser standard tabeller til Solvenkaret. Tabellar som er funne på server er merka "
            "(avhaka).",
            160);
    addList("ServerTablesPanel", Label3, "Label3", "Server:", ServerTables, "ServerTables", Label12,
            "Label12",
            "Denne lista viser tabellar funne i databasa. Tabellar som er merka er tabellar som tilhøyrer "
            "Solvenkaret. NB! det kan vere fleire av tabellane som tilhøyrer Solvenkaret, eksempelvis "
            "varelager.",
            170);
    // The schema's names are filled in once and all start unchecked; DatabaseChanged later checks
    // the ones the database has.
    SetUncheckedItems(DravnTables, host_.DravnTables());

    // The right column holds the upgrade and the two conversions, each button over its
    // explanation, and the example statements in what height is left.
    auto* column = new QWidget(this);
    column->setObjectName("TablesColumn");
    auto* right = new QVBoxLayout(column);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(3);
    QFont buttonFont = font();
    buttonFont.setPixelSize(14);
    // A button sized to its text, a wrapped explanation, and an optional green "done" label that
    // stays hidden until DatabaseChanged shows it.
    auto addAction = [&](QPushButton* button, QLabel* text, QLabel* done) {
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        button->setMinimumHeight(30);
        button->setFont(buttonFont);
        text->setWordWrap(true);
        text->setFont(note);
        right->addWidget(button);
        right->addWidget(text);
        if (done) {
            SetTextColor(done, QColor(0, 128, 0));
            done->setFont(note);
            done->hide();
            right->addWidget(done);
        }
    };
    // These two buttons share one row, so they are styled here instead of through addAction.
    CreateTableButton = MakeButton("CreateTableButton", "Sjekk og oppgrader tabellar", column);
    PreviewButton = MakeButton("PreviewButton", "Vis endringar", column);
    for (QPushButton* b : {CreateTableButton, PreviewButton}) {
        b->setMinimumHeight(30);
        b->setFont(buttonFont);
    }
    auto* upgradeRow = new QHBoxLayout();
    upgradeRow->setSpacing(8);
    upgradeRow->addWidget(CreateTableButton);
    upgradeRow->addWidget(PreviewButton);
    upgradeRow->addStretch(1);
    right->addLayout(upgradeRow);
    Label10 = MakeLabel(
        "Label10",
        "Sjekk og korriger alle nødvendige tabellar til Solvenkaret. Manglande tabellar og felt blir "
        "oppretta. Denne rutina krev at du er administrator på server. Overflødige tabellar og felt "
        "i tabellar blir ikkje fjerna.",
        column, true);
    Label10->setFont(note);
    right->addWidget(Label10);

    BigBlobButton = MakeButton("BigBlobButton", "Klargjer dokumentdatabase for store datamengder", column);
    BigBlobText =
        MakeLabel("BigBlobText",
                  "Denne rutina opprettar ein eigen tabell for dokumentdata (document_blob) , kopierer data "
                  "og fjernar data i dokumenttabellen (document). Denne rutina sjekker fyrst om det er "
                  "gjennomførbart. Du får spørsmål om fullføring før programmet foretek flytting av data.",
                  column);
    BigBlobLabel = MakeLabel("BigBlobLabel", "Dokumentdatabasa er klargjort for store datamengder", column);
    addAction(BigBlobButton, BigBlobText, BigBlobLabel);

    SplitBlobButton = MakeButton("SplitBlobButton", "Klargjer dokumentdatabase for fleire filer", column);
    SplitBlobText =
        MakeLabel("SplitBlobText",
                  "Denne rutina opprettar fleire nye tabellar for data (document_blob_1-document_blob_20) "
                  "slik at dokumenta blir splitta i fleire tabellar. Det er standard 5000 dokument i kvar "
                  "tabell. Dette valet kan kun brukast dersom dokumentdatabasa er klargjort for store "
                  "datamengder.",
                  column);
    SplitBlobLabel = MakeLabel("SplitBlobLabel", "Dokumentdatabasa er klargjort for fleire filer", column);
    addAction(SplitBlobButton, SplitBlobText, SplitBlobLabel);

    auto* examples = new QHBoxLayout();
    examples->setSpacing(12);
    // Each example is a caption over a memo filled from the given lines; the two examples share
    // the row's width equally.
    auto addExample = [&](QLabel*& title, const QString& titleName, const QString& caption,
                          QPlainTextEdit*& memo, const QString& memoName, const QStringList& lines) {
        auto* example = new QVBoxLayout();
        title = MakeLabel(titleName, caption, column, true);
        title->setFont(note);
        memo = MakeMemo(memoName, column, lines);
        // At least four lines show; the memos take whatever height the column has left.
        memo->setMinimumHeight(4 * memo->fontMetrics().lineSpacing() + 8);
        memo->setMinimumWidth(60);
        example->addWidget(title);
        example->addWidget(memo, 1);
        examples->addLayout(example, 1);
    };
    // Turns the example texts into lines for the memos.
    auto lines = [](const std::vector<std::string>& texts) {
        QStringList list;
        for (const std::string& t : texts)
            list << Q(t);
        return list;
    };
    addExample(Label13, "Label13", "Eksempel på manuell klargjering", Memo1, "Memo1",
               lines(ManualSplitExampleLines()));
    addExample(Label28, "Label28", "Eksempel på sletting av ubrukte indekser", Memo2, "Memo2",
               lines(UnusedIndexesExampleLines()));
    // Memo2 always shows its scroll bar.
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    right->addLayout(examples, 1);
    // The right column takes all the width the two fixed list columns leave.
    layout->addWidget(column, 1);

    // Until a database is chosen the conversions have nothing to work on.
    BigBlobButton->setEnabled(false);
    SplitBlobButton->setEnabled(false);

    // Each handler runs only on the window thread; the work itself goes to the runner.
    connect(CreateTableButton, &QPushButton::clicked, this, [this] { CreateTableButtonClick(); });
    connect(PreviewButton, &QPushButton::clicked, this, [this] { PreviewButtonClick(); });
    connect(BigBlobButton, &QPushButton::clicked, this, [this] { BigBlobButtonClick(); });
    connect(SplitBlobButton, &QPushButton::clicked, this, [this] { SplitBlobButtonClick(); });
    // A double-click fills the browser's shared field list with the columns of the selected table.
    connect(ServerTables, &QListWidget::itemDoubleClicked, this, [this] { ServerTablesDblClick(); });
}

TTablesPage::~TTablesPage() = default;

// Called with every new table state, including the one that follows each run on this page.
void TTablesPage::DatabaseChanged(const TableState& state) {
    // Each conversion is offered only while it is not done.
    BigBlobLabel->setVisible(state.DocumentsInBlobTable);
    SetTextColor(BigBlobText, state.DocumentsInBlobTable ? kGray : Qt::black);
    // A done conversion shows its green label, greys its explanation and disables its button;
    // otherwise the reverse.
    BigBlobButton->setEnabled(!state.DocumentsInBlobTable);
    SplitBlobLabel->setVisible(state.DocumentBlobsSplit);
    SetTextColor(SplitBlobText, state.DocumentBlobsSplit ? kGray : Qt::black);
    SplitBlobButton->setEnabled(!state.DocumentBlobsSplit);

    // DravnTables keeps the schema's sorted order; its checks follow the database.
    for (int i = 0; i < DravnTables->count(); ++i) {
        QListWidgetItem* item = DravnTables->item(i);
        const std::string name = S(item->text());
        bool present = false;
        for (const CheckedName& c : state.DravnTables)
            if (c.name == name)
                present = c.checked;
        item->setCheckState(present ? Qt::Checked : Qt::Unchecked);
    }
    // Unlike DravnTables, the server list is rebuilt entirely from the state, in the state's
    // order.
    std::vector<std::pair<std::string, bool>> server;
    for (const CheckedName& c : state.ServerTables)
        server.emplace_back(c.name, c.checked);
    SetCheckItems(ServerTables, server);
}

void TTablesPage::CreateTableButtonClick() {
    // Checked before planning, so the planning questions are not asked while another operation
    // runs.
    if (RefusedWhileBusy())
        return;
    // An empty plan starts nothing.
    Plan<TableUpgrade> upgrade = PlanTableUpgrade(Forms().session.DatabaseConnection, host_.Script(),
                                                  Forms().ui(), host_.OperationConnectOptions());
    if (!upgrade)
        return;
    // The state is read anew for every outcome, since a failed or cancelled upgrade may already
    // have changed some tables. A message is shown only for a result that did not fail.
    StartOperation(upgrade.take(), [this](TableUpgrade&, const OperationResult& result) {
        host_.RefreshTableState();
        if (!result.failed())
            Forms().ui().showMessage(OutcomeText(result));
    });
}

// No busy check: the preview only plans the upgrade and starts nothing.
void TTablesPage::PreviewButtonClick() {
    Plan<TableUpgrade> upgrade =
        PlanTableUpgrade(Forms().session.DatabaseConnection, host_.Script(), Forms().ui());
    if (!upgrade)
        return;
    // The preview window is made on first use and reused afterwards, so each click replaces its
    // statements.
    if (!Preview)
        Preview = std::make_unique<TUpgradePreviewForm>(Forms().windows);
    // Shows the statements that the upgrade would run against the current database, without
    // running them.
    Preview->ShowStatements(host_.CurrentTableState().Database, upgrade->plannedSteps());
    Preview->show();
    Preview->raise();
}

// The document plan is empty when planning stops, for example after a refused check or a "no" to
// the question.
void TTablesPage::RunDocumentPlan(Plan<Operation> plan) {
    // The checks and the question read the tables: the state is read anew also when nothing runs.
    if (!plan) {
        host_.RefreshTableState();
        return;
    }
    StartOperation(plan.take(), [this](Operation&, const OperationResult& result) {
        host_.RefreshTableState();
        // A message is shown only when the result did not fail and has text to show.
        if (!result.failed() && !OutcomeText(result).empty())
            Forms().ui().showMessage(OutcomeText(result));
    });
}

void TTablesPage::BigBlobButtonClick() {
    if (RefusedWhileBusy())
        return;
    // The move is planned from the server's table names as they are listed now.
    RunDocumentPlan(PlanDocumentMove(Forms().session.DatabaseConnection, Forms().ui(),
                                     ItemTexts(ServerTables), host_.OperationConnectOptions()));
}

void TTablesPage::SplitBlobButtonClick() {
    if (RefusedWhileBusy())
        return;
    // The split is planned without the session connection or the table list.
    RunDocumentPlan(PlanDocumentSplit(Forms().ui(), host_.OperationConnectOptions()));
}

void TTablesPage::ServerTablesDblClick() {
    const QList<QListWidgetItem*> selected = ServerTables->selectedItems();
    // With nothing selected, a double-click does nothing.
    if (selected.isEmpty())
        return;
    // Only the first selected table is used; its column names are read from the session's
    // connection.
    host_.ShowFieldList(Forms().session.DatabaseConnection.fieldNames(S(selected.front()->text())));
}

}  // namespace dravn
