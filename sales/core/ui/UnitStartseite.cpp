/*
 * Builds the start page as an MDI child whose buttons are bound to existing actions by object
 * name. The constructor creates the heading and groups, applies look and translation, and only
 * then puts the page into its frame. Each resize passes the current widths through
 * StartseiteLayout and moves the heading and groups sideways, leaving their heights alone. Close
 * requests are refused twice, once for the page and once for the frame around it.
 */
#include "UnitStartseite.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QToolButton>

#include <cmath>

#include "TranslateWidgets.h"
#include "UnitMdiChild.h"
#include "UnitStandardLook.h"

namespace kelmoria {

namespace {
constexpr int kPanelWidth = 633;
constexpr int kGroupWidth = 169;
constexpr int kButtonWidth = 137;
constexpr int kButtonHeight = 33;
constexpr int kGroupTop = 104;

// Rounds to the nearest integer, halves to the even neighbour.
int RoundEven(double v) { return int(std::nearbyint(v)); }

// Stacks one button per action name, 41 pixels apart, and sizes the group to fit: four names end
// at y = 188 and give a height of 196.
QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* caption, QObject* actions,
                     std::initializer_list<const char*> actionNames) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), parent);
  group->setObjectName(QString::fromLatin1(name));
  int y = 24;
  for (const char* actionName : actionNames) {
    auto* button = new QToolButton(group);
    button->setObjectName(QStringLiteral("Btn") + QString::fromLatin1(actionName));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The default action supplies text, icon and click. Without a matching action the button stays
    // blank but keeps its place.
    if (actions)
      if (auto* action = actions->findChild<QAction*>(QString::fromLatin1(actionName))) button->setDefaultAction(action);
    button->setGeometry((kGroupWidth - kButtonWidth) / 2, y, kButtonWidth, kButtonHeight);
    y += kButtonHeight + 8;
  }
  group->setGeometry(0, kGroupTop, kGroupWidth, y + 8);
  return group;
}
}  // namespace

// Width 1000 with panel 633 and group 169 gives the heading 183.5, rounded to 184, and the middle
// group 415.5, rounded to 416. A third is 333, so the outer groups start at 83 and 749.
TStartseiteLayout StartseiteLayout(int Width, int PanelWidth, int GroupWidth) {
  const double half = Width / 2.0;
  const int middle = RoundEven(half - GroupWidth / 2.0);
  const int third = RoundEven(Width / 3.0);
  return {RoundEven(half - PanelWidth / 2.0), middle - third, middle, middle + third};
}

TFormStartseite::TFormStartseite(QObject* Actions, QMdiArea* Area) : QWidget(nullptr) {
  setObjectName(QStringLiteral("FormStartseite"));
  MarkAsForm(this);
  setWindowTitle(QStringLiteral("Start"));
  setFont(SalesDialogFont());
  setAutoFillBackground(true);
  // closing leaves the start page open; it goes with the main window
  setProperty(kPropCloseActionNone, true);

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setFrameShape(QFrame::NoFrame);
  Panel2->setGeometry(0, 8, kPanelWidth, 73);
  auto* heading = new QLabel(QStringLiteral("Willkommen bei Kelmoria sales"), Panel2);
  heading->setObjectName(QStringLiteral("Label1"));
  QFont bold = font();
  bold.setBold(true);
  bold.setPixelSize(13);
  heading->setFont(bold);
  heading->setGeometry(0, 12, kPanelWidth, 20);
  heading->setAlignment(Qt::AlignHCenter);
  auto* sub = new QLabel(QStringLiteral("der kaufmännischen und grafischen Komplettlösung für Kelmoria!"), Panel2);
  sub->setObjectName(QStringLiteral("Label2"));
  sub->setGeometry(0, 40, kPanelWidth, 18);
  sub->setAlignment(Qt::AlignHCenter);

  JvgGroupBox1 = MakeGroup(this, "JvgGroupBox1", "Stammdaten ", Actions,
                           {"A_Adresse", "A_EditEigeneAdresse", "A_Artikel", "A_Textbausteine"});
  JvgGroupBox2 = MakeGroup(this, "JvgGroupBox2", "Projekte ", Actions,
                           {"A_Projekte", "A_ArchivProjekte", "A_Vorgaenge", "A_ArchivVorgaenge", "A_VorgaengeGlobal",
                            "A_Bestellwesen"});
  JvgGroupBox3 = MakeGroup(this, "JvgGroupBox3", "Optionen/Einstellungen", Actions,
                           {"A_Notizen", "A_Voreinstellungen"});

  // Look and translation walk the children that exist now, so all groups and labels must have been
  // created before.
  ApplyStandardLook(this);
  TranslateComponent(this);
  if (QMdiSubWindow* frame = AddMdiChild(this, Area, false)) {
    // closing the frame does nothing either
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    // A click on the frame's close button sends the event to the frame, not to this page;
    // closeEvent alone would not see it.
    frame->installEventFilter(this);
    MaximizeOnActivate(this);
    frame->showMaximized();
  }
  FormResize();
}

bool TFormStartseite::eventFilter(QObject* watched, QEvent* event) {
  // Only the page's own frame is held open; other events pass through.
  if (event->type() == QEvent::Close && watched == MdiFrameOf(this)) {
    event->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Ignoring the event makes close() return false, so CloseForm reports a refusal as well.
void TFormStartseite::closeEvent(QCloseEvent* event) { event->ignore(); }

void TFormStartseite::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FormResize();
}

// Needs the heading and all three groups to exist. The middle group's width stands for all, since
// MakeGroup gives them the same one.
void TFormStartseite::FormResize() {
  const TStartseiteLayout l = StartseiteLayout(width(), Panel2->width(), JvgGroupBox2->width());
  Panel2->move(l.Panel2, Panel2->y());
  JvgGroupBox1->move(l.Group1, JvgGroupBox1->y());
  JvgGroupBox2->move(l.Group2, JvgGroupBox2->y());
  JvgGroupBox3->move(l.Group3, JvgGroupBox3->y());
}

}  // namespace kelmoria
