// The table browser's grid model: a Qt table model over the console's TableBrowser. Rows come in
// chunks as the view asks for their cells; the loader's results reach the model on the window's
// thread through its event loop. Column titles are the column names; NULL is shown differently
// from the empty text, a blob by its size. Edits go through the browser's exact writing: a cell
// edit changes the row, which is written when the view submits (Enter, or moving to another
// row) and dropped by a revert (Escape).
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <memory>

#include "console/table_browser.h"

namespace dravn {

class UserInteraction;

class BrowserModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // True for a NULL value (DisplayRole shows it as "(NULL)" in grey italics).
    static constexpr int kNullRole = Qt::UserRole + 1;
    // The exact bytes as a QByteArray, a null QByteArray for NULL; writable, so that a cell can be
    // set to NULL or to the empty text exactly.
    static constexpr int kValueRole = Qt::UserRole + 2;
    // True for a cell whose change waits after someone else changed the row: it shows the server's
    // value, marked, with the change in its tip.
    static constexpr int kConflictRole = Qt::UserRole + 3;

    explicit BrowserModel(TableBrowser::Options options, QObject* parent = nullptr);
    ~BrowserModel() override;

    TableBrowser& browser() { return *browser_; }
    // Who hears of a row changed or removed on the server meanwhile, and of a chunk that could
    // not be read; nobody when null.
    void setUserInteraction(UserInteraction* ui) { ui_ = ui; }

    // Opens the query; a statement the server refuses raises SqlError and leaves the grid empty.
    void open(const BrowserQuery& query);
    void refresh();
    void close();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Writes the edited row (the navigator's post); false when the row was changed or removed
    // meanwhile (the user is told) or could not be written.
    bool submit() override;
    // Drops the edits of the row (the navigator's cancel).
    void revert() override;

    // A new, empty row at the position (the navigator's insert).
    bool insertNewRow(int row);
    // Asks, then deletes the row (the navigator's delete); false when not deleted.
    bool deleteRow(int row, UserInteraction& ui);

    // The text a cell shows for a blob of this size.
    static QString BlobText(std::uint64_t bytes);

  signals:
    // The loader could not read rows (the server's text).
    void loadFailed(const QString& text);

  private:
    class Listener;
    bool report(const PostOutcome& outcome);
    // Runs a change of the whole grid between the reset signals (also when it raises).
    void reset(const std::function<void()>& change);

    std::unique_ptr<Listener> listener_;
    std::unique_ptr<TableBrowser> browser_;
    UserInteraction* ui_ = nullptr;
    bool failureShown_ = false;
};

}  // namespace dravn
