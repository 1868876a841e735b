/*
 * Builds the record navigator: a frameless row of ten auto-raised tool buttons whose icons are
 * painted at run time, each with its own tooltip. The constructor walks the NavigatorButton values
 * in enum order, so kButtonNames, buttons_ and the enum must keep one order. Each click is
 * re-emitted as the clicked signal, carrying the button's enum value. Button and SetButtonEnabled
 * look the widget up by that same integer index. Picture gives every coordinate as a fraction of
 * the pixmap size, so the icons scale to any size.
 */
#include "forms/db_navigator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace dravn {

namespace {

// Pictures are drawn at this size and shown at the same icon size, so Qt does not rescale them.
constexpr int kPictureSize = 16;

// Indexed by the enum's integer value, so the order must match NavigatorButton.
const char* const kButtonNames[kNavigatorButtons] = {
    "FirstButton",  "PriorButton", "NextButton", "LastButton",   "InsertButton",
    "DeleteButton", "EditButton",  "PostButton", "CancelButton", "RefreshButton"};

// A triangle pointing left or right, its point at x.
QPolygonF Triangle(double tipX, double baseX, double top, double bottom) {
    // The tip sits halfway between top and bottom, so a tipX below baseX points left and a tipX
    // above it points right. At size 16, Prior has its tip at 4.48, its base at 11.52 and its
    // middle at 8.
    const double middle = (top + bottom) / 2;
    return QPolygonF({QPointF(tipX, middle), QPointF(baseX, top), QPointF(baseX, bottom)});
}

}  // namespace

QString TDBNavigator::Hint(NavigatorButton button) {
    switch (button) {
        case NavigatorButton::First:
            return "Første rad";
        case NavigatorButton::Prior:
            return "Førre rad";
        case NavigatorButton::Next:
            return "Neste rad";
        case NavigatorButton::Last:
            return "Siste rad";
        case NavigatorButton::Insert:
            return "Set inn ny rad";
        case NavigatorButton::Delete:
            return "Slett rada";
        case NavigatorButton::Edit:
            return "Endre feltet";
        case NavigatorButton::Post:
            return "Lagre endringane i rada";
        case NavigatorButton::Cancel:
            return "Avbryt endringane i rada";
        case NavigatorButton::Refresh:
            return "Les radene på nytt frå tenaren";
    }
    // Reached only for a value outside the named cases, since each case returns; the empty string
    // then gives no tooltip.
    return {};
}

