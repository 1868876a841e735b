/*
 * Adapts the console's TableBrowser to Qt's table model. A private Listener turns the browser's
 * row notices into Qt's insert, remove and dataChanged signals, and the loader's work is posted
 * back to the model's thread. data answers each role from one BrowserCell and keeps NULL, blobs
 * shown by their size, unread cells and conflicts apart. setData turns typed text or raw bytes
 * into a value and hands it to the browser. open, refresh and close run between reset signals, and
 * every write result passes through report, which tells the user of a row changed or removed on
 * the server.
 */
#include "forms/browser_model.h"

#include <algorithm>
#include <cstdint>

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QMetaObject>

#include "console/value_text.h"
#include "forms/qt_text.h"
#include "foundation/user_interaction.h"

namespace dravn {

// Tells the Qt views what the browser does to its rows.
class BrowserModel::Listener : public BrowserListener {
  public:
    explicit Listener(BrowserModel& model) : model_(model) {}
    void beginInsertRows(std::size_t first, std::size_t last) override {
        model_.beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
    }
    void endInsertRows() override { model_.endInsertRows(); }
    void beginRemoveRows(std::size_t first, std::size_t last) override {
        model_.beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
    }
    void endRemoveRows() override { model_.endRemoveRows(); }
    void rowsChanged(std::size_t first, std::size_t last) override {
        // dataChanged needs valid indexes; with no columns, index(…, -1) would be invalid, so no
        // signal is sent.
        int columns = model_.columnCount();
        if (columns > 0)
            emit model_.dataChanged(model_.index(static_cast<int>(first), 0),
                                    model_.index(static_cast<int>(last), columns - 1));
    }
    void loadFailed(const std::string& text) override {
        // The signal goes out on every failure; only the message box is limited.
        emit model_.loadFailed(Q(text));
        // Shown once per query: the view asks again for the rows it still lacks.
        if (model_.ui_ && !model_.failureShown_) {
            model_.failureShown_ = true;
            model_.ui_->showMessage(text);
        }
    }

  private:
    BrowserModel& model_;
};

BrowserModel::BrowserModel(TableBrowser::Options options, QObject* parent)
    : QAbstractTableModel(parent), listener_(std::make_unique<Listener>(*this)) {
    // The loader's results are run on this model's thread by its event loop.
    auto post = [this](std::function<void()> work) {
        // Queued, so work from the loader runs later in this model's event loop and not in the
        // thread that posted it.
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
    };
    // listener_ was built in the initializer list, so the browser has a live listener from its
    // first notice.
    browser_ = std::make_unique<TableBrowser>(std::move(options), post, listener_.get());
}

BrowserModel::~BrowserModel() {
    // The browser stops its loader before the listener goes.
    browser_.reset();
}

void BrowserModel::reset(const std::function<void()>& change) {
    beginResetModel();
    // A new query may fail to load as well, so its failure is shown once more.
    failureShown_ = false;
    try {
        change();
    } catch (...) {
        // Qt needs every beginResetModel to be matched, so the end is sent before rethrowing and
        // the views are not left in the middle of a reset.
        endResetModel();
        throw;
    }
    endResetModel();
}

void BrowserModel::open(const BrowserQuery& query) {
    reset([&] { browser_->open(query); });
}

void BrowserModel::refresh() {
    reset([&] { browser_->refresh(); });
}

void BrowserModel::close() {
    reset([&] { browser_->close(); });
}

int BrowserModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no item has children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(browser_->rowCount());
}

int BrowserModel::columnCount(const QModelIndex& parent) const {
    const BrowserPlan* plan = browser_->plan();
    // No plan means nothing is open, and the grid shows no columns.
    return parent.isValid() || !plan ? 0 : static_cast<int>(plan->shownColumns);
}

QString BrowserModel::BlobText(std::uint64_t bytes) {
    return Q(BlobSizeText(bytes));
}

