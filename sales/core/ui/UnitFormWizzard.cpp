/*
 * Provides the frame of a step wizard: a list of titles on the left, stacked pages on the right
 * and a row of buttons below. A derived class makes its pages and then calls FormCreate, which
 * translates, lays out and hides them and has InitSteps set the titles. Both back and next go
 * through Leave: LeavingStep may refuse by throwing, then the step list moves or the dialog
 * closes, and ShowStep brings up the new page. The current step number is kept in
 * TFrameWizzardSteps alone.
 */
#include "UnitFormWizzard.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <functional>

#include "TranslateWidgets.h"
#include "UnitDialogHelpers.h"
#include "UnitMdiChild.h"
#include "UnitSalesImages.h"

namespace kelmoria {

namespace {
// The tick of a finished step.
QPixmap TickPixmap() {
  const QIcon haken = SalesGlyph("HAKEN");
  if (!haken.isNull()) return haken.pixmap(16, 16);
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(0, 128, 0), 2.5);
  p.setPen(pen);
  p.drawLine(QPointF(3, 8.5), QPointF(6.5, 12));
  p.drawLine(QPointF(6.5, 12), QPointF(13, 4));
  return pm;
}

// Compares the exact class, because QLabel and QPlainTextEdit derive from QFrame too and a
// qobject_cast would take them for pages.
bool IsPanel(const QObject* o) { return o->metaObject() == &QFrame::staticMetaObject; }
}  // namespace

QFrame* WizardPage(QWidget* area, const char* name, const QString& text) {
  auto* p = new QFrame(area);
  p->setObjectName(QString::fromLatin1(name));
  auto* l = new QVBoxLayout(p);
  if (!text.isEmpty()) {
    auto* label = new QLabel(text, p);
    label->setWordWrap(true);
    l->addWidget(label);
  }
  return p;
}

TFrameWizzardSteps::TFrameWizzardSteps(QWidget* Owner) : TFrame(Owner) {
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Panel1);
}

TFrameWizzardSteps::~TFrameWizzardSteps() { Clear(); }

// The labels are children of Panel1; deleting them here also removes them from it, so they aren't
// freed twice. The lists must be emptied with them, or SetBold would reach freed labels.
void TFrameWizzardSteps::Clear() {
  for (QLabel* l : FLabels) delete l;
  for (QLabel* t : FTicks) delete t;
  FLabels.clear();
  FTicks.clear();
}

void TFrameWizzardSteps::SetBold(int Index, bool Bold) {
  if (Index < 0 || Index >= int(FLabels.size())) return;
  QFont f = FLabels[size_t(Index)]->font();
  f.setBold(Bold);
  FLabels[size_t(Index)]->setFont(f);
  // No layout holds the labels, so the wider bold text needs a new size or it would be cut off.
  FLabels[size_t(Index)]->adjustSize();
}

void TFrameWizzardSteps::SetSteps(const QStringList& Titles) {
  Clear();
  // Made on the first call and not at program start, since a QPixmap needs a running
  // QGuiApplication.
  static const QPixmap tick = TickPixmap();
  for (int i = 0; i < Titles.size(); ++i) {
    const int y = 24 + 40 * i;
    auto* label = new QLabel(QString::number(i + 1) + QStringLiteral(". ") + Titles[i], Panel1);
    label->setObjectName(QStringLiteral("LblStep") + QString::number(i));
    label->move(36, y);
    label->adjustSize();
    // A child added to a parent that is already visible stays hidden until it is shown.
    label->show();
    FLabels.push_back(label);
    auto* image = new QLabel(Panel1);
    image->setObjectName(QStringLiteral("ImgStep") + QString::number(i));
    image->setPixmap(tick);
    image->setAttribute(Qt::WA_TranslucentBackground);
    image->move(8, y);
    image->adjustSize();
    image->hide();
    FTicks.push_back(image);
  }
  SetBold(0, true);
  FCurrent = 1;
}

// FCurrent counts from 1, the lists from 0. Going from step 2 to 3 takes the bold off entry 1,
// shows its tick and makes entry 2 bold.
void TFrameWizzardSteps::NextStep() {
  if (IsLastStep() || FLabels.empty()) return;
  SetBold(FCurrent - 1, false);
  FTicks[size_t(FCurrent - 1)]->show();
  ++FCurrent;
  SetBold(FCurrent - 1, true);
}

void TFrameWizzardSteps::PreviousStep() {
  if (IsFirstStep()) return;
  SetBold(FCurrent - 1, false);
  --FCurrent;
  FTicks[size_t(FCurrent - 1)]->hide();
  SetBold(FCurrent - 1, true);
}

