/*
 * Builds the screen-position picker, a frameless, always-on-top dialog that places a target window
 * (ResizeForm) on a monitor layout, a fixed resolution, a rotated shape or the saved default
 * frame. TWindowFrameList draws coloured plates holding monitor buttons and layout buttons, each
 * layout button carrying an integer "tag"; a click first applies the layout to ResizeForm and then
 * emits layoutClicked, which TSelectWindowForm uses to decide whether to close. FormPos must be
 * set before FrameResize, so that the picker's own monitor is the one selected and pictured. On
 * X11 the dialog is masked down to its plates, and a mouse grab bridges the gaps between them.
 */
#include "windows/window_picker.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include "windows/dialog.h"
#include "windows/widget_kit.h"

namespace dravn {

namespace {

// The picker's frame and window, and the plates on them (designer geometry, in pixels).
constexpr int kFrameWidth = 347;
constexpr int kFrameHeight = 733;
constexpr int kFormHeight = 731;
// The right part takes the rest of the frame's width: 347 - 170 = 177 px.
constexpr int kLeftPartWidth = 170;
constexpr int kStripHeight = 57;
constexpr int kPlateWidth = 157;
constexpr int kPlateRadius = 10;
// The five layout groups of the right part.
constexpr int kGroupTop = 10;
constexpr int kGroupHeight = 92;
// Each step is a group's height plus a 10 px gap; the five groups span 10 to 10 + 4 * 102 + 92 =
// 510 px, inside the right panel's 733 - 57 = 676 px.
constexpr int kGroupStep = 102;
// The four single buttons of the left part.
constexpr int kSingleTop = kStripHeight + 10;
constexpr int kSingleHeight = 102;
constexpr int kSingleStep = 112;
// Inside a plate: margin and spacing of its buttons.
constexpr int kPlateMargin = 5;
constexpr int kButtonSpacing = 4;

// Designer names of the layout buttons by layout code (-1: the default frame).
struct LayoutButtonName {
    int tag;
    const char* name;
};
// AddLayoutButton looks up the object name here by tag; tag 25 is the dock frame and -1 the
// default frame, and a tag missing from the table leaves the button without an object name.
constexpr LayoutButtonName kLayoutButtonNames[] = {
    {0, "SpeedButton26"},  {1, "SpeedButton15"},  {2, "SpeedButton16"},  {3, "SpeedButton5"},
    {4, "SpeedButton6"},   {5, "SpeedButton24"},  {6, "SpeedButton13"},  {7, "SpeedButton7"},
    {8, "SpeedButton14"},  {9, "SpeedButton18"},  {10, "SpeedButton9"},  {11, "SpeedButton10"},
    {12, "SpeedButton11"}, {13, "SpeedButton12"}, {14, "SpeedButton8"},  {15, "SpeedButton17"},
    {16, "SpeedButton1"},  {17, "SpeedButton4"},  {18, "SpeedButton19"}, {19, "SpeedButton21"},
    {20, "SpeedButton20"}, {21, "SpeedButton2"},  {22, "SpeedButton3"},  {23, "SpeedButton22"},
    {24, "SpeedButton23"}, {25, "SpeedButton27"}, {-1, "SpeedButton25"},
};

// The resolution buttons of the picker window, top to bottom.
struct ResolutionButton {
    const char* name;
    int width;
    int height;
};
// Each entry becomes a button in Panel6 that sizes the target through ResolutionFrame and then
// closes the picker.
constexpr ResolutionButton kResolutions[] = {
    {"Panel4", 1024, 768},
    {"Panel1", 1366, 768},
    {"Panel2", 1600, 900},
    {"Panel3", 1920, 1080},
};

// Colours of the layout pictures: the screen, its edge and the area the layout covers.
const QColor kPictureScreen(224, 224, 208);
const QColor kPictureEdge(64, 64, 48);
const QColor kPictureArea(0x55, 0x6B, 0x2F);

int TagOf(const QObject* button) {
    // A button without the property reads as tag 0, since an invalid QVariant converts to 0.
    return button->property("tag").toInt();
}

QRegion RoundedRegion(const QRect& r) {
    // The rounded rectangle is turned into a polygon region, which is used both for the X11 mask
    // and for the hit test of a returning mouse.
    QPainterPath path;
    path.addRoundedRect(QRectF(r), kPlateRadius, kPlateRadius);
    return QRegion(path.toFillPolygon().toPolygon());
}

QString SizeText(const Rect& r) {
    return QString("%1x%2").arg(r.width).arg(r.height);
}

// A picture of the screen with the area a layout covers filled in, the screen's shape kept.
QPixmap LayoutPicture(const std::optional<Rect>& area, const Rect& screen, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    // A degenerate screen, or an icon under 4 px either way, yields a fully transparent picture.
    if (screen.width <= 0 || screen.height <= 0 || size.width() < 4 || size.height() < 4)
        return pixmap;
    QPainter p(&pixmap);
    // The screen is fitted inside the icon at its own aspect ratio and centred: 1920x1080 in
    // 100x80 gives a 100x56 box at offset (0, 12).
    const QSize box = QSize(screen.width, screen.height).scaled(size, Qt::KeepAspectRatio);
    const QRect boxRect(QPoint((size.width() - box.width()) / 2, (size.height() - box.height()) / 2), box);
    p.fillRect(boxRect, kPictureScreen);
    if (area) {
        // The result is taken as relative to the box's top-left corner and is drawn inside the
        // scaled box.
        const Rect a = PictureArea(*area, screen, box.width(), box.height());
        p.fillRect(QRect(boxRect.left() + a.left, boxRect.top() + a.top, a.width, a.height), kPictureArea);
    }
    p.setPen(kPictureEdge);
    // Shrinking by one pixel keeps the one-pixel outline inside the box instead of on its right
    // and bottom edges.
    p.drawRect(boxRect.adjusted(0, 0, -1, -1));
    return pixmap;
}

}  // namespace

QColor PickerBlue() {
    return QColor(0, 0, 255);
}

Rect ReadWinFrame(const Settings& settings) {
    // The four keys are the same ones Button1Click writes, so the default frame reads back what
    // was last saved.
    return Rect{settings.ReadIniInteger("WinFrameLeft"), settings.ReadIniInteger("WinFrameTop"),
                settings.ReadIniInteger("WinFrameWidth"), settings.ReadIniInteger("WinFrameHeight")};
}

// ---------------------------------------------------------------------------------------------
// TWindowFrameList

TWindowFrameList::TWindowFrameList(WindowContext& context, QWidget* parent)
    : QFrame(parent), context_(context) {
    // The size is fixed to the designer geometry, and the 12 px font is inherited by every child.
    setObjectName("WindowFrameList");
    setFixedSize(kFrameWidth, kFrameHeight);
    FillWith(this, PickerBlue());
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    // Both groups are exclusive by default, so at most one layout button and one monitor button
    // are down at a time.
    layoutGroup_ = new QButtonGroup(this);
    monitorGroup_ = new QButtonGroup(this);

    // Left part: the monitor strip and four single layout buttons.
    Panel4 = new QFrame(this);
    Panel4->setObjectName("Panel4");
    Panel4->setGeometry(0, 0, kLeftPartWidth, kFrameHeight);
    FillWith(Panel4, PickerBlue());

    // The monitor strip plate sits 6 px down and is 51 px high, leaving the rest of the strip as a
    // gap.
    Panel5 = AddPlate(Panel4, QRect(8, 6, kPlateWidth, kStripHeight - 6));
    Panel5->setObjectName("Panel5");
    Label1 = MakeLabel("Label1", "Skjerm nr.", Panel5);
    Label1->setGeometry(8, 3, 80, 20);
    SizeLabel = MakeLabel("SizeLabel", "WxH", Panel5);
    SizeLabel->setGeometry(70, 3, kPlateWidth - 78, 20);
    SizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The four monitor buttons stand 36 px apart, and the tag of each is its zero-based monitor
    // index. A click first moves the target to that whole monitor and then emits monitorClicked.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(Panel5);
        b->setObjectName(QString("M%1").arg(i + 1));
        b->setText(QString::number(i + 1));
        b->setCheckable(true);
        b->setProperty("tag", i);
        b->setGeometry(8 + i * 36, 25, 32, 21);
        b->setCursor(Qt::PointingHandCursor);
        monitorGroup_->addButton(b);
        connect(b, &QToolButton::clicked, this, [this, i] {
            M2Click(i);
            emit monitorClicked(i);
        });
        M[i] = b;
    }
    // This is only the starting state; FrameResize presses the button of the picker's actual
    // monitor.
    M[0]->setChecked(true);

