/*
 * Factory and layout helpers that build the console's controls, each with a fixed object name and
 * uniform sizes, plus helpers for check lists held in a QListWidget. Each Make function creates
 * its widget under the given parent, sets the object name and the standard look, and returns it.
 * Check lists keep their state only in their items: SetCheckItems rebuilds the items as
 * user-checkable, SetAllChecked changes their checks, and ItemTexts and CheckedTexts read the
 * texts back in list order.
 */
#include "windows/widget_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dravn {

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent, bool wrap) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(wrap);
    return label;
}

QPushButton* MakeButton(const QString& name, const QString& text, QWidget* parent, int minWidth) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // All buttons share a minimum height of 36 px; a minWidth of zero or less leaves the width
    // free.
    button->setMinimumHeight(36);
    if (minWidth > 0)
        button->setMinimumWidth(minWidth);
    return button;
}

QLineEdit* MakeEdit(const QString& name, QWidget* parent, bool secret) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Edits share a minimum height of 30 px; secret edits echo masked characters.
    edit->setMinimumHeight(30);
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QListWidget* MakeCheckList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Only one row can be selected at a time, while any number of rows can carry a check.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QPlainTextEdit* MakeMemo(const QString& name, QWidget* parent, const QStringList& lines) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The lines are joined with newlines; an empty list gives an empty memo.
    memo->setPlainText(lines.join('\n'));
    QFont mono("monospace");
    // The TypeWriter hint lets Qt fall back to another fixed-width font when no font named
    // "monospace" is found.
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(13);
    memo->setFont(mono);
    return memo;
}

void AddLabelled(QVBoxLayout* layout, QLabel* label, QWidget* control, int spacing) {
    // The buddy makes a mnemonic in the label's text move the focus to the control.
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
    layout->addSpacing(spacing);
}

QLabel* AddLabelled(QVBoxLayout* layout, const QString& labelName, const QString& caption, QWidget* control) {
    // The label takes the control's parent widget as its own, so the control should already be
    // parented when this is called.
    QLabel* label = MakeLabel(labelName, caption, control->parentWidget());
    AddLabelled(layout, label, control);
    return label;
}

QHBoxLayout* ButtonWithText(QPushButton* button, QLabel* text, int buttonWidth) {
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    button->setFixedWidth(buttonWidth);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The button is aligned to the top, so that when the text wraps onto several lines it grows
    // downward beside the button, and stretch 1 gives the text all the spare width.
    row->addWidget(button, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return row;
}

void KeepSizeWhenHidden(QWidget* widget) {
    QSizePolicy keep = widget->sizePolicy();
    // The policy is copied and changed, so the other size-policy settings of the widget are kept.
    keep.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(keep);
}

void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    // WindowText colours labels and Text colours the text of edits and lists, so the one call
    // serves both kinds of widget.
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget->setPalette(p);
}

std::vector<std::string> ItemTexts(const QListWidget* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

std::vector<std::string> CheckedTexts(const QListWidget* list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

void SetCheckItems(QListWidget* list, const std::vector<std::pair<std::string, bool>>& items) {
    // clear deletes the old items, so any earlier pointers to them become invalid.
    list->clear();
    for (const auto& [name, checked] : items) {
        auto* row = new QListWidgetItem(QString::fromStdString(name), list);
        // The flag is added to the default flags so the user can toggle each check.
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void SetUncheckedItems(QListWidget* list, const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, bool>> items;
    items.reserve(names.size());
    for (const std::string& name : names)
        items.emplace_back(name, false);
    SetCheckItems(list, items);
}

void SetAllChecked(QListWidget* list, bool checked) {
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace dravn
