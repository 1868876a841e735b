/*
 * Builds and runs the logon dialog, which offers three ways to sign in: the database server's own
 * account (method 1), an e-mail address with a password (method 2) and an ID-card code (method 4).
 * ShowLogonWindow creates the form, picks the panel with SetFormHeight and shows it modally.
 * FormShow fills the fields from the common settings file and then switches to the logon's own
 * file. When the form closes, FormClose copies the entries into the session, and SaveIniFIleData
 * records the method, address list, location and options in both files. The chosen method is kept
 * in the session's CurrentLogonMethod; each handler updates it, and ShowLogonWindow returns it.
 */
#include "forms/logon_form.h"
#include "forms/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "forms/pictures.h"
#include "foundation/cleanup.h"
#include "foundation/text_date.h"
#include "foundation/version.h"
#include "session/session.h"
#include "windows/reg_text.h"
#include "windows/widget_kit.h"
#include "windows/window_placement.h"

namespace dravn {

namespace {

// The panels have fixed heights, and SetFormHeight adds the shared panels to the one method panel
// shown. For example, the shared part is 80 + 122 + 51 + 73 = 326, so the e-mail logon is 326 +
// 223 = 549, plus the borders.
constexpr int kHeaderHeight = 73;
constexpr int kUserPanelHeight = 223;
constexpr int kServerPanelHeight = 294;
constexpr int kRFIDPanelHeight = 139;
constexpr int kPanel2Height = 122;
constexpr int kPanel1Height = 80;
constexpr int kBottomPanelHeight = 51;

// FormShow appends the current year, so the notice ends in a year range that runs up to now.
constexpr const char* kMakerNotice = "Copyright © Brenmoto AS 2001-";
// Key of the list of addresses offered in the e-mail box. The list lives in the common settings
// file, so each reader or writer switches to that file first.
constexpr const char* kEmailList = "PersonalEmailList";

// The height is fixed because SetFormHeight computes the window height from these panel heights,
// not from the layouts.
QFrame* MakePanel(const QString& name, int height, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setFixedHeight(height);
    return panel;
}

// An underlined text that reacts to a click, like a web link.
TImage* MakeLink(const QString& name, const QString& text, QWidget* parent) {
    auto* link = new TImage(name, parent);
    link->setText(text);
    QFont f = link->font();
    f.setUnderline(true);
    link->setFont(f);
    QPalette p = link->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    link->setPalette(p);
    return link;
}

// Stores a password under the key of the current section in the suite's scrambled form, when that
// form, read back from the settings file, gives the password again. Otherwise the key is emptied,
// so that no wrong password is stored, and false is returned: the password is asked for next time.
bool StorePassword(Settings& s, const std::string& key, const std::string& password) {
    // When ScrambleForStorage gives no value, nothing is written and the key is emptied below. The
    // check reads the value back through the settings file rather than comparing the in-memory
    // text, so a form that the file cannot hold unchanged also counts as a failure.
    if (std::optional<std::string> scrambled = ScrambleForStorage(password)) {
        s.WriteIniString(key, *scrambled);
        if (UnscrambleText(s.SettingsFile().ReadString(s.CurrentSection, key, "")) == password)
            return true;
    }
    s.WriteIniString(key, "");
    return false;
}

// Common margins for the panels; most callers then override the top margin to set their fields
// lower.
QVBoxLayout* PanelLayout(QFrame* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(90, 12, 90, 6);
    layout->setSpacing(2);
    return layout;
}

}  // namespace

TLogonForm::TLogonForm(FormsContext& forms, QWidget* parent)
    : TDialogForm(forms.windows, "LogonForm", parent), forms_(forms) {
    Headerpanel->setFixedHeight(kHeaderHeight);
    // The dialog has no close picture: it is left through the cancel button, which also ends the
    // program.
    CloseImage->hide();
    Image1 = new TImage("Image1", Headerpanel);
    Image1->setPixmap(DrawMakerLogo(150, 48));
    Image1->setFixedSize(164, kHeaderHeight);
    Image1->setToolTip(MakerWebSite);
    HeaderRow->addWidget(Image1);

    // The client panel's layout must be vertical, because the panels below are stacked in it from
    // top to bottom.
    auto* client = static_cast<QVBoxLayout*>(ClientPanel->layout());

    // Method 2: e-mail address and password.
    UserPanel = MakePanel("UserPanel", kUserPanelHeight, ClientPanel);
    {
        auto* layout = PanelLayout(UserPanel);
        layout->setContentsMargins(90, 24, 90, 6);
        Label1 = MakeLabel("Label1", "E-postadresse:", UserPanel);
        email = new QComboBox(UserPanel);
        email->setObjectName("email");
        email->setEditable(true);
        // With NoInsert, a typed address is not added to the drop-down list. It enters the stored
        // list only through AddToIniList when the form closes.
        email->setInsertPolicy(QComboBox::NoInsert);
        email->setMinimumHeight(32);
        EditButton = new TImage("EditButton", UserPanel);
        EditButton->setPixmap(DrawPencilPicture(28, QColor(64, 64, 48)));
        EditButton->setFixedSize(32, 32);
        EditButton->setToolTip("Rediger lagra påloggingar");
        CleanImage = new TImage("CleanImage", UserPanel);
        CleanImage->setPixmap(DrawBasketPicture(28, QColor(64, 64, 48)));
        CleanImage->setFixedSize(32, 32);
        CleanImage->setToolTip("Fjern pålogging");
        auto* row = new QHBoxLayout();
        row->setSpacing(4);
        row->addWidget(email, 1);
        row->addWidget(EditButton);
        row->addWidget(CleanImage);
        Label1->setBuddy(email);
        layout->addWidget(Label1);
        layout->addLayout(row);
        layout->addSpacing(6);
        userpasswordLabel = MakeLabel("userpasswordLabel", "Passord:", UserPanel);
        userpassword = MakeEdit("userpassword", UserPanel, true);
        auto* pwRow = new QHBoxLayout();
        pwRow->addWidget(userpassword, 1);
        // Keeps the password edit as wide as the address box, whose row also holds two 32-pixel
        // pictures with a spacing of 4 on each side of the middle one: 32 + 4 + 32 + 4 = 72.
        pwRow->addSpacing(72);
        userpasswordLabel->setBuddy(userpassword);
        layout->addWidget(userpasswordLabel);
        layout->addLayout(pwRow);
        layout->addStretch(1);
    }
    client->addWidget(UserPanel);

    // Method 1: the database server's own account.
    ServerPanel = MakePanel("ServerPanel", kServerPanelHeight, ClientPanel);
    {
        auto* layout = PanelLayout(ServerPanel);
        ServerLabel = MakeLabel("ServerLabel", "Server:", ServerPanel);
        Server = MakeEdit("Server", ServerPanel);
        DatabaseLabel = MakeLabel("DatabaseLabel", "Database:", ServerPanel);
        Database = MakeEdit("Database", ServerPanel);
        ServerUserLabel = MakeLabel("ServerUserLabel", "Brukernavn:", ServerPanel);
        ServerUser = MakeEdit("ServerUser", ServerPanel);
        ServerPasswordLabel = MakeLabel("ServerPasswordLabel", "Passord:", ServerPanel);
        ServerPassword = MakeEdit("ServerPassword", ServerPanel, true);
        AddLabelled(layout, ServerLabel, Server, 6);
        AddLabelled(layout, DatabaseLabel, Database, 6);
        AddLabelled(layout, ServerUserLabel, ServerUser, 6);
        AddLabelled(layout, ServerPasswordLabel, ServerPassword, 6);
        layout->addStretch(1);
    }
    client->addWidget(ServerPanel);

    // Method 4: the code read from the ID card.
    RFIDPanel = MakePanel("RFIDPanel", kRFIDPanelHeight, ClientPanel);
    {
        auto* layout = PanelLayout(RFIDPanel);
        layout->setContentsMargins(90, 30, 90, 6);
        RFIDkodeLabel = MakeLabel("RFIDkodeLabel", "Kortkode:", RFIDPanel);
        RFIDkode = MakeEdit("RFIDkode", RFIDPanel, true);
        AddLabelled(layout, RFIDkodeLabel, RFIDkode, 6);
        layout->addStretch(1);
    }
    client->addWidget(RFIDPanel);

    Panel2 = MakePanel("Panel2", kPanel2Height, ClientPanel);
    {
        auto* layout = PanelLayout(Panel2);
        layout->setContentsMargins(90, 14, 90, 6);
        ConnectButton = new QPushButton("Logg på", Panel2);
        ConnectButton->setObjectName("ConnectButton");
        // As the default button, it is pressed by Enter in any field.
        ConnectButton->setDefault(true);
        ConnectButton->setMinimumHeight(40);
        BitBtn1 = new QPushButton("Avbryt", Panel2);
        BitBtn1->setObjectName("BitBtn1");
        BitBtn1->setMinimumHeight(40);
        // The cancel button must not become the default when it has focus, so that Enter always
        // logs on.
        BitBtn1->setAutoDefault(false);
        auto* row = new QHBoxLayout();
        row->setSpacing(16);
        row->addWidget(ConnectButton, 1);
        row->addWidget(BitBtn1, 1);
        layout->addLayout(row);
        layout->addSpacing(10);
        SaveLogon = new QCheckBox("Lagre pålogging", Panel2);
        SaveLogon->setObjectName("SaveLogon");
        // The check box shows only after a logon field is changed (LogonFieldChange), and FormShow
        // hides it again each time the form opens.
        SaveLogon->hide();
        // The check box keeps its place while hidden, so the window does not jump when it appears.
        QSizePolicy keep = SaveLogon->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        SaveLogon->setSizePolicy(keep);
        layout->addWidget(SaveLogon);
        layout->addStretch(1);
    }
    client->addWidget(Panel2);

    Panel1 = MakePanel("Panel1", kPanel1Height, ClientPanel);
    {
        auto* layout = PanelLayout(Panel1);
        layout->setContentsMargins(90, 4, 90, 4);
        LocationLabel = MakeLabel("LocationLabel", "Plassering:", Panel1);
        LocationCombo = new QComboBox(Panel1);
        LocationCombo->setObjectName("LocationCombo");
        LocationCombo->setEditable(true);
        LocationCombo->setInsertPolicy(QComboBox::NoInsert);
        // A free text is also allowed but is not added to the list. The final text becomes the
        // session's work location and the stored MyLocation.
        LocationCombo->addItems(
            {"Ukjent plassering", "På jobb", "Ute på reise", "Heimekontor", "På byggeplassen"});
        LocationCombo->setCurrentIndex(0);
        auto* locationRow = new QHBoxLayout();
        locationRow->addWidget(LocationLabel);
        locationRow->addWidget(LocationCombo, 1);
        layout->addLayout(locationRow);
        UseLocalIP = new QCheckBox("Bruk lokal IP", Panel1);
        UseLocalIP->setObjectName("UseLocalIP");
        UseLocalIP->setToolTip("Hald nede Ctrl-tasten for tilkopling utan internett");
        cUseSSL = new QCheckBox("SSL", Panel1);
        cUseSSL->setObjectName("cUseSSL");
        // This link switches between server logon and user logon, and its text names the method it
        // switches to.
        LogonLabel = MakeLink("LogonLabel", "Serverpålogging", Panel1);
        RFID = MakeLink("RFID", "ID", Panel1);
        auto* row = new QHBoxLayout();
        row->setSpacing(14);
        row->addWidget(UseLocalIP);
        row->addWidget(cUseSSL);
        row->addStretch(1);
        row->addWidget(LogonLabel);
        row->addWidget(RFID);
        layout->addLayout(row);
        layout->addStretch(1);
    }
    client->addWidget(Panel1);

    BottomPanel = MakePanel("BottomPanel", kBottomPanelHeight, ClientPanel);
    {
        auto* layout = new QHBoxLayout(BottomPanel);
        layout->setContentsMargins(12, 0, 12, 0);
        layout->setSpacing(12);
        // The small font and grey colour are set on the panel, so every label inside it inherits
        // them.
        QFont small = font();
        small.setPixelSize(11);
        BottomPanel->setFont(small);
        QPalette grey = BottomPanel->palette();
        grey.setColor(QPalette::WindowText, QColor(96, 96, 80));
        BottomPanel->setPalette(grey);
        VersjonLabel = MakeLabel("VersjonLabel", Q(version::LogonText()), BottomPanel);
        NoticeLabel = MakeLabel("NoticeLabel", kMakerNotice, BottomPanel);
        Label3 = MakeLabel("Label3", "Brenmoto", BottomPanel);
        pLabel = MakeLabel("pLabel", "64 bits", BottomPanel);
        Image3 = new QLabel(BottomPanel);
        Image3->setObjectName("Image3");
        Image3->hide();
        layout->addWidget(VersjonLabel);
        layout->addStretch(1);
        layout->addWidget(NoticeLabel);
        layout->addWidget(Label3);
        layout->addStretch(1);
        layout->addWidget(pLabel);
        layout->addWidget(Image3);
    }
    client->addWidget(BottomPanel);

    setTabOrder(Server, Database);
    setTabOrder(Database, ServerUser);
    setTabOrder(ServerUser, ServerPassword);

    SetDefaultButton(ConnectButton);
    SetKeyPreview(true);

    connect(LogonLabel, &TImage::clicked, this, [this] { LogonLabelClick(); });
    connect(RFID, &TImage::clicked, this, [this] { RFIDClick(); });
    connect(ConnectButton, &QPushButton::clicked, this, [this] { ConnectButtonClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // activated fires only when an entry is picked from the list, not while typing, and then moves
    // on to the password.
    connect(email, &QComboBox::activated, this, [this] { emailCloseUp(); });
    connect(EditButton, &TImage::clicked, this, [this] { EditButtonClick(); });
    connect(CleanImage, &TImage::clicked, this, [this] { CleanImageClick(); });
    connect(Image1, &TImage::clicked, this, [this] { Image1Click(); });
    // Any edit of these fields reveals the save check box. Loading the fields triggers this too,
    // which is why FormShow hides the box afterwards.
    for (QLineEdit* edit : {Server, Database, ServerUser, ServerPassword, userpassword})
        connect(edit, &QLineEdit::textChanged, this, [this] { LogonFieldChange(); });
    for (QComboBox* combo : {email, LocationCombo})
        connect(combo, &QComboBox::currentTextChanged, this, [this] { LogonFieldChange(); });

    // Only an initial size; SetFormHeight sets the height once the method is known.
    resize(ClientWidth + 2 * BorderWidth, 600);
}

// Names the logon's own settings file after the fields that identify the logon for its method. For
// example, method 1 with server "db", database "main" and user "admin" gives "db_main_admin.ini",
// and card code "12/34" gives "12_34.ini". Any other method gives just ".ini".
std::string TLogonForm::LogonFileName(int method, const std::string& server, const std::string& database,
                                      const std::string& user, const std::string& email,
                                      const std::string& card) {
    std::string name;
    switch (method) {
        case 1:
            name = server + "_" + database + "_" + user;
            break;
        case 2:
            name = email;
            break;
        case 4:
            name = card;
            break;
        default:
            break;
    }
    // A "/" would lead the settings file into another folder (or nowhere): it cannot be part of a
    // file name here, so it stands as "_".
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name + ".ini";
}

// Method 0 means the stored method is used, or the e-mail logon when none is stored. Only the
// panel of that method stays visible.
void TLogonForm::SetFormHeight(int method) {
    const int base = Panel1->height() + Panel2->height() + BottomPanel->height() + Headerpanel->height();
    if (method == 0) {
        // Reads from whatever settings file is current at this moment.
        method = forms_.settings().ReadIniInteger("LogonMethod");
        if (method == 0)
            method = 2;
    }
    ServerPanel->setVisible(method == 1);
    UserPanel->setVisible(method == 2);
    RFIDPanel->setVisible(method == 4);
    int height = -1;
    switch (method) {
        case 1:
            LogonLabel->setText("Brukerpålogging");
            height = base + ServerPanel->height();
            RFID->setVisible(true);
            break;
        case 2:
            LogonLabel->setText("Serverpålogging");
            height = base + UserPanel->height();
            RFID->setVisible(true);
            break;
        case 4:
            LogonLabel->setText("Brukerpålogging");
            RFID->setVisible(false);
            height = base + RFIDPanel->height();
            break;
        default:
            break;
    }
    // For an unknown method, height stays -1, so the window keeps its size and all three panels
    // are hidden.
    if (height > 0)
        resize(ClientWidth + 2 * BorderWidth, height + 2 * BorderWidth);
    // Even an unknown method is stored; ShowLogonWindow later returns this value.
    forms_.session.Logon.CurrentLogonMethod = static_cast<LogonMethod>(method);
}

void TLogonForm::FormShow() {
    TDialogForm::FormShow();
    Settings& s = forms_.settings();
    ConnectButton->setText("Logg på");
    BitBtn1->setText("Avbryt");
    Label1->setText("E-postadresse:");
    userpasswordLabel->setText("Passord:");
    SaveLogon->setText("Lagre pålogging");
    VersjonLabel->setText(Q(version::LogonText()));
    LocationLabel->setText("Plassering:");
    UseLocalIP->setText("Bruk lokal IP");

    // These are read before LoadIniFileData switches files, so they come from the file that was
    // current when the form opened. That is the file SaveIniFIleData writes them into.
    UseLocalIP->setChecked(s.ReadIniBool("LogonToLocalIP"));
    cUseSSL->setChecked(s.ReadIniBool("UseSSLConnection"));

    pLabel->setText("64 bits");
    NoticeLabel->setText(Q(kMakerNotice + forms_.foundation.textDate().CurrentYear()));

    // An empty name makes LoadIniFileData end in the logon file named in the settings.
    LoadIniFileData({});

    if (forms_.session.Logon.CurrentLogonMethod == LogonMethod::CardLogon)
        RFIDkode->setFocus();
    // Filling the fields fires the change signals that reveal the box, so it is hidden here and
    // appears only for the user's own edits.
    SaveLogon->hide();

    // The location choice is shown only when the program path contains this name.
    const bool suiteProgram = host().programPath().find("Dravn11") != std::string::npos;
    LocationCombo->setVisible(suiteProgram);
    LocationLabel->setVisible(suiteProgram);

    Folders& folders = forms_.foundation.folders();
    RemoveOldProgramFiles(OldProgramPrefixes("/", host().currentDirectory(), folders.DownloadsFolder(),
                                             folders.DocumentsFolder()));

    // Automatic logon: the window closes by itself once it is up, and the close hands over the
    // loaded values as "Logg på" would.
    if (s.ReadIniBool("autologon") || s.ReadIniBool("TemperaryAutoLogon"))
        QTimer::singleShot(0, this, [this] { ConnectButtonClick(); });
}

// Reads the common file: the address list, the location, the server account and the personal
// address and password, with both passwords unscrambled. It then moves to the named logon file, or
// stays in the common file when no name is found.
void TLogonForm::LoadIniFileData(std::string name) {
    Settings& s = forms_.settings();
    s.SwitchSettingsFile("brenmoto.ini");

    std::vector<std::string> addresses;
    s.ReadIniList(kEmailList, addresses);
    {
        // The blocker keeps clearing and refilling the box from firing currentTextChanged, and
        // with it LogonFieldChange, once for each item.
        const QSignalBlocker block(email);
        email->clear();
        for (const std::string& a : addresses)
            email->addItem(Q(a));
    }
    const std::string location = s.ReadIniString("MyLocation");
    // An empty stored location leaves the first entry selected.
    if (!location.empty())
        LocationCombo->setCurrentText(Q(location));

    // Each section is selected only for its reads and is reset afterwards, so later keys go back
    // to the default section.
    s.SelectIniSection("DRAVN_SQL");
    Server->setText(Q(s.ReadIniString("Servername")));
    Database->setText(Q(s.ReadIniString("Database")));
    ServerUser->setText(Q(s.ReadIniString("UserName")));
    ServerPassword->setText(Q(UnscrambleText(s.ReadIniString("Password"))));
    s.ResetIniSection();

    s.SelectIniSection("Email");
    email->setCurrentText(Q(s.ReadIniString("PersonalEmail")));
    userpassword->setText(Q(UnscrambleText(s.ReadIniString("PersonalPassword"))));
    s.ResetIniSection();

    // Records in the common file the method that SetFormHeight put into the session before the
    // form was shown.
    s.WriteIniInteger("LogonMethod", static_cast<int>(forms_.session.Logon.CurrentLogonMethod));

    if (name.empty())
        name = s.LogonIniFileSetting();
    if (!name.empty())
        s.SwitchSettingsFile(name);
}

// Nothing is taken over or saved when the method is not positive, as after a cancel.
void TLogonForm::FormClose() {
    TDialogForm::FormClose();
    Session& session = forms_.session;
    if (static_cast<int>(session.Logon.CurrentLogonMethod) <= 0)
        return;
    Settings& s = forms_.settings();
    // Written into the current file, which is the logon file that LoadIniFileData switched to, if
    // there is one.
    s.WriteIniBool("LogonToLocalIP", UseLocalIP->isChecked());

    tConnectionSettings& cs = session.ConnectionSettings;
    cs.LogonToLocalIP = UseLocalIP->isChecked();
    // The SSL choice applies to this very logon (and is kept in the logon's own file, below).
    cs.UseSSLConnection = cUseSSL->isChecked();
    cs.Server = S(Server->text());
    cs.Database = S(Database->text());
    cs.User = S(ServerUser->text());
    cs.Password = S(ServerPassword->text());
    session.SignedInUser.Email = S(email->currentText());
    session.Logon.LogonPassword = S(userpassword->text());
    session.SignedInUser.CardCode = S(RFIDkode->text());
    session.Logon.WorkLocation = S(LocationCombo->currentText());

    // The name depends on the method, so, for example, an e-mail logon and a server logon keep
    // separate files.
    s.LogonIniFileName = LogonFileName(static_cast<int>(session.Logon.CurrentLogonMethod), S(Server->text()),
                                       S(Database->text()), S(ServerUser->text()), S(email->currentText()),
                                       S(RFIDkode->text()));
    // The account fields and passwords go to disk only when the save box is checked.
    SaveIniFIleData(s.LogonIniFileName, SaveLogon->isChecked());
}

// Writes to the common file first and to the logon's own file last, so the logon file is still
// current when this returns.
void TLogonForm::SaveIniFIleData(const std::string& name, bool saveToDisk) {
    Settings& s = forms_.settings();
    Session& session = forms_.session;
    s.SwitchSettingsFile("brenmoto.ini");
    s.WriteIniString("LogonInifile", name);
    s.WriteIniBool("UseLogonIniFile", true);
    s.WriteIniInteger("LogonMethod", static_cast<int>(session.Logon.CurrentLogonMethod));
    s.AddToIniList(kEmailList, S(email->currentText()));
    const std::string location = S(LocationCombo->currentText());
    s.WriteIniString("MyLocation", location);
    // StartLocation is set only by the first logon of the session, while WorkLocation follows
    // every logon.
    if (session.Logon.StartLocation.empty())
        session.Logon.StartLocation = location;
    if (saveToDisk) {
        session.Logon.SaveLogonRequested = true;
        s.SelectIniSection("DRAVN_SQL");
        s.WriteIniString("Servername", S(Server->text()));
        s.WriteIniString("Database", S(Database->text()));
        s.WriteIniString("UserName", S(ServerUser->text()));
        bool stored = StorePassword(s, "Password", S(ServerPassword->text()));
        s.ResetIniSection();
        s.SelectIniSection("Email");
        s.WriteIniString("PersonalEmail", S(email->currentText()));
        // The call stands to the left of &&, so the personal password is stored even when the
        // server password failed.
        stored = StorePassword(s, "PersonalPassword", S(userpassword->text())) && stored;
        s.ResetIniSection();
        // A single message covers a failure of either password.
        if (!stored)
            forms_.ui().showMessage("Passordet kan ikkje lagrast og blir spurt etter neste gong.");
    }
    s.SwitchSettingsFile(name);
    // The window reads the method from the logon's own file when it opens again (at the next
    // start that file is current), so the method is recorded there too; otherwise a server
    // logon would always reopen as a user logon.
    s.WriteIniInteger("LogonMethod", static_cast<int>(session.Logon.CurrentLogonMethod));
    // The SSL and local-IP choices go into the same file: the one the window reads them from when
    // it opens again, and the one the next start opens, whose preparation puts SSL in force.
    s.WriteIniBool("UseSSLConnection", cUseSSL->isChecked());
    s.WriteIniBool("LogonToLocalIP", UseLocalIP->isChecked());
}

void TLogonForm::LogonLabelClick() {
    const LogonMethod current = forms_.session.Logon.CurrentLogonMethod;
    // From server or card logon, this switches to e-mail logon; from e-mail logon, it switches to
    // server logon.
    SetFormHeight(current == LogonMethod::ServerLogon || current == LogonMethod::CardLogon ? 2 : 1);
}

void TLogonForm::RFIDClick() {
    forms_.session.Logon.CurrentLogonMethod = LogonMethod::CardLogon;
    ServerPanel->hide();
    RFID->hide();
    UserPanel->hide();
    RFIDPanel->show();
    // SetFormHeight also sets the panels, the link text and the stored method, so those lines
    // above repeat its effect.
    SetFormHeight(4);
    LogonLabel->setText("Brukerpålogging");
    LogonLabel->show();
    RFIDkode->setFocus();
}

// Ends the modal run with OK when the form is shown modally, and otherwise closes it. In both
// cases the loaded entries are handed over on close.
void TLogonForm::ConnectButtonClick() {
    if (IsModalRunning())
        SetModalResult(mrOk);
    else
        close();
}

void TLogonForm::BitBtn1Click() {
    // The Cancelled method makes FormClose skip saving. The program is then marked as terminating
    // and asked to quit.
    forms_.session.Logon.CurrentLogonMethod = LogonMethod::Cancelled;
    forms_.settings().ProgramTerminating = true;
    close();
    forms_.ui().requestQuit();
}

void TLogonForm::emailCloseUp() {
    userpassword->setFocus();
    userpassword->selectAll();
}

void TLogonForm::LogonFieldChange() {
    SaveLogon->show();
}

// The list is edited in its own dialog, then read back into the box, and the text typed before the
// edit is put back.
void TLogonForm::EditButtonClick() {
    Settings& s = forms_.settings();
    s.SwitchSettingsFile("brenmoto.ini");
    EditIniList(forms_.windows, kEmailList);
    std::vector<std::string> addresses;
    s.ReadIniList(kEmailList, addresses);
    const QString typed = email->currentText();
    const QSignalBlocker block(email);
    email->clear();
    for (const std::string& a : addresses)
        email->addItem(Q(a));
    email->setCurrentText(typed);
}

// After confirmation, empties the address list, the saved fields and both accounts in the common
// file, then cancels, which ends the program. Logon files are not touched.
void TLogonForm::CleanImageClick() {
    if (!forms_.ui().askYesNo("Vil du slette all påloggingsinformasjon?", false))
        return;
    Settings& s = forms_.settings();
    s.SwitchSettingsFile("brenmoto.ini");
    ClearIniList(s, kEmailList);
    for (const char* key : {"SavedMyLoginRealName", "SavedMyServerHostname", "SavedMyServerDatabase",
                            "SavedMyLoginEmailAddress"})
        s.WriteIniString(key, "");
    s.SelectIniSection("DRAVN_SQL");
    for (const char* key : {"Servername", "Database", "UserName", "Password"})
        s.WriteIniString(key, "");
    s.ResetIniSection();
    s.SelectIniSection("Email");
    for (const char* key : {"PersonalEmail", "PersonalPassword"})
        s.WriteIniString(key, "");
    s.ResetIniSection();
    BitBtn1Click();
}

void TLogonForm::Image1Click() {
    forms_.ui().shellOpen(MakerWebSite);
}

// Returns the method the session holds after the modal run: the chosen method, or the cancel
// value. The form is destroyed before the return.
int ShowLogonWindow(FormsContext& forms, const std::string& caption, int method) {
    auto window = std::make_unique<TLogonForm>(forms);
    window->SetFormHeight(method);
    window->SetHeaderText(Q(caption));
    window->ShowModal();
    const int result = static_cast<int>(forms.session.Logon.CurrentLogonMethod);
    window.reset();
    return result;
}

}  // namespace dravn
