// The pages of the main window: one page class per tab, each owning its controls (with the
// system's names) and their handlers.
//
// A page hears of two events, routed by the main window: the database changed (after a database
// was chosen and after every change of its table structure, with the new table state) and the page
// was entered. Whatever else a page needs of the window (the table state, a refresh after it
// changed the structure, the next tab, the operation runner) it asks through PageHost; a page never
// reaches into another page's controls.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "console/table_state.h"
#include "forms/forms_context.h"
#include "mysql/sql_connection.h"
#include "windows/operation_runner.h"

class QTabWidget;

namespace dravn {

class SchemaScript;

// What the main window offers its pages.
class PageHost {
  public:
    virtual ~PageHost() = default;
    virtual FormsContext& Forms() = 0;
    virtual const SchemaScript& Script() const = 0;
    // The schema's table names in sorted order (the list DravnTables).
    virtual const std::vector<std::string>& DravnTables() const = 0;
    // Reads the table state of the current database anew and routes it to every page.
    virtual void RefreshTableState() = 0;
    virtual const TableState& CurrentTableState() const = 0;
    // The header's labels of user, server and database.
    virtual void ShowSessionLabels() = 0;
    // Moves to the next visible tab.
    virtual void SelectNextPage() = 0;
    // Shows a table's columns in the browser's field list (the list other tabs share).
    virtual void ShowFieldList(const std::vector<std::string>& names) = 0;
    // The runner of long operations and the window's standard view of a running one.
    virtual OperationRunner& Runner() = 0;
    virtual OperationView& StandardOperationView() = 0;
    // What an operation's own connection to the company server connects with: the session's
    // connection settings, with the current database.
    virtual ConnectOptions OperationConnectOptions() = 0;
};

class TPage : public QWidget {
    Q_OBJECT
  public:
    // Builds an empty page and adds it to the tabs with its caption.
    TPage(PageHost& host, const QString& name, const QString& caption, QTabWidget* tabs);

    // The database changed; state is the table state of the current database.
    virtual void DatabaseChanged(const TableState& state);
    // The page became the current tab.
    virtual void PageEntered();
    // The window's connection is about to close, at a disconnect or at the end of the program: the
    // page writes what it holds unwritten and lets go of connections of its own. False keeps the
    // connection, and the window, open.
    virtual bool ConnectionClosing();

  protected:
    FormsContext& Forms() const { return host_.Forms(); }
    // Starts a planned operation on the runner with a view of the page's own; when another
    // operation runs, says so and starts nothing. False when nothing was started. The finish
    // function gets the operation (as its own type) and the result.
    template <class Op>
    bool StartOperation(std::unique_ptr<Op> operation, OperationView& view,
                        std::type_identity_t<OperationRunner::FinishedWith<Op>> finished = {}) {
        return !RefusedWhileBusy() && host_.Runner().start(std::move(operation), view, std::move(finished));
    }
    // The same with the window's standard view.
    template <class Op>
    bool StartOperation(std::unique_ptr<Op> operation,
                        std::type_identity_t<OperationRunner::FinishedWith<Op>> finished = {}) {
        return StartOperation(std::move(operation), host_.StandardOperationView(), std::move(finished));
    }
    // True, after saying so, while another operation runs.
    bool RefusedWhileBusy();

    PageHost& host_;
};

// The message shown when an operation is asked for while another one runs.
inline constexpr const char* kOperationRunningMessage =
    "Ei anna oppgåve køyrer no. Vent til ho er ferdig, eller trykk \"Avbryt\".";

}  // namespace dravn