    // The single plates hold tags 0, 5, 25 and -1; at 102 px high they are tall enough for the
    // captioned style.
    const int singleTags[] = {0, 5, 25, -1};
    for (int i = 0; i < 4; ++i) {
        QFrame* plate = AddPlate(Panel4, QRect(8, kSingleTop + i * kSingleStep, kPlateWidth, kSingleHeight));
        AddLayoutButton(plate, singleTags[i],
                        QRect(kPlateMargin, kPlateMargin, kPlateWidth - 2 * kPlateMargin,
                              kSingleHeight - 2 * kPlateMargin));
    }
    // The named members are looked up by tag after the fact, since AddLayoutButton only returns
    // the last button made.
    SpeedButton26 = LayoutButton(0);
    SpeedButton27 = LayoutButton(25);
    SpeedButton25 = LayoutButton(-1);
    SpeedButton27->setText("Dokkvindu");
    SpeedButton25->setText("Solvenkaret");

    // Right part: the task-bar strip and five groups of layout buttons.
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(kLeftPartWidth, 0, kFrameWidth - kLeftPartWidth, kFrameHeight);
    FillWith(Panel1, PickerBlue());

    Panel2 = AddPlate(Panel1, QRect(10, 6, kPlateWidth, kStripHeight - 6));
    Panel2->setObjectName("Panel2");
    // The image's click is passed on as closeImageClicked, which the form turns into close().
    CloseImage = new TImage("CloseImage", Panel2);
    CloseImage->setGeometry(4, 0, 40, 33);
    CloseImage->setPixmap(DrawPicture(Picture::Close, 33, QColor(0x55, 0x6B, 0x2F)));
    ShowTaskbar = new QCheckBox("Vis oppgåvelinja", Panel2);
    ShowTaskbar->setObjectName("ShowTaskbar");
    ShowTaskbar->setGeometry(8, 28, kPlateWidth - 12, 20);
    // The task bar is shown by default, and each toggle redraws every layout picture.
    ShowTaskbar->setChecked(true);
    connect(CloseImage, &TImage::clicked, this, &TWindowFrameList::closeImageClicked);
    // The pictures show the area with or without the task bar.
    connect(ShowTaskbar, &QCheckBox::toggled, this, [this] { DrawPictures(); });

    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName("Panel3");
    Panel3->setGeometry(0, kStripHeight, kFrameWidth - kLeftPartWidth, kFrameHeight - kStripHeight);
    FillWith(Panel3, PickerBlue());
    struct Group {
        int rows;
        int columns;
        std::vector<int> tags;
    };
    // The tags are laid out row-major in each grid; a group with fewer tags than cells, such as
    // the thirds in one row of three, fills only the first cells.
    const Group groups[] = {
        {2, 2, {1, 2, 3, 4}},                          // halves
        {1, 3, {6, 7, 8}},                             // thirds side by side
        {1, 3, {9, 10, 11}},                           // thirds one above the other
        {2, 2, {12, 13, 14, 15}},                      // quarters
        {3, 3, {16, 17, 18, 19, 20, 21, 22, 23, 24}},  // ninths
    };
    for (int i = 0; i < 5; ++i) {
        QFrame* plate = AddPlate(Panel3, QRect(10, kGroupTop + i * kGroupStep, kPlateWidth, kGroupHeight));
        AddLayoutGroup(plate, groups[i].rows, groups[i].columns, groups[i].tags);
    }
    // This runs with the default FormPos; FormShow runs it again once the picker's position is
    // known.
    FrameResize();
}

