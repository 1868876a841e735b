// Position and size rules of the framework windows, on plain rectangles.
#include "windows/window_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dravn {
namespace {

// The task bar is always taken off the bottom: the work area keeps the monitor's left, top and
// width and loses `taskbar` pixels of height, so (0, 0, 1920, 1080, 40) gives a 1920 x 1040 work
// area.
Monitor MakeMonitor(int left, int top, int width, int height, int taskbar = 0) {
    return Monitor{{left, top, width, height}, {left, top, width, height - taskbar}};
}

// One 1920 x 1080 monitor at the origin with a 40-pixel task bar.
const std::vector<Monitor> kOne{MakeMonitor(0, 0, 1920, 1080, 40)};
// The cases below show how the restore check uses these values: a stored left up to 1920 - 100 =
// 1820 and a stored top up to 1080 - 30 = 1050 are kept. A left below the third value is replaced.
const DesktopExtents kOneExtents{1920, 1080, 0, 0};
// The same primary with a 1280 x 1024 monitor to its left.
const std::vector<Monitor> kTwo{MakeMonitor(0, 0, 1920, 1080, 40), MakeMonitor(-1280, 0, 1280, 1024)};
// The third value, -1280, is the left edge of the left monitor, so stored lefts down to it pass
// the check.
const DesktopExtents kTwoExtents{1920, 1080, -1280, 0};

TEST(RestoreDialogPosition, TableOfCases) {
    const Rect size{0, 0, 400, 300};
    struct Case {
        const char* what;
        StoredPosition stored;
        bool adjust;
        bool ctrlShift;
        const std::vector<Monitor>* monitors;
        DesktopExtents extents;
        Placement expected;
    };
    // Every centred result is (1920 - 400) / 2 = 760 and (1040 - 300) / 2 = 370, centred on the
    // work area and not on the full screen. The second Placement value is 1 only when the stored
    // position was used.
    const Case cases[] = {
        {"no stored position: centred on the work area",
         {0, 0, 0},
         true,
         false,
         &kOne,
         kOneExtents,
         {{760, 370, 400, 300}, 0}},
        {"_SIZED other than 1 is no stored position",
         {100, 100, 2},
         true,
         false,
         &kOne,
         kOneExtents,
         {{760, 370, 400, 300}, 0}},
        {"stored position restored", {120, 45, 1}, true, false, &kOne, kOneExtents, {{120, 45, 400, 300}, 1}},
        {"left at MaxWidth - 100 kept",
         {1820, 10, 1},
         true,
         false,
         &kOne,
         kOneExtents,
         {{1820, 10, 400, 300}, 1}},
        {"left one beyond replaced by the monitor's left",
         {1821, 10, 1},
         true,
         false,
         &kOne,
         kOneExtents,
         {{0, 10, 400, 300}, 1}},
        {"top at MaxHeight - 30 kept",
         {10, 1050, 1},
         true,
         false,
         &kOne,
         kOneExtents,
         {{10, 1050, 400, 300}, 1}},
        {"top one beyond replaced by the monitor's top",
         {10, 1051, 1},
         true,
         false,
         &kOne,
         kOneExtents,
         {{10, 0, 400, 300}, 1}},
        {"left before MinLeft replaced",
         {-5, 10, 1},
         true,
         false,
         &kOne,
         kOneExtents,
         {{0, 10, 400, 300}, 1}},
        {"NotAdjustWindowToScreen uses the stored edges as they are",
         {-5000, -3000, 1},
         false,
         false,
         &kOne,
         kOneExtents,
         {{-5000, -3000, 400, 300}, 1}},
        {"a monitor to the left makes negative edges valid",
         {-1200, 10, 1},
         true,
         false,
         &kTwo,
         kTwoExtents,
         {{-1200, 10, 400, 300}, 1}},
        {"Ctrl+Shift ignores the stored position",
         {120, 45, 1},
         true,
         true,
         &kOne,
         kOneExtents,
         {{760, 370, 400, 300}, 0}},
    };
    // SCOPED_TRACE tags any failure with the case's description, because one test runs the whole
    // table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each edge is checked on its own: one out-of-range edge is replaced by the monitor's edge
        // while the other stays as stored.
        EXPECT_EQ(RestoreDialogPosition(size, c.stored, c.adjust, c.ctrlShift, c.extents, *c.monitors),
                  c.expected);
    }
}