QPixmap TDBNavigator::Picture(NavigatorButton button, int size, const QColor& color) {
    QPixmap pixmap(size, size);
    // The transparent fill lets only the drawn shape show on the raised button.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The arrows share a band from 20% to 80% of the height, which is 3.2 to 12.8 pixels at size
    // 16.
    const double top = s * 0.2;
    const double bottom = s * 0.8;
    // Shapes are filled by default, with no outline and a brush in the given colour; the stroked
    // cases switch to the line pen.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The stroke is an eighth of the size but never under 1.5 pixels: 2.0 at size 16, and 1.5 at
    // size 8 or below.
    QPen line(color, std::max(1.5, s / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (button) {
        case NavigatorButton::First:
            // A bar at the left edge, then a left-pointing triangle whose tip at 0.36 starts just
            // right of the bar's end at 0.32.
            p.drawRect(QRectF(s * 0.2, top, s * 0.12, bottom - top));
            p.drawPolygon(Triangle(s * 0.36, s * 0.8, top, bottom));
            break;
        case NavigatorButton::Prior:
            p.drawPolygon(Triangle(s * 0.28, s * 0.72, top, bottom));
            break;
        case NavigatorButton::Next:
            p.drawPolygon(Triangle(s * 0.72, s * 0.28, top, bottom));
            break;
        case NavigatorButton::Last:
            // Mirrors First: the tip is at 0.64, just left of the bar, which runs from 0.68 to
            // 0.8.
            p.drawPolygon(Triangle(s * 0.64, s * 0.2, top, bottom));
            p.drawRect(QRectF(s * 0.68, top, s * 0.12, bottom - top));
            break;
        case NavigatorButton::Insert:
            // Two crossing bars make a plus; Delete reuses only the horizontal bar as a minus.
            p.drawRect(QRectF(s * 0.42, s * 0.18, s * 0.16, s * 0.64));
            p.drawRect(QRectF(s * 0.18, s * 0.42, s * 0.64, s * 0.16));
            break;
        case NavigatorButton::Delete:
            p.drawRect(QRectF(s * 0.18, s * 0.42, s * 0.64, s * 0.16));
            break;
        case NavigatorButton::Edit: {
            // A pencil lying from the lower left to the upper right.
            p.setPen(line);
            p.setBrush(Qt::NoBrush);
            p.drawLine(QPointF(s * 0.3, s * 0.7), QPointF(s * 0.78, s * 0.22));
            // Pen and brush are reset so the pencil tip is filled without an outline.
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPolygon(QPolygonF(
                {QPointF(s * 0.16, s * 0.84), QPointF(s * 0.24, s * 0.6), QPointF(s * 0.4, s * 0.76)}));
            break;
        }
        case NavigatorButton::Post:
            p.setPen(line);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF(
                {QPointF(s * 0.18, s * 0.52), QPointF(s * 0.42, s * 0.76), QPointF(s * 0.84, s * 0.24)}));
            break;
        case NavigatorButton::Cancel:
            p.setPen(line);
            // drawLine uses only the pen, so the brush left set from the start has no effect here.
            p.drawLine(QPointF(s * 0.24, s * 0.24), QPointF(s * 0.76, s * 0.76));
            p.drawLine(QPointF(s * 0.76, s * 0.24), QPointF(s * 0.24, s * 0.76));
            break;
        case NavigatorButton::Refresh: {
            // Most of a circle with an arrow head at its open end.
            p.setPen(line);
            p.setBrush(Qt::NoBrush);
            const QRectF circle(s * 0.2, s * 0.2, s * 0.6, s * 0.6);
            // Qt counts arc angles in sixteenths of a degree. The arc starts at the top (90
            // degrees) and runs 270 degrees counter-clockwise, leaving the upper-right quarter
            // open. The arrow head at the top points into that gap.
            p.drawArc(circle, 90 * 16, 270 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPolygon(QPolygonF(
                {QPointF(s * 0.5, s * 0.04), QPointF(s * 0.74, s * 0.2), QPointF(s * 0.5, s * 0.36)}));
            break;
        }
    }
    return pixmap;
}

TDBNavigator::TDBNavigator(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (int i = 0; i < kNavigatorButtons; ++i) {
        const auto which = static_cast<NavigatorButton>(i);
        // Navy for most buttons, green for post, dark red for cancel and delete.
        QColor color(0, 0, 128);
        if (which == NavigatorButton::Post)
            color = QColor(0, 128, 0);
        else if (which == NavigatorButton::Cancel || which == NavigatorButton::Delete)
            color = QColor(176, 0, 0);
        auto* button = new QToolButton(this);
        button->setObjectName(kButtonNames[i]);
        button->setAutoRaise(true);
        // The grid keeps the focus (and an open editor) while a button is clicked.
        button->setFocusPolicy(Qt::NoFocus);
        button->setIcon(QIcon(Picture(which, kPictureSize, color)));
        button->setIconSize(QSize(kPictureSize, kPictureSize));
        button->setToolTip(Hint(which));
        button->setFixedSize(26, 24);
        // which is captured by value, so each button's lambda emits its own enum value.
        connect(button, &QToolButton::clicked, this, [this, which] { emit clicked(which); });
        // The slot index equals the enum value, which is what Button relies on.
        buttons_[i] = button;
        row->addWidget(button);
        // A little space between moving, editing and refreshing.
        if (which == NavigatorButton::Last || which == NavigatorButton::Cancel)
            row->addSpacing(6);
    }
}

void TDBNavigator::SetButtonEnabled(NavigatorButton button, bool enabled) {
    Button(button)->setEnabled(enabled);
}

}  // namespace dravn
