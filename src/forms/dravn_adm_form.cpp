/*
 * Assembles the main window inside the frame of its base form. The header gets a panel showing
 * user@server, the current database and a round status lamp. Below it sit a tab control of nine
 * pages that all take this window as their host, an operation panel under the tabs and a side
 * column of link pictures. The window drives the connect and disconnect cycles through the session
 * and updates the lamp, the button text and the labels from their callbacks. After a database
 * change it reads the table state once and hands it to every page. Closing first deals with a
 * running operation, then lets each page refuse to give up the connection.
 */
#include "forms/dravn_adm_form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "console/console_session.h"
#include "forms/backup_page.h"
#include "forms/browser_page.h"
#include "forms/database_page.h"
#include "forms/logon_form.h"
#include "forms/maintenance_page.h"
#include "forms/pictures.h"
#include "forms/qt_text.h"
#include "forms/replicate_page.h"
#include "forms/schema_page.h"
#include "forms/server_page.h"
#include "forms/tables_page.h"
#include "forms/users_page.h"
#include "foundation/version.h"
#include "session/session.h"
#include "windows/dravn_application.h"
#include "windows/widget_kit.h"
#include "windows/window_placement.h"

namespace dravn {

namespace {

const QColor kGray(128, 128, 128);
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kSkyBlue(166, 202, 240);
const QColor kNavy(0, 0, 128);

constexpr const char* kLogonCaption = "Solvenkaret SQL Administrator";

// The smallest frame in which every tab still shows its controls.
constexpr int kMinimumWidth = 900;
constexpr int kMinimumHeight = 560;

}  // namespace

TShape::TShape(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setFixedSize(22, 22);
}

void TShape::SetBrushColor(const QColor& color) {
    brush_ = color;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(brush_);
    // Inset by 2 pixels on each side, so the 22-by-22 widget shows an 18-pixel circle with a
    // one-pixel dark grey outline.
    p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
}

TDravnAdmForm::TDravnAdmForm(FormsContext& forms, QWidget* parent)
    : TDialogSizeableForm(forms.windows, "DravnAdmForm", parent),
      forms_(forms),
      dravnTables_(script_.tableNames()),
      runner_(std::make_unique<OperationRunner>(&forms.foundation.log())) {
    setWindowTitle("Solvenkaret SQL administrator");
    SetHeaderText("Solvenkaret oppsett og administrasjon for MySQL");
    SetupImage->hide();
    // Sorted once here; this sorted list is what RefreshTableState uses and DravnTables hands out.
    std::sort(dravnTables_.begin(), dravnTables_.end());

    BuildHeader();

    auto* body = new QWidget(ClientPanel);
    body->setObjectName("Body");
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setDocumentMode(true);
    QFont tabFont = PageControl1->tabBar()->font();
    tabFont.setPixelSize(14);
    PageControl1->tabBar()->setFont(tabFont);
    PageControl1->tabBar()->setStyleSheet("QTabBar::tab { padding: 5px 8px; }");
    // Scroll buttons keep all nine tabs reachable when the window is narrower than the tab bar.
    PageControl1->tabBar()->setUsesScrollButtons(true);
    column->addWidget(PageControl1, 1);
    OperationPanel = new TOperationPanel(body);
    column->addWidget(OperationPanel);
    bodyRow->addLayout(column, 1);
    // The client panel's layout is used as a QVBoxLayout, and the body gets stretch 1 so it fills
    // the space below the header.
    static_cast<QVBoxLayout*>(ClientPanel->layout())->addWidget(body, 1);

    // The pages are created in the order Pages() lists them, and each gets this window as its
    // PageHost.
    ServerPage = new TServerPage(*this, PageControl1);
    DatabasePage = new TDatabasePage(*this, PageControl1);
    UsersPage = new TUsersPage(*this, PageControl1);
    TablesPage = new TTablesPage(*this, PageControl1);
    BackupPage = new TBackupPage(*this, PageControl1);
    ReplicatePage = new TReplicatePage(*this, PageControl1);
    MaintenancePage = new TMaintenancePage(*this, PageControl1);
    BrowserPage = new TBrowserPage(*this, PageControl1);
    SchemaPage = new TSchemaPage(*this, PageControl1);
    BuildLinksPanel();
    bodyRow->addWidget(Panel14);

    connect(ServerPage->ServerButton, &QPushButton::clicked, this, [this] { ServerButtonClick(); });
    // A change of tab is always allowed and never needs the server; the page is told once it is
    // current.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        // The cast is checked because the current widget may be null or not a TPage.
        if (auto* page = qobject_cast<TPage*>(PageControl1->currentWidget()))
            page->PageEntered();
    });

    LogonWindow = [this](const std::string& caption, int method) {
        return ShowLogonWindow(forms_, caption, method);
    };
    if (auto* app = qobject_cast<DravnApplication*>(qApp)) {
        // Only the window's own connection counts: an operation's connection to another server
        // may have gone while the window's is fine.
        app->SetConnectionLostHandler([this](const SqlError& e) {
            Session& session = forms_.session;
            // Returning false leaves the error to the application's usual handling. Only a session
            // marked Connected whose own connection is no longer alive counts as lost here.
            if (session.ConnectionState != ConnectState::Connected || session.DatabaseConnection.alive())
                return false;
            ConnectionLost(e);
            return true;
        });
    }

    // The frame border is added twice to each minimum, once per side.
    setMinimumSize(kMinimumWidth + 2 * BorderWidth, kMinimumHeight + 2 * BorderWidth);
    resize(1446 + 2 * BorderWidth, 780 + 2 * BorderWidth);
}

