/*
 * Builds the Datatabell tab: a SELECT … FROM … WHERE sentence with a table box and a field list, a
 * navigator, and a grid over a BrowserModel. The sentence's state lives in sentence_; around each
 * query, ReadSentence copies the widgets into it and ShowSentence copies it back. OpenQuery first
 * writes any edited row through PostEdits. EnsureModel then makes or reuses a model for the
 * current connection options, and OpenQuery opens the query and fits the column widths. Actions
 * that reach the server catch SqlError and pass it to ReportBrowserError, and UpdateControls sets
 * the buttons, the status line and the row count after each change.
 */
#include "forms/browser_page.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "console/console_session.h"
#include "console/table_browser.h"
#include "console/table_upgrade.h"
#include "forms/blob_view_form.h"
#include "forms/browser_model.h"
#include "forms/qt_text.h"
#include "session/session.h"
#include "windows/widget_kit.h"

namespace dravn {

namespace {

// Widths that the fitted columns keep within; the user may drag them wider or narrower.
constexpr int kMinColumnWidth = 40;
// FitColumnWidths also stops scanning a column's rows once its text reaches this width.
constexpr int kMaxColumnWidth = 320;
// The field list's width; "Felt:" stands over it.
constexpr int kFieldPanelWidth = 200;

// The table box. Its drop-down list closing on a chosen item is the table choice
// (TableComboCloseUp); an item that matches typed text when the box loses the focus is not.
class TTableCombo : public QComboBox {
  public:
    explicit TTableCombo(QWidget* parent) : QComboBox(parent) {}
    bool DroppedDown() const { return dropped_; }
    void showPopup() override {
        // Marks the list as open; only an activated signal seen while this is set counts as a
        // choice from the list.
        dropped_ = true;
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // The choice (activated) follows the closing at once; it still counts as from the list.
        QTimer::singleShot(0, this, [this] { dropped_ = false; });
    }

  private:
    bool dropped_ = false;
};

// Whether two sets of options reach the same server, database and account the same way.
bool SameTarget(const ConnectOptions& a, const ConnectOptions& b) {
    // Every field that decides where and how the connection goes is compared. A difference in any
    // one of them means the grid's rows belong elsewhere and a new model is needed.
    return a.server == b.server && a.user == b.user && a.password == b.password && a.database == b.database &&
           a.unixSocket == b.unixSocket && a.tlsCert == b.tlsCert && a.tlsKey == b.tlsKey &&
           a.tlsCa == b.tlsCa && a.requireTls == b.requireTls && a.compress == b.compress &&
           a.characterSet == b.characterSet;
}

}  // namespace

// ---- The grid ------------------------------------------------------------------------------

TDBGrid::TDBGrid(const QString& name, QWidget* parent) : QTableView(parent) {
    setObjectName(name);
    // One cell at a time: the current index is the cell that the navigator and the cell actions
    // work on.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row heights (the font height plus 6) let FitColumnWidths count the visible rows from a
    // single section size.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

// Commits and editor closes reach the model's setData and submit, which can raise SqlError from
// the server. The error is caught here so the view's own edit handling finishes, and it goes to
// the reporter when one is set; otherwise it is dropped. Other exceptions pass through.
void TDBGrid::Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const SqlError& e) {
        if (report_)
            report_(e);
    }
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opened = QTableView::edit(index, trigger, event);
    // Tells the page that an editor opened, so Post and Cancel turn on.
    if (opened)
        emit editingChanged();
    return opened;
}

void TDBGrid::commitData(QWidget* editor) {
    Guarded([&] { QTableView::commitData(editor); });
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // When a delegate closes with SubmitModelCache, Qt submits the model, which writes the row and
    // may raise SqlError.
    Guarded([&] { QTableView::closeEditor(editor, hint); });
    // Sent after every close, a failed one too, so the buttons follow the grid's state.
    emit editingChanged();
}

QWidget* TDBGrid::OpenEditor() const {
    // Outside EditingState, no widget left in the viewport is an open editor.
    if (state() != EditingState)
        return nullptr;
    // The editor is a child of the viewport: the one holding the focus, else the one not hidden
    // (a closed editor is hidden until it is deleted).
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w->parentWidget() == viewport())
            return w;
    }
    for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden())
            return child;
    }
    return nullptr;
}

