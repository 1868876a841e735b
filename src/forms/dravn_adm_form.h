// TDravnAdmForm: the console's main window. It keeps the frame, the header with the session panel
// (user, server, database and the status lamp), the tab control, the links panel and the connect
// cycle's display, and routes two events to its pages: the database changed (with the table state)
// and a page was entered. Each tab is a page class of its own (forms/*_page.h). Long operations
// run on the window's OperationRunner and show themselves in its operation panel.
//
// Server errors raised inside a handler are not caught here: the handler stops at the failing
// statement, the application's central handler shows the server's text, and the window keeps the
// state it reached. A lost connection is the exception: the central handler hands it to
// ConnectionLost, which turns the lamp red and offers to connect again.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/table_state.h"
#include "forms/forms_context.h"
#include "forms/page.h"
#include "mysql/sql_error.h"
#include "schema/catalogue.h"
#include "windows/dialog_sizeable.h"

class QFrame;
class QLabel;
class QTabWidget;

namespace dravn {

class TServerPage;
class TDatabasePage;
class TUsersPage;
class TTablesPage;
class TBackupPage;
class TReplicatePage;
class TMaintenancePage;
class TBrowserPage;
class TSchemaPage;

// The status lamp of the session panel: a small filled circle in its brush colour.
class TShape : public QWidget {
    Q_OBJECT
  public:
    explicit TShape(const QString& name, QWidget* parent);
    QColor BrushColor() const { return brush_; }
    void SetBrushColor(const QColor& color);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor brush_ = QColor(128, 128, 128);
};

class TDravnAdmForm : public TDialogSizeableForm, public PageHost {
    Q_OBJECT
  public:
    explicit TDravnAdmForm(FormsContext& forms, QWidget* parent = nullptr);
    ~TDravnAdmForm() override;

    // The logon step: shows the logon window with the caption and the method and returns
    // CurrentLogonMethod. ShowLogonWindow unless a test puts its own.
    std::function<int(const std::string& caption, int method)> LogonWindow;

    // ---- Handlers and routines, named after their controls and events -------------------
    void ServerButtonClick();
    void ShowSessionLabels() override;
    void RefreshTableState() override;
    void Button1Click();
    void Image1Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    // The window's connection was found broken (the server restarted, the idle time-out passed,
    // the connection was killed): the lamp turns red, and the user is told and offered to connect
    // again.
    void ConnectionLost(const SqlError& error);

    // ---- PageHost --------------------------------------------------------------------------
    FormsContext& Forms() override { return forms_; }
    const SchemaScript& Script() const override { return script_; }
    const std::vector<std::string>& DravnTables() const override { return dravnTables_; }
    const TableState& CurrentTableState() const override { return tableState_; }
    void SelectNextPage() override;
    void ShowFieldList(const std::vector<std::string>& names) override;
    OperationRunner& Runner() override { return *runner_; }
    OperationView& StandardOperationView() override;
    ConnectOptions OperationConnectOptions() override;

    // The version line of the bottom panel.
    static std::string VersionText();

    // The web pages of the links panel.
    static constexpr const char* MariaDbDownloadPage = "https://mariadb.org/download/";
    static constexpr const char* MySqlDownloadPage = "https://dev.mysql.com/downloads/mysql/";
    static constexpr const char* MakerWebSite = "https://www.brenmoto.no/";
    static constexpr const char* MonitorPage = "https://mariadb.com/kb/en/general-query-log/";

    // ---- Controls --------------------------------------------------------------------------
    QFrame* Panel11 = nullptr;
    QLabel* Serverlabel = nullptr;
    QLabel* Databaselabel = nullptr;
    TShape* ServerShape = nullptr;
    QLabel* VersionLabel = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TOperationPanel* OperationPanel = nullptr;

    TServerPage* ServerPage = nullptr;
    TDatabasePage* DatabasePage = nullptr;
    TUsersPage* UsersPage = nullptr;
    TTablesPage* TablesPage = nullptr;
    TBackupPage* BackupPage = nullptr;
    TReplicatePage* ReplicatePage = nullptr;
    TMaintenancePage* MaintenancePage = nullptr;
    TBrowserPage* BrowserPage = nullptr;
    TSchemaPage* SchemaPage = nullptr;

    QFrame* Panel14 = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr;
    TImage* Image3 = nullptr;
    TImage* Image4 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label21 = nullptr;

  signals:
    // The window has closed (closing the main window ends the program).
    void closed();

  protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildHeader();
    void BuildLinksPanel();
    std::vector<TPage*> Pages() const;
    // Asks every page to let go of the window's connection (see TPage::ConnectionClosing); false
    // when one of them keeps it.
    bool PagesLetGoOfConnection();
    // Makes the page current.
    void ActivatePage(int index);
    // The lamp and the button after a failed or lost connection.
    void ShowFailedConnection();

    FormsContext& forms_;
    SchemaScript script_;
    std::vector<std::string> dravnTables_;
    TableState tableState_;
    std::unique_ptr<OperationRunner> runner_;
};

}  // namespace dravn
