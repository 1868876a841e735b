/*
 * Shows one cell of the table browser in a dialog. The constructor builds the layout and calls
 * LoadContents, which reads the whole value from the browser and picks text or hex through
 * LooksLikeText. ShowAsText and ShowAsHex put at most kShownTextBytes or kShownHexBytes into the
 * memo, then call ShowInfo, which names the column, gives the row counted from 1 and the size, and
 * says whether the view is cut. Saving writes the held contents_ whole. Loading hands the file to
 * the browser, which writes the row, and then reads the cell again so the window shows what the
 * server holds.
 */
#include "forms/blob_view_form.h"

#include <algorithm>

#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringDecoder>
#include <QVBoxLayout>

#include "console/table_browser.h"
#include "forms/qt_text.h"
#include "foundation/settings_file.h"
#include "foundation/user_interaction.h"
#include "windows/widget_kit.h"

namespace dravn {

namespace {

// The length of the first bytes up to limit, cut back so that no UTF-8 character is split.
std::size_t CutAtCharacter(const std::string& bytes, std::size_t limit) {
    // Short enough: the whole length is kept, so an empty string gives 0 and nothing is cut.
    if (bytes.size() <= limit)
        return bytes.size();
    std::size_t cut = limit;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) until it reaches the lead byte of the
    // character at limit, so that character is left out whole. Example: limit 5 inside a
    // three-byte character at bytes 4..6 finds bytes[5] a continuation byte, steps to 4, which is
    // a lead byte, and returns 4.
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

}  // namespace

TBlobViewForm::TBlobViewForm(WindowContext& context, UserInteraction& ui, TableBrowser& browser,
                             std::size_t position, std::size_t column, QWidget* parent)
    : TDialogForm(context, "BlobViewForm", parent),
      ui_(ui),
      browser_(browser),
      position_(position),
      column_(column) {
    SetHeaderText("Innhald i feltet");
    auto* layout = static_cast<QVBoxLayout*>(ClientPanel->layout());
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    InfoLabel = MakeLabel("InfoLabel", "", ClientPanel, true);
    layout->addWidget(InfoLabel);

    auto* modes = new QHBoxLayout();
    TextButton = new QRadioButton("Tekst", ClientPanel);
    TextButton->setObjectName("TextButton");
    HexButton = new QRadioButton("Hex", ClientPanel);
    HexButton->setObjectName("HexButton");
    modes->addWidget(TextButton);
    modes->addWidget(HexButton);
    modes->addStretch(1);
    layout->addLayout(modes);

    ContentsMemo = MakeMemo("ContentsMemo", ClientPanel, {});
    ContentsMemo->setMinimumSize(560, 200);
    layout->addWidget(ContentsMemo, 1);

    auto* buttons = new QHBoxLayout();
    SaveButton = MakeButton("SaveButton", "Lagre til fil …", ClientPanel, 140);
    LoadButton = MakeButton("LoadButton", "Hent frå fil …", ClientPanel, 140);
    CloseButton = MakeButton("CloseButton", "Lukk", ClientPanel, 100);
    buttons->addWidget(SaveButton);
    buttons->addWidget(LoadButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    SetDefaultButton(CloseButton);
    SetCancelButton(CloseButton);
    // Replacing from a file writes the row, so it is offered only when the browser is writable.
    LoadButton->setEnabled(!browser_.readOnly());

    connect(TextButton, &QRadioButton::clicked, this, [this] { ShowAsText(); });
    connect(HexButton, &QRadioButton::clicked, this, [this] { ShowAsHex(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButtonClick(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadButtonClick(); });
    // The comma operator runs both parts: the modal result is set to cancel before the window
    // closes.
    connect(CloseButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel), close(); });
    resize(700, 520);
    LoadContents();
}

void TBlobViewForm::LoadContents() {
    contents_ = browser_.cellContents(position_, column_);
    // NULL has no bytes to judge, so it goes to the text view, which shows it as empty.
    if (contents_ && !LooksLikeText(*contents_))
        ShowAsHex();
    else
        ShowAsText();
}

void TBlobViewForm::ShowInfo(std::size_t shown) {
    const std::vector<BrowserColumn> columns = browser_.columns();
    // A column index beyond the browser's columns gives an empty name instead of an out-of-range
    // read.
    QString text = "Feltet «" + Q(column_ < columns.size() ? columns[column_].name : std::string()) +
                   "» i rad " + QString::number(position_ + 1) + ": ";
    if (!contents_) {
        text += "NULL (ingen verdi).";
    } else {
        text += QString::number(contents_->size()) + " byte.";
        if (shown < contents_->size())
            text += " Viser dei første " + QString::number(shown) + "; «Lagre til fil» skriv alt.";
    }
    InfoLabel->setText(text);
    // Only a value can be saved; NULL leaves the button off.
    SaveButton->setEnabled(contents_.has_value());
}

void TBlobViewForm::ShowAsText() {
    TextButton->setChecked(true);
    if (!contents_) {
        ContentsMemo->clear();
        ShowInfo(0);
        return;
    }
    // The cut falls on a character boundary, so the last character shown is never half of one.
    // ShowInfo then reports the bytes actually shown, which can be a few fewer than
    // kShownTextBytes.
    const std::size_t shown = CutAtCharacter(*contents_, kShownTextBytes);
    ContentsMemo->setPlainText(QString::fromUtf8(contents_->data(), static_cast<qsizetype>(shown)));
    ShowInfo(shown);
}

void TBlobViewForm::ShowAsHex() {
    HexButton->setChecked(true);
    if (!contents_) {
        ContentsMemo->clear();
        ShowInfo(0);
        return;
    }
    ContentsMemo->setPlainText(HexText(*contents_, kShownHexBytes));
    // The hex view cuts at an exact byte count, so the shown size is simply the smaller of the
    // two.
    ShowInfo(std::min(contents_->size(), kShownHexBytes));
}

QString TBlobViewForm::HexText(const std::string& bytes, std::size_t limit) {
    static const char digits[] = "0123456789abcdef";
    const std::size_t end = std::min(bytes.size(), limit);
    std::string out;
    out.reserve(end / 16 * 78 + 80);
    // Each line covers 16 bytes: an 8-digit hex offset, two spaces, each byte as two digits and a
    // space, an extra space after the eighth byte, then the printable bytes between bars. Example:
    // offset 32 prints as 00000020.
    for (std::size_t line = 0; line < end; line += 16) {
        for (int shift = 28; shift >= 0; shift -= 4)
            out += digits[(line >> shift) & 15];
        out += "  ";
        std::string chars;
        for (std::size_t i = line; i < line + 16; ++i) {
            if (i < end) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                out += digits[b >> 4];
                out += digits[b & 15];
                out += ' ';
                // Only 0x20 to 0x7e stand as themselves; every other byte, UTF-8 bytes included,
                // shows as a dot. The output is therefore plain ASCII, and the Latin-1 decoding
                // below keeps it unchanged.
                chars += (b >= 0x20 && b < 0x7f) ? static_cast<char>(b) : '.';
            } else {
                // A short last line is padded with blanks so its character column lines up with
                // the full lines above.
                out += "   ";
            }
            if (i == line + 7)
                out += ' ';
        }
        out += " |" + chars + "|\n";
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

bool TBlobViewForm::LooksLikeText(const std::string& bytes) {
    // Only the first 64 KiB are judged, cut at a character so that a character split at the end
    // does not count as a decoding error. Empty contents pass and count as text.
    const std::size_t length = CutAtCharacter(bytes, 64 * 1024);
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // DEL, and C0 controls other than tab, LF and CR, mark the contents as binary.
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7f)
            return false;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(length)));
    // The control check lets every byte of 0x80 and above through, so the decoder decides whether
    // those bytes form valid UTF-8.
    return !decoder.hasError();
}

