/*
 * Runs the users tab: a left panel whose fields create a user, and a grid of the user query with
 * buttons that deactivate or activate the selected user. Two flags carry the state: hasDatabase_
 * gates the create button, and userQueryOpen_ records whether the grid holds the query.
 * PageEntered opens the query through UserTabEnter, a switch to another tab closes it through
 * UserTabExit, and DatabaseChanged re-reads it only while it is open. Each row keeps its user id
 * in column 0, which RowId reads so that every re-read keeps the same user selected. Column widths
 * are refitted after each fill and each viewport resize.
 */
#include "forms/users_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <vector>

#include "console/console_session.h"
#include "console/table_state.h"
#include "console/user_accounts.h"
#include "forms/qt_text.h"
#include "session/session.h"
#include "windows/widget_kit.h"

namespace dravn {

namespace {

// Text colour for users whose activ field UserRowActive does not accept; active users are drawn
// black.
const QColor kInactiveText(128, 128, 128);
// A light selection, so that black and gray text both stay readable in the selected row.
const QColor kSelection(204, 228, 247);
// No column grows wider than this for a long value; the user can widen it.
constexpr int kMaxColumnWidth = 280;
// When the columns do not fit, the widest give way down to this width (never below the title).
constexpr int kMinShrunkWidth = 120;

// Narrows the widest columns, never below their floors, until the widths fit in `available`.
// When even the floors do not fit, nothing is narrowed: the grid scrolls, and every column shows
// its contents whole.
void ShrinkToFit(std::vector<int>& widths, const std::vector<int>& floors, int available) {
    // When the floors alone need more than the viewport, the capped widths are kept as they are
    // and the grid scrolls horizontally.
    if (std::accumulate(floors.begin(), floors.end(), 0) > available)
        return;
    // Each pass narrows one column by at least one pixel, because level is always below that
    // column's width, so the loop ends; it also stops once every column sits at its floor.
    int excess = std::accumulate(widths.begin(), widths.end(), 0) - available;
    while (excess > 0) {
        int widest = -1;
        // Ties go to the leftmost column, since only a strictly wider column replaces the one
        // found.
        for (size_t c = 0; c < widths.size(); ++c)
            if (widths[c] > floors[c] && (widest < 0 || widths[c] > widths[widest]))
                widest = static_cast<int>(c);
        if (widest < 0)
            return;
        // Down to the next narrower column, so the widest columns end up equally wide.
        int level = floors[widest];
        for (int w : widths)
            if (w < widths[widest])
                level = std::max(level, w);
        // Example: widths {200, 150}, floors {120, 120}, available 320: excess is 30, column 0 is
        // widest, level is 150, the next narrower width, and the step is min(30, 50) = 30, giving
        // {170, 150}.
        const int step = std::min(excess, widths[widest] - level);
        widths[widest] -= step;
        excess -= step;
    }
}

// Draws a cell's text in its own colour also when its row is selected, so an inactive user stays
// gray in every cell.
class RowColourDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // Runs after the base has filled in the option: the item's foreground brush, set by
    // ShowUserRow, replaces the palette's HighlightedText, which the grid sets to black, so a
    // selected inactive row stays gray.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (foreground.canConvert<QBrush>())
            option->palette.setBrush(QPalette::HighlightedText, foreground.value<QBrush>());
    }
};

}  // namespace

