// The small window that shows the contents of one cell of the table browser (a blob above all,
// which the grid shows only by its size), read whole from the server when the window opens. The
// contents are shown as text or as hex, and can be saved to a file or replaced from one (the row is
// written at once, by the browser's exact writing). Large contents are shown in part; saving
// always writes them whole.
#pragma once

#include <cstddef>
#include <string>

#include "mysql/sql_connection.h"
#include "windows/dialog.h"

class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace dravn {

class TableBrowser;
class UserInteraction;

class TBlobViewForm : public TDialogForm {
    Q_OBJECT
  public:
    // The cell at position and column of the browser; its contents are read at once.
    TBlobViewForm(WindowContext& context, UserInteraction& ui, TableBrowser& browser, std::size_t position,
                  std::size_t column, QWidget* parent = nullptr);

    // Reads the contents again from the browser and shows them (as text when they read as text,
    // else as hex).
    void LoadContents();
    void ShowAsText();
    void ShowAsHex();
    // Writes the contents whole to the file; a failure is told to the user. True when written.
    bool SaveToFile(const std::string& path);
    // Replaces the contents with the file's and writes the row; a refusal, a row changed on the
    // server meanwhile or an unreadable file is told to the user. True when written.
    bool ReplaceFromFile(const std::string& path);
    // The buttons: a file dialog, then the two above.
    void SaveButtonClick();
    void LoadButtonClick();

    const SqlValue& Contents() const { return contents_; }

    // At most this many bytes are put into the window.
    static constexpr std::size_t kShownTextBytes = 256 * 1024;
    static constexpr std::size_t kShownHexBytes = 64 * 1024;
    // The bytes as hex lines: offset, 16 bytes in hex, the printable ones as characters.
    static QString HexText(const std::string& bytes, std::size_t limit);
    // True when the first bytes are UTF-8 text without control characters other than tab and
    // line breaks.
    static bool LooksLikeText(const std::string& bytes);

    QLabel* InfoLabel = nullptr;
    QRadioButton* TextButton = nullptr;
    QRadioButton* HexButton = nullptr;
    QPlainTextEdit* ContentsMemo = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* CloseButton = nullptr;

  private:
    void ShowInfo(std::size_t shown);

    UserInteraction& ui_;
    TableBrowser& browser_;
    std::size_t position_;
    std::size_t column_;
    SqlValue contents_;
};

}  // namespace dravn
