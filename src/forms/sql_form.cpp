/*
 * Builds the status window of a directory lookup: a cat drawn at run time above a navy message on
 * the dialog's client panel. The user interaction gets it through a factory, so the window is made
 * only on first need. ShowStatusWindow shows it without making it modal, and SetStatusText paints
 * the new text at once, because the lookup that follows blocks the event loop.
 */
#include "forms/sql_form.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "forms/qt_text.h"
#include "windows/window_placement.h"

namespace dravn {

namespace {

// A sitting green cat seen from the front: head with ears, body and tail.
QPixmap DrawGreenCat(int size) {
    // The transparent fill leaves only the cat visible on the window's background.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(46, 160, 67);
    const qreal s = size;
    QPainterPath cat;
    cat.addEllipse(QRectF(s * 0.22, s * 0.45, s * 0.56, s * 0.5));   // body
    // The ellipses overlap, so the cat shape is merged into one path before filling.
    cat.addEllipse(QRectF(s * 0.28, s * 0.14, s * 0.44, s * 0.38));  // head
    QPainterPath ears;
    ears.moveTo(s * 0.30, s * 0.26);
    ears.lineTo(s * 0.33, s * 0.04);
    ears.lineTo(s * 0.45, s * 0.17);
    ears.closeSubpath();
    ears.moveTo(s * 0.70, s * 0.26);
    ears.lineTo(s * 0.67, s * 0.04);
    ears.lineTo(s * 0.55, s * 0.17);
    ears.closeSubpath();
    // Uniting body, head and ears gives a single outline, so the overlapping shapes fill as one
    // area.
    p.fillPath(cat.united(ears), green);
    // The tail is a stroked curve with a width of 6% of the size and round ends, not a filled
    // shape.
    QPen tail(green, s * 0.06, Qt::SolidLine, Qt::RoundCap);
    p.setPen(tail);
    QPainterPath curl;
    curl.moveTo(s * 0.74, s * 0.86);
    curl.cubicTo(s * 0.95, s * 0.86, s * 0.95, s * 0.6, s * 0.84, s * 0.52);
    p.drawPath(curl);
    // The eyes are filled white discs with no outline, drawn last so that they sit on top of the
    // head.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(s * 0.37, s * 0.28, s * 0.08, s * 0.08));
    p.drawEllipse(QRectF(s * 0.55, s * 0.28, s * 0.08, s * 0.08));
    return pixmap;
}

}  // namespace

TSQLform::TSQLform(WindowContext& context, QWidget* parent) : TDialogForm(context, "SQLform", parent) {
    // Relies on TDialogForm giving ClientPanel a vertical box layout; the body is added to it
    // below.
    auto* client = static_cast<QVBoxLayout*>(ClientPanel->layout());
    auto* body = new QWidget(ClientPanel);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 12, 24, 18);
    column->setSpacing(10);
    GreenCat = new QLabel(body);
    GreenCat->setObjectName("GreenCat");
    GreenCat->setPixmap(DrawGreenCat(96));
    GreenCat->setAlignment(Qt::AlignCenter);
    MessageLabel = new QLabel("Koplar til Brenmoto, vent litt .....", body);
    MessageLabel->setObjectName("MessageLabel");
    MessageLabel->setAlignment(Qt::AlignCenter);
    MessageLabel->setWordWrap(true);
    QFont f = MessageLabel->font();
    f.setPixelSize(16);
    f.setWeight(QFont::Light);
    MessageLabel->setFont(f);
    QPalette navy = MessageLabel->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    MessageLabel->setPalette(navy);
    column->addWidget(GreenCat);
    column->addWidget(MessageLabel, 1);
    client->addWidget(body);
    // The close image is hidden, so this window offers no close control of its own.
    CloseImage->hide();
    // The client area plus a border on each side, giving 537+2·BorderWidth by 278+2·BorderWidth.
    resize(ClientWidth + 2 * BorderWidth, ClientHeight + 2 * BorderWidth);
}

void TSQLform::ShowStatusWindow() {
    EnsureCreated();
    // A window already visible is left as it is, so repeated calls do not raise it again.
    if (!isVisible()) {
        show();
        raise();
    }
}

void TSQLform::SetStatusText(const std::string& text) {
    MessageLabel->setText(Q(text));
    // The lookup blocks the event loop: the window is painted now, not when the loop runs again.
    repaint();
    // Pending events such as paints are handled, but user input is excluded, so no click runs code
    // in the middle of a lookup.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void UseDirectoryStatusWindow(QtUserInteraction& ui, WindowContext& context) {
    // The factory keeps a reference to context, so the context must outlive every use of the
    // factory.
    ui.SetStatusWindowFactory([&context] { return std::make_unique<TSQLform>(context); });
}

}  // namespace dravn