TFormWizzard::TFormWizzard(QWidget* Owner) : QDialog(Owner) {
  setWindowTitle(QStringLiteral("Assistent"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(SalesDialogFont());
  setFixedSize(792, 573);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* top = new QHBoxLayout();
  top->setSpacing(0);
  FrameWizzardSteps1 = new TFrameWizzardSteps(this);
  FrameWizzardSteps1->setObjectName(QStringLiteral("FrameWizzardSteps1"));
  FrameWizzardSteps1->setFixedWidth(169);
  top->addWidget(FrameWizzardSteps1);
  FStepArea = new QWidget(this);
  FStepArea->setObjectName(QStringLiteral("StepArea"));
  FStepLayout = new QGridLayout(FStepArea);
  FStepLayout->setContentsMargins(0, 0, 0, 0);
  top->addWidget(FStepArea, 1);
  outer->addLayout(top, 1);

  PanelNavi = new QFrame(this);
  PanelNavi->setObjectName(QStringLiteral("PanelNavi"));
  PanelNavi->setFixedHeight(41);
  outer->addWidget(PanelNavi);
  BitBtn3 = new QPushButton(QStringLiteral("zurück"), PanelNavi);
  BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
  BitBtn3->setGeometry(16, 8, 75, 25);
  BitBtn3->setIcon(SalesGlyph("PREVBITMAP"));
  // Enter is meant for "weiter", so this button and the cancel button give up autoDefault.
  BitBtn3->setAutoDefault(false);
  BitBtn1 = new QPushButton(QStringLiteral("Abbrechen"), PanelNavi);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(336, 8, 89, 25);
  BitBtn1->setAutoDefault(false);
  BitBtn2 = new QPushButton(QStringLiteral("weiter"), PanelNavi);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  BitBtn2->setGeometry(680, 8, 75, 25);
  BitBtn2->setIcon(SalesGlyph("NEXTBITMAP"));
  BitBtn2->setLayoutDirection(Qt::RightToLeft);  // glyph right of the caption
  BitBtn2->setDefault(true);

  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrAbort); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    try {
      BitBtn2Click();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
  connect(BitBtn3, &QPushButton::clicked, this, [this] {
    try {
      BitBtn3Click();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
}

void TFormWizzard::FormCreate() {
  TranslateComponent(this);
  BitBtn1->setIcon(SalesGlyph("CANCELBITMAP2"));
  // pages made on the form itself join the step area, on top of each other
  for (QObject* child : children()) {
    auto* page = qobject_cast<QFrame*>(child);
    if (!page || !IsPanel(page) || page == PanelNavi) continue;
    FStepLayout->addWidget(page, 0, 0);
  }
  for (QObject* child : FStepArea->children()) {
    auto* page = qobject_cast<QFrame*>(child);
    // Pages a derived class has already put into the grid are skipped, so none is added twice.
    if (page && IsPanel(page) && FStepLayout->indexOf(page) < 0) FStepLayout->addWidget(page, 0, 0);
  }
  HideStepPanels();
  InitSteps();
  if (QWidget* owner = parentWidget()) {
    const QPoint c = owner->window()->frameGeometry().center();
    move(c - rect().center());
  }
}

void TFormWizzard::HideStepPanels() {
  // Goes down the whole tree, so a plain QFrame nested in a page is hidden too, and ShowStep shows
  // only the page itself. The step list is left out because its Panel1 is such a frame as well;
  // separate windows are left alone.
  std::function<void(QObject*)> walk = [&](QObject* parent) {
    for (QObject* child : parent->children()) {
      if (child == FrameWizzardSteps1) continue;
      if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow()) continue;
      if (IsPanel(child) && child->objectName() != QStringLiteral("PanelNavi")) static_cast<QWidget*>(child)->hide();
      walk(child);
    }
  };
  walk(this);
}

void TFormWizzard::ShowStep() {
  HideStepPanels();
  const int step = FrameWizzardSteps1->GetCurrentStep();
  if (StopsAt(step)) BitBtn2->setEnabled(false);
  if (step >= 1 && step <= int(FPages.size())) FPages[size_t(step - 1)]->show();
  StepShown(step);
}

void TFormWizzard::LeavingStep(int, bool) {}
void TFormWizzard::StepShown(int) {}
bool TFormWizzard::StopsAt(int) const { return false; }

// LeavingStep comes first, so an exception from it leaves step and page unchanged. Next on the
// last step closes with mrOk, back on the first with mrAbort. FClosed tells whether done went
// through: an override that holds the dialog open leaves it false, and the current page is shown
// again.
void TFormWizzard::Leave(bool forward) {
  LeavingStep(FrameWizzardSteps1->GetCurrentStep(), forward);
  if (forward ? FrameWizzardSteps1->IsLastStep() : FrameWizzardSteps1->IsFirstStep()) {
    done(forward ? mrOk : mrAbort);
    if (FClosed) return;
  } else if (forward) {
    FrameWizzardSteps1->NextStep();
  } else {
    FrameWizzardSteps1->PreviousStep();
  }
  ShowStep();
}

void TFormWizzard::BitBtn2Click() { Leave(true); }
void TFormWizzard::BitBtn3Click() { Leave(false); }

void TFormWizzard::done(int r) {
  FClosed = true;
  QDialog::done(r);
}

// Escape ends up here; QDialog would report 0, while callers get mrAbort as from the cancel
// button.
void TFormWizzard::reject() { done(mrAbort); }

}  // namespace kelmoria