QFrame* TWindowFrameList::AddPlate(QWidget* parent, const QRect& geometry) {
    auto* plate = new QFrame(parent);
    plate->setGeometry(geometry);
    // The plate's colour comes from the run's colours; each plate is kept so VisibleRegion can
    // unite them.
    FillWith(plate, ToQColor(context_.colors.PickerColor));
    plates_.push_back(plate);
    return plate;
}

void TWindowFrameList::AddLayoutGroup(QWidget* plate, int rows, int columns, const std::vector<int>& tags) {
    const int innerWidth = kPlateWidth - 2 * kPlateMargin;
    const int innerHeight = kGroupHeight - 2 * kPlateMargin;
    // Inner area 147x82; for the 3x3 ninths w = (147 - 8) / 3 = 46 and h = (82 - 8) / 3 = 24, and
    // for the 2x2 groups 71x39. Integer division may leave a few pixels unused on the right or
    // bottom.
    const int w = (innerWidth - (columns - 1) * kButtonSpacing) / columns;
    const int h = (innerHeight - (rows - 1) * kButtonSpacing) / rows;
    for (int i = 0; i < static_cast<int>(tags.size()); ++i) {
        const int row = i / columns, column = i % columns;
        AddLayoutButton(plate, tags[i],
                        QRect(kPlateMargin + column * (w + kButtonSpacing),
                              kPlateMargin + row * (h + kButtonSpacing), w, h));
    }
}