namespace {

// The text of a held value as the grid shows it (and as its editor starts with it).
QString CellText(const BrowserColumn& column, const std::string& value) {
    return Q(ValueText(column.column, value, TextFor::Grid));
}

// The change of a cell that waits after someone else changed the row, as the tip shows it.
QString MineText(const BrowserColumn& column, const BrowserCell& cell) {
    QString text;
    if (cell.sizeOnly)
        text = cell.mineSize ? BrowserModel::BlobText(*cell.mineSize) : QString(kNullText);
    else
        text = cell.mine ? CellText(column, *cell.mine) : QString(kNullText);
    return "Di endring, ikkje lagra: " + text +
           "\nRada er endra av nokon annan; feltet viser verdien på tenaren no. Lagre på nytt for å skrive "
           "endringa di over han, eller avbryt.";
}

}  // namespace

QVariant BrowserModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole) {
        // Numbers to the right, as a column of figures reads best.
        const BrowserPlan* plan = browser_->plan();
        // Columns beyond the plan get no alignment instead of a read past its end.
        if (!plan || static_cast<std::size_t>(index.column()) >= plan->shownColumns)
            return {};
        switch (plan->columns[static_cast<std::size_t>(index.column())].column.kind) {
            case SqlKind::Integer:
            case SqlKind::Decimal:
            case SqlKind::Float:
            case SqlKind::Double:
                return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
            default:
                return {};
        }
    }
    // The view asks for many roles of every cell it paints; only these need the value.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ForegroundRole &&
        role != Qt::FontRole && role != Qt::BackgroundRole && role != Qt::ToolTipRole && role != kNullRole &&
        role != kValueRole && role != kConflictRole)
        return {};
    // The cell is fetched only for the roles above; it also tells whether the row has been loaded
    // yet.
    BrowserCell cell =
        browser_->cell(static_cast<std::size_t>(index.row()), static_cast<std::size_t>(index.column()));
    // NULL can only be known for a loaded cell. A blob column tests its size, any other column its
    // value, and an unread cell counts as neither NULL nor a value.
    const bool isNull = cell.loaded && (cell.sizeOnly ? !cell.blobSize : !cell.value);
    const BrowserPlan* plan = browser_->plan();
    switch (role) {
        case Qt::DisplayRole:
            if (!cell.loaded)
                return Q(kNotReadText);
            if (isNull)
                return Q(kNullText);
            // Blob columns hold only a size, so the grid shows its text from BlobSizeText.
            if (cell.sizeOnly)
                return BlobText(*cell.blobSize);
            return CellText(plan->columns[static_cast<std::size_t>(index.column())], *cell.value);
        case Qt::EditRole:
            // The editor starts with what a post would write: after a conflict, the user's change.
            if (cell.conflict)
                return cell.mine
                           ? CellText(plan->columns[static_cast<std::size_t>(index.column())], *cell.mine)
                           : QString();
            // NULL, unread and blob cells start the editor empty; setData then leaves a NULL cell
            // NULL when that empty text is confirmed unchanged.
            if (!cell.loaded || isNull || cell.sizeOnly)
                return QString();
            return CellText(plan->columns[static_cast<std::size_t>(index.column())], *cell.value);
        case Qt::BackgroundRole:
            if (cell.conflict)
                return QColor(255, 214, 153);
            return {};
        case Qt::ToolTipRole:
            if (cell.conflict)
                return MineText(plan->columns[static_cast<std::size_t>(index.column())], cell);
            return {};
        case kConflictRole:
            return cell.conflict;
        case Qt::ForegroundRole:
            // Grey marks what is not a real value: unread cells, NULL and the size text of blobs.
            if (!cell.loaded || isNull || cell.sizeOnly)
                return QColor(128, 128, 128);
            return {};
        case Qt::FontRole:
            if (isNull) {
                QFont font;
                font.setItalic(true);
                return font;
            }
            return {};
        case kNullRole:
            return isNull;
        case kValueRole:
            // Returns a null QByteArray for NULL and for unread cells. An empty value gives an
            // empty but non-null array, which is how callers tell the two apart.
            if (!cell.loaded || !cell.value)
                return QByteArray();
            return QByteArray(cell.value->data(), static_cast<qsizetype>(cell.value->size()));
        default:
            return {};
    }
}