TEST(CenterInWorkArea, HalvesTruncateAndFollowTheWorkAreaOrigin) {
    // Only the sizes count, and the input's own left and top (5, 5) are ignored: (1921 - 401) / 2
    // = 760 and (1041 - 301) / 2 = 370.
    EXPECT_EQ(CenterInWorkArea({5, 5, 401, 301}, {0, 0, 1921, 1041}), (Rect{760, 370, 401, 301}));
    // A panel at the top of the screen moves the work area down; the window is centred in it.
    EXPECT_EQ(CenterInWorkArea({0, 0, 400, 300}, {0, 32, 1920, 1048}), (Rect{760, 406, 400, 300}));
}

TEST(MonitorIndexOf, CentreDecidesAndOutsideTakesTheNearest) {
    // Centre x = -700 + 200 = -500 lies on the left monitor, index 1.
    EXPECT_EQ(MonitorIndexOf({-700, 100, 400, 300}, kTwo), 1);
    EXPECT_EQ(MonitorIndexOf({-300, 100, 400, 300}, kTwo), 1);  // centre at x = -100: second monitor
    // Centre x = 100 lies on the primary.
    EXPECT_EQ(MonitorIndexOf({-100, 100, 400, 300}, kTwo), 0);
    // Centre x = 2700 is off both monitors, and the primary is the nearer one.
    EXPECT_EQ(MonitorIndexOf({2500, 100, 400, 300}, kTwo), 0);
    EXPECT_EQ(MonitorIndexOf({-5000, 100, 400, 300}, kTwo), 1);
    // With an empty monitor list the result falls back to index 0.
    EXPECT_EQ(MonitorIndexOf({0, 0, 10, 10}, {}), 0);
}

