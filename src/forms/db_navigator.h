// The record navigator of the table browser: a flat row of ten small buttons (first, prior,
// next, last, insert, delete, edit, post, cancel, refresh) with pictures drawn in code and
// Norwegian tooltips. It only reports which button was clicked; the page that owns it moves the
// grid and edits the rows, and says which buttons can be used at the moment.
#pragma once

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <array>

class QToolButton;

namespace dravn {

enum class NavigatorButton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
inline constexpr int kNavigatorButtons = 10;

class TDBNavigator : public QFrame {
    Q_OBJECT
  public:
    TDBNavigator(const QString& name, QWidget* parent);

    QToolButton* Button(NavigatorButton button) const { return buttons_[static_cast<int>(button)]; }
    void SetButtonEnabled(NavigatorButton button, bool enabled);
    // The tooltip of a button.
    static QString Hint(NavigatorButton button);
    // The button's picture, size x size pixels.
    static QPixmap Picture(NavigatorButton button, int size, const QColor& color);

  signals:
    void clicked(dravn::NavigatorButton button);

  private:
    std::array<QToolButton*, kNavigatorButtons> buttons_{};
};

}  // namespace dravn
