/*
 * Builds the Database tab and wires its controls: an editable combo box of database names, a
 * button that moves to the next page, create and drop buttons that start hidden, and a checkbox
 * for system databases. Choosing a listed item selects that database on the session's connection
 * and asks the host to refresh the table state and the header labels. Typing only decides whether
 * the create button shows. The drop button appears only after a double-click on the "Database:"
 * label, which this page's event filter catches. Create and drop hand their work to console
 * functions and then reload the list through LoadDatabaseList.
 */
#include "forms/database_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/console_session.h"
#include "console/database_admin.h"
#include "forms/qt_text.h"
#include "session/session.h"
#include "windows/widget_kit.h"

namespace dravn {

TDatabasePage::TDatabasePage(PageHost& host, QTabWidget* tabs)
    : TPage(host, "DatabaseTab", "Database", tabs) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 20);
    layout->setSpacing(14);
    Label9 = MakeLabel(
        "Label9", "Vel database frå lista, eller skriv inn namn på ny database som skal opprettast på server",
        this, true);
    layout->addWidget(Label9);

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    Label1 = MakeLabel("Label1", "Database:", this);
    // The double-click on this label is caught in eventFilter below, and it is the only way the
    // drop button becomes visible.
    Label1->installEventFilter(this);
    eDatabase = new QComboBox(this);
    eDatabase->setObjectName("eDatabase");
    eDatabase->setEditable(true);
    // NoInsert keeps typed names out of the item list, so DatabaseItems holds only names put there
    // by code, and a newly typed name still counts as unlisted when eDatabaseChange decides on the
    // create button.
    eDatabase->setInsertPolicy(QComboBox::NoInsert);
    eDatabase->setMinimumHeight(34);
    eDatabase->setMinimumWidth(260);
    eDatabase->setMaximumWidth(420);
    eDatabase->setMaxVisibleItems(20);
    // This preset text survives only until LoadDatabaseList runs with system databases hidden,
    // because that empties the edit text.
    eDatabase->setEditText("solvenkaret");
    Label1->setBuddy(eDatabase);
    Button1 = MakeButton("Button1", ">>", this);
    Button1->setFixedWidth(60);
    row->addWidget(Label1);
    row->addWidget(eDatabase, 1);
    row->addWidget(Button1);
    row->addStretch(0);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    // Indents the button row by the label's width plus the row spacing, so the create and drop
    // buttons line up under the combo box.
    buttons->addSpacing(Label1->sizeHint().width() + 12);
    CreateDatabaseButton = MakeButton("CreateDatabaseButton", "Lag database og tabeller", this, 240);
    DropDatabaseButton = MakeButton("DropDatabaseButton", "Slett database", this, 170);
    CreateDatabaseButton->hide();
    DropDatabaseButton->hide();
    buttons->addWidget(CreateDatabaseButton);
    buttons->addWidget(DropDatabaseButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    ShowSystemDatabases =
        new QCheckBox("Vis systemdatabaser i listen (kun for databaseadministratorer)", this);
    ShowSystemDatabases->setObjectName("ShowSystemDatabases");
    layout->addWidget(ShowSystemDatabases);

    // activated fires only when the user chooses an item, not on setCurrentIndex from code, so
    // reloading the list never selects a database by itself.
    connect(eDatabase, &QComboBox::activated, this, [this](int index) { eDatabaseCloseUp(index); });
    connect(eDatabase, &QComboBox::editTextChanged, this, [this] { eDatabaseChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { host_.SelectNextPage(); });
    connect(CreateDatabaseButton, &QPushButton::clicked, this, [this] { CreateDatabaseButtonClick(); });
    connect(DropDatabaseButton, &QPushButton::clicked, this, [this] { DropDatabaseButtonClick(); });
    connect(ShowSystemDatabases, &QCheckBox::clicked, this, [this] { ShowSystemDatabasesClick(); });
}

bool TDatabasePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1 && event->type() == QEvent::MouseButtonDblClick) {
        Label1DblClick();
        // Returning true consumes the double-click, so the base filter never sees it.
        return true;
    }
    return TPage::eventFilter(watched, event);
}

void TDatabasePage::LoadDatabaseList() {
    const bool showSystem = ShowSystemDatabases->isChecked();
    const std::vector<std::string> names = dravn::LoadDatabaseList(Forms().session, showSystem);
    // The typed text is read before clear() so it can be put back when system databases are shown.
    const QString text = eDatabase->currentText();
    {
        // The blocker silences editTextChanged during clear, addItem and setEditText, so the
        // create button is updated once, by the explicit eDatabaseChange call after the block.
        const QSignalBlocker block(eDatabase);
        eDatabase->clear();
        for (const std::string& name : names)
            eDatabase->addItem(Q(name));
        eDatabase->setCurrentIndex(-1);
        // With the checkbox off the text is emptied, so a reload drops whatever was typed; with it
        // ticked the text is kept.
        eDatabase->setEditText(showSystem ? text : QString());
    }
    eDatabaseChange();
}

void TDatabasePage::ClearDatabaseList() {
    eDatabase->clear();
    eDatabase->clearEditText();
}

void TDatabasePage::ShowSystemDatabasesClick() {
    LoadDatabaseList();
}

std::vector<std::string> TDatabasePage::DatabaseItems() const {
    std::vector<std::string> items;
    for (int i = 0; i < eDatabase->count(); ++i)
        items.push_back(S(eDatabase->itemText(i)));
    return items;
}

bool TDatabasePage::DatabaseListed(const std::string& name) const {
    // Builds a fresh vector of the item texts on each call and leaves the name comparison to the
    // console function.
    return dravn::DatabaseListed(DatabaseItems(), name);
}

void TDatabasePage::eDatabaseCloseUp(int index) {
    if (index < 0)
        return;
    // The connection switches database first, because the host then reads the table state and the
    // labels from it.
    Forms().session.DatabaseConnection.selectDatabase(S(eDatabase->itemText(index)));
    host_.RefreshTableState();
    host_.ShowSessionLabels();
}

void TDatabasePage::eDatabaseChange() {
    CreateDatabaseButton->setVisible(OfferDatabaseCreation(S(eDatabase->currentText()), DatabaseItems()));
}

void TDatabasePage::CreateDatabaseButtonClick() {
    const std::string name = S(eDatabase->currentText());
    // The table-state refresh is handed in as a callback, so the console function decides when it
    // runs; a false result leaves the page unchanged.
    const bool created = CreateCompanyDatabase(Forms().session, host_.Script(), Forms().ui(), name,
                                               [this] { host_.RefreshTableState(); });
    if (!created)
        return;
    // The new database joins the list at once; the text names it, so the create button goes.
    LoadDatabaseList();
    // Put back after LoadDatabaseList, which empties the text unless system databases are shown.
    eDatabase->setEditText(Q(name));
    host_.ShowSessionLabels();
    host_.SelectNextPage();
}

void TDatabasePage::Label1DblClick() {
    DropDatabaseButton->show();
}

void TDatabasePage::DropDatabaseButtonClick() {
    const std::string name = S(eDatabase->currentText());
    // The list reload is passed as a callback rather than run here, so it runs only when the drop
    // routine calls it.
    const bool dropped =
        DropCompanyDatabase(Forms().session, Forms().ui(), name, [this] { LoadDatabaseList(); });
    // When the current database was dropped, the connection has none any more: the tabs and the
    // header must not go on showing its tables.
    if (dropped)
        host_.RefreshTableState();
    // The labels are refreshed whether or not the drop succeeded.
    host_.ShowSessionLabels();
}

}  // namespace dravn