bool TDBGrid::CloseOpenEditor(bool commit) {
    QWidget* editor = OpenEditor();
    if (!editor)
        return false;
    // Committing first makes the typed text reach setData before the editor goes.
    if (commit)
        commitData(editor);
    // NoHint neither submits nor reverts the model, so the row stays edited until PostEdits or
    // Cancel decides its fate.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

// ---- The page ------------------------------------------------------------------------------

TBrowserPage::TBrowserPage(PageHost& host, QTabWidget* tabs) : TPage(host, "TabSheet4", "Datatabell", tabs) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    // The sentence "SELECT … FROM … WHERE …", and under it the field list's title and the navigator.
    Panel3 = new QFrame(this);
    Panel3->setObjectName("Panel3");
    auto* panel3 = new QVBoxLayout(Panel3);
    panel3->setContentsMargins(0, 0, 0, 0);
    panel3->setSpacing(6);
    auto* sentence = new QHBoxLayout();
    sentence->setSpacing(8);
    SelectEdit = MakeEdit("SelectEdit", Panel3);
    SelectEdit->setText("*");
    auto* combo = new TTableCombo(Panel3);
    TableCombo = combo;
    TableCombo->setObjectName("TableCombo");
    TableCombo->setEditable(true);
    TableCombo->setInsertPolicy(QComboBox::NoInsert);
    TableCombo->setMinimumWidth(170);
    TableCombo->setMaxVisibleItems(25);
    WhereEdit = MakeEdit("WhereEdit", Panel3);
    SpeedButton1 = MakeButton("SpeedButton1", "Oppdater", Panel3);
    sentence->addWidget(MakeLabel("Label5", "SELECT", Panel3));
    sentence->addWidget(SelectEdit, 1);
    sentence->addWidget(MakeLabel("Label6", "FROM", Panel3));
    sentence->addWidget(TableCombo);
    sentence->addWidget(MakeLabel("Label7", "WHERE", Panel3));
    sentence->addWidget(WhereEdit, 2);
    sentence->addWidget(SpeedButton1);
    panel3->addLayout(sentence);

    auto* tools = new QHBoxLayout();
    tools->setSpacing(8);
    Label4 = MakeLabel("Label4", "Felt:", Panel3);
    Label4->setFixedWidth(kFieldPanelWidth);
    DBNavigator1 = new TDBNavigator("DBNavigator1", Panel3);
    BlobButton = MakeButton("BlobButton", "Innhald …", Panel3);
    BlobButton->setToolTip(
        "Vis innhaldet i feltet (tekst eller hex), lagre det til fil eller hent nytt frå fil");
    // Clicking it leaves the focus in the grid, whose current cell the button works on.
    BlobButton->setFocusPolicy(Qt::NoFocus);
    RowCountLabel = MakeLabel("RowCountLabel", "", Panel3);
    tools->addWidget(Label4);
    tools->addWidget(DBNavigator1);
    tools->addWidget(BlobButton);
    tools->addStretch(1);
    tools->addWidget(RowCountLabel);
    panel3->addLayout(tools);
    layout->addWidget(Panel3);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    Panel4 = new QFrame(this);
    Panel4->setObjectName("Panel4");
    Panel4->setFixedWidth(kFieldPanelWidth);
    auto* fields = new QVBoxLayout(Panel4);
    fields->setContentsMargins(0, 0, 0, 0);
    FieldList = MakeCheckList("FieldList", Panel4);
    AddFieldButton = MakeButton("AddFieldButton", "Sjekk og opprett felt", Panel4);
    // Shown only when the sentence offers a column upgrade (see TableComboChange).
    AddFieldButton->hide();
    fields->addWidget(FieldList, 1);
    fields->addWidget(AddFieldButton);
    row->addWidget(Panel4);

    auto* gridColumn = new QVBoxLayout();
    gridColumn->setSpacing(4);
    ReadOnlyLabel = MakeLabel("ReadOnlyLabel", "", this, true);
    SetTextColor(ReadOnlyLabel, QColor(150, 60, 0));
    ReadOnlyLabel->hide();
    DBGrid1 = new TDBGrid("DBGrid1", this);
    // Errors caught in the grid's own commits and editor closes get the same logging and message
    // as the page's.
    DBGrid1->SetErrorReporter([this](const SqlError& e) { ReportBrowserError(e); });
    gridColumn->addWidget(ReadOnlyLabel);
    gridColumn->addWidget(DBGrid1, 1);
    row->addLayout(gridColumn, 1);
    layout->addLayout(row, 1);

    // The cell actions of the grid's context menu; the keys work while the grid has the focus.
    ContentsAction = new QAction("Vis innhald …", DBGrid1);
    NullAction = new QAction("Set til NULL", DBGrid1);
    NullAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    EmptyAction = new QAction("Set til tom tekst", DBGrid1);
    auto* insertAction = new QAction(DBGrid1);
    insertAction->setShortcut(QKeySequence(Qt::Key_Insert));
    auto* deleteAction = new QAction(DBGrid1);
    deleteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    auto* cancelAction = new QAction(DBGrid1);
    cancelAction->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* action :
         {ContentsAction, NullAction, EmptyAction, insertAction, deleteAction, cancelAction}) {
        // WidgetShortcut confines Insert, Ctrl+Delete, Escape and Ctrl+0 to the grid, so the same
        // keys in the edit fields keep their usual meaning.
        action->setShortcutContext(Qt::WidgetShortcut);
        DBGrid1->addAction(action);
    }
    connect(ContentsAction, &QAction::triggered, this, [this] { ShowCellContents(); });
    connect(NullAction, &QAction::triggered, this, [this] { SetCellNull(); });
    connect(EmptyAction, &QAction::triggered, this, [this] { SetCellEmpty(); });
    connect(insertAction, &QAction::triggered, this, [this] { DBNavigator1Click(NavigatorButton::Insert); });
    connect(deleteAction, &QAction::triggered, this, [this] { DBNavigator1Click(NavigatorButton::Delete); });
    connect(cancelAction, &QAction::triggered, this, [this] { DBNavigator1Click(NavigatorButton::Cancel); });

    connect(TableCombo, &QComboBox::editTextChanged, this, [this] { TableComboChange(); });
    // Only a choice made while the list is dropped down opens a table; see TTableCombo.
    connect(TableCombo, &QComboBox::activated, this, [this, combo](int index) {
        if (combo->DroppedDown())
            TableComboCloseUp(index);
    });
    // Changes made while showingFields_ is set do not start a query.
    connect(FieldList, &QListWidget::itemChanged, this, [this] {
        if (!showingFields_)
            FieldListClickCheck();
    });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // Enter in the WHERE field runs the query, like the Oppdater button.
    connect(WhereEdit, &QLineEdit::returnPressed, this, [this] { SpeedButton1Click(); });
    connect(AddFieldButton, &QPushButton::clicked, this, [this] { AddFieldButtonClick(); });
    connect(DBNavigator1, &TDBNavigator::clicked, this, [this](NavigatorButton b) { DBNavigator1Click(b); });
    connect(BlobButton, &QPushButton::clicked, this, [this] { ShowCellContents(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // An editable cell opens its editor; a blob, shown by its size, opens its contents.
        if (model_ && !(model_->flags(index) & Qt::ItemIsEditable) && CellHasContents(index))
            ShowCellContents();
    });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { GridContextMenu(at); });
    connect(DBGrid1, &TDBGrid::editingChanged, this, [this] { UpdateControls(); });
    // Rows that come into view (scrolled to, or read by the loader) may widen their columns, once
    // the grid is still for a moment.
    fitTimer_ = new QTimer(this);
    fitTimer_->setSingleShot(true);
    fitTimer_->setInterval(60);
    connect(fitTimer_, &QTimer::timeout, this, [this] { FitColumnWidths(true); });
    // Each scroll restarts the 60 ms timer, so widths are fitted once scrolling pauses, and
    // columns are only widened.
    connect(DBGrid1->verticalScrollBar(), &QScrollBar::valueChanged, fitTimer_, qOverload<>(&QTimer::start));
    // setColumnWidth in FitColumnWidths fires this signal too. fitting_ keeps those calls out, so
    // only widths the user dragged are left alone later.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!fitting_)
            userSized_.insert(column);
    });
    // With no model yet, every navigator button and cell action starts off.
    UpdateControls();
}

