// TSQLform: the small status window of a lookup on the directory server. It shows a green cat
// above a centred message while the program connects to the directory, looks the user up and
// fetches the user's settings. It is shown without being modal; the session reaches it through
// the user interaction (showStatusWindow, showStatus, closeStatusWindow).
#pragma once

#include <string>

#include "windows/dialog.h"
#include "windows/qt_user_interaction.h"

namespace dravn {

class TSQLform : public TDialogForm, public StatusWindow {
    Q_OBJECT
  public:
    explicit TSQLform(WindowContext& context, QWidget* parent = nullptr);

    void ShowStatusWindow() override;
    void SetStatusText(const std::string& text) override;

    QLabel* GreenCat = nullptr;
    QLabel* MessageLabel = nullptr;

    static constexpr int ClientWidth = 537;
    static constexpr int ClientHeight = 278;
};

// Gives the user interaction the status window: a TSQLform made when a lookup first needs it.
void UseDirectoryStatusWindow(QtUserInteraction& ui, WindowContext& context);

}  // namespace dravn