QToolButton* TWindowFrameList::AddLayoutButton(QWidget* parent, int tag, const QRect& geometry) {
    auto* b = new QToolButton(parent);
    // Every entry is scanned and the last match wins; with the table's unique tags, that means at
    // most one name.
    for (const LayoutButtonName& n : kLayoutButtonNames) {
        if (n.tag == tag)
            b->setObjectName(n.name);
    }
    b->setProperty("tag", tag);
    b->setGeometry(geometry);
    b->setCheckable(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    // The four single buttons carry a caption under their picture.
    const bool captioned = geometry.height() > kGroupHeight / 2;
    b->setToolButtonStyle(captioned ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    b->setIconSize(captioned ? QSize(geometry.width() - 16, geometry.height() - 30)
                             : QSize(geometry.width() - 8, geometry.height() - 8));
    layoutGroup_->addButton(b);
    layoutButtons_.push_back(b);
    // The layout is applied before the signal goes out, so the form's handler sees the target
    // already moved.
    connect(b, &QToolButton::clicked, this, [this, tag] {
        SpeedButton5Click(tag);
        emit layoutClicked(tag);
    });
    return b;
}

QToolButton* TWindowFrameList::LayoutButton(int tag) const {
    // A linear search that returns null for an unknown tag.
    for (QToolButton* b : layoutButtons_) {
        if (TagOf(b) == tag)
            return b;
    }
    return nullptr;
}

QRegion TWindowFrameList::VisibleRegion() const {
    QRegion region;
    for (const QFrame* plate : plates_)
        region += RoundedRegion(QRect(plate->mapTo(this, QPoint(0, 0)), plate->size()));
    return region;
}

void TWindowFrameList::FrameResize() {
    // The host is asked for the monitors each time, so a changed monitor set is picked up whenever
    // the picker is shown.
    const auto monitors = context_.host.monitors();
    SizeLabel->setText(SizeText(PrimaryMonitor(monitors).bounds));
    ShowTaskbar->setText("Vis oppgåvelinja");
    SpeedButton26->setText("Full skjerm");
    Label1->setText("Skjerm nr.");
    for (int i = 1; i < 4; ++i)
        M[i]->setEnabled(static_cast<int>(monitors.size()) > i);
    SelectedMonitor = MonitorIndexAt(FormPos, monitors);
    PressMonitorButton(SelectedMonitor);
    DrawPictures();
}

void TWindowFrameList::PressMonitorButton(int index) {
    // M has one button per index from 0 to 3.
    if (index >= 0 && index < static_cast<int>(M.size())) {
        M[index]->setChecked(true);
        return;
    }
    // A fifth monitor or beyond has no button: none is down.
    monitorGroup_->setExclusive(false);
    for (QToolButton* b : M)
        b->setChecked(false);
    monitorGroup_->setExclusive(true);
}

void TWindowFrameList::DrawPictures() {
    const auto monitors = context_.host.monitors();
    const Monitor primary = PrimaryMonitor(monitors);
    // Without monitors the primary's bounds are used, so the list is never indexed when empty.
    const Rect pickerScreen =
        monitors.empty() ? primary.bounds : monitors[MonitorIndexAt(FormPos, monitors)].bounds;
    for (QToolButton* b : layoutButtons_) {
        const int tag = TagOf(b);
        // Tag -1 pictures the saved default frame; every other tag is asked of WindowLayout, and
        // when no area comes back only the empty screen is drawn.
        const std::optional<Rect> area =
            tag < 0 ? std::optional<Rect>(ReadWinFrame(context_.settings))
                    : WindowLayout(tag, pickerScreen, ShowTaskbar->isChecked(), primary);
        // The layouts of a monitor are shown on the picker's monitor; the dock frame and the
        // default frame lie where they lie, so they are shown on the monitor that holds them.
        Rect screen = pickerScreen;
        if ((tag < 0 || tag == 25) && area && !monitors.empty())
            screen = monitors[MonitorIndexOf(*area, monitors)].bounds;
        // The picture is drawn at the icon size AddLayoutButton chose for this button.
        b->setIcon(QIcon(LayoutPicture(area, screen, b->iconSize())));
    }
}

void TWindowFrameList::M2Click(int tag) {
    const auto monitors = context_.host.monitors();
    // When MonitorFrame gives no frame nothing changes, so monitors[tag] is indexed only after it
    // succeeds.
    const std::optional<Rect> r = MonitorFrame(tag, ShowTaskbar->isChecked(), monitors);
    if (!r)
        return;
    SelectedMonitor = tag;
    SizeLabel->setText(SizeText(monitors[tag].bounds));
    if (ResizeForm)
        ResizeForm->setGeometry(r->left, r->top, r->width, r->height);
}

void TWindowFrameList::SpeedButton5Click(int tag) {
    const auto monitors = context_.host.monitors();
    // Always the picker's own monitor, whatever monitor button was pressed before.
    SelectedMonitor = MonitorIndexAt(FormPos, monitors);
    PressMonitorButton(SelectedMonitor);
    // PickerLayout works from the picker's position, so the layout lands on the picker's monitor;
    // with no ResizeForm set, nothing moves.
    const std::optional<Rect> r = PickerLayout(tag, FormPos, ShowTaskbar->isChecked(), monitors);
    if (r && ResizeForm)
        ResizeForm->setGeometry(r->left, r->top, r->width, r->height);
}

// ---------------------------------------------------------------------------------------------
// TSelectWindowForm

TSelectWindowForm::TSelectWindowForm(WindowContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), context_(context) {
    // The blue fill is the colour that FormShow masks out on X11.
    setObjectName("SelectWindowForm");
    setWindowTitle("Vel posisjon på skjerm");
    setFixedSize(kFrameWidth, kFormHeight);
    FillWith(this, PickerBlue());

    // The frame list covers the whole dialog at (0, 0); Panel6 lies over the lower left part,
    // below the single buttons.
    WindowFrameList1 = new TWindowFrameList(context, this);
    WindowFrameList1->setObjectName("WindowFrameList1");
    WindowFrameList1->move(0, 0);

    Panel6 = new QFrame(this);
    Panel6->setObjectName("Panel6");
    Panel6->setGeometry(8, 515, 159, 204);
    Panel6->setFont(WindowFrameList1->font());
    // These are pointers to the member fields, so the loop assigns Panel4, Panel1, Panel2 and
    // Panel3 in the order of kResolutions.
    QPushButton** resolutionButtons[] = {&Panel4, &Panel1, &Panel2, &Panel3};
    int row = 0;
    auto addButton = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, Panel6);
        b->setObjectName(name);
        // Buttons stand 32 px apart; the six of them end at 6 + 5 * 32 + 28 = 194 px, within the
        // 204 px panel.
        b->setGeometry(6, 6 + row * 32, 147, 28);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
        ++row;
        return b;
    };
    for (int i = 0; i < 4; ++i) {
        const ResolutionButton& r = kResolutions[i];
        *resolutionButtons[i] = addButton(r.name, SizeText(Rect{0, 0, r.width, r.height}));
        connect(*resolutionButtons[i], &QPushButton::clicked, this,
                [this, r] { ResolutionClick(r.width, r.height); });
    }
    Panel5 = addButton("Panel5", "Roter 90°");
    Button1 = addButton("Button1", "Lagre som standard");
    connect(Panel5, &QPushButton::clicked, this, [this] { Panel5Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    connect(WindowFrameList1, &TWindowFrameList::closeImageClicked, this, [this] { close(); });
    // By the time this handler runs, the frame list has already applied the layout; here only the
    // picker's closing is decided.
    connect(WindowFrameList1, &TWindowFrameList::layoutClicked, this,
            [this](int tag) { WindowFrameList1SpeedButton5Click(tag); });
    // The monitor buttons leave the picker open.
}

void TSelectWindowForm::SetResizeForm(QWidget* window) {
    // With no target set, every layout, resolution, rotation and save action leaves the geometry
    // alone.
    WindowFrameList1->ResizeForm = window;
}

QRegion TSelectWindowForm::VisibleRegion() const {
    // The frame list's region is moved by its position into the form's coordinates, and Panel6's
    // geometry is already in them.
    return WindowFrameList1->VisibleRegion().translated(WindowFrameList1->pos()) +
           RoundedRegion(Panel6->geometry());
}

void TSelectWindowForm::FormShow() {
    FillWith(Panel6, ToQColor(context_.colors.PickerColor));
    // The position is read here, after ShowWindowPicker has moved the picker and before
    // FrameResize picks the monitor from it.
    WindowFrameList1->FormPos = Point{x(), y()};
    WindowFrameList1->FrameResize();
    Button1->setText("Lagre som standard");
    Panel5->setText("Roter 90°");
    // The blue is the picker's transparent colour. On X11 a window mask (a shaped window) cuts it
    // out, so only the plates show, with or without a compositor.
    if (QGuiApplication::platformName() == "xcb")
        setMask(VisibleRegion());
}

void TSelectWindowForm::FormMouseLeave() {
    // Leave events can still come in while the picker is closing; once it is hidden they are
    // ignored.
    if (!isVisible())
        return;
    // Leaving the dialog's rectangle altogether closes the picker.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        close();
        return;
    }
    // The mouse left a plate for a transparent gap inside the picker. Those gaps belong to the
    // windows below, so the picker hears of the mouse again only through a grab.
    if (!followingMouse_) {
        followingMouse_ = true;
        setMouseTracking(true);
        grabMouse();
    }
}

void TSelectWindowForm::StopFollowingMouse() {
    if (!followingMouse_)
        return;
    followingMouse_ = false;
    releaseMouse();
    setMouseTracking(false);
}

void TSelectWindowForm::mouseMoveEvent(QMouseEvent* event) {
    if (followingMouse_) {
        // While the mouse is grabbed, events come here with positions in the form's coordinates,
        // even over the gaps.
        const QPoint p = event->position().toPoint();
        if (!rect().contains(p)) {
            StopFollowingMouse();
            close();
        } else if (VisibleRegion().contains(p)) {
            StopFollowingMouse();  // back on a plate: its controls take the mouse again
        }
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void TSelectWindowForm::ResolutionClick(int width, int height) {
    // ResolutionFrame chooses the frame for the given size from the current monitors.
    SetTargetBounds(ResolutionFrame(width, height, context_.host.monitors()));
    close();
}

void TSelectWindowForm::Panel5Click() {
    if (QWidget* w = WindowFrameList1->ResizeForm) {
        const QRect g = w->geometry();
        // Width and height are swapped with the top-left corner kept: 800x600 at (10, 20) becomes
        // 600x800 at (10, 20).
        w->setGeometry(g.x(), g.y(), g.height(), g.width());
    }
    close();
}

void TSelectWindowForm::Button1Click() {
    // The target's current geometry becomes the default frame that tag -1 applies later.
    if (QWidget* w = WindowFrameList1->ResizeForm) {
        const QRect g = w->geometry();
        Settings& s = context_.settings;
        s.WriteIniInteger("WinFrameLeft", g.x());
        s.WriteIniInteger("WinFrameHeight", g.height());
        s.WriteIniInteger("WinFrameTop", g.y());
        s.WriteIniInteger("WinFrameWidth", g.width());
    }
    close();
}

void TSelectWindowForm::WindowFrameList1SpeedButton5Click(int tag) {
    // For tag -1 the frame list has already applied PickerLayout; the saved frame is set after it,
    // so the saved frame is what the target keeps.
    if (tag < 0) {
        WindowFrameList1SpeedButton26Click();
        return;
    }
    // The dock frame leaves the picker open; every other layout closes it.
    if (tag != 25)
        close();
}

void TSelectWindowForm::WindowFrameList1SpeedButton26Click() {
    // Applies the saved default frame and closes the picker.
    SetTargetBounds(ReadWinFrame(context_.settings));
    close();
}

void TSelectWindowForm::SetTargetBounds(const Rect& r) {
    // A null target is skipped.
    if (QWidget* w = WindowFrameList1->ResizeForm)
        w->setGeometry(r.left, r.top, r.width, r.height);
}

void TSelectWindowForm::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, as when the window is restored;
    // FormShow runs only when the program itself shows the picker.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TSelectWindowForm::leaveEvent(QEvent* event) {
    // Let FormMouseLeave decide between closing the picker and starting the grab.
    FormMouseLeave();
    QDialog::leaveEvent(event);
}

void TSelectWindowForm::hideEvent(QHideEvent* event) {
    // Releasing on hide keeps the mouse grab from outliving the picker when it closes by any other
    // path.
    StopFollowingMouse();
    QDialog::hideEvent(event);
}

void ShowWindowPicker(WindowContext& context, QWidget& window) {
    // The target window is both the picker's parent and the window it moves.
    TSelectWindowForm picker(context, &window);
    picker.SetResizeForm(&window);
    const QRect g = window.geometry();
    // PickerPosition places the picker from the window's geometry, the picker's size and the
    // monitors.
    const Point at = PickerPosition(Rect{g.x(), g.y(), g.width(), g.height()}, picker.width(),
                                    picker.height(), context.host.monitors());
    picker.move(at.x, at.y);
    // exec blocks until the picker closes; the picker lives on the stack and is destroyed on
    // return.
    picker.exec();
}

}  // namespace dravn
