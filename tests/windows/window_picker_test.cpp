// The window placement picker: its buttons and what each does to the target window, which
// choices close it, the transparent gaps cut out by the mask, the mouse leaving it, and opening
// it from the sizeable window's maximise picture.
#include "windows/window_picker.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "support/window_fixture.h"
#include "windows/dialog.h"
#include "windows/dialog_sizeable.h"

namespace dravn::test {
namespace {

Rect BoundsOf(const QWidget& w) {
    const QRect g = w.geometry();
    return Rect{g.x(), g.y(), g.width(), g.height()};
}

class PickerTest : public WindowTest {
  protected:
    PickerTest() {
        settings().WriteIniInteger("WinFrameLeft", 10);
        settings().WriteIniInteger("WinFrameTop", 20);
        settings().WriteIniInteger("WinFrameWidth", 1200);
        settings().WriteIniInteger("WinFrameHeight", 800);
        target.setGeometry(100, 100, 800, 600);
        target.show();
    }
    // A picker for the target with its top-left corner at (left, top), shown without a modal loop.
    std::unique_ptr<TSelectWindowForm> Open(int left = 953, int top = 100) {
        auto picker = std::make_unique<TSelectWindowForm>(context);
        picker->SetResizeForm(&target);
        picker->move(left, top);
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
        return picker;
    }

