/*
 * Rectangle maths for placing framework windows: choosing the monitor a window or point belongs
 * to, centring, restoring a stored dialog position and sizeable size, the F11 toggle, the
 * placement on show, the yes/no dialog's place, and the picker's position, layouts and button
 * pictures. Monitor choice goes through MonitorIndexAt, whose index the other functions use to
 * pick a monitor's bounds, and only after checking that the list is not empty. PrimaryMonitor
 * gives a 1024 x 768 monitor at the origin for an empty list, so each function still returns a
 * rectangle without screens. Layout codes are resolved by WindowLayout.
 */
#include "windows/window_placement.h"

#include <algorithm>
#include <climits>

namespace dravn {

namespace {

// Half-open test: a monitor at left 0 with width 1920 holds x 1919 but not x 1920, so a point on
// the seam between two monitors belongs to only one of them.
bool Contains(const Rect& r, int x, int y) {
    return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
}

// Squared distance to the nearest pixel of r, with 0 on any axis whose range holds the point.
// Example: r 0,0,1920,1080 and point 2000,500 give dx 2000 - 1919 = 81 and dy 0, so 6561. The
// values are long long so that squaring large offsets cannot overflow.
long long DistanceSquared(const Rect& r, int x, int y) {
    long long dx = 0;
    long long dy = 0;
    if (x < r.left)
        dx = r.left - x;
    else if (x >= r.left + r.width)
        dx = x - (r.left + r.width - 1);
    if (y < r.top)
        dy = r.top - y;
    else if (y >= r.top + r.height)
        dy = y - (r.top + r.height - 1);
    return dx * dx + dy * dy;
}

}  // namespace

Monitor PrimaryMonitor(const std::vector<Monitor>& monitors) {
    if (monitors.empty())
        return Monitor{{0, 0, 1024, 768}, {0, 0, 1024, 768}};
    return monitors.front();
}

int MonitorIndexOf(const Rect& window, const std::vector<Monitor>& monitors) {
    return MonitorIndexAt(Point{window.left + window.width / 2, window.top + window.height / 2}, monitors);
}

// The first monitor holding the point wins; otherwise the strict comparison keeps the earliest of
// equally near monitors. An empty list returns 0.
int MonitorIndexAt(Point point, const std::vector<Monitor>& monitors) {
    const int cx = point.x;
    const int cy = point.y;
    int best = 0;
    long long bestDistance = LLONG_MAX;
    for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
        const Rect& b = monitors[i].bounds;
        if (Contains(b, cx, cy))
            return i;
        long long d = DistanceSquared(b, cx, cy);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Example: work area 0,0,1920,1040 and a window 801 x 600 give left 960 - 400 = 560 and top 520 -
// 300 = 220.
Rect CenterInWorkArea(const Rect& window, const Rect& workArea) {
    return Rect{workArea.left + workArea.width / 2 - window.width / 2,
                workArea.top + workArea.height / 2 - window.height / 2, window.width, window.height};
}

Placement RestoreDialogPosition(const Rect& window, const StoredPosition& stored, bool adjust, bool ctrlShift,
                                const DesktopExtents& extents, const std::vector<Monitor>& monitors) {
    const Rect centred = CenterInWorkArea(window, PrimaryMonitor(monitors).workArea);
    if (ctrlShift || stored.sized != 1)
        return Placement{centred, 0};

    // The monitor the window is on before it is moved: the one of its design (centred) place.
    const Rect current = monitors.empty() ? PrimaryMonitor(monitors).bounds
                                          : monitors[MonitorIndexOf(centred, monitors)].bounds;
    int left = stored.left;
    int top = stored.top;
    // Example: with MaxWidth 3840 a stored left of 3800 exceeds 3740 and is replaced by the
    // monitor's left edge.
    if (adjust && (left < extents.MinLeft || left > extents.MaxWidth - 100))
        left = current.left;
    if (adjust && (top < extents.MinTop || top > extents.MaxHeight - 30))
        top = current.top;
    return Placement{Rect{left, top, window.width, window.height}, 1};
}

Placement RestoreSizeableSize(const Placement& current, const StoredSize& stored, bool ctrlShift,
                              const Rect& winFrame, const Rect& workArea) {
    if (ctrlShift)
        return current;
    Placement p = current;
    if (stored.sized == 1) {
        p.rect.width = stored.width;
        p.rect.height = stored.height;
        p.IsSized = 1;
    } else {
        p.rect.top = winFrame.top;
        p.rect.left = winFrame.left;
        // Example: work area top 0 and height 1040 with a default frame top of 100 and height 40
        // give 1040 - 100 = 940.
        p.rect.height = winFrame.height > 55 ? winFrame.height : workArea.top + workArea.height - p.rect.top;
        p.rect.width = winFrame.width > 200 ? winFrame.width : workArea.left + workArea.width - p.rect.left;
        p.IsSized = 0;
    }
    // These minimums apply to stored sizes too, so a stored width of 150 also becomes 400.
    if (p.rect.width < 200)
        p.rect.width = 400;
    if (p.rect.height < 55)
        p.rect.height = 200;
    return p;
}

bool FillsWorkArea(const Rect& window, const Monitor& primary) {
    const Rect& wa = primary.workArea;
    const Rect& screen = primary.bounds;
    // Width and left must match the work area exactly; the height may match either the work area
    // or the whole screen.
    if (window.width != wa.width || window.left != wa.left)
        return false;
    return (window.top == wa.top && window.height == wa.height) ||
           (window.top == screen.top && window.height == screen.height);
}

F11Toggle ToggleWorkArea(const Rect& window, const Rect& workArea, const Rect& winFrame) {
    // Exact equality is needed: a window one pixel off the work area is made to fill it rather
    // than going to the default frame.
    if (window == workArea)
        return F11Toggle{winFrame, true};
    return F11Toggle{workArea, false};
}

ShowPlacement PlaceOnShow(int setupNewWindow, const Rect& window, const Rect& winFrame,
                          const std::vector<Monitor>& monitors) {
    const Monitor primary = PrimaryMonitor(monitors);
    ShowPlacement s{window, std::nullopt, false};
    switch (setupNewWindow) {
        case 0:
            // When WindowLayout gives nothing the window keeps its rectangle.
            if (auto r = WindowLayout(25, primary.bounds, true, primary))
                s.rect = *r;
            break;
        case 1:
            if (window.left + window.width > primary.workArea.left + primary.workArea.width) {
                s.rect = winFrame;
                s.IsSized = 0;
            }
            // Set whether or not the rectangle changed.
            s.makeNormal = true;
            break;
        case 2:
            // Example: default frame 0,0,1200,900 gives 110,0,1090,900.
            s.rect = Rect{winFrame.left + 110, winFrame.top, winFrame.width - 110, winFrame.height};
            break;
        default:
            break;
    }
    return s;
}

std::string DragHeaderText(int left, int top) {
    return std::to_string(left) + "x" + std::to_string(top);
}

// Movement is added as is: moving left or up shrinks the window, with no minimum here.
Rect ResizeBy(const Rect& window, bool width, bool height, Point mouse, Point start) {
    Rect r = window;
    if (width)
        r.width += mouse.x - start.x;
    if (height)
        r.height += mouse.y - start.y;
    return r;
}

Point YesNoCentre(const std::optional<Rect>& activeWindow, const Rect& desktop) {
    const Rect& r = activeWindow ? *activeWindow : desktop;
    return Point{r.left + r.width / 2, r.top + r.height / 2};
}

Rect PlaceYesNo(int width, int height, Point centre, const Rect& desktop) {
    int left = centre.x - width / 2;
    int top = centre.y - height / 2;
    if (top < desktop.top)
        top = desktop.top;
    // The right edge is limited before the 20-pixel left margin, so a dialog wider than the
    // desktop ends up 20 pixels from its left edge and runs past its right edge.
    if (left + width > desktop.left + desktop.width)
        left = desktop.left + desktop.width - width;
    if (left < desktop.left + 20)
        left = desktop.left + 20;
    if (top < desktop.top + 20)
        top = desktop.top + 20;
    return Rect{left, top, width, height};
}

Point PickerPosition(const Rect& window, int pickerWidth, int pickerHeight,
                     const std::vector<Monitor>& monitors) {
    // Example: a window whose right edge is 1900 with a 400-pixel picker gives left 1500; a
    // 2000-pixel picker on a monitor 0..1920 gives min(-100, -80) = -100, raised to 0.
    const Rect screen = monitors.empty() ? PrimaryMonitor(monitors).bounds
                                         : monitors[MonitorIndexOf(window, monitors)].bounds;
    // The bottom and right limits first, then the top and left ones, so that a picker larger than
    // the monitor keeps its top-left corner (the close picture) on it.
    const int left =
        std::max(std::min(window.left + window.width - pickerWidth, screen.left + screen.width - pickerWidth),
                 screen.left);
    const int top = std::max(std::min(window.top, screen.top + screen.height - pickerHeight), screen.top);
    return Point{left, top};
}

std::optional<Rect> PickerLayout(int code, Point pickerPos, bool keepTaskbar,
                                 const std::vector<Monitor>& monitors) {
    const Monitor primary = PrimaryMonitor(monitors);
    // The monitor is chosen by the picker's top-left corner, not by the window being changed.
    const Rect bounds =
        monitors.empty() ? primary.bounds : monitors[MonitorIndexAt(pickerPos, monitors)].bounds;
    return WindowLayout(code, bounds, keepTaskbar, primary);
}

std::optional<Rect> MonitorFrame(int index, bool keepTaskbar, const std::vector<Monitor>& monitors) {
    if (index < 0 || index >= static_cast<int>(monitors.size()))
        return std::nullopt;
    // Layout 0 is the whole monitor, less the task bar when it is kept visible.
    return WindowLayout(0, monitors[index].bounds, keepTaskbar, PrimaryMonitor(monitors));
}

Rect ResolutionFrame(int width, int height, const std::vector<Monitor>& monitors) {
    const Rect desktop = monitors.empty() ? PrimaryMonitor(monitors).bounds : VirtualDesktop(monitors);
    return Rect{desktop.left, desktop.top, width, height};
}

Rect PictureArea(const Rect& area, const Rect& monitor, int boxWidth, int boxHeight) {
    // A monitor without width or height gives an empty rectangle, which also keeps the scaling
    // from dividing by zero.
    if (monitor.width <= 0 || monitor.height <= 0)
        return {};
    const long long left = std::max(area.left, monitor.left) - monitor.left;
    const long long top = std::max(area.top, monitor.top) - monitor.top;
    const long long right = std::min(area.left + area.width, monitor.left + monitor.width) - monitor.left;
    const long long bottom = std::min(area.top + area.height, monitor.top + monitor.height) - monitor.top;
    if (right <= left || bottom <= top)
        return {};
    // Each edge is scaled on its own and rounded to the nearest pixel, so that neighbouring areas
    // (the thirds, the ninths) share their edges in the picture.
    auto scale = [](long long v, long long from, long long to) {
        // Rounds half up for non-negative values: the result is floor(v * to / from + 1/2).
        // Example: monitor width 1920 and a 60-pixel box put edge 640 at 20 and edge 1280 at 40,
        // so the left and middle thirds meet at pixel 20.
        return static_cast<int>((2 * v * to + from) / (2 * from));
    };
    const int x0 = scale(left, monitor.width, boxWidth), x1 = scale(right, monitor.width, boxWidth);
    const int y0 = scale(top, monitor.height, boxHeight), y1 = scale(bottom, monitor.height, boxHeight);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace dravn