TUsersPage::TUsersPage(PageHost& host, QTabWidget* tabs) : TPage(host, "UserTab", "Brukarar", tabs) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    Panel7 = new QFrame(this);
    Panel7->setObjectName("Panel7");
    Panel7->setFixedWidth(260);
    auto* left = new QVBoxLayout(Panel7);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    eRealname = MakeEdit("eRealname", Panel7);
    eEmail = MakeEdit("eEmail", Panel7);
    eInitials = MakeEdit("eInitials", Panel7);
    eUser = MakeEdit("eUser", Panel7);
    ePasswd = MakeEdit("ePasswd", Panel7, true);
    AddLabelled(left, "eRealnameLabel", "Navn:", eRealname);
    AddLabelled(left, "eEmailLabel", "Epostadresse:", eEmail);
    AddLabelled(left, "eInitialsLabel", "Initialer:", eInitials);
    AddLabelled(left, "eUserLabel", "Brukernamn:", eUser);
    AddLabelled(left, "ePasswdLabel", "Passord:", ePasswd);
    left->addSpacing(10);
    CreateUserButton = MakeButton("CreateUserButton", "Opprett brukar", Panel7);
    // Starts disabled; EnableCreateButton turns it on once a database is chosen on an open
    // connection.
    CreateUserButton->setEnabled(false);
    left->addWidget(CreateUserButton);
    ServerUser = new QCheckBox("Opprett på server", Panel7);
    ServerUser->setObjectName("ServerUser");
    left->addWidget(ServerUser);
    left->addSpacing(6);
    CreatedLabel = MakeLabel("CreatedLabel", "", Panel7, true);
    left->addWidget(CreatedLabel);
    left->addStretch(1);
    layout->addWidget(Panel7);

    Panel8 = new QFrame(this);
    Panel8->setObjectName("Panel8");
    auto* right = new QVBoxLayout(Panel8);
    right->setContentsMargins(0, 0, 0, 0);
    // One column per kUserGridColumns entry, titled from it; ShowUserRow fills the cells in the
    // same order.
    DBGrid2 = new QTableWidget(0, static_cast<int>(std::size(kUserGridColumns)), Panel8);
    DBGrid2->setObjectName("DBGrid2");
    QStringList titles;
    for (const UserGridColumn& column : kUserGridColumns)
        titles << QString::fromUtf8(column.title);
    DBGrid2->setHorizontalHeaderLabels(titles);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setWordWrap(false);
    // The grid is the delegate's QObject parent, so the delegate lives as long as the grid.
    DBGrid2->setItemDelegate(new RowColourDelegate(DBGrid2));
    DBGrid2->verticalHeader()->hide();
    DBGrid2->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->horizontalHeader()->setSectionsClickable(false);
    // The selection stays visible while the grid has no focus (after a click on a button).
    QPalette palette = DBGrid2->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, kSelection);
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    DBGrid2->setPalette(palette);
    // Watching the viewport lets eventFilter refit the columns whenever the grid's visible width
    // changes.
    DBGrid2->viewport()->installEventFilter(this);
    // With no rows yet, the columns are sized by their titles alone.
    FitColumns();
    right->addWidget(DBGrid2, 1);
    UserButtonPanel = new QFrame(Panel8);
    UserButtonPanel->setObjectName("UserButtonPanel");
    auto* buttons = new QHBoxLayout(UserButtonPanel);
    buttons->setContentsMargins(0, 6, 0, 0);
    Button2 = MakeButton("Button2", "Sett bruker som inaktiv", UserButtonPanel, 210);
    Button3 = MakeButton("Button3", "Aktiver bruker", UserButtonPanel, 160);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addStretch(1);
    // Hidden until ShowButtonPanel finds the query open with at least one row.
    UserButtonPanel->hide();
    right->addWidget(UserButtonPanel);
    layout->addWidget(Panel8, 1);

    connect(CreateUserButton, &QPushButton::clicked, this, [this] { CreateUserButtonClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // The window tells a page when it is entered; leaving is seen here.
    connect(tabs, &QTabWidget::currentChanged, this, [this, tabs](int) {
        // The signal also fires when this tab becomes current; currentWidget is then this page and
        // nothing happens.
        if (tabs->currentWidget() != this && userQueryOpen_)
            UserTabExit();
    });
}

void TUsersPage::DatabaseChanged(const TableState& state) {
    // Only an empty database name counts as no database.
    hasDatabase_ = !state.Database.empty();
    EnableCreateButton();
    // The grid shows the database now chosen while the tab is current.
    if (userQueryOpen_)
        UserTabEnter();
}

void TUsersPage::PageEntered() {
    UserTabEnter();
}

void TUsersPage::EnableCreateButton() {
    CreateUserButton->setEnabled(hasDatabase_ && Forms().session.DatabaseConnection.isOpen());
}

void TUsersPage::UserTabEnter() {
    EnableCreateButton();
    // The query opens only when the current table state lists a server table named users and the
    // connection is open; otherwise the grid is emptied and the flag cleared.
    if (ListContains(host_.CurrentTableState().ServerTables, "users") &&
        Forms().session.DatabaseConnection.isOpen())
        OpenUserQuery(RowId(DBGrid2->currentRow()));  // read again while open: the same user stays selected
    else
        UserTabExit();
    // Called after both branches, so the panel also hides when the query could not be opened.
    ShowButtonPanel();
}

void TUsersPage::UserTabExit() {
    userQueryOpen_ = false;
    DBGrid2->setRowCount(0);
}

void TUsersPage::ShowButtonPanel() {
    UserButtonPanel->setVisible(userQueryOpen_ && DBGrid2->rowCount() > 0);
}

void TUsersPage::OpenUserQuery(std::optional<std::int64_t> select) {
    // The whole table is read each time; nothing is merged with what the grid showed before.
    const SqlResult users = Forms().session.DatabaseConnection.queryAll(kUserGridQuery);
    userQueryOpen_ = true;
    // The grid is trimmed or extended to the new row count, and then every row is drawn again.
    DBGrid2->setRowCount(static_cast<int>(users.rows.size()));
    // Without a match for select, the first row is selected; an empty result selects nothing.
    int selectRow = users.rows.empty() ? -1 : 0;
    for (int i = 0; i < static_cast<int>(users.rows.size()); ++i) {
        ShowUserRow(i, users, users.rows[i]);
        // RowId reads the id that ShowUserRow has just stored for row i, so the match compares
        // ids, not positions.
        if (select && RowId(i) == select)
            selectRow = i;
    }
    // Refitted after the fill, since the new contents can change every column's width.
    FitColumns();
    if (selectRow >= 0) {
        DBGrid2->selectRow(selectRow);
        DBGrid2->scrollToItem(DBGrid2->item(selectRow, 0));
    }
}

void TUsersPage::ShowUserRow(int gridRow, const SqlResult& result, const SqlRow& row) {
    auto field = [&](const char* name) -> SqlValue {
        // A column missing from the result gives an empty SqlValue rather than an index into the
        // row.
        const int index = result.columnIndex(name);
        return index < 0 ? SqlValue() : row[index];
    };
    // The colour comes from the activ field alone and is put on every cell of the row.
    const QColor colour = UserRowActive(field("activ")) ? QColor(Qt::black) : kInactiveText;
    const SqlValue id = field("id");
    for (int c = 0; c < static_cast<int>(std::size(kUserGridColumns)); ++c) {
        // A null value shows as empty text.
        auto* item = new QTableWidgetItem(Q(field(kUserGridColumns[c].field).value_or(std::string())));
        item->setForeground(colour);
        // The id goes into column 0 only, as a number; a null id stores no UserRole data, so RowId
        // gives nothing for that row and both buttons ignore it.
        if (c == 0 && id)
            item->setData(Qt::UserRole, QString::fromStdString(*id).toLongLong());
        DBGrid2->setItem(gridRow, c, item);
    }
}

std::optional<std::int64_t> TUsersPage::RowId(int row) const {
    // A negative row, as currentRow gives when nothing is selected, or a row without an item gives
    // nothing.
    const QTableWidgetItem* item = row >= 0 ? DBGrid2->item(row, 0) : nullptr;
    if (!item || !item->data(Qt::UserRole).isValid())
        return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

void TUsersPage::FitColumns() {
    DBGrid2->resizeColumnsToContents();
    QHeaderView* header = DBGrid2->horizontalHeader();
    std::vector<int> widths;
    std::vector<int> floors;
    for (int c = 0; c < DBGrid2->columnCount(); ++c) {
        const int title = header->sectionSizeHint(c);
        const int contents = DBGrid2->columnWidth(c);
        // Example: contents 400 wide under a title 60 wide give width 280 and floor 120; contents
        // 50 under a title 70 give 70 for both, so that column never shrinks.
        widths.push_back(std::max(title, std::min(contents, kMaxColumnWidth)));
        floors.push_back(std::max(title, std::min(contents, kMinShrunkWidth)));
    }
    ShrinkToFit(widths, floors, DBGrid2->viewport()->width());
    for (int c = 0; c < DBGrid2->columnCount(); ++c)
        DBGrid2->setColumnWidth(c, widths[c]);
}

bool TUsersPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid2->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return TPage::eventFilter(watched, event);
}

void TUsersPage::CreateUserButtonClick() {
    const NewUser user{S(eRealname->text()), S(eEmail->text()),  S(eInitials->text()),
                       S(eUser->text()),     S(ePasswd->text()), ServerUser->isChecked()};
    Session& session = Forms().session;
    // Cleared first, so a refused attempt leaves no earlier success message in place.
    CreatedLabel->clear();
    // Creation runs its statements through SessionRunSQLHiding, while the activate and deactivate
    // buttons use SessionRunSQL.
    const CreatedUser created = CreateUser(session.DatabaseConnection, SessionRunSQLHiding(session),
                                           Forms().ui(), host_.DravnTables(), user);
    // Only NameTaken keeps the typed fields; every other result is handled as a created row.
    if (created.result == NewUserResult::NameTaken) {
        // Nothing was written: the fields keep what was typed, to be corrected.
        eUser->setFocus();
        return;
    }
    // The row is there: the fields are emptied for the next user, the password first.
    for (QLineEdit* edit : {ePasswd, eUser, eInitials, eEmail, eRealname})
        edit->clear();
    CreatedLabel->setText(Q("Brukaren «" + user.username + "» (" + user.realname + ") er oppretta."));
    // The grid is re-read only while the query is open, with the new user's id selected.
    if (userQueryOpen_)
        OpenUserQuery(created.id);
    // Shows the panel when this user is the grid's first row.
    ShowButtonPanel();
}

void TUsersPage::Button2Click() {
    // Nothing happens without a selected row that carries an id.
    if (const std::optional<std::int64_t> id = RowId(DBGrid2->currentRow())) {
        DeactivateUser(SessionRunSQL(Forms().session), *id);
        // Only the selected row is read again, not the whole grid.
        RefreshSelectedRow();
    }
}

void TUsersPage::Button3Click() {
    if (const std::optional<std::int64_t> id = RowId(DBGrid2->currentRow())) {
        // Unlike deactivation, activation also gets the schema's tables from the host.
        ActivateUser(SessionRunSQL(Forms().session), host_.DravnTables(), *id);
        RefreshSelectedRow();
    }
}

void TUsersPage::RefreshSelectedRow() {
    const int row = DBGrid2->currentRow();
    const std::optional<std::int64_t> id = RowId(row);
    if (!id)
        return;
    // UserRowQuery asks for this one user by id.
    const SqlResult result = Forms().session.DatabaseConnection.queryAll(UserRowQuery(*id));
    if (result.rows.empty()) {
        // Someone removed the user meanwhile: the row goes.
        DBGrid2->removeRow(row);
        // Removing the last row hides the button panel.
        ShowButtonPanel();
        return;
    }
    ShowUserRow(row, result, result.rows[0]);
    // Selected again, so the redrawn row stays the highlighted current row.
    DBGrid2->selectRow(row);
}

}  // namespace dravn