TBrowserPage::~TBrowserPage() {
    DropModel();
}

// ---- Tables and fields -------------------------------------------------------------------

void TBrowserPage::DatabaseChanged(const TableState& state) {
    ShowFieldList(state.FieldList);
    {
        // Signals are blocked while the box is refilled, so clearing and adding run neither
        // TableComboChange nor a table choice; TableComboChange is run once below instead.
        const QSignalBlocker block(TableCombo);
        TableCombo->clear();
        for (const std::string& name : state.TableCombo)
            TableCombo->addItem(Q(name));
        // After a database change no table is chosen, and the text is emptied as well so the
        // editable box shows no leftover name.
        TableCombo->setCurrentIndex(-1);
        TableCombo->clearEditText();
    }
    sentence_.setTables(state.TableCombo);
    TableComboChange();
    // Rows of another database (or of another logon) are not shown on; a change not yet written
    // is written to the database it belongs to first.
    if (model_ && !SameTarget(host_.OperationConnectOptions(), modelTarget_)) {
        // The edited row is written through the old model while it still reaches the old target;
        // the next query then builds a model for the new target.
        PostEdits();
        DropModel();
    }
    UpdateControls();
}

void TBrowserPage::ShowFieldList(const std::vector<std::string>& names) {
    // Blocked so that unticking the fields starts no queries.
    const QSignalBlocker block(FieldList);
    SetUncheckedItems(FieldList, names);
    // Fields of another tab's table: a typed table name then fills the list with its own.
    sentence_.setFields(names, false);
}

