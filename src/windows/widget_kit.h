// Small helpers that build the controls of the console's windows the same way everywhere:
// named labels, buttons, edits, check lists and read-only memos, a label over its control, and
// the check-list conventions (item texts, checked items, checks set from a list of names).
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace dravn {

// Every control carries the system's name as its object name.
QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent, bool wrap = false);
QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent, int minWidth = 0);
QLineEdit* MakeEdit(const QString& name, QWidget* parent, bool secret = false);
// A list whose items carry check boxes (single selection).
QListWidget* MakeCheckList(const QString& name, QWidget* parent);
// A read-only, unwrapped memo in a fixed-width font holding the lines.
QPlainTextEdit* MakeMemo(const QString& name, QWidget* parent, const QStringList& lines);

// A label above its control, the pair added to the layout with a little space after it.
void AddLabelled(QVBoxLayout* layout, QLabel* label, QWidget* control, int spacing = 4);
// The same with a label made here.
QLabel* AddLabelled(QVBoxLayout* layout, const QString& labelName, const QString& caption, QWidget* control);
// A button with its explanation beside it, the button of a fixed width.
QHBoxLayout* ButtonWithText(QPushButton* button, QLabel* text, int buttonWidth = 300);

// The widget keeps its place in the layout while hidden, so that showing it moves nothing.
void KeepSizeWhenHidden(QWidget* widget);
void SetTextColor(QWidget* widget, const QColor& color);

// ---- Check lists ----
// The item texts in list order, and the checked ones.
std::vector<std::string> ItemTexts(const QListWidget* list);
std::vector<std::string> CheckedTexts(const QListWidget* list);
// Replaces the items with the names and their checks.
void SetCheckItems(QListWidget* list, const std::vector<std::pair<std::string, bool>>& items);
// Replaces the items with the names, all unchecked.
void SetUncheckedItems(QListWidget* list, const std::vector<std::string>& names);
// Checks every item, or none.
void SetAllChecked(QListWidget* list, bool checked);

}  // namespace dravn
