// The tab "Brukarar": the company's staff users, creating new ones and setting them inactive or
// active again.
//
// The grid shows "select * from users order by realname" while the tab is current: entering the
// tab opens the query (when the database has a table `users`), leaving it closes it. Inactive
// users (`activ` not 1) are drawn in gray in every column. Every statement goes through the
// console's user functions: the typed texts are escaped, the password is hidden in the log, and a
// server account gets the password's hash and rights on the company database only.
#pragma once

#include <cstdint>
#include <optional>

#include "forms/page.h"
#include "mysql/sql_connection.h"

class QCheckBox;
class QLabel;
class QFrame;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace dravn {

class TUsersPage : public TPage {
    Q_OBJECT
  public:
    TUsersPage(PageHost& host, QTabWidget* tabs);

    void DatabaseChanged(const TableState& state) override;
    void PageEntered() override;

    // ---- Handlers, named after their controls and events -----------------------------------
    // Opens the grid's query when the database has `users`; the button panel shows exactly when
    // there are rows.
    void UserTabEnter();
    // Closes the grid's query (the grid empties).
    void UserTabExit();
    void CreateUserButtonClick();
    // Deactivates (Button2) or activates (Button3) the user of the selected row and re-reads
    // that row.
    void Button2Click();
    void Button3Click();

    // True while the grid's query is open.
    bool UserQueryOpen() const { return userQueryOpen_; }
    // The `id` of the user in the grid's row (nothing for a row that does not exist).
    std::optional<std::int64_t> RowId(int row) const;

    QFrame* Panel7 = nullptr;
    QLineEdit* eRealname = nullptr;
    QLineEdit* eEmail = nullptr;
    QLineEdit* eInitials = nullptr;
    QLineEdit* eUser = nullptr;
    QLineEdit* ePasswd = nullptr;
    QPushButton* CreateUserButton = nullptr;
    QCheckBox* ServerUser = nullptr;
    // Says which user the last "Opprett brukar" created; empty until then.
    QLabel* CreatedLabel = nullptr;
    QFrame* Panel8 = nullptr;
    QTableWidget* DBGrid2 = nullptr;
    QFrame* UserButtonPanel = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Reads the whole query anew into the grid and selects the row of the user with the id (the
    // first row when there is none).
    void OpenUserQuery(std::optional<std::int64_t> select);
    // Shows a row of the query in the grid's row.
    void ShowUserRow(int gridRow, const SqlResult& result, const SqlRow& row);
    // Reads the selected user's row again after it was changed.
    void RefreshSelectedRow();
    // Each column as wide as its contents within limits, never narrower than its title; when
    // they do not fit in the grid, the widest give way first.
    void FitColumns();
    void ShowButtonPanel();
    // The create button works when connected with a database chosen.
    void EnableCreateButton();

    bool userQueryOpen_ = false;
    bool hasDatabase_ = false;
};

}  // namespace dravn
