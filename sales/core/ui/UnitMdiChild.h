#pragma once
// Windows inside the sales main window's work area.

class QMdiArea;
class QMdiSubWindow;
class QWidget;
class QFont;

namespace kelmoria {

// Markers the main window reads when it tidies its work area: a child
// whose closing does nothing (the start page), and the order editor,
// which stays open.
inline constexpr const char* kPropCloseActionNone = "kelmoriaCloseActionNone";
inline constexpr const char* kPropOrderEditor = "kelmoriaOrderEditor";

// The work area of the main window, set while it exists; children that
// are created without one open in it.
void SetMainMdiArea(QMdiArea* Area);
QMdiArea* MainMdiArea();

// Puts Form into Area (the main work area when none) as a child window;
// BorderIcons false takes away system menu, minimise and maximise. The
// frame frees itself and the form when it is closed. Without any work
// area the form stays a window of its own and nullptr is returned.
QMdiSubWindow* AddMdiChild(QWidget* Form, QMdiArea* Area, bool BorderIcons);

// The MDI frame around a form, if it has one.
QMdiSubWindow* MdiFrameOf(const QWidget* Form);

// Keeps the form's frame maximised whenever it becomes the active child.
void MaximizeOnActivate(QWidget* Form);

// "MS Sans Serif" at 11 pixels, with the stand-in font of this platform.
QFont SalesDialogFont();

}  // namespace kelmoria