TDravnAdmForm::~TDravnAdmForm() {
    // The handler captures this, so it is removed before the window goes away. The runner is asked
    // to stop but is not waited for here.
    if (auto* app = qobject_cast<DravnApplication*>(qApp))
        app->SetConnectionLostHandler(nullptr);
    runner_->requestStop();
}

void TDravnAdmForm::BuildHeader() {
    Panel11 = new QFrame(Headerpanel);
    Panel11->setObjectName("Panel11");
    Panel11->setFixedWidth(330);
    FillWith(Panel11, kSkyBlue);
    auto* row = new QHBoxLayout(Panel11);
    row->setContentsMargins(12, 4, 12, 4);
    auto* labels = new QVBoxLayout();
    labels->setSpacing(0);
    Serverlabel = MakeLabel("Serverlabel", "", Panel11);
    Databaselabel = MakeLabel("Databaselabel", "", Panel11);
    for (QLabel* l : {Serverlabel, Databaselabel}) {
        SetTextColor(l, kNavy);
        QFont f = l->font();
        f.setPixelSize(14);
        l->setFont(f);
        labels->addWidget(l);
    }
    row->addLayout(labels, 1);
    ServerShape = new TShape("ServerShape", Panel11);
    ServerShape->SetBrushColor(kGray);
    ServerShape->hide();
    row->addWidget(ServerShape, 0, Qt::AlignVCenter);
    // The session panel goes into the header row just left of the base form's top-right panel.
    HeaderRow->insertWidget(HeaderRow->indexOf(TopRightPanel), Panel11);

    // The version line fills the bottom panel; the panel grows to hold it.
    VersionLabel = MakeLabel("VersionLabel", "", BottomPanel);
    VersionLabel->setAlignment(Qt::AlignCenter);
    QFont small = VersionLabel->font();
    small.setPixelSize(12);
    VersionLabel->setFont(small);
    BottomPanel->setFixedHeight(22);
    auto* bottomRow = static_cast<QHBoxLayout*>(BottomPanel->layout());
    // takeAt hands back the layout item, which the caller must delete. The version label, given
    // stretch 1, then fills the row up to the size grip.
    delete bottomRow->takeAt(0);  // the spacer before the size grip
    bottomRow->insertWidget(0, VersionLabel, 1);
}

void TDravnAdmForm::BuildLinksPanel() {
    Panel14 = new QFrame(this);
    Panel14->setObjectName("Panel14");
    Panel14->setFixedWidth(120);
    FillWith(Panel14, Qt::white);
    auto* layout = new QVBoxLayout(Panel14);
    layout->setContentsMargins(6, 16, 6, 8);
    layout->setSpacing(2);
    // image and caption are references to the member pointers, so each call fills one pair of
    // members; layout and Panel14 are captured by reference.
    auto addLink = [&](TImage*& image, QLabel*& caption, const QString& imageName, const QString& labelName,
                       const QPixmap& picture, const QString& text) {
        image = new TImage(imageName, Panel14);
        image->setPixmap(picture);
        image->setFixedHeight(64);
        caption = MakeLabel(labelName, text, Panel14);
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QFont f = caption->font();
        f.setPixelSize(13);
        caption->setFont(f);
        layout->addWidget(image);
        layout->addWidget(caption);
        layout->addSpacing(10);
    };
    addLink(Image1, Label20, "Image1", "Label20", DrawDatabasePicture(56, QColor(0x00, 0x3E, 0x5C), "Ma"),
            "MariaDB server");
    addLink(Image2, Label19, "Image2", "Label19", DrawDatabasePicture(56, QColor(0x00, 0x75, 0x8F), "My"),
            "MySQL server");
    // The logo is drawn wider than the other pictures, 106 by 42 pixels.
    addLink(Image3, Label18, "Image3", "Label18", DrawMakerLogo(106, 42), "Brenmoto");
    addLink(Image4, Label21, "Image4", "Label21", DrawDatabasePicture(56, QColor(0x5D, 0x40, 0x37), "Mon"),
            "DB Monitor");
    layout->addStretch(1);
    connect(Image1, &TImage::clicked, this, [this] { Image1Click(); });
    connect(Image2, &TImage::clicked, this, [this] { Image2Click(); });
    connect(Image3, &TImage::clicked, this, [this] { Image3Click(); });
    connect(Image4, &TImage::clicked, this, [this] { Image4Click(); });
}

