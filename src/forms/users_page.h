// The tab "Brukarar": the company's staff users, creating new ones and setting them inactive or
// active again.
#pragma once

#include "forms/page.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dravn {

class TUsersPage : public TPage {
    Q_OBJECT
  public:
    TUsersPage(PageHost& host, QTabWidget* tabs);

    QFrame* Panel7 = nullptr;
    QLineEdit* eRealname = nullptr;
    QLineEdit* eEmail = nullptr;
    QLineEdit* eInitials = nullptr;
    QLineEdit* eUser = nullptr;
    QLineEdit* ePasswd = nullptr;
    QPushButton* CreateUserButton = nullptr;
    QCheckBox* ServerUser = nullptr;
    QFrame* Panel8 = nullptr;
    QTableWidget* DBGrid2 = nullptr;
    QFrame* UserButtonPanel = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
};

}  // namespace dravn