// The current placement supplies the position. Which size applies depends on the stored flag, on
// Ctrl+Shift and on the default frame.
TEST(RestoreSizeableSize, TableOfCases) {
    const Rect workArea{0, 0, 1920, 1040};
    const Placement restored{{100, 50, 400, 300}, 1};
    const Placement centred{{760, 370, 400, 300}, 0};
    struct Case {
        const char* what;
        Placement current;
        StoredSize stored;
        bool ctrlShift;
        Rect winFrame;
        Placement expected;
    };
    const Case cases[] = {
        {"stored size restored",
         restored,
         {1200, 800, 1},
         false,
         {0, 0, 1920, 1040},
         {{100, 50, 1200, 800}, 1}},
        {"not sized: the default frame",
         centred,
         {1200, 800, 0},
         false,
         {10, 20, 1000, 700},
         {{10, 20, 1000, 700}, 0}},
        {"frame height 55 or less: the rest of the work area",
         centred,
         {},
         false,
         {10, 40, 1000, 55},
         {{10, 40, 1000, 1000}, 0}},
        {"frame width 200 or less: the rest of the work area",
         centred,
         {},
         false,
         {20, 40, 200, 600},
         {{20, 40, 1900, 600}, 0}},
        {"stored width below 200 becomes 400, height below 55 becomes 200",
         restored,
         {199, 54, 1},
         false,
         {0, 0, 1920, 1040},
         {{100, 50, 400, 200}, 1}},
        {"sized with no size keys (both 0)",
         restored,
         {0, 0, 1},
         false,
         {0, 0, 1920, 1040},
         {{100, 50, 400, 200}, 1}},
        {"Ctrl+Shift keeps the design size", centred, {1200, 800, 1}, true, {0, 0, 1920, 1040}, centred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The work area is the same for every row; only the rows with a too-small default frame
        // use it.
        EXPECT_EQ(RestoreSizeableSize(c.current, c.stored, c.ctrlShift, c.winFrame, workArea), c.expected);
    }
}

// Only two rectangles count as filling: the work area exactly, or the same rectangle at the full
// monitor height of 1080. A one-pixel change in any value fails.
TEST(FillsWorkArea, OnlyTheExactWorkAreaOrTheFullScreenHeight) {
    const Monitor primary = MakeMonitor(0, 0, 1920, 1080, 40);
    EXPECT_TRUE(FillsWorkArea({0, 0, 1920, 1040}, primary));
    EXPECT_TRUE(FillsWorkArea({0, 0, 1920, 1080}, primary));
    EXPECT_FALSE(FillsWorkArea({1, 0, 1920, 1040}, primary));  // moved by one pixel
    EXPECT_FALSE(FillsWorkArea({0, 1, 1920, 1040}, primary));
    EXPECT_FALSE(FillsWorkArea({0, 0, 1919, 1040}, primary));
    EXPECT_FALSE(FillsWorkArea({0, 0, 1920, 1000}, primary));
}

TEST(ToggleWorkArea, FirstFillsTheWorkAreaSecondReturnsToTheDefaultFrame) {
    const Rect workArea{0, 0, 1920, 1040};
    const Rect frame{100, 100, 1200, 800};
    // The first call ignores the window's bounds and fills the work area.
    F11Toggle first = ToggleWorkArea({300, 200, 800, 600}, workArea, frame);
    EXPECT_EQ(first.rect, workArea);
    EXPECT_FALSE(first.toDefaultFrame);
    // A window that already fills the work area goes back to the default frame, and toDefaultFrame
    // reports that.
    F11Toggle second = ToggleWorkArea(first.rect, workArea, frame);
    EXPECT_EQ(second.rect, frame);
    EXPECT_TRUE(second.toDefaultFrame);
    // When the default frame is the work area itself, F11 on a window filling it changes nothing.
    EXPECT_EQ(ToggleWorkArea(workArea, workArea, workArea).rect, workArea);
}

// The first argument is the s_SetupNewWindow mode. The cases cover the values 0 to 3 against one
// monitor.
TEST(PlaceOnShow, BySetupNewWindow) {
    const Rect frame{100, 50, 1200, 800};
    const Rect fits{300, 200, 800, 600};
    const Rect beyond{1500, 200, 800, 600};  // right edge 2300 > 1920

    // Mode 0 ignores both rectangles and uses the 1024 x 640 dock frame at the origin. It leaves
    // IsSized unset.
    ShowPlacement dock = PlaceOnShow(0, fits, frame, kOne);
    EXPECT_EQ(dock.rect, (Rect{0, 0, 1024, 640}));
    EXPECT_FALSE(dock.IsSized.has_value());

    // Mode 1 replaces a window reaching off the monitor with the default frame, and also sets
    // IsSized to 0 and makeNormal.
    ShowPlacement outside = PlaceOnShow(1, beyond, frame, kOne);
    EXPECT_EQ(outside.rect, frame);
    EXPECT_EQ(outside.IsSized, 0);
    EXPECT_TRUE(outside.makeNormal);
    ShowPlacement inside = PlaceOnShow(1, fits, frame, kOne);
    EXPECT_EQ(inside.rect, fits);
    EXPECT_FALSE(inside.IsSized.has_value());

    // Mode 2 keeps the frame's right edge at 1300, its top and its height, and moves the left to
    // 210, so the width becomes 1300 - 210 = 1090.
    EXPECT_EQ(PlaceOnShow(2, fits, frame, kOne).rect, (Rect{210, 50, 1090, 800}));
    // Mode 3 keeps the window as it is, even past the monitor's right edge.
    EXPECT_EQ(PlaceOnShow(3, beyond, frame, kOne).rect, beyond);
}

TEST(DragAndResize, HeaderTextAndStripsChangeOneDimension) {
    EXPECT_EQ(DragHeaderText(120, 45), "120x45");
    // Negative coordinates print with their sign and no padding.
    EXPECT_EQ(DragHeaderText(-1280, 0), "-1280x0");
    const Rect w{10, 10, 800, 600};
    // The width or height grows by the first point less the second, and only for the strips
    // flagged. Corner: 806 = 800 + (10 - 4) and 597 = 600 + (2 - 5).
    EXPECT_EQ(ResizeBy(w, true, false, {30, 7}, {0, 0}), (Rect{10, 10, 830, 600}));  // right strip
    EXPECT_EQ(ResizeBy(w, false, true, {30, 7}, {0, 0}), (Rect{10, 10, 800, 607}));  // bottom strip
    EXPECT_EQ(ResizeBy(w, true, true, {10, 2}, {4, 5}), (Rect{10, 10, 806, 597}));   // corner
}

TEST(PlaceYesNo, CentredAndKeptAwayFromTheEdges) {
    const Rect desktop{0, 0, 1920, 1080};
    // With no owner rectangle the dialog is centred on the desktop. With one, the halves truncate:
    // 100 + 401 / 2 = 300 and 100 + 301 / 2 = 250.
    EXPECT_EQ(YesNoCentre(std::nullopt, desktop), (Point{960, 540}));
    EXPECT_EQ(YesNoCentre(Rect{100, 100, 401, 301}, desktop), (Point{300, 250}));
    // The dialog is centred on the point: 960 - 812 / 2 = 554 and 540 - 267 / 2 = 407.
    EXPECT_EQ(PlaceYesNo(812, 267, {960, 540}, desktop), (Rect{554, 407, 812, 267}));
    // A centre near the top-left would put the dialog off the desktop, so it is held 20 pixels in
    // from both edges.
    EXPECT_EQ(PlaceYesNo(812, 267, {30, 10}, desktop), (Rect{20, 20, 812, 267}));
    // 1900 - 406 would end at 2306, so the dialog is pulled left until its right edge meets the
    // desktop's: 1920 - 812 = 1108.
    EXPECT_EQ(PlaceYesNo(812, 267, {1900, 540}, desktop), (Rect{1108, 407, 812, 267}));
    // A desktop reaching left of the primary monitor keeps a dialog on the left monitor.
    EXPECT_EQ(PlaceYesNo(812, 267, {-640, 540}, {-1280, 0, 3200, 1080}), (Rect{-1046, 407, 812, 267}));
}

// The placement picker (347 x 731) and its buttons.
constexpr int kPickerWidth = 347;
// A picker this tall fits a 1080-pixel screen only with its top at 349 or above.
constexpr int kPickerHeight = 731;

// The picker's right edge meets the window's: for a window from 100 to 1300, 1300 - 347 = 953. It
// is then moved onto the monitor that holds the window, and up if its bottom would overflow.
TEST(PickerPosition, RightEdgesMeetAndThePickerStaysOnTheWindowsMonitor) {
    // A second 1920 x 1080 monitor below the primary one.
    const std::vector<Monitor> stacked{MakeMonitor(0, 0, 1920, 1080, 40), MakeMonitor(0, 1080, 1920, 1080)};
    struct Case {
        const char* what;
        Rect window;
        const std::vector<Monitor>* monitors;
        Point expected;
    };
    // In the cases, -547 = -200 - 347 on the left monitor, whose bottom is 1024, so the top is
    // 1024 - 731 = 293. The narrow window gives 200 - 347 = -147, which is clamped to 0. The wide
    // window gives 1853, which is clamped to 1920 - 347 = 1573.
    const Case cases[] = {
        {"fits beside the window's right edge", {100, 100, 1200, 800}, &kOne, {953, 100}},
        {"pulled up near the bottom", {100, 500, 1200, 500}, &kOne, {953, 1080 - 731}},
        {"exactly fitting is not pulled up", {100, 349, 1200, 500}, &kOne, {953, 349}},
        {"on the left monitor its own bottom counts", {-1200, 600, 1000, 400}, &kTwo, {-547, 1024 - 731}},
        {"a monitor below the primary is not left for the primary",
         {100, 1200, 1000, 800},
         &stacked,
         {753, 1200}},
        {"pulled up on the lower monitor", {100, 1700, 1000, 300}, &stacked, {753, 2160 - 731}},
        {"a narrow window at the left edge keeps the picker on the monitor",
         {0, 100, 200, 500},
         &kOne,
         {0, 100}},
        {"a window reaching beyond the right edge", {1800, 100, 400, 300}, &kOne, {1920 - 347, 100}},
        {"a window above the top", {100, -50, 1200, 800}, &kOne, {953, 0}},
        {"no monitor: a 1024 x 768 screen", {100, 100, 600, 400}, nullptr, {353, 768 - 731}},
    };
    // Rows with no monitor list pass this empty vector. The function then assumes a 1024 x 768
    // screen: 700 - 347 = 353 and 768 - 731 = 37.
    const std::vector<Monitor> none;
    for (const Case& c : cases) {
        const Point p =
            PickerPosition(c.window, kPickerWidth, kPickerHeight, c.monitors ? *c.monitors : none);
        EXPECT_EQ(p, c.expected) << c.what << ": got " << p.x << ", " << p.y;
    }
    // A monitor smaller than the picker: the top-left corner (the close picture) stays on it.
    EXPECT_EQ(PickerPosition({0, 0, 800, 600}, kPickerWidth, kPickerHeight, {MakeMonitor(0, 0, 800, 600)}),
              (Point{453, 0}));
}

// The monitor comes from the picker's point, not from the window's. keepTaskbar takes the
// primary's 40-pixel task bar off that monitor even when it is not the primary.
TEST(PickerLayout, TheMonitorUnderThePickerDecides) {
    const Point onPrimary{953, 100};
    const Point onLeft{-547, 293};
    struct Case {
        int code;
        Point picker;
        bool keepTaskbar;
        std::optional<Rect> expected;
    };
    // For code 24 the left monitor's work area is 1280 x 984, split into thirds: 1280 / 3 = 426
    // and 984 / 3 = 328, and the last cell starts at twice each. Codes -1 and 26 give no rectangle
    // here.
    const Case cases[] = {
        {4, onPrimary, true, Rect{960, 0, 960, 1040}},
        {4, onLeft, true, Rect{-640, 0, 640, 984}},  // the primary's task bar is kept on every monitor
        {0, onLeft, false, Rect{-1280, 0, 1280, 1024}},
        {0, {-5000, 40}, false, Rect{-1280, 0, 1280, 1024}},  // nearest monitor
        {0, {1919, 1079}, false, Rect{0, 0, 1920, 1080}},
        {0, {1920, 0}, false, Rect{0, 0, 1920, 1080}},  // just beyond the primary: still nearest to it
        {24, onLeft, true, Rect{-1280 + 2 * 426, 2 * 328, 426, 328}},
        {25, onLeft, true, Rect{0, 0, 1024, 640}},  // the dock frame is on no particular monitor
        {-1, onPrimary, true, std::nullopt},
        {26, onPrimary, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickerLayout(c.code, c.picker, c.keepTaskbar, kTwo), c.expected)
            << "code " << c.code << " at " << c.picker.x << ", " << c.picker.y;
}

TEST(MonitorFrame, WholeMonitorLessThePrimaryTaskbar) {
    // The index picks the monitor. With the task bar kept, the primary's 40 pixels come off every
    // monitor's height: 1024 - 40 = 984 on the left monitor.
    EXPECT_EQ(MonitorFrame(0, true, kTwo), (Rect{0, 0, 1920, 1040}));
    EXPECT_EQ(MonitorFrame(1, true, kTwo), (Rect{-1280, 0, 1280, 984}));
    EXPECT_EQ(MonitorFrame(1, false, kTwo), (Rect{-1280, 0, 1280, 1024}));
    // An index outside the list, negative or past its end, or an empty list, gives no rectangle.
    EXPECT_EQ(MonitorFrame(2, true, kTwo), std::nullopt);
    EXPECT_EQ(MonitorFrame(-1, true, kTwo), std::nullopt);
    EXPECT_EQ(MonitorFrame(0, true, {}), std::nullopt);
}

// The frame starts at the smallest left and the smallest top over all monitors, even when no
// single monitor has that corner. Here the corner is (0, 0) from 0 and 200 on one side and 1280
// and 0 on the other.
TEST(ResolutionFrame, AtTheDesktopsTopLeftCorner) {
    EXPECT_EQ(ResolutionFrame(1920, 1080, kOne), (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(ResolutionFrame(1366, 768, kTwo), (Rect{-1280, 0, 1366, 768}));
    EXPECT_EQ(ResolutionFrame(1024, 768, {MakeMonitor(0, 200, 1280, 800), MakeMonitor(1280, 0, 1024, 768)}),
              (Rect{0, 0, 1024, 768}));
    // No monitors puts the frame at the origin.
    EXPECT_EQ(ResolutionFrame(1024, 768, {}), (Rect{0, 0, 1024, 768}));
}

// PictureArea maps a window rectangle into a picture of the given size that stands for the
// monitor, after clipping it to the monitor.
TEST(PictureArea, ScaledToThePictureAndClippedToTheMonitor) {
    const Rect monitor{1920, 100, 1000, 800};
    const Monitor primary = MakeMonitor(0, 0, 1920, 1080);
    // The thirds side by side share their edges in the picture and fill it.
    int right = 0;
    // Each third starts where the previous one ended, so rounding leaves no gap or overlap, and
    // the three end exactly at the picture's width of 100.
    for (int code : {6, 7, 8}) {
        const Rect a = PictureArea(*WindowLayout(code, monitor, false, primary), monitor, 100, 80);
        EXPECT_EQ(a.left, right) << code;
        EXPECT_EQ(a.top, 0);
        EXPECT_EQ(a.height, 80);
        right = a.left + a.width;
    }
    EXPECT_EQ(right, 100);
    EXPECT_EQ(PictureArea(*WindowLayout(5, monitor, false, primary), monitor, 100, 80),
              (Rect{13, 10, 75, 60}));
    EXPECT_EQ(PictureArea(*WindowLayout(15, monitor, false, primary), monitor, 100, 80),
              (Rect{50, 40, 50, 40}));
    // Partly off the monitor: only the part on it.
    EXPECT_EQ(PictureArea({1800, 0, 1220, 500}, monitor, 100, 80), (Rect{0, 0, 100, 40}));
    // The dock frame at the origin is not on this monitor; on the primary it is its top-left part.
    EXPECT_EQ(PictureArea({0, 0, 1024, 640}, monitor, 100, 80), (Rect{}));
    // The dock frame on the primary scales as 1024 * 96 / 1920 = 51.2, giving 51, and 640 * 54 /
    // 1080 = 32.
    EXPECT_EQ(PictureArea({0, 0, 1024, 640}, primary.bounds, 96, 54), (Rect{0, 0, 51, 32}));
    // An empty monitor rectangle gives an empty area and no division by its zero size.
    EXPECT_EQ(PictureArea({0, 0, 10, 10}, Rect{}, 96, 54), (Rect{}));
}

}  // namespace
}  // namespace dravn