std::vector<TPage*> TDravnAdmForm::Pages() const {
    // The same order as creation. The table-state broadcast and the connection release both walk
    // it.
    return {ServerPage,    DatabasePage,    UsersPage,   TablesPage, BackupPage,
            ReplicatePage, MaintenancePage, BrowserPage, SchemaPage};
}

bool TDravnAdmForm::PagesLetGoOfConnection() {
    for (TPage* page : Pages())
        if (!page->ConnectionClosing())
            return false;
    return true;
}

std::string TDravnAdmForm::VersionText() {
    return std::string("Solvenkaret ") + version::Release + "  |  " + version::Date + "  |  " +
           ClientLibraryVersion() + "  |  PIV:" + version::NumberAndBits() + "-" + version::Build +
           "  |   Brenmoto AS, Noreg";
}

// ---- Creation, showing and closing ---------------------------------------------------------

void TDravnAdmForm::FormCreate() {
    TDialogSizeableForm::FormCreate();
    // VersionText depends on no window state, so the line is set once at creation.
    VersionLabel->setText(Q(VersionText()));
}

void TDravnAdmForm::FormShow() {
    TDialogSizeableForm::FormShow();
    // The window always opens on the server tab.
    ActivatePage(PageControl1->indexOf(ServerPage));
    // The connection starts once the window is up; the logon window then opens over it.
    QTimer::singleShot(0, this, [this] { ServerButtonClick(); });
}

void TDravnAdmForm::FormClose() {
    TDialogSizeableForm::FormClose();
    SqlConnection& db = forms_.session.DatabaseConnection;
    if (db.isOpen())
        db.close();
}