void TBrowserPage::ReadSentence() {
    std::vector<CheckedName>& fields = sentence_.fields();
    fields.clear();
    // The list's order and ticks are copied as they stand; of the text fields only WHERE is read,
    // while the SELECT field is written from sentence_ by ShowSentence.
    for (int i = 0; i < FieldList->count(); ++i)
        fields.push_back({S(FieldList->item(i)->text()), FieldList->item(i)->checkState() == Qt::Checked});
    sentence_.setWhereText(S(WhereEdit->text()));
}

void TBrowserPage::ShowSentence() {
    const std::vector<CheckedName>& fields = sentence_.fields();
    {
        const QSignalBlocker block(FieldList);
        // The inline lambda compares the names in order; any difference rebuilds the list.
        if (ItemTexts(FieldList).size() == fields.size() && [&] {
                for (std::size_t i = 0; i < fields.size(); ++i)
                    if (S(FieldList->item(static_cast<int>(i))->text()) != fields[i].name)
                        return false;
                return true;
            }()) {
            // The same fields: only the ticks change, so the list keeps its place.
            for (std::size_t i = 0; i < fields.size(); ++i)
                FieldList->item(static_cast<int>(i))
                    ->setCheckState(fields[i].checked ? Qt::Checked : Qt::Unchecked);
        } else {
            std::vector<std::pair<std::string, bool>> items;
            for (const CheckedName& field : fields)
                items.emplace_back(field.name, field.checked);
            // Different fields: the list is rebuilt with the sentence's names and ticks.
            SetCheckItems(FieldList, items);
        }
    }
    SelectEdit->setText(Q(sentence_.selectText()));
    WhereEdit->setText(Q(sentence_.whereText()));
}

void TBrowserPage::TableComboChange() {
    // Runs on every change of the box's text, whether typed or set by code.
    sentence_.typeTable(S(TableCombo->currentText()));
    AddFieldButton->setVisible(sentence_.offersColumnUpgrade());
}

void TBrowserPage::TableComboCloseUp(int index) {
    // activated may carry an index the box no longer has; such an index is ignored.
    if (index < 0 || index >= TableCombo->count())
        return;
    {
        // Blocked so that setting the index does not run TableComboChange as though the name had
        // been typed.
        const QSignalBlocker block(TableCombo);
        TableCombo->setCurrentIndex(index);
    }
    Session& session = Forms().session;
    // The chosen table's field names are read from the session's connection through the callback.
    // When chooseTable gives no query, only the upgrade button is updated.
    std::optional<BrowserQuery> query = sentence_.chooseTable(
        index, [&session](const std::string& table) { return session.DatabaseConnection.fieldNames(table); });
    AddFieldButton->setVisible(sentence_.offersColumnUpgrade());
    if (!query)
        return;
    // The sentence may now hold new fields and texts for the table, so they are shown before the
    // rows.
    ShowSentence();
    OpenQuery(*query);
}

