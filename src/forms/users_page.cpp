#include "forms/users_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "windows/widget_kit.h"

namespace dravn {

TUsersPage::TUsersPage(PageHost& host, QTabWidget* tabs) : TPage(host, "UserTab", "Brukarar", tabs) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    Panel7 = new QFrame(this);
    Panel7->setObjectName("Panel7");
    Panel7->setFixedWidth(300);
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
    CreateUserButton->setEnabled(false);
    left->addWidget(CreateUserButton);
    ServerUser = new QCheckBox("Opprett på server", Panel7);
    ServerUser->setObjectName("ServerUser");
    left->addWidget(ServerUser);
    left->addStretch(1);
    layout->addWidget(Panel7);

    Panel8 = new QFrame(this);
    Panel8->setObjectName("Panel8");
    auto* right = new QVBoxLayout(Panel8);
    right->setContentsMargins(0, 0, 0, 0);
    DBGrid2 = new QTableWidget(0, 7, Panel8);
    DBGrid2->setObjectName("DBGrid2");
    DBGrid2->setHorizontalHeaderLabels(
        {"navn", "epost", "initialer", "mobil", "brukernavn", "gruppe", "pålogginger"});
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->resizeColumnsToContents();
    right->addWidget(DBGrid2, 1);
    UserButtonPanel = new QFrame(Panel8);
    UserButtonPanel->setObjectName("UserButtonPanel");
    auto* buttons = new QHBoxLayout(UserButtonPanel);
    buttons->setContentsMargins(0, 6, 0, 0);
    Button2 = MakeButton("Button2", "Sett bruker som inaktiv", UserButtonPanel);
    Button3 = MakeButton("Button3", "Aktiver bruker", UserButtonPanel);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addStretch(1);
    UserButtonPanel->hide();
    right->addWidget(UserButtonPanel);
    layout->addWidget(Panel8, 1);
}

}  // namespace dravn