void TDravnAdmForm::closeEvent(QCloseEvent* event) {
    // A running operation is stopped (at its next batch) before the window goes; what it had done
    // stays done.
    if (runner_->busy()) {
        // The default answer is no. Refusing keeps the window open and the operation running.
        if (!forms_.ui().askYesNo("Ei oppgåve køyrer framleis. Vil du avbryte ho og avslutte programmet?",
                                  false)) {
            event->ignore();
            return;
        }
        runner_->requestStop();
        // The operation must have ended before the pages are asked to let go and the connection
        // can close.
        runner_->waitForEnd();
    }
    if (!PagesLetGoOfConnection()) {
        event->ignore();
        return;
    }
    // The base class may still reject the close, so closed is emitted only when the event stays
    // accepted.
    TDialogSizeableForm::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

// ---- Connect and disconnect ----------------------------------------------------------------

void TDravnAdmForm::ServerButtonClick() {
    // While an operation runs, the button only shows the message; it neither connects nor
    // disconnects.
    if (runner_->busy()) {
        forms_.ui().showMessage(kOperationRunningMessage);
        return;
    }
    Session& session = forms_.session;
    QPushButton* button = ServerPage->ServerButton;
    if (session.DatabaseConnection.isOpen()) {
        // When connected, the button disconnects, but only if every page lets go. The callback
        // then turns the lamp grey and resets the button text.
        if (!PagesLetGoOfConnection())
            return;
        session.DisconnectCycle([this, button] {
            ServerShape->SetBrushColor(kGray);
            button->setText("Koble til server");
        });
        return;
    }
    // Only the logon window may preset a database.
    session.ConnectionSettings.Database.clear();
    // Emptied before the logon so names from an earlier server do not stay in the list.
    DatabasePage->ClearDatabaseList();

    // The logon window's return value is cast to LogonMethod and drives the connect cycle.
    const auto method = static_cast<LogonMethod>(LogonWindow(kLogonCaption, 0));
    session.ConnectCycle(method, session.HandedOverLogon(), [this, button](bool connected) {
        if (!connected) {
            ShowFailedConnection();
            return;
        }
        button->setText("Kople fra server");
        // Cleared again, then refilled from the new server by LoadDatabaseList. SelectNextPage
        // then moves on from the server tab.
        DatabasePage->ClearDatabaseList();
        ServerShape->SetBrushColor(kLime);
        ServerShape->show();
        ShowSessionLabels();
        DatabasePage->LoadDatabaseList();
        SelectNextPage();
    });
}

void TDravnAdmForm::ShowFailedConnection() {
    ServerShape->SetBrushColor(kRed);
    ServerShape->show();
    // Even after a failure the connection may be open, and then the button offers to disconnect;
    // otherwise it offers a retry.
    ServerPage->ServerButton->setText(forms_.session.DatabaseConnection.isOpen() ? "Kople frå server"
                                                                                 : "Prøv tilkopling igjen");
}

void TDravnAdmForm::ConnectionLost(const SqlError& error) {
    Session& session = forms_.session;
    forms_.foundation.LogLine("iConnect: Tilkoplinga er broten: " + std::string(error.what()));
    // The broken connection is let go; the lists keep what they showed.
    session.DatabaseConnection.close();
    // Leaving Connected means the lost-connection handler returns false for later errors on this
    // session until a new connect succeeds.
    session.ConnectionState = ConnectState::Attempted;
    ShowFailedConnection();
    // The server tab is shown before the question, so the red lamp and the button are in view.
    ActivatePage(PageControl1->indexOf(ServerPage));
    const bool again = forms_.ui().askYesNo("Tilkoplinga til databasetenaren er broten (" +
                                                std::string(error.what()) + "). Vil du kople til på nytt?",
                                            true);
    if (again)
        ServerButtonClick();
}

void TDravnAdmForm::ShowSessionLabels() {
    Session& session = forms_.session;
    Serverlabel->setText(Q(session.ConnectionSettings.User + "@" + session.ConnectionSettings.Server));
    const std::string database =
        session.DatabaseConnection.isOpen() ? session.DatabaseConnection.currentDatabase() : std::string();
    Databaselabel->setText(Q("database: " + database));
}

// ---- Table state and the pages -------------------------------------------------------------

void TDravnAdmForm::RefreshTableState() {
    // The table state is read once, and every page is given that same state instead of reading it
    // itself.
    tableState_ = dravn::RefreshTableState(forms_.session, dravnTables_);
    for (TPage* page : Pages())
        page->DatabaseChanged(tableState_);
}

void TDravnAdmForm::ShowFieldList(const std::vector<std::string>& names) {
    BrowserPage->ShowFieldList(names);
}

OperationView& TDravnAdmForm::StandardOperationView() {
    return *OperationPanel;
}

ConnectOptions TDravnAdmForm::OperationConnectOptions() {
    // The session's current database, however it was chosen (on the Database tab, or preset by
    // the logon, which reads no table state); the last one read when the connection is gone.
    SqlConnection& db = forms_.session.DatabaseConnection;
    ConnectOptions options = forms_.session.ConnectionOptions();
    // Falls back to the database last read into the table state. It is replaced by the
    // connection's current database when that can be read; an SqlError while reading keeps the
    // fallback.
    options.database = tableState_.Database;
    if (db.isOpen()) {
        try {
            options.database = db.currentDatabase();
        } catch (const SqlError&) {
        }
    }
    return options;
}

void TDravnAdmForm::ActivatePage(int index) {
    if (index == PageControl1->currentIndex())
        return;
    PageControl1->setCurrentIndex(index);
}

void TDravnAdmForm::SelectNextPage() {
    const int count = PageControl1->count();
    int index = PageControl1->currentIndex();
    // Steps forward with wrap-around to the next visible tab, taking at most count steps. With 9
    // tabs, current 8 and tab 0 hidden, it tries 0 and then picks 1. If no tab is visible, it ends
    // back on the current index.
    for (int step = 0; step < count; ++step) {
        index = (index + 1) % count;
        if (PageControl1->isTabVisible(index))
            break;
    }
    ActivatePage(index);
}

void TDravnAdmForm::Button1Click() {
    SelectNextPage();
}

// ---- Links ---------------------------------------------------------------------------------

void TDravnAdmForm::Image1Click() {
    // Each link picture opens its page through the UI's shellOpen.
    forms_.ui().shellOpen(MariaDbDownloadPage);
}
void TDravnAdmForm::Image2Click() {
    forms_.ui().shellOpen(MySqlDownloadPage);
}
void TDravnAdmForm::Image3Click() {
    forms_.ui().shellOpen(MakerWebSite);
}
void TDravnAdmForm::Image4Click() {
    forms_.ui().shellOpen(MonitorPage);
}

}  // namespace dravn