bool TBlobViewForm::SaveToFile(const std::string& path) {
    // NULL has nothing to write; the Save button is off in that case.
    if (!contents_)
        return false;
    std::string error;
    if (!WriteFileAtomically(path, *contents_, error)) {
        ui_.showMessage("Kan ikkje skrive " + path + ": " + error);
        return false;
    }
    return true;
}

bool TBlobViewForm::ReplaceFromFile(const std::string& path) {
    PostOutcome outcome;
    try {
        outcome = browser_.replaceCellFromFile(position_, column_, path);
    } catch (const SqlError& e) {
        // A SqlError from the browser is shown to the user, and the window's contents stay as they
        // were.
        ui_.showMessage(e.what());
        return false;
    }
    // The row no longer exists on the server, so the window has nothing left to show and closes
    // itself.
    if (outcome.result == PostResult::RowRemoved) {
        ui_.showMessage(outcome.message);
        close();
        return false;
    }
    // Someone else changed the row: the message is shown and the held contents stay as they were
    // read.
    if (outcome.result == PostResult::RowChanged) {
        ui_.showMessage(outcome.message);
        return false;
    }
    // Reads the cell again so the window shows what was just written, and chooses between text and
    // hex afresh.
    LoadContents();
    return true;
}

void TBlobViewForm::SaveButtonClick() {
    // A cancelled dialog returns an empty path, and then nothing is written or read.
    const QString path = QFileDialog::getSaveFileName(this, "Lagre innhaldet i feltet", QDir::homePath());
    if (!path.isEmpty())
        SaveToFile(S(path));
}

void TBlobViewForm::LoadButtonClick() {
    const QString path = QFileDialog::getOpenFileName(this, "Hent nytt innhald til feltet", QDir::homePath());
    if (!path.isEmpty())
        ReplaceFromFile(S(path));
}

}  // namespace dravn
