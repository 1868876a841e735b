// A window with a message and a text the person can select and copy but not change, such as a
// password shown only once: the text stands selected in a read-only field, so Ctrl+C copies it,
// and "Kopier" puts it on the clipboard.
#pragma once

#include <QString>

#include "windows/dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace dravn {

class TCopyableTextForm : public TDialogForm {
    Q_OBJECT
  public:
    TCopyableTextForm(WindowContext& context, const QString& message, const QString& copyable,
                      const QString& caption, QWidget* parent = nullptr);

    QLabel* lMessage = nullptr;
    QLineEdit* eText = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* OkButton = nullptr;

  protected:
    void FormShow() override;
};

}  // namespace dravn