void TBrowserPage::FieldListClickCheck() {
    RunBrowserQuery();
}

void TBrowserPage::SpeedButton1Click() {
    FieldListClickCheck();
}

void TBrowserPage::RunBrowserQuery() {
    // The widgets are read first, so the ticks and WHERE text the user just changed are part of
    // the query.
    ReadSentence();
    Session& session = Forms().session;
    const BrowserQuery query = sentence_.runQuery(
        [&session](const std::string& table) { return session.DatabaseConnection.fieldNames(table); });
    // Shown again because runQuery may change the sentence, such as the field list of a newly
    // typed table.
    ShowSentence();
    OpenQuery(query);
}

void TBrowserPage::AddFieldButtonClick() {
    Session& session = Forms().session;
    ReadSentence();
    const bool ran = sentence_.upgradeColumns([&](const std::string& table) {
        // The upgrade adds the table's missing columns through the session's connection and the
        // host's script; the sentence is shown again only when the upgrade ran.
        return AddMissingColumns(session.DatabaseConnection, host_.Script(), SessionRunSQL(session), table);
    });
    if (ran)
        ShowSentence();
}

// ---- The grid's model --------------------------------------------------------------------

bool TBrowserPage::ConnectionClosing() {
    // Returns false and keeps the connection when the row cannot be written and the user declines
    // to drop it; the question defaults to no.
    if (!PostEdits() && !Forms().ui().askYesNo(kUnwrittenChangeQuestion, false))
        return false;
    DropModel();
    UpdateControls();
    return true;
}

void TBrowserPage::DropModel() {
    if (!model_)
        return;
    // The grid is detached before the model goes, so it never refers to a destroyed model.
    DBGrid1->setModel(nullptr);
    model_.reset();
}

