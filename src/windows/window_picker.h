// The window placement picker: a small panel, always on top, that opens beside a sizeable window
// when its maximise picture is clicked. Every choice changes the bounds of that window at once:
// layout buttons (whole monitor, halves, thirds, quarters, ninths, centred, the dock frame, the
// user's default frame), monitor buttons, fixed resolutions, a quarter turn, and a button that
// stores the window's bounds as the default frame ("WinFrameLeft", "WinFrameTop",
// "WinFrameWidth", "WinFrameHeight"). The monitor buttons and "Dokkvindu" leave the picker open;
// every other choice closes it, and so does the mouse leaving it.
//
// TWindowFrameList is the reusable frame with the layout and monitor buttons; TSelectWindowForm
// hosts it and adds the resolution buttons. The picker is drawn as rounded plates on pure blue;
// the blue is cut out of the window with a window mask, so only the plates show on the desktop.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QRegion>
#include <array>
#include <vector>

#include "windows/window_context.h"
#include "windows/window_placement.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace dravn {

class TImage;

// The user's default frame of main windows, as the settings hold it (absent keys read as 0).
Rect ReadWinFrame(const Settings& settings);

// The colour of the picker's transparent areas: pure blue.
QColor PickerBlue();

// The layout and monitor buttons. Each layout button carries its layout code as the property
// "tag" (0-25, and -1 for the user's default frame, which the hosting window handles).
class TWindowFrameList : public QFrame {
    Q_OBJECT
  public:
    TWindowFrameList(WindowContext& context, QWidget* parent = nullptr);

    // The picker's top-left corner when it was shown: the monitor nearest to it is the one the
    // layout buttons place the window on.
    Point FormPos;
    // The window whose bounds the picker changes.
    QPointer<QWidget> ResizeForm;
    // The monitor last chosen (0-based).
    int SelectedMonitor = 0;

    // Size label, monitor buttons and pictures for the current monitors and FormPos.
    void FrameResize();
    // A monitor button: the window fills monitor `tag` (less the task bar when it is kept
    // visible); the picker stays open.
    void M2Click(int tag);
    // A layout button: layout `tag` on the picker's monitor.
    void SpeedButton5Click(int tag);

    // The layout button with this tag; nullptr when there is none.
    QToolButton* LayoutButton(int tag) const;
    const std::vector<QToolButton*>& LayoutButtons() const { return layoutButtons_; }
    // The plates, in frame coordinates, with their rounded corners: what the picker shows.
    QRegion VisibleRegion() const;

    // Controls, by their designer names.
    QFrame* Panel1 = nullptr;  // right part
    QFrame* Panel2 = nullptr;  // its top strip
    TImage* CloseImage = nullptr;
    QCheckBox* ShowTaskbar = nullptr;
    QFrame* Panel3 = nullptr;  // the layout groups
    QFrame* Panel4 = nullptr;  // left part
    QFrame* Panel5 = nullptr;  // its top strip
    QLabel* Label1 = nullptr;
    QLabel* SizeLabel = nullptr;
    std::array<QToolButton*, 4> M{};       // M1 to M4
    QToolButton* SpeedButton26 = nullptr;  // "Full skjerm", layout 0
    QToolButton* SpeedButton27 = nullptr;  // "Dokkvindu", layout 25
    QToolButton* SpeedButton25 = nullptr;  // "Solvenkaret", the default frame

  signals:
    void closeImageClicked();
    // After the frame's own handler has run.
    void monitorClicked(int tag);
    void layoutClicked(int tag);

  private:
    QFrame* AddPlate(QWidget* parent, const QRect& geometry);
    void AddLayoutGroup(QWidget* plate, int rows, int columns, const std::vector<int>& tags);
    QToolButton* AddLayoutButton(QWidget* parent, int tag, const QRect& geometry);
    void DrawPictures();
    void PressMonitorButton(int index);

    WindowContext& context_;
    std::vector<QFrame*> plates_;
    std::vector<QToolButton*> layoutButtons_;
    QButtonGroup* layoutGroup_ = nullptr;
    QButtonGroup* monitorGroup_ = nullptr;
};

// The picker window: the frame and the resolution buttons, borderless and always on top.
class TSelectWindowForm : public QDialog {
    Q_OBJECT
  public:
    TSelectWindowForm(WindowContext& context, QWidget* parent = nullptr);

    // The window the picker changes.
    void SetResizeForm(QWidget* window);
    // What the picker shows, in window coordinates; the mask cuts away everything else.
    QRegion VisibleRegion() const;

    TWindowFrameList* WindowFrameList1 = nullptr;
    QFrame* Panel6 = nullptr;
    QPushButton* Panel4 = nullptr;   // "1024x768"
    QPushButton* Panel1 = nullptr;   // "1366x768"
    QPushButton* Panel2 = nullptr;   // "1600x900"
    QPushButton* Panel3 = nullptr;   // "1920x1080"
    QPushButton* Panel5 = nullptr;   // "Roter 90°"
    QPushButton* Button1 = nullptr;  // "Lagre som standard"

  protected:
    virtual void FormShow();
    virtual void FormMouseLeave();
    // A resolution button: the window gets that size at the desktop's top-left corner.
    void ResolutionClick(int width, int height);
    virtual void Panel5Click();
    virtual void Button1Click();
    virtual void WindowFrameList1SpeedButton5Click(int tag);
    virtual void WindowFrameList1SpeedButton26Click();

    void showEvent(QShowEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void SetTargetBounds(const Rect& r);
    void StopFollowingMouse();

    WindowContext& context_;
    // The mouse went onto a transparent gap between the plates: the picker follows it until it
    // is over a plate again or outside the picker.
    bool followingMouse_ = false;
};

// Opens the picker beside `window` (its right edge on the window's right edge, on the window's
// monitor), runs it modally and frees it.
void ShowWindowPicker(WindowContext& context, QWidget& window);

}  // namespace dravn
