/*
 * Shows a borrowed Artivon control in a maximized dialog and gives it back when the dialog is
 * destroyed. A caller couples the control to a planner bridge or to a block viewer; both ways go
 * through SetArtivon, which moves the widget into the client panel and installs event handlers.
 * Closing through a button or by choosing an article runs through done, which stores the last
 * selected path in the shared configuration, from where the first opening can restore it.
 * FormDestroy undoes the coupling and the reparenting.
 */
#include "UnitFormArtivon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <spdlog/spdlog.h>

#include "ArtivonXLibrary.h"
#include "SharedSlots.h"
#include "QtText.h"
#include "Sales_Interface.h"
#include "UnitConfig.h"
#include "UnitDialogHelpers.h"
#include "UnitSalesImages.h"

namespace kelmoria {

namespace {

// The control's own interface, as the block viewer asks it for article data.
artivonx::IArtivonX* RawControl(IArtivonX& Control) {
  auto* library = dynamic_cast<TArtivonXLibrary*>(&Control);
  return library ? &library->Control() : nullptr;
}

// Turns a std::exception from work into a log warning; an exception of another type still passes
// through.
template <class F>
void Logged(F work) {
  try {
    work();
  } catch (const std::exception& e) {
    spdlog::warn("Artivon: {}", e.what());
  }
}

}  // namespace

QWidget* ArtivonWidget(IArtivonX& Control) {
  auto* library = dynamic_cast<TArtivonXLibrary*>(&Control);
  return library ? library->Widget() : nullptr;
}

TFormArtivon::TFormArtivon(QWidget* Parent) : QDialog(Parent) {
  setObjectName("FormArtivon");
  setWindowTitle(T("Artivon"));
  setWindowState(Qt::WindowMaximized);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  panelClient_ = new QWidget(this);
  panelClient_->setObjectName("PanelClient");
  auto* client = new QVBoxLayout(panelClient_);
  client->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panelClient_, 1);
  auto* bottom = new QWidget(this);
  bottom->setObjectName("PanelBottom");
  bottom->setFixedHeight(41);
  auto* buttons = new QHBoxLayout(bottom);
  buttons->addStretch();
  const auto button = [&](const char* name, const char* caption, const char* glyph) {
    auto* b = new QToolButton(bottom);
    b->setObjectName(name);
    b->setText(T(caption));
    b->setIcon(SalesGlyph(glyph));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    buttons->addWidget(b);
    return b;
  };
  connect(button("SpeedButton1", "OK", "OKBITMAP"), &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(button("SpeedButton2", "Abbrechen", "CANCELBITMAP"), &QToolButton::clicked, this,
          [this] { SpeedButton2Click(); });
  layout->addWidget(bottom);
}

TFormArtivon::~TFormArtivon() { FormDestroy(); }

// The control is only borrowed and must outlive the form. Without a library widget the panel stays
// empty, but the events are still wired.
void TFormArtivon::SetArtivon(IArtivonX& Control) {
  control_ = &Control;
  if (QWidget* w = ArtivonWidget(Control)) {
    controlWidget_ = w;
    // Remembered before setParent, because FormDestroy needs it to put the widget back.
    oldParent_ = w->parentWidget();
    w->setParent(panelClient_);
    panelClient_->layout()->addWidget(w);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    w->show();
  }
  TArtivonXEvents& e = Control.Events();
  // These handlers capture this, so FormDestroy must clear them before the form is gone.
  e.Onvqvox_LoadArticle = [this] { ArtivonLoadArticle(); };
  e.Onvqvox_ClearBlockPool = [this] { ArtivonClearBlockPool(); };
}

void TFormArtivon::CoupleToPlanner(IArtivonX& Control, TSalesInterface* Bridge) {
  SetArtivon(Control);
  bridge_ = Bridge;
  if (bridge_) bridge_->AttachArtivon(Control);
}

void TFormArtivon::CoupleToBlockViewer(IArtivonX& Control, IBlockViewer* Viewer) {
  SetArtivon(Control);
  viewer_ = Viewer;
  if (viewer_) viewer_->ArtivonOpen(RawControl(Control));
  TArtivonXEvents& e = Control.Events();
  // a preview that fails is logged; the control's event must not end in an exception
  e.Onvqvox_GLArtivonDraw2 = [this](TArtivonWindow window, std::string& type) {
    if (viewer_) Logged([&] { viewer_->DrawArticle2(ArtivonWindowWidget(window), type); });
  };
  e.Onvqvox_GLArtivonUpdatePosition = [this](TArtivonWindow window) {
    if (viewer_) Logged([&] { viewer_->UpdatePosition(ArtivonWindowWidget(window)); });
  };
}

void TFormArtivon::FormActivate() {
  // Only the first opening after the start goes back to the last path.
  if (!qvoConfig || !qvoConfig->FirstArtivonStart) return;
  // Cleared before the checks below, so an opening without a control or with the option off uses
  // up the first start as well.
  qvoConfig->FirstArtivonStart = false;
  if (!control_ || !qvoConfig->GetArtivonGotoLastPath()) return;
  try {
    TWaitCursorGuard wait;
    control_->vqvox_GotoNamePath(qvoConfig->GetArtivonLastSelectedPath());
  } catch (const std::exception& e) {
    ShowException(e, this);
  }
}

void TFormArtivon::FormClose() {
  if (!control_ || !qvoConfig) return;
  try {
    // A path that cannot be read or stored is only logged, so the dialog still closes.
    qvoConfig->SetArtivonLastSelectedPath(control_->vqvox_GetLastSelectedNamePath());
  } catch (const std::exception& e) {
    spdlog::warn("Artivon: {}", e.what());
  }
}

void TFormArtivon::SpeedButton1Click() { done(mrOk); }
void TFormArtivon::SpeedButton2Click() { done(mrAbort); }
void TFormArtivon::ArtivonLoadArticle() { done(mrOk); }

void TFormArtivon::ArtivonClearBlockPool() {
  if (bridge_) bridge_->ClearUnusedBlocks();
}

bool TFormArtivon::event(QEvent* e) {
  // Show and WindowActivate can both arrive for one opening; the first-start flag keeps
  // FormActivate from jumping twice.
  if (e->type() == QEvent::Show || e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

void TFormArtivon::done(int r) {
  // QDialog's accept and reject also end in done, so the path is stored for those ways of closing
  // too, while the control is still coupled.
  FormClose();
  QDialog::done(r);
}

void TFormArtivon::FormDestroy() {
  if (!control_) return;
  // The events go first, so that detaching cannot call back into this form. The pointers are reset
  // last because the detach calls still need them, and a null control_ makes a second call do
  // nothing.
  TArtivonXEvents& e = control_->Events();
  e.Onvqvox_LoadArticle = nullptr;
  e.Onvqvox_ClearBlockPool = nullptr;
  e.Onvqvox_GLArtivonDraw2 = nullptr;
  e.Onvqvox_GLArtivonUpdatePosition = nullptr;
  if (bridge_) bridge_->DetachArtivon(*control_);
  if (viewer_) viewer_->ArtivonClose(RawControl(*control_));
  if (controlWidget_) {
    // back to where the module keeps it, hidden
    controlWidget_->hide();
    // This must happen before the QDialog base destructor deletes the child widgets, or the
    // borrowed widget would be deleted with the panel.
    controlWidget_->setParent(oldParent_);
  }
  bridge_ = nullptr;
  viewer_ = nullptr;
  controlWidget_ = nullptr;
  control_ = nullptr;
}

}  // namespace kelmoria
