/*
 * Lays out a list frame and turns requests for fresh data into one delayed query. A changed sort
 * order and SetEditMode merely start Timer1; when it runs out, the virtual Timer1Timer stops it,
 * and a descendant's override does the query. Tool bar, pop-up menu and double click share one set
 * of actions, whose handlers are virtual and, apart from closing, empty here. The grid gets no
 * model in this class, so a descendant has to supply it along with the sort order.
 */
#include "UnitAbstractFrameFilterGrid.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <typeinfo>

#include "UnitSalesImages.h"
#include "UnitSortIndicator.h"

namespace kelmoria {

TAbstractFrameFilterGrid::TAbstractFrameFilterGrid(QWidget* Owner) : TAbstractFrame(Owner) {
  setMinimumSize(500, 300);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto makeAction = [this](const char* name, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  A_New = makeAction("A_New", "Neu");
  A_Edit = makeAction("A_Edit", "Bearbeiten");
  A_Delete = makeAction("A_Delete", "Löschen");
  A_Output = makeAction("A_Output", "Ausgabe");
  A_Close = makeAction("A_Close", "Schließen");
  // image indexes in the main window's 21 x 21 list
  A_New->setProperty("ImageIndex", 1);
  A_Edit->setProperty("ImageIndex", 15);
  A_Delete->setProperty("ImageIndex", 4);
  A_Output->setProperty("ImageIndex", 5);
  A_Close->setProperty("ImageIndex", 0);
  // The lambdas call virtual methods at the time of the click, so a descendant's override runs
  // although the connection is made in this constructor.
  connect(A_New, &QAction::triggered, this, [this] { A_NewExecute(); });
  connect(A_Edit, &QAction::triggered, this, [this] { A_EditExecute(); });
  connect(A_Delete, &QAction::triggered, this, [this] { A_DeleteExecute(); });
  connect(A_Output, &QAction::triggered, this, [this] { A_OutputExecute(); });
  connect(A_Close, &QAction::triggered, this, [this] { A_CloseExecute(); });

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setFixedHeight(27);
  ToolBar1->setIconSize(QSize(kSalesImageSize, kSalesImageSize));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar1->addAction(A_Close);
  ToolBar1->addSeparator();
  ToolBar1->addAction(A_New);
  ToolBar1->addAction(A_Edit);
  ToolBar1->addSeparator();
  ToolBar1->addAction(A_Delete);
  ToolBar1->addSeparator();
  ToolBar1->addAction(A_Output);
  layout->addWidget(ToolBar1);

  Panel3 = new QFrame(this);
  Panel3->setObjectName(QStringLiteral("Panel3"));
  Panel3->setFixedHeight(88);
  Panel3->setFrameShape(QFrame::NoFrame);
  JvgGroupBox1 = new QGroupBox(QStringLiteral("Filter "), Panel3);
  JvgGroupBox1->setObjectName(QStringLiteral("JvgGroupBox1"));
  auto* panelLayout = new QVBoxLayout(Panel3);
  panelLayout->setContentsMargins(8, 8, 8, 7);
  panelLayout->addWidget(JvgGroupBox1);
  JvgGroupBox1->setFixedHeight(73);
  auto* picture = new QLabel(JvgGroupBox1);
  picture->setObjectName(QStringLiteral("ImageFilter"));
  picture->setPixmap(SalesGlyph("FILTERBITMAP").pixmap(24, 24));
  picture->setGeometry(16, 24, 24, 24);

  JvNetscapeSplitter1 = new QSplitter(Qt::Vertical, this);
  JvNetscapeSplitter1->setObjectName(QStringLiteral("JvNetscapeSplitter1"));
  JvNetscapeSplitter1->setHandleWidth(10);
  JvNetscapeSplitter1->setChildrenCollapsible(false);
  JvNetscapeSplitter1->addWidget(Panel3);

  wwDBGrid1 = new QTableView(this);
  wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
  wwDBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  wwDBGrid1->verticalHeader()->hide();  // no fixed columns
  wwDBGrid1->horizontalHeader()->setSectionsClickable(true);
  JvNetscapeSplitter1->addWidget(wwDBGrid1);
  JvNetscapeSplitter1->setStretchFactor(1, 1);
  layout->addWidget(JvNetscapeSplitter1, 1);

  // title clicks walk the sort order; a change queries again
  FSortIndicator = new TSortIndicator(wwDBGrid1->horizontalHeader());
  // Timer1 is created further down; the lambda reads the member only when the signal arrives, so
  // the order of construction does no harm.
  connect(FSortIndicator, &TSortIndicator::SortChanged, this, [this] { Timer1->start(); });
  connect(wwDBGrid1, &QTableView::doubleClicked, this, [this] {
    if (FEditMode) wwDBGrid1DblClick();
  });

  // Not a single-shot timer: it would fire again every 800 ms if Timer1Timer did not stop it.
  // Starting it while it runs begins the wait anew, so title clicks at 0 and 500 ms lead to one
  // query at 1300 ms.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kFilterGridRequeryMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  JvPopupMenu1 = new QMenu(this);
  JvPopupMenu1->setObjectName(QStringLiteral("JvPopupMenu1"));
  JvPopupMenu1->addAction(A_New);
  JvPopupMenu1->addAction(A_Edit);
  JvPopupMenu1->addSeparator();
  JvPopupMenu1->addAction(A_Delete);
  connect(wwDBGrid1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { JvPopupMenu1->popup(wwDBGrid1->viewport()->mapToGlobal(pos)); });

  // The base constructor made the same call before any of these controls existed; only this second
  // one brings look and translation to them.
  FinishCreate();
  SetGridStyle(wwDBGrid1, true);
  wwDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Until the first call FEditMode is false and a double click does nothing. Without edit mode the
// tool bar, the context menu and the double click all go, so the list can only be read. The timer
// start also gives the list its first query.
void TAbstractFrameFilterGrid::SetEditMode(bool ShowFilter, bool EditMode) {
  Panel3->setVisible(ShowFilter);
  FEditMode = EditMode;
  ToolBar1->setVisible(EditMode);
  wwDBGrid1->setContextMenuPolicy(EditMode ? Qt::CustomContextMenu : Qt::NoContextMenu);
  Timer1->start();
}

void TAbstractFrameFilterGrid::Timer1Timer() { Timer1->stop(); }

void TAbstractFrameFilterGrid::SetSortOrder(TOrderBy* SortOrder) { FSortIndicator->SetOrderBy(SortOrder); }

TOrderBy* TAbstractFrameFilterGrid::SortOrder() const { return FSortIndicator->OrderBy(); }

void TAbstractFrameFilterGrid::wwDBGrid1TitleButtonClick(const QString& FieldName) {
  FSortIndicator->Select(FieldName);  // starts the timer when the order changed
}

void TAbstractFrameFilterGrid::wwDBGrid1DblClick() { A_Edit->trigger(); }

// Looks at the direct parent only. A frame without a parent, or one placed in a widget that is no
// form, ends in std::bad_cast, so a descendant embedded deeper must override this.
void TAbstractFrameFilterGrid::A_CloseExecute() {
  QWidget* form = parentWidget();
  if (!form || !IsForm(form)) throw std::bad_cast();
  CloseForm(form);
}

}  // namespace kelmoria