void TBrowserPage::EnsureModel() {
    const ConnectOptions target = host_.OperationConnectOptions();
    // Same target: the model and its loaded rows are kept.
    if (model_ && SameTarget(target, modelTarget_))
        return;
    DropModel();
    TableBrowser::Options options;
    options.connect = target;
    // The options set only the connection; the other TableBrowser options stay at their defaults.
    model_ = std::make_unique<BrowserModel>(options);
    model_->setUserInteraction(&Forms().ui());
    modelTarget_ = target;
    DBGrid1->setModel(model_.get());
    BrowserModel* model = model_.get();
    // Qt submits the model whenever the current row changes, also when the grid moves onto a new
    // row that was just inserted (which would write it empty at once). The page writes a row when
    // the grid leaves it instead (below).
    QObject::disconnect(DBGrid1->selectionModel(), SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model,
                        SLOT(submit()));
    // Every change to the rows or their content refreshes the buttons and the row count. Changed
    // data may also widen columns once the timer fires.
    connect(model, &QAbstractItemModel::modelReset, this, [this] { UpdateControls(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { UpdateControls(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { UpdateControls(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        UpdateControls();
        fitTimer_->start();
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Leaving a changed row writes it, as moving on in a data-aware grid does. (An open
                // editor has been closed and its row written by the view already.)
                if (model_ && current.row() != previous.row() && !DBGrid1->Editing()) {
                    const std::optional<std::size_t> edited = model_->browser().editedRow();
                    // The row is written only when the grid leaves it. Moving within the edited
                    // row, or onto a freshly inserted row that is itself the edited row, writes
                    // nothing.
                    if (edited && static_cast<int>(*edited) != current.row()) {
                        try {
                            model_->submit();
                        } catch (const SqlError& e) {
                            ReportBrowserError(e);
                        }
                    }
                }
                UpdateControls();
            });
}

void TBrowserPage::OpenQuery(const BrowserQuery& query) {
    // A change not yet written is written before other rows are shown; when it cannot be, the
    // user chooses between dropping it and staying with it.
    if (!PostEdits() && !Forms().ui().askYesNo(kUnwrittenChangeQuestion, false))
        return;
    EnsureModel();
    try {
        // WaitCursor shows the busy cursor for the open and restores it when the scope ends, on
        // SqlError as well.
        WaitCursor wait(Forms().ui());
        model_->open(query);
    } catch (const SqlError& e) {
        // The grid stays empty and the window usable; the server's text is shown once.
        UpdateControls();
        ReportBrowserError(e);
        return;
    }
    // New columns: widths the user dragged for the last query no longer apply, and every column is
    // fitted afresh, narrowing as well as widening.
    userSized_.clear();
    FitColumnWidths(false);
    // The first cell becomes current, so the navigator and the cell actions have a row to act on.
    if (model_->rowCount() > 0)
        DBGrid1->setCurrentIndex(model_->index(0, 0));
    UpdateControls();
}

std::string TBrowserPage::GridSelectText() const {
    return model_ ? model_->browser().selectText() : std::string();
}

void TBrowserPage::ReportBrowserError(const SqlError& error) {
    // The error is logged with the FEIL prefix before the message box is shown.
    Forms().foundation.LogLine(std::string("FEIL: ") + error.what());
    Forms().ui().showMessage(error.what());
}

void TBrowserPage::FitColumnWidths(bool growOnly) {
    if (!model_)
        return;
    // Rolled back at the end of the scope, on an exception too, so a sectionResized sent during
    // fitting is never taken for a drag by the user.
    const QScopedValueRollback<bool> fitting(fitting_, true);
    const int columns = model_->columnCount();
    const int rows = model_->rowCount();
    const QFontMetrics cellFont(DBGrid1->font());
    const QFontMetrics headerFont(DBGrid1->horizontalHeader()->font());
    // The rows in view (before the grid is laid out, as many as a grid of its usual height shows).
    const int rowHeight = std::max(1, DBGrid1->verticalHeader()->defaultSectionSize());
    const int first = std::max(0, DBGrid1->rowAt(0));
    // Before layout the viewport may be 0 high; with rows 22 high that gives 0 / 22 + 1 = 1 row,
    // which is raised to 25. A tall grid is held to 100 rows to keep the scan short.
    const int visible = std::clamp(DBGrid1->viewport()->height() / rowHeight + 1, 25, 100);
    const int last = std::min(rows, first + visible);
    for (int c = 0; c < columns; ++c) {
        if (userSized_.count(c))
            continue;
        // Starts from the title's width plus 24 pixels, so a column of short values still shows
        // its whole title.
        int width = headerFont.horizontalAdvance(model_->headerData(c, Qt::Horizontal).toString()) + 24;
        for (int r = first; r < last; ++r) {
            // Uses the display text, so unread cells are measured by their placeholder and blobs
            // by their size text.
            QString text = model_->index(r, c).data().toString();
            if (const qsizetype end = text.indexOf('\n'); end >= 0)
                text.truncate(end);
            // Only the first line, at most 120 characters of it, is measured, plus 16 pixels of
            // padding.
            width = std::max(width, cellFont.horizontalAdvance(text.left(120)) + 16);
            // No wider width can be kept, so the column's remaining rows are skipped.
            if (width >= kMaxColumnWidth)
                break;
        }
        // Example: a title "id" about 12 pixels wide gives 36, which is raised to 40; a long text
        // column is held to 320.
        width = std::clamp(width, kMinColumnWidth, kMaxColumnWidth);
        // Grow-only fitting after a scroll never narrows a column that rows shown earlier made
        // wide.
        if (!growOnly || width > DBGrid1->columnWidth(c))
            DBGrid1->setColumnWidth(c, width);
    }
}

// ---- Navigating and editing --------------------------------------------------------------

bool TBrowserPage::PostEdits() {
    // Nothing open means nothing to write.
    if (!model_ || !model_->browser().isOpen())
        return true;
    // The open editor's text is committed first, so a change still being typed is part of the row
    // written.
    DBGrid1->CloseOpenEditor(true);
    if (!model_->browser().editedRow())
        return true;
    try {
        // False when the row was changed or removed meanwhile (the model tells the user) or the
        // server refused it.
        return model_->submit();
    } catch (const SqlError& e) {
        ReportBrowserError(e);
        return false;
    }
}

void TBrowserPage::MoveTo(int row) {
    // Out-of-range rows are ignored, so Prior on row 0 and Next on the last row do nothing.
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    // The current column is kept; with no current cell it becomes column 0.
    const int column = std::max(0, DBGrid1->currentIndex().column());
    const QModelIndex index = model_->index(row, column);
    DBGrid1->setCurrentIndex(index);
    DBGrid1->scrollTo(index);
}

void TBrowserPage::DBNavigator1Click(NavigatorButton button) {
    if (!model_ || !model_->browser().isOpen())
        return;
    const QModelIndex current = DBGrid1->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    const int column = std::max(0, current.column());
    try {
        switch (button) {
            case NavigatorButton::First:
                MoveTo(0);
                break;
            case NavigatorButton::Prior:
                MoveTo(row - 1);
                break;
            case NavigatorButton::Next:
                MoveTo(row + 1);
                break;
            case NavigatorButton::Last:
                MoveTo(model_->rowCount() - 1);
                break;
            case NavigatorButton::Insert: {
                DBGrid1->CloseOpenEditor(true);
                // With no current row, the new row goes at the top.
                const int at = std::max(row, 0);
                if (model_->insertNewRow(at)) {
                    const QModelIndex index = model_->index(at, column);
                    DBGrid1->setCurrentIndex(index);
                    DBGrid1->scrollTo(index);
                    DBGrid1->setFocus();
                    // An editor opens at once on the new row; the row is written only when the
                    // grid leaves it or Post is pressed.
                    DBGrid1->edit(index);
                }
                break;
            }
            case NavigatorButton::Delete:
                // Deleting drops any text being typed instead of writing it first.
                DBGrid1->CloseOpenEditor(false);
                if (row >= 0)
                    model_->deleteRow(row, Forms().ui());
                break;
            case NavigatorButton::Edit:
                if (current.isValid()) {
                    DBGrid1->setFocus();
                    DBGrid1->edit(current);
                }
                break;
            case NavigatorButton::Post:
                PostEdits();
                break;
            case NavigatorButton::Cancel:
                // The editor's text is dropped first, then every change to the row.
                DBGrid1->CloseOpenEditor(false);
                model_->revert();
                break;
            case NavigatorButton::Refresh:
                // Refreshing would lose a change that was not written, so a failed write stops the
                // refresh.
                if (!PostEdits())
                    break;
                {
                    // The same columns come back; the header keeps their widths.
                    WaitCursor wait(Forms().ui());
                    model_->refresh();
                }
                // Keeps the same row number, clamped to the new count. Example: row 40, after a
                // refresh that leaves 30 rows, moves to 29; with no rows the target is -1, which
                // MoveTo ignores.
                MoveTo(std::min(std::max(row, 0), model_->rowCount() - 1));
                break;
        }
    } catch (const SqlError& e) {
        ReportBrowserError(e);
    }
    // Runs after errors too, so the buttons match whatever state the grid was left in.
    UpdateControls();
}

bool TBrowserPage::CellHasContents(const QModelIndex& index) const {
    if (!model_ || !index.isValid())
        return false;
    const BrowserPlan* plan = model_->browser().plan();
    if (!plan || static_cast<std::size_t>(index.column()) >= plan->shownColumns)
        return false;
    const BrowserColumn& column = plan->columns[static_cast<std::size_t>(index.column())];
    // Only blob columns and text-kind columns can be opened in the contents window; other kinds
    // cannot.
    return column.sizeOnly || column.column.kind == SqlKind::String;
}

void TBrowserPage::SetCellValue(const QByteArray& value) {
    const QModelIndex index = DBGrid1->currentIndex();
    // The action is ignored when the browser is read-only or no cell is current.
    if (!model_ || !index.isValid() || model_->browser().readOnly())
        return;
    // The open editor is discarded so its text does not overwrite the value set here.
    DBGrid1->CloseOpenEditor(false);
    try {
        // The value role carries exact bytes: a null array writes NULL and an empty one writes the
        // empty text, as SetCellNull and SetCellEmpty pass them.
        model_->setData(index, value, BrowserModel::kValueRole);
    } catch (const SqlError& e) {
        ReportBrowserError(e);
    }
    UpdateControls();
}

void TBrowserPage::SetCellNull() {
    SetCellValue(QByteArray());
}

void TBrowserPage::SetCellEmpty() {
    SetCellValue(QByteArray(""));
}

void TBrowserPage::ShowCellContents() {
    const QModelIndex index = DBGrid1->currentIndex();
    if (!CellHasContents(index))
        return;
    // An open editor is committed first, so its text reaches the row before the window reads the
    // cell.
    DBGrid1->CloseOpenEditor(true);
    std::unique_ptr<TBlobViewForm> viewer;
    try {
        // The window reads the cell from the server while it is built, so building it can raise
        // SqlError.
        viewer = std::make_unique<TBlobViewForm>(Forms().windows, Forms().ui(), model_->browser(),
                                                 static_cast<std::size_t>(index.row()),
                                                 static_cast<std::size_t>(index.column()));
    } catch (const SqlError& e) {
        ReportBrowserError(e);
        return;
    }
    viewer->ShowModal();
    // The window may have replaced the cell, so the buttons and the status line are refreshed.
    UpdateControls();
}

void TBrowserPage::GridContextMenu(const QPoint& at) {
    const QModelIndex index = DBGrid1->indexAt(at);
    if (!model_ || !index.isValid())
        return;
    // Right-clicking makes the clicked cell current, so the menu's actions work on that cell, and
    // their enabled states are set for it before the menu shows.
    DBGrid1->setCurrentIndex(index);
    UpdateControls();
    QMenu menu(DBGrid1);
    menu.addAction(ContentsAction);
    menu.addSeparator();
    menu.addAction(NullAction);
    menu.addAction(EmptyAction);
    menu.exec(DBGrid1->viewport()->mapToGlobal(at));
}

void TBrowserPage::UpdateControls() {
    const bool open = model_ && model_->browser().isOpen();
    const TableBrowser* browser = open ? &model_->browser() : nullptr;
    const bool editable = open && !browser->readOnly();
    const QModelIndex current = open ? DBGrid1->currentIndex() : QModelIndex();
    const int row = current.isValid() ? current.row() : -1;
    const int rows = open ? model_->rowCount() : 0;
    // Post and Cancel also count an open editor as editing, even before any cell of the row has
    // changed.
    const bool editing = open && (browser->editedRow().has_value() || DBGrid1->Editing());

    DBNavigator1->SetButtonEnabled(NavigatorButton::First, open && row > 0);
    DBNavigator1->SetButtonEnabled(NavigatorButton::Prior, open && row > 0);
    // Example: with 10 rows, Next and Last are on up to row 8. With no current row (-1) they are
    // on whenever there are rows, and off for an empty result because -1 < -1 is false.
    DBNavigator1->SetButtonEnabled(NavigatorButton::Next, open && row < rows - 1);
    DBNavigator1->SetButtonEnabled(NavigatorButton::Last, open && row < rows - 1);
    DBNavigator1->SetButtonEnabled(NavigatorButton::Insert, editable);
    DBNavigator1->SetButtonEnabled(NavigatorButton::Delete, editable && row >= 0);
    DBNavigator1->SetButtonEnabled(NavigatorButton::Edit,
                                   editable && row >= 0 && (model_->flags(current) & Qt::ItemIsEditable));
    DBNavigator1->SetButtonEnabled(NavigatorButton::Post, editing);
    DBNavigator1->SetButtonEnabled(NavigatorButton::Cancel, editing);
    DBNavigator1->SetButtonEnabled(NavigatorButton::Refresh, open);

    const bool contents = CellHasContents(current);
    BlobButton->setEnabled(contents);
    ContentsAction->setEnabled(contents);
    NullAction->setEnabled(editable && row >= 0);
    EmptyAction->setEnabled(editable && row >= 0);

    std::string line;
    if (open) {
        // The status line joins the read-only reason, the browser's note and the conflict line
        // with single spaces, and is hidden when all three are empty.
        line = browser->readOnlyReason();
        const std::string note = browser->note();
        if (!note.empty())
            line += (line.empty() ? "" : " ") + note;
        if (browser->hasConflict())
            line += std::string(line.empty() ? "" : " ") + kConflictLine;
    }
    ReadOnlyLabel->setText(Q(line));
    ReadOnlyLabel->setVisible(!line.empty());

    QString count;
    if (open) {
        // The number is written in Nynorsk style; a + marks a count the browser does not yet know
        // to be complete, and 1 takes the singular, as in "1 rad" against "25+ rader".
        count = QLocale(QLocale::NorwegianNynorsk).toString(rows) + (browser->countKnown() ? "" : "+") +
                (rows == 1 ? " rad" : " rader");
    }
    RowCountLabel->setText(count);
}

}  // namespace dravn