QVariant BrowserModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        // Copies the browser's column list on each call; sections outside that list get no title.
        std::vector<BrowserColumn> columns = browser_->columns();
        if (section >= 0 && section < static_cast<int>(columns.size()))
            return Q(columns[section].name);
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags BrowserModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const BrowserPlan* plan = browser_->plan();
    // Columns that hold only a size are never editable in the grid; their contents change through
    // the contents window or the value role.
    if (index.isValid() && plan && !browser_->readOnly() &&
        !plan->columns[static_cast<std::size_t>(index.column())].sizeOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool BrowserModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || (role != Qt::EditRole && role != kValueRole))
        return false;
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = static_cast<std::size_t>(index.column());
    // The value role skips this check, so the page's NULL and empty-text actions also reach blob
    // columns; the page checks the browser's read-only state itself.
    if (role == Qt::EditRole && !(flags(index) & Qt::ItemIsEditable))
        return false;
    SqlValue v;
    if (role == kValueRole) {
        QByteArray bytes = value.toByteArray();
        // A null array leaves v as NULL, and any other array, even an empty one, becomes the exact
        // bytes. Example: QByteArray() gives NULL, QByteArray("") the empty text.
        if (!bytes.isNull())
            v = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    } else if (value.isValid()) {
        // Typed text. An editor confirmed as it was opened changes nothing (a FLOAT is never
        // written back through its text), and one confirmed empty on a NULL cell leaves it NULL:
        // only the value role turns NULL into the empty text.
        const std::string text = S(value.toString());
        const BrowserColumn& c = browser_->plan()->columns[column];  // editable: the plan is there
        BrowserCell cell = browser_->cell(row, column);
        // An edited cell is always rewritten, so typing back the original text still replaces an
        // earlier change to that cell.
        if (cell.loaded && !cell.edited && !TextChangesValue(c.column, cell.value, text))
            return true;
        v = ValueFromText(c.column, text);
    }
    // An invalid variant in the edit role leaves v NULL. When setCell reports the row changed or
    // removed, report tells the user and the view gets no dataChanged.
    if (!report(browser_->setCell(row, column, std::move(v))))
        return false;
    emit dataChanged(index, index);
    return true;
}

bool BrowserModel::report(const PostOutcome& outcome) {
    // Only these two results are refusals; every other result counts as written.
    if (outcome.result == PostResult::RowChanged || outcome.result == PostResult::RowRemoved) {
        if (ui_)
            ui_->showMessage(outcome.message);
        return false;
    }
    return true;
}

bool BrowserModel::submit() {
    // Nothing edited means nothing to write, which counts as success so the view can move on.
    if (!browser_->isOpen() || !browser_->editedRow())
        return true;
    return report(browser_->post());
}

void BrowserModel::revert() {
    browser_->cancel();
}

bool BrowserModel::insertNewRow(int row) {
    // A negative row, as from a grid with no current cell, is refused before the cast to size_t.
    if (row < 0)
        return false;
    return report(browser_->insertRow(static_cast<std::size_t>(row)));
}

bool BrowserModel::deleteRow(int row, UserInteraction& ui) {
    if (row < 0)
        return false;
    PostOutcome outcome;
    // False from the browser means the row was not deleted, for example when the question was
    // declined.
    if (!browser_->deleteRow(static_cast<std::size_t>(row), ui, &outcome))
        return false;
    if (outcome.result == PostResult::RowChanged || outcome.result == PostResult::RowRemoved) {
        ui.showMessage(outcome.message);
        // A row removed meanwhile is gone anyway, so it counts as deleted; a row changed meanwhile
        // does not.
        return outcome.result == PostResult::RowRemoved;
    }
    return true;
}

}  // namespace dravn
