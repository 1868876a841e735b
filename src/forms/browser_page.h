// The tab "Datatabell": the rows of any table or view of the current database in an editable grid,
// with a chosen column list and condition.
//
// The sentence panel reads "SELECT <columns> FROM <table> WHERE <condition>"; the console's
// BrowserSentence builds the statement from it and from the ticks of FieldList. The grid is a
// table view over BrowserModel, whose browser reads and writes on connections of its own, opened
// with the session's connection options and the current database (never the window's connection,
// which stays on the window's thread). The navigator moves through the rows and inserts, deletes,
// edits, posts, cancels and refreshes; a blob cell opens its contents in a small viewer.
#pragma once

#include <QTableView>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/browser_query.h"
#include "forms/db_navigator.h"
#include "forms/page.h"
#include "mysql/sql_error.h"

class QAction;
class QByteArray;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace dravn {

class BrowserModel;

// The grid: a table view that reports a refused write to the person instead of letting it run
// through the view's own code, says when an editor opens or closes, and lets the page commit or
// drop an open editor (the navigator's post and cancel).
class TDBGrid : public QTableView {
    Q_OBJECT
  public:
    explicit TDBGrid(const QString& name, QWidget* parent);
    // Where a server's refusal of a write is told; nobody when null.
    void SetErrorReporter(std::function<void(const SqlError&)> report) { report_ = std::move(report); }
    // The open editor's value goes to the model (commit) or is dropped; the editor closes.
    // False when no editor was open.
    bool CloseOpenEditor(bool commit);
    using QTableView::edit;
    bool Editing() const { return state() == EditingState; }

  signals:
    void editingChanged();

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    QWidget* OpenEditor() const;
    void Guarded(const std::function<void()>& work);
    std::function<void(const SqlError&)> report_;
};

// Asked when a change in the grid could not be written before other rows are shown or the
// connection closes.
inline constexpr const char* kUnwrittenChangeQuestion =
    "Endringa i Datatabell kunne ikkje lagrast. Vil du forkaste ho og halde fram?";

// Shown over the grid while a row that someone else changed waits with the user's change.
inline constexpr const char* kConflictLine =
    "Rada er endra av nokon annan: grida viser verdiane på tenaren no, og felta du endra er merkte (peik på "
    "eitt for å sjå endringa di). Lagre på nytt for å skrive endringa di over dei, eller avbryt.";

class TBrowserPage : public TPage {
    Q_OBJECT
  public:
    TBrowserPage(PageHost& host, QTabWidget* tabs);
    ~TBrowserPage() override;

    void DatabaseChanged(const TableState& state) override;
    // Writes a change not yet written and closes the grid's connection; when the change cannot be
    // written, the user chooses between dropping it and staying.
    bool ConnectionClosing() override;
    // Shows the names, all unticked, in FieldList (the field list other tabs share).
    void ShowFieldList(const std::vector<std::string>& names);

    // ---- Handlers ----------------------------------------------------------------------
    // The text of TableCombo changed: "Sjekk og opprett felt" is offered while it has text.
    void TableComboChange();
    // The drop-down list of TableCombo closed with the item at index chosen (-1: none).
    void TableComboCloseUp(int index);
    // A check box of FieldList was clicked (its check has changed), or "Oppdater": the query runs
    // again at once.
    void FieldListClickCheck();
    void SpeedButton1Click();
    // Builds the SELECT from the sentence panel and the field list and opens it in the grid.
    void RunBrowserQuery();
    // "Sjekk og opprett felt": the column upgrade of the typed or chosen table, then every field
    // ticked; the query is not run again.
    void AddFieldButtonClick();
    void DBNavigator1Click(NavigatorButton button);
    // Sets the current cell to NULL (an edit of its row, written with the row).
    void SetCellNull();
    // Sets the current cell to the empty text.
    void SetCellEmpty();
    // Opens the contents of the current cell in the viewer.
    void ShowCellContents();

    // The grid's model; null before the first query.
    BrowserModel* Model() const { return model_.get(); }
    // The SELECT of the rows the grid shows (empty when none).
    std::string GridSelectText() const;

    // ---- Controls ----------------------------------------------------------------------
    QFrame* Panel3 = nullptr;
    QLineEdit* SelectEdit = nullptr;
    QComboBox* TableCombo = nullptr;
    QLineEdit* WhereEdit = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QLabel* Label4 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    QPushButton* BlobButton = nullptr;
    QLabel* RowCountLabel = nullptr;
    QFrame* Panel4 = nullptr;
    QListWidget* FieldList = nullptr;
    QPushButton* AddFieldButton = nullptr;
    // Why the rows cannot be edited, that they may shift, or that a changed row waits beside the
    // server's values; hidden when there is nothing to say.
    QLabel* ReadOnlyLabel = nullptr;
    TDBGrid* DBGrid1 = nullptr;
    QAction* NullAction = nullptr;
    QAction* EmptyAction = nullptr;
    QAction* ContentsAction = nullptr;

  private:
    // The model over a browser connected to the current target, made anew when the target changed.
    void EnsureModel();
    void DropModel();
    void OpenQuery(const BrowserQuery& query);
    // The sentence's fields and condition from the widgets, and back.
    void ReadSentence();
    void ShowSentence();
    // Fits the columns to the rows in view, within limits; those the user has sized are left as
    // they are, and with growOnly the others only widen (as more rows come into view).
    void FitColumnWidths(bool growOnly);
    void UpdateControls();
    void ReportBrowserError(const SqlError& error);
    // Posts the row being edited (an open editor committed first); false when it was not written.
    bool PostEdits();
    void MoveTo(int row);
    // True when the current cell's contents can be shown in the viewer.
    bool CellHasContents(const QModelIndex& index) const;
    // Sets the current cell to the exact bytes (a null array: NULL).
    void SetCellValue(const QByteArray& value);
    void GridContextMenu(const QPoint& at);

    BrowserSentence sentence_;
    std::unique_ptr<BrowserModel> model_;
    ConnectOptions modelTarget_;
    // Set while the page itself changes the field list's checks.
    bool showingFields_ = false;
    // Columns of the open query that the user has sized by hand, and a fit under way.
    std::set<int> userSized_;
    bool fitting_ = false;
    QTimer* fitTimer_ = nullptr;
};

}  // namespace dravn