    QWidget target{nullptr, Qt::Window | Qt::FramelessWindowHint};
};

TEST_F(PickerTest, OneMonitorShowsEveryLayoutWithItsPicture) {
    auto picker = Open();
    TWindowFrameList& frame = *picker->WindowFrameList1;
    EXPECT_TRUE(frame.M[0]->isChecked());
    EXPECT_TRUE(frame.M[0]->isEnabled());
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(frame.M[i]->isEnabled()) << "M" << i + 1;
    EXPECT_EQ(frame.SizeLabel->text(), "1920x1080");
    EXPECT_TRUE(frame.ShowTaskbar->isChecked());
    EXPECT_EQ(frame.ShowTaskbar->text(), "Vis oppgåvelinja");
    EXPECT_EQ(frame.SpeedButton26->text(), "Full skjerm");
    EXPECT_EQ(frame.SpeedButton27->text(), "Dokkvindu");
    EXPECT_EQ(frame.SpeedButton25->text(), "Solvenkaret");
    EXPECT_EQ(picker->Panel5->text(), "Roter 90°");
    EXPECT_EQ(picker->Button1->text(), "Lagre som standard");
    EXPECT_EQ(picker->Panel3->text(), "1920x1080");

    // One button for each layout code and for the default frame, each with a picture.
    EXPECT_EQ(frame.LayoutButtons().size(), 27u);
    for (int tag = -1; tag <= 25; ++tag) {
        QToolButton* b = frame.LayoutButton(tag);
        ASSERT_NE(b, nullptr) << tag;
        EXPECT_FALSE(b->icon().isNull()) << tag;
        EXPECT_TRUE(b->isVisibleTo(picker.get())) << tag;
    }
}

TEST_F(PickerTest, PicturesShowTheAreaEachLayoutCovers) {
    host.screens.push_back(FakeHost::MakeMonitor(-1280, 0, 1280, 1024));
    // Whether the picture of a button is filled (in the dark olive of the covered area) at a point
    // given in fractions of the screen drawn in it (its opaque part).
    auto covered = [](QToolButton* b, double x, double y) {
        const QImage img = b->icon().pixmap(b->iconSize()).toImage();
        QRect screen;
        for (int py = 0; py < img.height(); ++py)
            for (int px = 0; px < img.width(); ++px)
                if (img.pixelColor(px, py).alpha() > 0)
                    screen |= QRect(px, py, 1, 1);
        const QPoint at(screen.left() + int(x * screen.width()), screen.top() + int(y * screen.height()));
        return img.pixelColor(at) == QColor(0x55, 0x6B, 0x2F);
    };
    auto picker = Open(-600, 100);  // on the left monitor
    TWindowFrameList& frame = *picker->WindowFrameList1;
    EXPECT_TRUE(covered(frame.LayoutButton(3), 0.25, 0.5));  // left half
    EXPECT_FALSE(covered(frame.LayoutButton(3), 0.75, 0.5));
    EXPECT_TRUE(covered(frame.LayoutButton(14), 0.25, 0.75));  // bottom-left quarter
    EXPECT_FALSE(covered(frame.LayoutButton(14), 0.25, 0.25));
    EXPECT_FALSE(covered(frame.LayoutButton(14), 0.75, 0.75));
    EXPECT_TRUE(covered(frame.LayoutButton(24), 0.8, 0.8));  // bottom-right ninth
    EXPECT_FALSE(covered(frame.LayoutButton(24), 0.5, 0.5));
    // The dock frame and the default frame lie on the primary monitor and are shown there.
    EXPECT_TRUE(covered(frame.SpeedButton27, 0.3, 0.3));
    EXPECT_FALSE(covered(frame.SpeedButton27, 0.5, 0.8));
    EXPECT_TRUE(covered(frame.SpeedButton25, 0.5, 0.5));
}

TEST_F(PickerTest, EachChoiceChangesTheTargetAndClosesUnlessItIsAMonitorOrTheDockFrame) {
    struct Case {
        const char* what;
        std::function<void(TSelectWindowForm&)> choose;
        Rect expected;
        bool staysOpen;
    };
    auto layout = [](int tag) {
        return [tag](TSelectWindowForm& p) { p.WindowFrameList1->LayoutButton(tag)->click(); };
    };
    const Case cases[] = {
        {"right half keeping the task bar", layout(4), {960, 0, 960, 1040}, false},
        {"whole monitor without the task bar",
         [](TSelectWindowForm& p) {
             p.WindowFrameList1->ShowTaskbar->setChecked(false);
             p.WindowFrameList1->SpeedButton26->click();
         },
         {0, 0, 1920, 1080},
         false},
        {"centred", layout(5), {240, 130, 1440, 780}, false},
        {"top-left ninth", layout(16), {0, 0, 640, 346}, false},
        {"bottom third", layout(11), {0, 692, 1920, 346}, false},
        {"dock frame", layout(25), {0, 0, 1024, 640}, true},
        {"default frame", layout(-1), {10, 20, 1200, 800}, false},
        {"monitor 1",
         [](TSelectWindowForm& p) { p.WindowFrameList1->M[0]->click(); },
         {0, 0, 1920, 1040},
         true},
        {"1024x768", [](TSelectWindowForm& p) { p.Panel4->click(); }, {0, 0, 1024, 768}, false},
        {"1366x768", [](TSelectWindowForm& p) { p.Panel1->click(); }, {0, 0, 1366, 768}, false},
        {"1600x900", [](TSelectWindowForm& p) { p.Panel2->click(); }, {0, 0, 1600, 900}, false},
        {"1920x1080", [](TSelectWindowForm& p) { p.Panel3->click(); }, {0, 0, 1920, 1080}, false},
        {"rotate", [](TSelectWindowForm& p) { p.Panel5->click(); }, {100, 100, 600, 800}, false},
        {"close picture",
         [](TSelectWindowForm& p) { QTest::mouseClick(p.WindowFrameList1->CloseImage, Qt::LeftButton); },
         {100, 100, 800, 600},
         false},
    };
    for (const Case& c : cases) {
        target.setGeometry(100, 100, 800, 600);
        auto picker = Open();
        c.choose(*picker);
        EXPECT_EQ(BoundsOf(target), c.expected) << c.what;
        EXPECT_EQ(picker->isVisible(), c.staysOpen) << c.what;
    }
}

TEST_F(PickerTest, SaveAsDefaultStoresTheTargetsBoundsForTheDefaultFrameButton) {
    target.setGeometry(30, 40, 1000, 700);
    auto picker = Open();
    picker->Button1->click();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(ReadWinFrame(settings()), (Rect{30, 40, 1000, 700}));

    target.setGeometry(0, 0, 500, 500);
    Open()->WindowFrameList1->SpeedButton25->click();
    EXPECT_EQ(BoundsOf(target), (Rect{30, 40, 1000, 700}));
}

TEST_F(PickerTest, MonitorButtonsMoveToThatMonitorAndLayoutsFollowThePickersMonitor) {
    host.screens = {FakeHost::MakeMonitor(0, 0, 1920, 1080, 40), FakeHost::MakeMonitor(-1280, 0, 1280, 1024),
                    FakeHost::MakeMonitor(1920, 0, 1024, 768), FakeHost::MakeMonitor(2944, 0, 800, 600)};
    auto picker = Open();
    TWindowFrameList& frame = *picker->WindowFrameList1;
    for (QToolButton* m : frame.M)
        EXPECT_TRUE(m->isEnabled());
    EXPECT_TRUE(frame.M[0]->isChecked());

    frame.M[1]->click();
    EXPECT_EQ(BoundsOf(target), (Rect{-1280, 0, 1280, 984}));  // less the primary's task bar
    EXPECT_EQ(frame.SizeLabel->text(), "1280x1024");
    EXPECT_TRUE(frame.M[1]->isChecked());
    EXPECT_TRUE(picker->isVisible());

    frame.ShowTaskbar->setChecked(false);
    frame.M[3]->click();
    EXPECT_EQ(BoundsOf(target), (Rect{2944, 0, 800, 600}));
    EXPECT_EQ(frame.SelectedMonitor, 3);
    EXPECT_TRUE(picker->isVisible());

    // A layout goes to the picker's monitor, not to the one chosen last.
    frame.LayoutButton(3)->click();
    EXPECT_EQ(BoundsOf(target), (Rect{0, 0, 960, 1080}));
    EXPECT_EQ(frame.SelectedMonitor, 0);
    EXPECT_FALSE(picker->isVisible());

    // A picker on the left monitor starts with M2 down and places the window there.
    auto onLeft = Open(-600, 100);
    EXPECT_TRUE(onLeft->WindowFrameList1->M[1]->isChecked());
    onLeft->WindowFrameList1->LayoutButton(4)->click();
    EXPECT_EQ(BoundsOf(target), (Rect{-640, 0, 640, 984}));
}

TEST_F(PickerTest, OnlyThePlatesAreShownTheBlueBetweenThemIsCutOut) {
    auto picker = Open();
    const QRegion mask = picker->VisibleRegion();
    // Every control lies on a plate.
    for (QWidget* w : picker->findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(w) || w == picker->WindowFrameList1->CloseImage ||
            w == picker->WindowFrameList1->SizeLabel) {
            const QPoint centre = w->mapTo(picker.get(), w->rect().center());
            EXPECT_TRUE(mask.contains(centre)) << w->objectName().toStdString();
        }
    }
    const QPoint gaps[] = {
        {172, 300},  // between the left and the right column
        {250, 163},  // between two layout groups
        {250, 650},  // below the layout groups
        {80, 510},   // above the resolution buttons
        {181, 68},   // the rounded corner of a layout group
        {2, 2},      // the picker's own corner
    };
    for (const QPoint& p : gaps)
        EXPECT_FALSE(mask.contains(p)) << p.x() << ", " << p.y();
    // The picker's blue shows nowhere on a plate.
    const QImage shown = picker->grab().toImage();
    for (const QRect& r : mask)
        for (const QPoint& p : {r.topLeft(), r.center(), r.bottomRight()})
            EXPECT_NE(shown.pixelColor(p), PickerBlue()) << p.x() << ", " << p.y();
}

TEST_F(PickerTest, LeavingThePickerClosesItAGapInsideDoesNot) {
    auto picker = Open();
    const QPoint origin = picker->pos();
    QCursor::setPos(origin + QPoint(250, 20));  // on the task-bar plate
    QCoreApplication::processEvents();

    // Onto the transparent gap between two layout groups: still inside the picker.
    QCursor::setPos(origin + QPoint(250, 163));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(picker.get(), &leave);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(QWidget::mouseGrabber(), picker.get());
    // Back on a plate: its controls have the mouse again.
    QTest::mouseMove(picker.get(), QPoint(250, 120));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_TRUE(picker->isVisible());

    // From the gap out of the picker.
    QCoreApplication::sendEvent(picker.get(), &leave);
    QTest::mouseMove(picker.get(), QPoint(400, 163));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(BoundsOf(target), (Rect{100, 100, 800, 600}));

    // Straight out over the edge.
    auto again = Open();
    QCursor::setPos(again->pos() + QPoint(250, 20));
    QCoreApplication::processEvents();
    QCursor::setPos(again->pos() + QPoint(-50, 20));
    QCoreApplication::processEvents();
    EXPECT_FALSE(again->isVisible());
}

TEST_F(PickerTest, TheMaximisePictureOpensThePickerBesideTheWindow) {
    settings().WriteIniInteger("s_SetupNewWindow", 3);  // the window stays where it was stored
    settings().WriteIniInteger("MainForm_LEFT", 100);
    settings().WriteIniInteger("MainForm_TOP", 500);
    settings().WriteIniInteger("MainForm_WIDTH", 1200);
    settings().WriteIniInteger("MainForm_HEIGHT", 500);
    settings().WriteIniInteger("MainForm_SIZED", 1);
    context.showWindowPicker = [this](QWidget& w) { ShowWindowPicker(context, w); };
    TDialogSizeableForm form(context, "MainForm");
    form.show();
    ASSERT_EQ(form.Bounds(), (Rect{100, 500, 1200, 500}));

    QPoint pickerAt;
    OnModal([&](QWidget* modal) {
        auto* picker = qobject_cast<TSelectWindowForm*>(modal);
        ASSERT_NE(picker, nullptr);
        pickerAt = picker->pos();
        picker->WindowFrameList1->LayoutButton(3)->click();
    });
    QTest::mouseClick(form.MaxWindowImage, Qt::LeftButton);
    // Right edges meet; pulled up to fit on the 1080-pixel screen.
    EXPECT_EQ(pickerAt, QPoint(1300 - 347, 1080 - 731));
    EXPECT_EQ(form.Bounds(), (Rect{0, 0, 960, 1040}));
    EXPECT_EQ(form.IsSized, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace dravn::test
