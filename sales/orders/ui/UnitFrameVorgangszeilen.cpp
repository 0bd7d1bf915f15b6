/*
 * Shows the lines of a document in a grid with VAT rows and totals below, and runs the menu,
 * toolbar and mouse actions on them. The line module vz_ owns the data; TVZModel turns each row
 * into stacked fields, and TVZDelegate edits them and hands changed texts to OnCommit, which posts
 * them. Operations work out an anchor line from the selection, change the module, then call
 * DMVZDataChange(), which reloads the models and restores folding, current row and scroll
 * position. That reload clears the selection, so operations select their lines again afterwards.
 * Init() has to run before there are lines to show.
 */
#include "UnitFrameVorgangszeilen.h"

#include "UnitArtikelPlanung.h"
#include "UnitFormPlausiPruefung.h"
#include "UnitFrameqvoPlanungBasis.h"
#include "UnitVZImportWizzard.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "SalesOrdersSlots.h"
#include "SalesOrdersUiSlots.h"
#include "AppHooks.h"
#include "Translation.h"
#include "Undo.h"
#include "UnitAdressEdit.h"
#include "UnitDMMain.h"
#include "UnitVZImportEGR.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameNotizen.h"
#include "UnitNewsletterAnmeldung.h"
#include "UnitOptionen.h"
#include "UnitSalesFormat.h"
#include "UnitStandardLook.h"
#include "QtText.h"
#include "SharedSlots.h"

namespace kelmoria {

namespace {
// A tilde in a title stands for a line break and is replaced after translation, so the translation
// key contains the tilde. "Menge~Einheit~" gives three lines, the last one empty.
QString Title(const char* s) { return T(s).replace(QLatin1Char('~'), QLatin1Char('\n')); }

// the digits as stored, not through a binary double: 7.125 shows 7,13
QString Betrag(const std::optional<Currency>& c) {
  // A missing amount gives an empty text, which keeps it apart from a stored zero.
  if (!c) return {};
  return AmountText(*c);
}
QString Betrag(const Currency& c) { return AmountText(c); }

// Only marks a drag as coming from this kind of grid; the lines to move are taken from the
// selection at the drop.
const char* const kMime = "application/x-kelmoria-vorgangszeilen";

// Several VAT rows in a grid; only the additional discount is edited.
class TMwstModel : public QAbstractTableModel {
 public:
  TMwstModel(TDMVZ& vz, QObject* parent) : QAbstractTableModel(parent), vz_(vz) {}
  int rowCount(const QModelIndex& p = {}) const override {
    return p.isValid() ? 0 : static_cast<int>(vz_.Mwst().size());
  }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 6; }
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid() || i.row() >= rowCount()) return {};
    const TVZMwst* m = &vz_.Mwst()[static_cast<std::size_t>(i.row())];
    // The row being edited is shown from the module's edit copy, matched by its ID, so values not
    // yet posted are visible.
    if (vz_.MwstEdit() && vz_.MwstEdit()->ID == m->ID) m = vz_.MwstEdit();
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (i.column()) {
      case 0: return Betrag(m->MWST);
      case 1: return Betrag(m->GESAMTNETTO);
      case 2: return Betrag(m->GESAMTBRUTTO);
      case 3: return Betrag(m->RABATT);
      case 4: return Betrag(m->GESAMTNETTO_R);
      case 5: return Betrag(m->GESAMTBRUTTO_R);
    }
    return {};
  }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    static const char* const t[] = {"MWST", "Netto", "Brutto", "Zusatzrabatt", "Netto (Rabatt)", "Brutto (Rabatt)"};
    if (o != Qt::Horizontal || role != Qt::DisplayRole || s < 0 || s > 5) return {};
    return T(t[s]);
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(i);
    // Only the additional discount in column 3 takes input, although the grid allows every edit
    // trigger.
    if (i.column() == 3 && !vz_.NurLesen) f |= Qt::ItemIsEditable;
    return f;
  }
  void Reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  TDMVZ& vz_;
};

// The additional-discount editor: every key release recomputes the row.
class TZusatzrabattDelegate : public QStyledItemDelegate {
 public:
  TZusatzrabattDelegate(TFrameVorgangszeilen& f, QObject* parent) : QStyledItemDelegate(parent), f_(f) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    // Tells the module which VAT row is meant, since SetZusatzrabatt() and PostMwst() are called
    // later without a row.
    f_.VZ().SetMwstRow(static_cast<std::size_t>(index.row()));
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("EditZusatzrabatt"));
    // textEdited fires for typing only, so filling the editor in setEditorData() does not start a
    // calculation.
    QObject::connect(e, &QLineEdit::textEdited, e, [this, e] { f_.ZusatzrabattText(e->text()); });
    return e;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QLineEdit*>(editor)->setText(index.data().toString());
  }
  // leaving the VAT grid posts the row
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {
    // The editor's text is not read here, because each keystroke has already passed it to the
    // module. Errors from posting are shown at this point and must not travel on into Qt's event
    // handling.
    try {
      f_.VZ().PostMwst();
    } catch (const std::exception& e) {
      ShowException(e, &f_);
    }
  }

 private:
  TFrameVorgangszeilen& f_;
};

}  // namespace

const char* const TFrameVorgangszeilen::InternetAdresse = "https://www.kelmoria.de";

// ---- the model ---------------------------------------------------------------

TVZModel::TVZModel(TDMVZ& vz, QObject* parent) : QAbstractTableModel(parent), vz_(vz) {}

int TVZModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(vz_.Zeilen().size());
}

int TVZModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cCount; }

// The rows are read live from the module, so a reload only resets the views and rebuilds what is
// derived. Pictures are dropped from the cache, and parents_ collects the article IDs that other
// lines name as their parent.
void TVZModel::Reload() {
  beginResetModel();
  bilder_.clear();
  parents_.clear();
  for (const auto& z : vz_.Zeilen())
    if (!z.PARENT.empty()) parents_.insert(z.PARENT.str());
  endResetModel();
}

bool TVZModel::IsFoldParent(int row) const {
  if (row < 0 || row >= rowCount()) return false;
  const auto& z = vz_.Zeilen()[static_cast<std::size_t>(row)];
  // Parts refer to the article ID of their parent, not to its line ID. A line with ART_ID A can be
  // folded as soon as another line has PARENT A.
  return !z.ART_ID.empty() && parents_.count(z.ART_ID.str()) > 0;
}

// Lists the fields stacked in one cell, from top to bottom. Display, editor creation, filling and
// committing all use this list, so a field added here appears in each of them. The row has to be
// valid, as it is not checked here.
std::vector<TVZModel::TItem> TVZModel::Items(int row, int column) const {
  const auto& z = vz_.Zeilen()[static_cast<std::size_t>(row)];
  std::vector<TItem> out;
  auto add = [&](const char* field, QString text, bool readOnly) { out.push_back({field, std::move(text), readOnly}); };
  // quantity, unit, discount and price are typed on article lines only
  const bool ro = NurLesen || z.TYP != 0;
  switch (column) {
    case cPosition:
      add("POSITION", Q(z.POSITION), true);
      add("ALTERNATIV", z.ALTERNATIV == "J" ? T("Alternativ") : QString(), true);
      add("OPTIONAL", z.OPTIONAL == "J" ? T("Optional") : QString(), true);
      break;
    case cArtikel:
      add("ARTIKELNUMMER_H", Q(z.ARTIKELNUMMER_H), true);
      add("ARTIKELNUMMER", Q(z.ARTIKELNUMMER), true);
      add("FOS_KUERZEL", Q(z.FOS_KUERZEL), true);
      break;
    case cText:
      add("TXT_ZEILE1", Q(z.TXT_ZEILE1), true);
      add("TXT_ZEILE2", Q(z.TXT_ZEILE2), true);
      add("TXT_ZEILE3", Q(z.TXT_ZEILE3), true);
      break;
    case cMenge:
      add("MENGE", z.MENGE ? QString::number(*z.MENGE) : QString(), ro);
      add("MENGENEINHEIT", Q(z.MENGENEINHEIT), ro);
      add("MENGE_A", Q(z.MENGE_A), true);
      break;
    case cPreis:
      // With prices hidden the cell has no fields at all, so flags() does not offer it for editing
      // and no price can be changed unseen.
      if (ShowPreise) {
        add("LISTENPREIS", Betrag(z.LISTENPREIS), true);
        add("RABATT", Betrag(z.RABATT), ro);
        add("VKPREIS", Betrag(z.VKPREIS), ro);
      }
      break;
    case cGesamt:
      if (ShowPreise) add("GESAMTPREIS", Betrag(z.GESAMTPREIS), true);
      // the revenue only while both prices and revenue are shown
      add("GESAMTERLOES", ShowPreise && ShowErloes ? Betrag(z.GESAMTERLOES) : QString(), true);
      add("", QString(), true);
      break;
    case cStatus: add("BESTELL_STATUS", Q(z.BESTELL_STATUS), true); break;
    default: break;
  }
  return out;
}

QVariant TVZModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& z = vz_.Zeilen()[static_cast<std::size_t>(index.row())];
  const int c = index.column();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      if (c == cBild) return {};
      QStringList lines;
      // Empty texts at the end are cut off, but those in between stay, so that each field keeps
      // its line. "3", "", "Optional" remains three lines, while "3", "", "" becomes just "3".
      for (const auto& i : Items(index.row(), c)) lines << i.Text;
      while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
      QString s = lines.join(QLatin1Char('\n'));
      // The fold mark stands at the very start of the text, because the mouse handler measures its
      // width from the left edge of the cell. Folding is remembered by line ID.
      if (c == cPosition && IsFoldParent(index.row()))
        s = (Eingeklappt.count(z.ID.str()) ? QStringLiteral("⊞ ") : QStringLiteral("⊟ ")) + s;
      return s;
    }
    case Qt::FontRole:
      if ((c == cPosition || c == cText) && (z.TYP == 2 || z.TYP == 3)) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::TextAlignmentRole:
      if (c == cMenge) return int(Qt::AlignHCenter | Qt::AlignTop);
      if (c == cPreis || c == cGesamt) return int(Qt::AlignRight | Qt::AlignTop);
      return int(Qt::AlignLeft | Qt::AlignTop);
    case Qt::DecorationRole: {
      if (c != cBild || z.BILD.empty()) return {};
      // A picture is decoded once and then kept until the next Reload(). An unreadable one is kept
      // as a null pixmap, so it is not decoded again at each repaint.
      auto it = bilder_.find(z.ID.str());
      if (it == bilder_.end()) {
        QPixmap p;
        p.loadFromData(reinterpret_cast<const uchar*>(z.BILD.data()), static_cast<uint>(z.BILD.size()));
        it = bilder_.emplace(z.ID.str(), p).first;
      }
      return it->second;
    }
    case Qt::UserRole: return Q(z.ID.str());
    // Tells the delegate whether the supplier's article number is to be painted in red.
    case Qt::UserRole + 1: return z.SONDERANFERTIGUNG == "J";
    default: return {};
  }
}

QVariant TVZModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case cPosition: return Title("Position");
    case cArtikel: return Title("Artikelnummer (Lieferant)~Artikelnummer~Lieferant");
    case cText: return Title("Text");
    case cMenge: return Title("Menge~Einheit~");
    case cPreis: return Title("Listenpreis~VK Rabatt~VK Preis");
    case cGesamt: return Title("Zeilengesamtpreis~Zeilenerlös~");
    case cBild: return Title("Artikelgrafik");
    case cStatus: return Title("Status~Bestellwesen~");
  }
  return {};
}

Qt::ItemFlags TVZModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
  // A cell counts as editable only if at least one of its fields takes input. The double-click
  // handler relies on this to choose between editing and the properties.
  if (!NurLesen && index.isValid() && (index.column() == cMenge || index.column() == cPreis)) {
    for (const auto& i : Items(index.row(), index.column()))
      if (!i.ReadOnly) return f | Qt::ItemIsEditable;
  }
  return f;
}

QStringList TVZModel::mimeTypes() const { return {QString::fromLatin1(kMime)}; }

QMimeData* TVZModel::mimeData(const QModelIndexList&) const {
  auto* m = new QMimeData;
  // The content is a mere placeholder, but the format name has to be present for dragEnterEvent()
  // to accept the drag.
  m->setData(QString::fromLatin1(kMime), QByteArray("1"));
  return m;
}

// ---- the delegate ------------------------------------------------------------

void TVZDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Only the article column needs its own painting; the others use the normal delegate.
  if (index.column() != TVZModel::cArtikel) return QStyledItemDelegate::paint(painter, option, index);
  // the supplier's article number in red for a special make
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const QString text = opt.text;
  // The style draws background, selection and focus without text, and the lines are then painted
  // on top one by one, since the style could use only one colour for them.
  opt.text.clear();
  QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
  painter->save();
  painter->setClipRect(opt.rect);
  painter->setFont(opt.font);
  const QRect r = opt.rect.adjusted(3, 1, -3, -1);
  QString t = text;
  // initStyleOption() turns line breaks into Unicode line separators, so they are turned back
  // before the text is split.
  t.replace(QChar::LineSeparator, QLatin1Char('\n'));
  const QStringList lines = t.split(QLatin1Char('\n'));
  const int h = QFontMetrics(opt.font).height();
  for (int i = 0; i < lines.size(); ++i) {
    // Only the first line, the supplier's article number, turns red, and it does so on a selected
    // row too.
    const bool rot = i == 0 && index.data(Qt::UserRole + 1).toBool();
    painter->setPen(rot ? QColor(Qt::red)
                        : opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                               : QPalette::Text));
    painter->drawText(QRect(r.left(), r.top() + i * h, r.width(), h), Qt::AlignLeft | Qt::AlignTop,
                      QFontMetrics(opt.font).elidedText(lines[i], Qt::ElideRight, r.width()));
  }
  painter->restore();
}

// Builds one line edit per field of the cell. The field name becomes the object name, by which
// setEditorData() and setModelData() find the edit again, so names have to be unique within a
// cell.
QWidget* TVZDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
  auto* w = new QWidget(parent);
  w->setAutoFillBackground(true);
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  for (const auto& i : model_.Items(index.row(), index.column())) {
    auto* e = new QLineEdit(w);
    e->setObjectName(QString::fromLatin1(i.Field));
    e->setReadOnly(i.ReadOnly);
    e->setEnabled(!i.ReadOnly);
    e->setFrame(false);
    e->setAlignment(index.column() == TVZModel::cPreis ? Qt::AlignRight : Qt::AlignHCenter);
    l->addWidget(e);
    // typing goes into the first field that takes input
    if (!i.ReadOnly && !w->focusProxy()) w->setFocusProxy(e);
  }
  l->addStretch();
  return w;
}

void TVZDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  for (const auto& i : model_.Items(index.row(), index.column())) {
    auto* e = editor->findChild<QLineEdit*>(QString::fromLatin1(i.Field));
    if (!e) continue;
    // Texts kept from a refused commit take precedence over the stored ones. They are used once
    // and then cleared, so that they do not turn up in another cell.
    auto k = Kept.find(i.Field);
    e->setText(k != Kept.end() ? Q(k->second) : i.Text);
  }
  Kept.clear();
  for (auto* e : editor->findChildren<QLineEdit*>())
    if (e->isEnabled()) {
      e->setFocus();
      e->selectAll();
      break;
    }
}

void TVZDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  std::vector<std::pair<std::string, std::string>> values;
  for (const auto& i : model_.Items(index.row(), index.column())) {
    if (i.ReadOnly) continue;
    auto* e = editor->findChild<QLineEdit*>(QString::fromLatin1(i.Field));
    // Only editable fields whose text differs from the displayed one are handed on. An editor
    // closed without a change therefore causes no commit.
    if (e && e->text() != i.Text) values.emplace_back(i.Field, e->text().toStdString());
  }
  if (!values.empty() && OnCommit) OnCommit(index.row(), values);
}

void TVZDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
  editor->setGeometry(option.rect);
}

// ---- the grid ----------------------------------------------------------------

void TVZGrid::mousePressEvent(QMouseEvent* e) {
  // The hook runs before the table handles the press, so the clicked line is recorded before the
  // selection changes.
  if (OnMousePress) OnMousePress(e);
  QTableView::mousePressEvent(e);
}

void TVZGrid::mouseReleaseEvent(QMouseEvent* e) {
  // Here the order is reversed: the table finishes its own handling of the click before the hook
  // acts on it.
  QTableView::mouseReleaseEvent(e);
  if (OnMouseRelease) OnMouseRelease(e);
}

void TVZGrid::keyReleaseEvent(QKeyEvent* e) {
  QTableView::keyReleaseEvent(e);
  if (e->key() == Qt::Key_Escape && OnEscape) OnEscape();
}

void TVZGrid::dragEnterEvent(QDragEnterEvent* e) {
  // only lines of this grid
  if (e->source() == this && e->mimeData()->hasFormat(QString::fromLatin1(kMime)))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TVZGrid::dragMoveEvent(QDragMoveEvent* e) {
  if (e->source() == this)
    e->acceptProposedAction();
  else
    e->ignore();
}

void TVZGrid::dropEvent(QDropEvent* e) {
  if (e->source() != this) return e->ignore();
  e->setDropAction(Qt::IgnoreAction);  // the model moves the lines itself
  e->accept();
  // A drop below the last line counts as a drop on the last one. In an empty grid this gives -1,
  // which MoveTo() ignores.
  const int row = rowAt(e->position().toPoint().y());
  if (OnDropRow) OnDropRow(row < 0 ? model()->rowCount() - 1 : row);
}

}  // namespace kelmoria

namespace kelmoria {

// ---- the frame ---------------------------------------------------------------

TFrameVorgangszeilen::TFrameVorgangszeilen(TDMMain& dm, TVorgangDialogs* dialogs, QWidget* parent)
    : QWidget(parent), dm_(dm), vz_(std::make_unique<TDMVZ>(dm, dialogs)) {
  setObjectName(QStringLiteral("FrameVorgangszeilen"));
  // A default that passes the address to the application's shell slot and does nothing if that
  // slot is empty. As a member it can be replaced.
  OpenUrl = [](const QString& url) {
    if (SharedSlots().App.ShellOpen) SharedSlots().App.ShellOpen(url.toStdString());
  };
  // The actions come first, because the menu and the toolbar look them up by name and Action()
  // throws for a name that does not exist.
  BuildActions();
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  BuildMenu();
  l->addWidget(JvMainMenu1);
  BuildToolBar();
  l->addWidget(ToolBar1);
  JvgPageControlSales = new QTabBar(this);
  JvgPageControlSales->setObjectName(QStringLiteral("JvgPageControlSales"));
  JvgPageControlSales->addTab(T("2D-Planung"));
  JvgPageControlSales->addTab(T("Artikelliste"));
  JvgPageControlSales->addTab(T("3D-Welt"));
  // Set before the signal is connected, so choosing the first page does not raise the page events
  // during construction.
  JvgPageControlSales->setCurrentIndex(1);
  l->addWidget(JvgPageControlSales);
  BuildGrids();
  l->addWidget(wwDBGrid1, 1);
  l->addWidget(PanelMwst);
  l->addWidget(PanelSumme);
  connect(JvgPageControlSales, &QTabBar::currentChanged, this, [this](int i) { PageChanged(i); });

  // Notifications are ignored while Init() loads the lines; Init() refreshes once at its end
  // instead.
  vz_->OnDataChange = [this](const std::string&) {
    if (!loading_) DMVZDataChange();
  };
  Action("A_InsertMode")->setChecked(qvoConfig && qvoConfig->InsertModus());
  ApplyStandardLook(this);
  // no title line cut off, in the titles' font as the look left it
  // the header draws the current column's title bold
  QFont titel = wwDBGrid1->horizontalHeader()->font();
  titel.setBold(true);
  const QFontMetrics hm(titel);
  // Widens a column where a title line would not fit. A column of 82 pixels whose longest title
  // line measures 90 grows to 102; wider columns keep their width.
  for (int c = 0; c < TVZModel::cCount; ++c) {
    int w = wwDBGrid1->columnWidth(c);
    for (const QString& line : Model->headerData(c, Qt::Horizontal).toString().split(QLatin1Char('\n')))
      w = std::max(w, hm.horizontalAdvance(line) + 12);
    wwDBGrid1->setColumnWidth(c, w);
  }
  UpdateActions();
}

TFrameVorgangszeilen::~TFrameVorgangszeilen() {
  // The module is a member and outlives this function body, so it must not call back into a frame
  // whose grids are already deleted.
  vz_->OnDataChange = nullptr;
  // the views go before the module whose rows they show
  delete wwDBGrid1;
  delete wwDBGrid3;
  wwDBGrid1 = nullptr;
  wwDBGrid3 = nullptr;
  planung_ = nullptr;
  undo_ = nullptr;
}

// Sales mode is the default, also without a configuration; only ForceSalesLight switches to
// planning mode.
bool TFrameVorgangszeilen::SalesMode() const { return !(qvoConfig && qvoConfig->ForceSalesLight); }

QAction* TFrameVorgangszeilen::Action(const std::string& name) const {
  QAction* a = actions_.Find(name);
  // A misspelt name fails at once here instead of giving a null pointer to the caller.
  if (!a) throw std::out_of_range("no action " + name);
  return a;
}

// After the error message the display is loaded again from the module, so the grid does not show a
// state that the failed work left behind on screen only.
void TFrameVorgangszeilen::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    vz_->Dialogs().Error(e.what());
    DMVZDataChange();
  }
}

void TFrameVorgangszeilen::ImportEGR(const std::string& fileName) {
  // An empty kind means there is nothing to import, and without an undo history no import takes
  // place. Both cases end without a message.
  const std::string art = ImportEGRArt(fileName);
  if (art.empty() || !undo_) return;
  TImportEGRHooks hooks;
  // a manufacturer without supplier address gets one before its line
  hooks.LieferantAnlegen = [this](const std::string& fos, const std::string& name) {
    return CreateAdresse(adLieferant, fos, name, &dm_);
  };
  // each imported article stands in the plan as a placeholder
  if (Events.OnPlatzhalterGrafik) hooks.PlatzhalterGrafik = Events.OnPlatzhalterGrafik;
  TWaitCursor wait(vz_->Dialogs());
  if (art == "obx") {
    ImportOBX(*vz_, fileName, hooks);
    vz_->RefreshCurrent();
  } else {
    ImportOEX(*vz_, fileName, hooks);
  }
  DMVZDataChange();
}

// The actions as the form has them (captions, hints, design shortcuts),
// what each does and when it may be used.
void TFrameVorgangszeilen::BuildActions() {
  // The event is looked up when the action is triggered, not when the table is built, because the
  // host can fill Events after construction. An event that is not set is skipped.
  const auto raise = [this](std::function<void()> TVorgangszeilenEvents::*ev) {
    return [this, ev] {
      if (Events.*ev) (Events.*ev)();
    };
  };
  // Wraps the article handlers so that they do nothing without artikel_, and need no such test
  // themselves for this call.
  const auto artikel = [this](void (TFrameVorgangszeilen::*handler)()) {
    return [this, handler] {
      if (artikel_) (this->*handler)();
    };
  };
  // These small tests are captured by value in the lambdas below, since the action table keeps
  // them after this function has returned. They read the current line anew at each call, so they
  // follow the cursor.
  const auto cur = [this] { return vz_->Current(); };
  const auto editable = [this] { return !nurLesen_; };
  const auto editableLine = [=, this] { return editable() && cur(); };
  const auto editableArticle = [=, this] { return editable() && cur() && cur()->TYP == 0; };
  const auto configured = [=, this] { return artikel_ && cur() && !cur()->REINIT_STRING.empty(); };
  const auto inSales = [=, this] { return editable() && SalesMode(); };
  const auto inPlanning = [=, this] { return editable() && !SalesMode(); };
  // printing needs the document reports
  const auto drucken = [this] { return static_cast<bool>(SharedSlots().Report) && static_cast<bool>(Events.OnPrintClick); };
  // the host's editor switches these in its OnUpdateActions
  const auto hostDecides = [] { return false; };
  const auto addZeile = [this](const char* a) { return [this, a] { AddZeile(a); }; };
  const auto toggle = [this](const char* a) { return [this, a] { Toggle(a); }; };
  // Each row gives name, caption, hint, shortcut, icon, handler and the test for being usable; a
  // further true makes the action a switch. Menus, toolbar and shortcuts refer to an action by its
  // name.
  std::vector<TActionRow> rows = {
      {"A_New", "Neu", "Neu", "Ctrl+N", "document-new", raise(&TVorgangszeilenEvents::OnNewClick), inPlanning},
      {"A_Open", "Öffnen", "Öffnen", "Ctrl+O", "document-open",
       [this] {
         if (Events.OnOpenClick) Events.OnOpenClick("");
       },
       inPlanning},
      {"A_Import", "aus Vorgang kopieren", "Vorgangszeilen aus einem anderen Vorgang kopieren.", "Ctrl+I",
       "document-import",
       [this] {
         // The lines are loaded again only if the import reports that something was taken over.
         if (ImportVorgangszeilen(dm_, *vz_, this, RunImport)) {
           vz_->ReloadLocate("");
           DMVZDataChange();
         }
       },
       inSales},
      // the import is one undo step: only with an undo history
      {"A_ImportEGR", "Aus pCon importieren ...", nullptr, nullptr, "document-import", [this] { ImportEGRDialog(); },
       [=, this] { return editable() && undo_; }},
      {"A_Save", "Speichern", "Speichern", "Ctrl+S", "document-save", raise(&TVorgangszeilenEvents::OnSaveClick),
       editable},
      {"A_SaveAs", "Speichern unter...", nullptr, "Shift+Ctrl+S", "document-save-as",
       raise(&TVorgangszeilenEvents::OnSaveAsClick), inPlanning},
      {"A_PrintLight", "Drucken", "Drucken", "Ctrl+P", "document-print", [this] { PrintLight(); }, drucken},
      {"A_Print", "Faktura drucken", "Faktura drucken", nullptr, "document-print",
       [this] {
         if (Events.OnPrintClick) Events.OnPrintClick(false);
       },
       drucken},
      // the purchase orders per supplier come from the purchase-order reports
      {"A_PrintBL", "Bestellung drucken", nullptr, nullptr, "document-print",
       [this] {
         // This is only a notice about optional and alternative articles; printing goes on after
         // it in any case.
         CheckOptionalAlternativ();
         if (Events.OnPrintClick) Events.OnPrintClick(true);
       },
       [this] { return static_cast<bool>(SalesOrdersUiSlots().BestellungDrucken) && static_cast<bool>(Events.OnPrintClick); }},
      {"A_OEXBestellung", "el. Bestellung (OEX)", nullptr, nullptr, "document-send", [this] { vz_->OEXBestellung(); },
       [] { return static_cast<bool>(SharedSlots().ShowOEXExport); }},
      {"A_Close", "Schließen", "Schließen", "Alt+F4", "window-close", raise(&TVorgangszeilenEvents::OnExitClick)},
      {"A_Undo", "Rückgängig", nullptr, "Ctrl+Z", "edit-undo",
       [this] {
         if (undo_) undo_->Undo();
         DMVZDataChange();
       },
       [=, this] { return editable() && undo_; }},
      {"A_FastCopy", "Kopieren", "Kopieren", "Ctrl+C", "edit-copy", [this] { FastCopy(); }, editable},
      {"A_FastPaste", "Einfügen", "Einfügen", "Ctrl+V", "edit-paste",
       [this] {
         if (PlanungBeschaeftigt()) return;
         if (Events.OnFastPasteClick) Events.OnFastPasteClick(0);
         DMVZDataChange();
         Reselect(1);
       },
       [=, this] { return editable() && Events.OnCanFastPaste && Events.OnCanFastPaste(); }},
      {"A_Copy", "in Zwischenablage kopieren", "", nullptr, "edit-copy", [this] { CopyToClipboard(); }, editableLine},
      {"A_Paste", "aus Zwischenablage einfügen", "", nullptr, "edit-paste",
       [this] {
         if (!PlanungBeschaeftigt() && Events.OnPasteClick) Events.OnPasteClick(0);
       },
       [=, this] { return inPlanning() && vz_->HasZwischenablage() && static_cast<bool>(Events.OnPasteClick); }},
      {"A_Artivon", "Artivon", "Artivon öffnen", "F3", "applications-engineering",
       artikel(&TFrameVorgangszeilen::ArtikelEinfuegen), [=, this] { return editable() && artikel_ && !vz_->Lagerbestellung(); }},
      {"A_Add_Title", "Titel anfügen", "", nullptr, "format-text-bold", addZeile("A_Add_Title"), editable},
      {"A_Add_Sum", "Zwischensumme anfügen", "", nullptr, "accessories-calculator", addZeile("A_Add_Sum"), editable},
      {"A_Add_Memo", "Memo anfügen", "", nullptr, "text-plain", addZeile("A_Add_Memo"), editable},
      {"A_Add_Text", "Textbaustein anfügen", "", nullptr, "insert-text", addZeile("A_Add_Text"), editable},
      {"A_Add_Man_Article", "manuellen Artikel anfügen", "", nullptr, "list-add", addZeile("A_Add_Man_Article"),
       [=, this] { return editable() && !vz_->Lagerbestellung(); }},
      {"A_Add_Stamm_Article", "Stammdatenartikel anfügen", "", nullptr, "list-add", addZeile("A_Add_Stamm_Article"),
       inSales},
      {"A_Edit", "Eigenschaften", "Eigenschaften", nullptr, "document-properties", [this] { EditCurrent(); },
       [=, this] { return cur() != nullptr; }},
      {"A_Faktura", "Fakturaeigenschaften", "", nullptr, "document-properties",
       artikel(&TFrameVorgangszeilen::Fakturaeigenschaften), configured},
      {"A_Kalkulation", "markierte Artikel kalkulieren", "", nullptr, "accessories-calculator", [this] { Kalkulation(); },
       [=, this] { return editable() && !SelectedRows().empty(); }},
      {"A_Alternativ", "Alternativ", "Position zur alternativen Position machen.", nullptr, nullptr,
       toggle("A_Alternativ"), editableArticle, true},
      {"A_Optional", "Optional", "Position zur optionalen Position machen.", nullptr, nullptr, toggle("A_Optional"),
       editableArticle, true},
      {"A_Sonder", "Sonderanfertigung", "Artikel als Sonderanfertigung markieren", nullptr, nullptr, toggle("A_Sonder"),
       editableArticle, true},
      {"A_Delete", "Löschen", "markierte Positionen löschen", "Del", "edit-delete", [this] { DeleteSelected(); },
       editableLine},
      {"A_DeleteAll", "Alle löschen", "alle Positionen löschen", nullptr, "edit-clear-all", [this] { DeleteAll(); },
       editableLine},
      {"A_Move_Up", "nach oben verschieben", "Verschiebt eine Vorgangszeile um ein Position nach oben", nullptr, "go-up",
       [this] { MoveUp(); }, editableLine},
      {"A_Move_Down", "nach unten verschieben", "Verschiebt eine Vorgangszeile um eine Position nach unten.", nullptr,
       "go-down", [this] { MoveDown(); }, editableLine},
      {"A_InsertMode", "Anfügemodus", "Anfügemodus", nullptr, "insert-object",
       [this] {
         // A switch has already changed its state when its handler runs, so isChecked() gives the
         // new mode. It is stored in the configuration, from which the constructor sets the switch
         // again.
         const bool c = Action("A_InsertMode")->isChecked();
         Action("A_InsertMode")->setText(c ? T("Einfügemodus") : T("Anfügemodus"));
         Action("A_InsertMode")->setToolTip(Action("A_InsertMode")->text());
         if (qvoConfig) qvoConfig->SetInsertModus(c);
       },
       editable, true},
      {"A_SelectAll", "alle Zeilen auswählen", "", "Ctrl+A", "edit-select-all", [this] { wwDBGrid1->selectAll(); },
       editable},
      {"A_ShowErloes", "Erlöse anzeigen", nullptr, nullptr, nullptr, [this] { ShowErloes(); }, {}, true},
      {"A_ShowMwst", "Gesamt MwSt anzeigen", nullptr, nullptr, nullptr,
       [this] { PanelMwst->setVisible(Action("A_ShowMwst")->isChecked()); }, {}, true, true},
      {"A_ShowSumme", "Gesamtsumme anzeigen", nullptr, nullptr, nullptr,
       [this] { PanelSumme->setVisible(Action("A_ShowSumme")->isChecked()); }, {}, true, true},
      {"A_ShowPreise", "Preise anzeigen", nullptr, nullptr, nullptr, [this] { ShowPreise(); }, {}, true},
      {"A_GLFenster", "3D Bild ändern", "", nullptr, "view-preview", [this] { Bild3DAendern(); },
       [=, this] { return editable() && cur() && cur()->GRAFIK_ID && dynamic_cast<TFrameqvoPlanungBasis*>(planung_); }},
      {"A_ZeilenHoehe", "Zeilenhöhe", "Zeilenhöhe ändern", nullptr, "format-line-spacing-triple",
       [this] {
         // Switches between three text lines per row and one. With a text height of 16 the rows
         // measure 54 or 22 pixels and the header 56 or 24. VisibleRows() uses the same default
         // size.
         rowHeight300_ = !rowHeight300_;
         const int line = wwDBGrid1->fontMetrics().height();
         wwDBGrid1->verticalHeader()->setDefaultSectionSize(rowHeight300_ ? 3 * line + 6 : line + 6);
         wwDBGrid1->horizontalHeader()->setFixedHeight(rowHeight300_ ? 3 * line + 8 : line + 8);
       }},
      {"A_RefreshSumme", "Zwischensummen aktualisieren", nullptr, nullptr, "view-refresh", [this] { RefreshSumme(); },
       editable},
      {"A_ArticleRefresh", "alle Artikel aktualisieren", nullptr, nullptr, "view-refresh",
       artikel(&TFrameVorgangszeilen::AlleArtikelAktualisieren), [=, this] { return editable() && artikel_ && cur(); }},
      {"A_ArticleCheckDialog", "Merkmale kopieren", "Merkmale des markierten Artikels kopieren", nullptr, nullptr,
       artikel(&TFrameVorgangszeilen::MerkmaleKopieren), [=, this] { return editable() && configured(); }},
      // only a configured article's manufacturer can hold a copied profile
      {"A_ArticleCopyProfile", "kopierte Merkmale anwenden", "kopierte Merkmale auf markierte Artikel anwenden", nullptr,
       nullptr, artikel(&TFrameVorgangszeilen::KopierteMerkmaleAnwenden),
       [=, this] { return editable() && configured() && artikel_->HasCopyProfil(cur()->HERST_ID); }},
      {"A_Plausi", "Artikelkonfigurationen prüfen", nullptr, nullptr, nullptr, [this] { ArtikelkonfigurationenPruefen(); }},
      // the article copy of the line, with its graphic's block stream, becomes a master article
      {"A_ArtToStamm", "Artikel in Stammdaten kopieren", nullptr, nullptr, nullptr, [this] { ArtikelInStammdaten(); },
       [=, this] { return SalesMode() && cur() && !cur()->ART_ID.empty(); }},
      {"A_DebugFakturaAbtrennen", "Faktura abtrennen"},
      {"A_EigeneAdresse", "Eigene Adresse", "Eigene Adresse bearbeiten", nullptr, "go-home",
       raise(&TVorgangszeilenEvents::OnEigeneAdresseClick)},
      {"A_KundenAdresse", "Kundenadresse", "Kundenadresse bearbeiten", nullptr, "contact-new",
       raise(&TVorgangszeilenEvents::OnKundenAdresseClick)},
      {"A_ChangeKunde", "Kundenadresse wechseln", nullptr, nullptr, nullptr,
       raise(&TVorgangszeilenEvents::OnChangeKundeClick),
       [=, this] { return inSales() && static_cast<bool>(Events.OnChangeKundeClick); }},
      {"A_Vertreter", "Vertreter bearbeiten", nullptr, nullptr, nullptr, raise(&TVorgangszeilenEvents::OnVertreterClick),
       hostDecides},
      {"A_VertreterAdd", "Vertreter hinzufügen", nullptr, nullptr, nullptr,
       raise(&TVorgangszeilenEvents::OnVertreterAddClick), hostDecides},
      {"A_VertreterRemove", "Vertreter entfernen", "Vertreter entfernen", nullptr, nullptr,
       raise(&TVorgangszeilenEvents::OnVertreterRemoveClick), hostDecides},
      {"A_VorgangEdit", "Vorgangsdaten", "Vorgangsdaten bearbeiten", nullptr, "document-edit",
       raise(&TVorgangszeilenEvents::OnVorgangEditClick)},
      {"A_Konditionen", "Vorgangskonditionen", "", nullptr, "view-financial-list",
       raise(&TVorgangszeilenEvents::OnKonditionenClick)},
      {"A_Notizen", "Notizen", "Notizen", nullptr, "knotes",
       [this] { ShowNotizen(dm_, projID_, vorgangID_, &vz_->Transaction()); }},
      {"A_Optionen", "Voreinstellungen", "", nullptr, "configure",
       [this] {
         TUID key;
         ShowOptionen(9, key);
       }},
      {"A_Hilfe", "Hilfe", nullptr, nullptr, "help-contents",
       [this] { OpenUrl(Q(GetProgrammPfad() + "Hilfe/Kelmoria 5 Hilfe.chm")); },
       [] { return static_cast<bool>(SharedSlots().App.ShellOpen); }},
      {"A_Internet", "www.kelmoria.de", nullptr, nullptr, "internet-web-browser",
       [this] { OpenUrl(QString::fromLatin1(InternetAdresse)); }},
      {"A_LiveSupport", "Live Support starten", nullptr, "F2", "help-contextual",
       [] {
         if (qvoConfig) qvoConfig->LiveSupportStarten();
       },
       [] { return qvoConfig && qvoConfig->LiveSupportExeExists(); }},
      {"A_InfoService", "Kelmoria Info Service", nullptr, nullptr, nullptr, [] { ShowInfoService(); }},
      {"A_Newsletter", "Kelmoria Newsletter abonnieren", nullptr, nullptr, nullptr, [] { ShowNewsletterAnmeldung(); }},
  };
  TActionLook look;
  look.Text = [](const char* s) { return T(s); };
  // Handlers run through Guarded(), so an exception becomes a message followed by a refresh, and
  // handlers need no try block of their own.
  look.Run = [this](const std::function<void()>& f) { Guarded(f); };
  // Shortcuts work only while the focus is in this frame or one of its children, so keys such as
  // Del or Ctrl+C stay free for the rest of the window.
  look.ShortcutContext = Qt::WidgetWithChildrenShortcut;
  actions_.Build(this, std::move(rows), std::move(look));
}

void TFrameVorgangszeilen::ArtikelInStammdaten() {
  const TVZZeile* z = vz_->Current();
  if (!z || z->ART_ID.empty()) return;
  db::TBytes block;
  // The graphic's data is fetched only for a graphic number other than zero. Otherwise the article
  // is copied with an empty block.
  if (z->GRAFIK_ID && *z->GRAFIK_ID != 0 && Events.OnGetBlockStream) block = Events.OnGetBlockStream(*z->GRAFIK_ID);
  dm_.CopyArtikelVZToStamm(z->ART_ID.str(), block);
}

void TFrameVorgangszeilen::PrintLight() {
  // In sales mode there is no choice and the invoice is printed directly. trigger() has no effect
  // on a disabled action, so its own test still applies.
  if (SalesMode()) {
    Action("A_Print")->trigger();
    return;
  }
  IReportVorgang* r = SharedSlots().Report ? SharedSlots().Report() : nullptr;
  if (!r) return;
  QAction* bestellung = Action("A_PrintBL");
  // The report is told whether a purchase order is possible, and the action is tested once more
  // after the choice.
  switch (r->WaehleDruck(bestellung->isEnabled())) {
    case IReportVorgang::TDruckWahl::Faktura:
      Action("A_Print")->trigger();
      break;
    case IReportVorgang::TDruckWahl::Bestellung:
      if (bestellung->isEnabled()) bestellung->trigger();
      break;
    case IReportVorgang::TDruckWahl::Keine:
      break;
  }
}

void TFrameVorgangszeilen::FastCopy() {
  if (!Events.OnFastCopyClick) return;
  TWaitCursor wait(vz_->Dialogs());
  TUIDArray ids;
  TIntegerDynArray g;
  // The lines are collected before Reselect(), which reduces the selection to the current line.
  Collect(SelectedRows(), ids, g);
  Reselect(1);
  if (!ids.empty()) {
    Events.OnFastCopyClick(ids, g);
    // A copy can make pasting possible, so the actions are tested again.
    UpdateActions();
  }
}

void TFrameVorgangszeilen::CopyToClipboard() {
  if (!Events.OnCopyClick) return;
  TUIDArray ids;
  TIntegerDynArray g;
  Collect(SelectedRows(), ids, g);
  Reselect(1);
  db::TBytes stream;
  // Unlike FastCopy(), this raises the event even when no line is selected, with empty lists.
  Events.OnCopyClick(ids, stream, g);
  UpdateActions();
}

void TFrameVorgangszeilen::ImportEGRDialog() {
  // Tested before the file dialog, since ImportEGR() would otherwise ignore the chosen file
  // without a message.
  if (!undo_) return;
  QFileDialog dlg(this, Action("A_ImportEGR")->text());
  dlg.setObjectName("OpenDialogImportEGR");
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setNameFilters({T("OBX-Dateien (*.obx)"), T("OEX-Dateien (*.oex *.xml)")});
  dlg.setDefaultSuffix(QStringLiteral("obx"));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  ImportEGR(dlg.selectedFiles().first().toStdString());
}

void TFrameVorgangszeilen::BuildMenu() {
  JvMainMenu1 = new QMenuBar(this);
  JvMainMenu1->setObjectName(QStringLiteral("JvMainMenu1"));
  // Keeps the menu bar inside the frame on platforms that would otherwise move it to the desktop's
  // global menu.
  JvMainMenu1->setNativeMenuBar(false);
  // In the item lists a null pointer stands for a separator and "recent" for the submenu of
  // recently opened files; any other entry is the name of an action.
  auto menu = [this](const char* caption, std::initializer_list<const char*> items) {
    QMenu* m = JvMainMenu1->addMenu(T(caption));
    for (const char* i : items) {
      if (!i)
        m->addSeparator();
      else if (std::string(i) == "recent") {
        QMenu* r = m->addMenu(T("Neu öffnen"));
        r->setObjectName(QStringLiteral("MenuNeuOeffnen"));
        // The submenu is filled anew each time the menu opens, so it follows the configuration. In
        // sales mode, which has no files to open, it is hidden.
        connect(m, &QMenu::aboutToShow, this, [this, r] {
          r->clear();
          r->menuAction()->setVisible(!SalesMode());
          if (SalesMode() || !qvoConfig) return;
          std::vector<std::string> files;
          qvoConfig->GetRecentFiles(files);
          for (const auto& f : files)
            r->addAction(Q(f), this, [this, f] {
              if (Events.OnOpenClick) Events.OnOpenClick(f);
            });
        });
      } else
        m->addAction(Action(i));
    }
    return m;
  };
  menu("Datei", {"A_New", "A_Open", "recent", "A_Import", "A_ImportEGR", nullptr, "A_Save", "A_SaveAs", nullptr,
                 "A_Print", "A_PrintBL", "A_OEXBestellung", nullptr, "A_Close"});
  menu("Bearbeiten", {"A_Undo", nullptr, "A_FastCopy", "A_FastPaste", nullptr, "A_Artivon", "A_Add_Title",
                      "A_Add_Sum", "A_Add_Memo", "A_Add_Text", "A_Add_Man_Article", "A_Add_Stamm_Article", nullptr,
                      "A_Edit", "A_Faktura", "A_Kalkulation", nullptr, "A_Delete", "A_DeleteAll", nullptr,
                      "A_Move_Up", "A_Move_Down", "A_InsertMode", nullptr, "A_SelectAll"});
  menu("Ansicht", {"A_ShowErloes", "A_ShowMwst", "A_ShowSumme", "A_ShowPreise"});
  menu("Extras", {"A_GLFenster", "A_ZeilenHoehe", nullptr, "A_RefreshSumme", "A_ArticleRefresh", nullptr, "A_Copy",
                  "A_Paste", nullptr, "A_ArticleCheckDialog", "A_ArticleCopyProfile", nullptr, "A_Plausi",
                  "A_ArtToStamm", "A_DebugFakturaAbtrennen"});
  menu("Stammdaten", {"A_EigeneAdresse", "A_KundenAdresse", "A_ChangeKunde", nullptr, "A_Vertreter",
                      "A_VertreterAdd", "A_VertreterRemove", nullptr, "A_VorgangEdit", "A_Konditionen", "A_Notizen",
                      nullptr, "A_Optionen"});
  menu("Hilfe", {"A_Hilfe", "A_Internet", nullptr, "A_LiveSupport", "A_InfoService", "A_Newsletter"});
}

void TFrameVorgangszeilen::BuildToolBar() {
  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setIconSize(QSize(20, 20));
  // Adds one group of actions and closes it with a separator.
  auto add = [this](std::initializer_list<const char*> items) {
    for (const char* i : items) ToolBar1->addAction(Action(i));
    ToolBar1->addSeparator();
  };
  add({"A_New", "A_Open", "A_Import", "A_Save"});
  {
    auto* print = new QToolButton(ToolBar1);
    print->setDefaultAction(Action("A_PrintLight"));
    auto* m = new QMenu(print);
    m->addAction(Action("A_Print"));
    m->addAction(Action("A_PrintBL"));
    m->addAction(Action("A_OEXBestellung"));
    print->setMenu(m);
    print->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addWidget(print);
    ToolBar1->addSeparator();
  }
  add({"A_Move_Up", "A_Move_Down", "A_InsertMode"});
  ToolBar1->addAction(Action("A_Artivon"));
  InsertButton = new QToolButton(ToolBar1);
  InsertButton->setObjectName(QStringLiteral("InsertButton"));
  auto* m = new QMenu(InsertButton);
  for (const char* a : {"A_Add_Title", "A_Add_Sum", "A_Add_Memo", "A_Add_Text", "A_Add_Man_Article",
                        "A_Add_Stamm_Article"})
    m->addAction(Action(a));
  InsertButton->setMenu(m);
  InsertButton->setPopupMode(QToolButton::MenuButtonPopup);
  // The button starts with the title. AddZeile() later puts the kind used last in its place, so
  // one click repeats it.
  InsertButton->setDefaultAction(Action("A_Add_Title"));
  ToolBar1->addWidget(InsertButton);
  ToolBar1->addSeparator();
  add({"A_Undo", "A_FastCopy", "A_FastPaste"});
  add({"A_Edit", "A_Faktura", "A_Kalkulation", "A_Alternativ", "A_Optional", "A_Sonder"});
  add({"A_Delete", "A_DeleteAll"});
  add({"A_ZeilenHoehe", "A_GLFenster"});
  add({"A_EigeneAdresse", "A_KundenAdresse"});
  for (const char* i : {"A_VorgangEdit", "A_Konditionen", "A_Optionen"}) ToolBar1->addAction(Action(i));
}

void TFrameVorgangszeilen::BuildGrids() {
  wwDBGrid1 = new TVZGrid(this);
  wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
  Model = new TVZModel(*vz_, this);
  wwDBGrid1->setModel(Model);
  Delegate = new TVZDelegate(*Model, this);
  wwDBGrid1->setItemDelegate(Delegate);
  wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  wwDBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // A double click is not among the edit triggers, because the handler below uses it to open the
  // properties on cells that take no input.
  wwDBGrid1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
  wwDBGrid1->setWordWrap(false);
  wwDBGrid1->setDragEnabled(true);
  wwDBGrid1->setAcceptDrops(true);
  wwDBGrid1->setDragDropMode(QAbstractItemView::DragDrop);
  wwDBGrid1->setDefaultDropAction(Qt::MoveAction);
  wwDBGrid1->setDropIndicatorShown(true);
  wwDBGrid1->verticalHeader()->hide();
  wwDBGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  const int line = wwDBGrid1->fontMetrics().height();
  wwDBGrid1->verticalHeader()->setDefaultSectionSize(3 * line + 6);
  // Rows keep one fixed height, on which VisibleRows() bases the number of lines in view.
  wwDBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  wwDBGrid1->horizontalHeader()->setFixedHeight(3 * line + 8);
  wwDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Widths in average characters, one entry per column, so a new column needs a new entry. At 7
  // pixels per character the value 10 gives 10 * 7 + 12 = 82 pixels.
  const int widths[] = {10, 30, 45, 10, 15, 15, 13, 13};
  const int cw = wwDBGrid1->fontMetrics().averageCharWidth();
  for (int c = 0; c < TVZModel::cCount; ++c) wwDBGrid1->setColumnWidth(c, widths[c] * cw + 12);
  wwDBGrid1->horizontalHeader()->setStretchLastSection(true);
  // The line is found by its ID, and all changed fields are written in a single edit that is
  // posted once. If one of them is refused, none is stored.
  Delegate->OnCommit = [this](int row, const std::vector<std::pair<std::string, std::string>>& values) {
    const std::string id = vz_->Zeilen()[static_cast<std::size_t>(row)].ID.str();
    try {
      vz_->Locate(id);
      for (const auto& [field, text] : values) vz_->SetFieldText(field, text);
      vz_->Post();
    } catch (const std::exception& e) {
      // The open edit is cancelled before the message appears, so the module is back in its
      // resting state while the message is on screen.
      if (vz_->Editing()) vz_->Cancel();
      vz_->Dialogs().Error(e.what());
      // the typed values come back in the next editor of the cell
      for (const auto& [field, text] : values) Delegate->Kept[field] = text;
      const int column = wwDBGrid1->currentIndex().column();
      QMetaObject::invokeMethod(
          this,
          [this, row, column] {
            if (row < Model->rowCount()) wwDBGrid1->edit(Model->index(row, column));
          },
          Qt::QueuedConnection);
    }
    // The refresh resets the model, which removes open editors. It is queued so that this does not
    // happen while the view is still committing from one.
    QMetaObject::invokeMethod(this, [this] { DMVZDataChange(); }, Qt::QueuedConnection);
  };
  // The selection model comes into being with setModel(), so both connections have to follow that
  // call.
  connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { CurrentRowChanged(); });
  connect(wwDBGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
  connect(wwDBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    if (Model->flags(i) & Qt::ItemIsEditable) return;
    if (Action("A_Edit")->isEnabled()) Action("A_Edit")->trigger();
  });
  // Records the clicked line for the later scroll position. A left click on the fold mark, up to
  // its text width plus 4 pixels from the cell's left edge, folds or unfolds the parts list.
  wwDBGrid1->OnMousePress = [this](QMouseEvent* e) {
    const QModelIndex i = wwDBGrid1->indexAt(e->position().toPoint());
    if (!i.isValid()) return;
    SetClickRow(i.row());
    if (e->button() == Qt::LeftButton && i.column() == TVZModel::cPosition && Model->IsFoldParent(i.row()) &&
        e->position().x() - wwDBGrid1->visualRect(i).left() < wwDBGrid1->fontMetrics().horizontalAdvance("⊞ ") + 4)
      ToggleFold(i.row());
  };
  // A right click opens the line's properties instead of a context menu. The selection is reduced
  // to the current line first, and pending events are processed so that this is visible before the
  // dialog comes up.
  wwDBGrid1->OnMouseRelease = [this](QMouseEvent* e) {
    if (e->button() != Qt::RightButton || !vz_->Current()) return;
    Reselect(1);
    QApplication::processEvents();
    Guarded([this] { EditCurrent(); });
  };
  wwDBGrid1->OnEscape = [this] { Reselect(1); };
  wwDBGrid1->OnDropRow = [this](int row) { Guarded([this, row] { MoveTo(row); }); };

  PanelMwst = new QWidget(this);
  PanelMwst->setObjectName(QStringLiteral("PanelMwst"));
  auto* ml = new QHBoxLayout(PanelMwst);
  ml->setContentsMargins(0, 0, 0, 0);
  wwDBGrid3 = new QTableView(PanelMwst);
  wwDBGrid3->setObjectName(QStringLiteral("wwDBGrid3"));
  MwstModel = new TMwstModel(*vz_, this);
  wwDBGrid3->setModel(MwstModel);
  wwDBGrid3->setItemDelegate(new TZusatzrabattDelegate(*this, wwDBGrid3));
  wwDBGrid3->verticalHeader()->hide();
  wwDBGrid3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  wwDBGrid3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  wwDBGrid3->setFrameShape(QFrame::NoFrame);
  wwDBGrid3->setEditTriggers(QAbstractItemView::AllEditTriggers);
  const int mw[] = {10, 14, 14, 8, 14, 14};
  int total = 0;
  const QFontMetrics mwstTitel(wwDBGrid3->horizontalHeader()->font());
  for (int c = 0; c < 6; ++c) {
    // no title cut off
    const int w = std::max(mw[c] * cw, mwstTitel.horizontalAdvance(MwstModel->headerData(c, Qt::Horizontal).toString())) + 12;
    wwDBGrid3->setColumnWidth(c, w);
    total += w;
  }
  // Both scroll bars are switched off, so the grid has to be at least as wide as the sum of its
  // columns.
  wwDBGrid3->setMinimumWidth(std::max(474, total));
  wwDBGrid3->verticalHeader()->setDefaultSectionSize(line + 4);
  ml->addStretch();
  ml->addWidget(wwDBGrid3);

  PanelSumme = new QWidget(this);
  PanelSumme->setObjectName(QStringLiteral("PanelSumme"));
  auto* sl = new QGridLayout(PanelSumme);
  sl->setContentsMargins(4, 2, 4, 2);
  sl->setVerticalSpacing(0);
  // Builds nine pairs of caption and value. Their order has to match the captions in
  // SetWaehrungLabels() and the values in UpdateSummen(). The first five stand in columns 0 and 1,
  // the others in columns 3 and 4; pair 5 is thus in row 0, column 3. Column 2 is the gap.
  for (int i = 0; i < 9; ++i) {
    auto* c = new QLabel(PanelSumme);
    auto* v = new QLabel(PanelSumme);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setMinimumWidth(12 * cw);
    QFont f = v->font();
    f.setBold(true);
    v->setFont(f);
    SummenCaptions.push_back(c);
    SummenWerte.push_back(v);
    // the sums at the left, the surcharges at the right
    const int block = i < 5 ? 0 : 1;
    const int row = i < 5 ? i : i - 5;
    sl->addWidget(c, row, block * 3);
    sl->addWidget(v, row, block * 3 + 1);
  }
  sl->setColumnMinimumWidth(2, 24);
  sl->setColumnStretch(5, 1);
  SetWaehrungLabels();
}

void TFrameVorgangszeilen::Init(const std::string& projID, const std::string& vorgangID, TUndo* undo,
                                db::TTransaction* transaction, IFrameqvoPlanung* planung) {
  // The undo history and the planner are only referred to, not owned. Either may be null: the
  // import then stays disabled, or the planning pages do.
  projID_ = projID;
  vorgangID_ = vorgangID;
  undo_ = undo;
  planung_ = planung;
  vz_->FrameqvoPlanung = planung;
  // Keeps the module's notifications from refreshing the grid with half-loaded lines. If loading
  // fails, the flag is cleared before the exception goes on, as otherwise later changes would no
  // longer be shown.
  loading_ = true;
  try {
    vz_->Init(vorgangID, undo);
    vz_->SetTransaction(transaction);
    vz_->Open();
  } catch (...) {
    loading_ = false;
    throw;
  }
  loading_ = false;
  SetWaehrungLabels();
  // each ends in the stored state with its display applied
  Action("A_ShowErloes")->setChecked(!(qvoConfig && qvoConfig->ShowErloes()));
  // A stored true is first set to unchecked; the trigger then flips it to checked and runs the
  // handler that applies it. Without a configuration both switches end up off.
  Action("A_ShowErloes")->trigger();
  Action("A_ShowPreise")->setChecked(!(qvoConfig && qvoConfig->ShowPreise()));
  Action("A_ShowPreise")->trigger();
  JvgPageControlSales->setVisible(!vz_->Lagerbestellung() && !vz_->GetIsGutschrift());
  // the planning pages need the planner
  JvgPageControlSales->setTabEnabled(0, planung != nullptr);
  JvgPageControlSales->setTabEnabled(2, planung != nullptr);
  DMVZDataChange();
  if (Model->rowCount() > 0) wwDBGrid1->setCurrentIndex(Model->index(0, 0));
}

void TFrameVorgangszeilen::SetWaehrungLabels() {
  std::string w;
  // The currency only completes the captions, so a failed query leaves it empty and does not stop
  // the document from opening. Before Init() there is no document ID and nothing is queried.
  try {
    if (!vorgangID_.empty()) w = dm_.GetVorgangWaehrung(vorgangID_, &vz_->Transaction());
  } catch (const std::exception&) {
    w.clear();
  }
  static const char* const formats[] = {"Gesamtnetto (%s):",
                                        "Steuer (%s):",
                                        "Gesamtbrutto (%s):",
                                        "Roherlös (%s):",
                                        "Roherlös (in %):",
                                        "Gesamtaufschlag Liefern (%s):",
                                        "Gesamtaufschlag Vertragen (%s):",
                                        "Gesamtaufschlag Montage (%s):",
                                        "Gesamtaufschlag (%s):"};
  for (int i = 0; i < 9; ++i) {
    QString f = T(formats[i]);
    if (i != 4) f.replace(QStringLiteral("%s"), Q(w));
    SummenCaptions[static_cast<std::size_t>(i)]->setText(f);
  }
}

void TFrameVorgangszeilen::UpdateSummen() {
  const auto& g = vz_->Gesamtwerte();
  // The null entry at index 4 marks the revenue in percent, which is not an amount and is
  // formatted separately. A missing percentage leaves the field empty.
  const Currency* werte[] = {&g.GESAMTPREIS_NETTO,     &g.GESAMTPREIS_STEUER,    &g.GESAMTPREIS_BRUTTO,
                             &g.GESAMTPREIS_ERLOES,    nullptr,                  &g.GESAMTPREIS_LIEFER,
                             &g.GESAMTPREIS_VERTRAGEN, &g.GESAMTPREIS_MONTAGE,   &g.GESAMTPREIS_AUSCHLAG};
  for (int i = 0; i < 9; ++i) {
    QString t = werte[i] ? Betrag(*werte[i])
                         : (g.PROZ_ERLOES ? QLocale().toString(*g.PROZ_ERLOES, 'f', 2) : QString());
    SummenWerte[static_cast<std::size_t>(i)]->setText(t);
  }
  const bool erloes = Action("A_ShowErloes")->isChecked();
  // Captions and values 3 and 4 are the revenue as amount and percentage and follow the revenue
  // switch together.
  for (int i : {3, 4}) {
    SummenCaptions[static_cast<std::size_t>(i)]->setVisible(erloes);
    SummenWerte[static_cast<std::size_t>(i)]->setVisible(erloes);
  }
  // one row per VAT rate plus the title; two rows when there is none
  const int rows = std::max<int>(1, static_cast<int>(vz_->Mwst().size())) + 1;
  // With two VAT rates and rows of 20 pixels the panel is 3 * 20 + 4 = 64 pixels high. The grid
  // has no scroll bars, so each rate needs its own space.
  PanelMwst->setFixedHeight(rows * (wwDBGrid3->verticalHeader()->defaultSectionSize()) + 4);
}

void TFrameVorgangszeilen::DMVZDataChange() {
  // Without the block, the reset and the new current index would reach CurrentRowChanged(), which
  // could post an edit or move the module in the middle of the refresh.
  const QSignalBlocker block(wwDBGrid1->selectionModel());
  Model->Reload();
  static_cast<TMwstModel*>(MwstModel)->Reload();
  // folded parts lists stay folded
  const auto& z = vz_->Zeilen();
  // Folding is remembered by line ID, but parts name their parent by article ID, so the folded
  // lines are translated first. If the line with ART_ID A is folded, the rows with PARENT A are
  // hidden.
  std::set<std::string> eingeklappte;
  for (const auto& zeile : z)
    if (Model->Eingeklappt.count(zeile.ID.str()) && !zeile.ART_ID.empty()) eingeklappte.insert(zeile.ART_ID.str());
  for (int r = 0; r < static_cast<int>(z.size()); ++r)
    wwDBGrid1->setRowHidden(r, !z[static_cast<std::size_t>(r)].PARENT.empty() &&
                                   eingeklappte.count(z[static_cast<std::size_t>(r)].PARENT.str()) > 0);
  UpdateSummen();
  if (vz_->RecNo() >= 0) {
    const QModelIndex i = Model->index(vz_->RecNo(), std::max(0, wwDBGrid1->currentIndex().column()));
    // NoUpdate moves only the current cell to the module's line. The selection stays empty after
    // the reset, so callers that need one select their lines afterwards.
    wwDBGrid1->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
  }
  // The anchor serves one refresh only. It is used after the rows are hidden, as hidden rows
  // change what fits into view.
  Reposition(pendingAnchor_);
  pendingAnchor_.clear();
  UpdateActions();
}

void TFrameVorgangszeilen::CurrentRowChanged() {
  const QModelIndex i = wwDBGrid1->currentIndex();
  // Does nothing if the module already stands on this line. Otherwise an open edit is posted
  // first; if that fails, Guarded() refreshes and sets the grid back to the module's line.
  if (i.isValid() && i.row() != vz_->RecNo()) {
    Guarded([&] {
      if (vz_->Editing()) vz_->Post();
      vz_->Locate(vz_->Zeilen()[static_cast<std::size_t>(i.row())].ID.str());
    });
  }
  UpdateActions();
}

void TFrameVorgangszeilen::ToggleFold(int row) {
  const std::string id = vz_->Zeilen()[static_cast<std::size_t>(row)].ID.str();
  // erase() returns zero for a line that was not folded, which is then folded. One call thus
  // switches either way.
  if (!Model->Eingeklappt.erase(id)) Model->Eingeklappt.insert(id);
  DMVZDataChange();
}

bool TFrameVorgangszeilen::IsModified() const { return vz_->IsModified(); }

void TFrameVorgangszeilen::CloseVorgangszeilen(bool commit) {
  // The two display switches are stored on closing, and Init() reads them for the next document.
  if (qvoConfig) {
    qvoConfig->SetShowErloes(Action("A_ShowErloes")->isChecked());
    qvoConfig->SetShowPreise(Action("A_ShowPreise")->isChecked());
  }
  vz_->Close(commit);
}

void TFrameVorgangszeilen::SetNurLesen(bool nurLesen) {
  if (nurLesen == nurLesen_) return;
  nurLesen_ = nurLesen;
  // The module, the model and the frame each keep this flag: the module for its VAT rows and data,
  // the model for its editable cells, the frame for its actions. They have to change together.
  vz_->NurLesen = nurLesen;
  Model->NurLesen = nurLesen;
  wwDBGrid1->setDragDropMode(nurLesen ? QAbstractItemView::NoDragDrop : QAbstractItemView::DragDrop);
  Model->Reload();
  UpdateActions();
}

void TFrameVorgangszeilen::UpdateActions() {
  const TVZZeile* cur = vz_->Current();
  const bool sales = SalesMode();
  // Runs the usability tests of the action table first; check marks, visibility and the host's
  // changes are then applied on top.
  actions_.Refresh();
  // The three switches show the state of the current line, and they are unchecked on lines that
  // are not articles.
  if (!nurLesen_) {
    const bool artikel = cur && cur->TYP == 0;
    Action("A_Alternativ")->setChecked(artikel && cur->ALTERNATIV == "J");
    Action("A_Optional")->setChecked(artikel && cur->OPTIONAL == "J");
    Action("A_Sonder")->setChecked(artikel && cur->SONDERANFERTIGUNG == "J");
  }
  Action("A_DebugFakturaAbtrennen")->setVisible(false);
  // 4. visibility by mode
  for (const char* a : {"A_New", "A_Open", "A_SaveAs", "A_Copy", "A_Paste"}) Action(a)->setVisible(!sales);
  for (const char* a : {"A_Import", "A_ArtToStamm", "A_ChangeKunde", "A_Add_Text", "A_Add_Stamm_Article"})
    Action(a)->setVisible(sales);
  // The host comes last, so it can still change what was set above. This is how the actions marked
  // with hostDecides become enabled at all.
  if (Events.OnUpdateActions) Events.OnUpdateActions(0);
}

void TFrameVorgangszeilen::ClearShortCuts() {
  // SetShortCuts() brings the keys back from the action table.
  for (QAction* a : actions_.Actions()) a->setShortcut(QKeySequence());
}

void TFrameVorgangszeilen::SetShortCuts() {
  // the design's keys again, but Strg+P now belongs to "Faktura drucken", not to "Drucken"
  for (const TActionRow& r : actions_.Rows())
    if (r.Shortcut) Action(r.Name)->setShortcut(QKeySequence(QString::fromLatin1(r.Shortcut)));
  // The key is copied before it is taken from the other action. If both kept it, Qt would treat
  // the key as ambiguous and trigger neither.
  Action("A_Print")->setShortcut(Action("A_PrintLight")->shortcut());
  Action("A_PrintLight")->setShortcut(QKeySequence());
}

void TFrameVorgangszeilen::CheckOptionalAlternativ() {
  if (vz_->HatAlternativOderOptional())
    vz_->Dialogs().Information(
        _("In Ihrer Bestellung befinden sich optional/alternativ angebotene Artikel. Sollten diese nicht bestellt "
          "werden, kehren Sie zur Artikelliste zurück und löschen diese. Ansonsten werden die Artikel beim "
          "Lieferanten bestellt."));
}

void TFrameVorgangszeilen::PageChanged(int index) {
  if (Events.OnRefresh2DBeschriftung) Events.OnRefresh2DBeschriftung();
  if (Events.OnTabChange) Events.OnTabChange(index);
  UpdateActions();
}

// ---- selection and positions ---------------------------------------------------

std::vector<int> TFrameVorgangszeilen::SelectedRows() const {
  std::vector<int> rows;
  for (const auto& i : wwDBGrid1->selectionModel()->selectedRows()) rows.push_back(i.row());
  // Qt returns the rows in the order of selection. Callers take front() and back() as the topmost
  // and lowest line, so the order has to be ascending.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TFrameVorgangszeilen::SelectRows(int first, int count) {
  // Selecting by program must not count as a move by the user. A first row outside the grid or a
  // count of zero leaves nothing selected, and a block too long is cut: 5 rows from row 8 of 10
  // select rows 8 and 9.
  const QSignalBlocker block(wwDBGrid1->selectionModel());
  wwDBGrid1->clearSelection();
  const int n = Model->rowCount();
  if (first < 0 || first >= n || count <= 0) return;
  const int last = std::min(n - 1, first + count - 1);
  wwDBGrid1->selectionModel()->select(QItemSelection(Model->index(first, 0), Model->index(last, TVZModel::cCount - 1)),
                                      QItemSelectionModel::Select);
  wwDBGrid1->selectionModel()->setCurrentIndex(Model->index(first, std::max(0, wwDBGrid1->currentIndex().column())),
                                               QItemSelectionModel::NoUpdate);
}

void TFrameVorgangszeilen::Reselect(int count) {
  // Starts at the module's current line. Without one RecNo() is negative and the selection is only
  // cleared.
  SelectRows(vz_->RecNo(), count);
  UpdateActions();
}

int TFrameVorgangszeilen::VisibleRows() const {
  const int h = wwDBGrid1->verticalHeader()->defaultSectionSize();
  // Whole rows that fit into view, and at least one: 540 pixels at 54 per row give 10.
  return std::max(1, wwDBGrid1->viewport()->height() / std::max(1, h));
}

void TFrameVorgangszeilen::SetClickRow(int row) {
  // the title row counts as row 0
  const int top = wwDBGrid1->rowAt(0);
  // The clicked row is counted from the top of the view, starting at 1. With row 20 at the top, a
  // click on row 24 gives 5. GetAnchorID() calculates the last visible row from this.
  clickRow_ = row - std::max(0, top) + 1;
  // The ID is kept as well, because the row number no longer fits once lines have been moved.
  clickLineID_ = row >= 0 && row < Model->rowCount() ? vz_->Zeilen()[static_cast<std::size_t>(row)].ID : TUID();
}

// Finds the line that has to stand at the bottom of the view after a change, so that the grid does
// not jump. Has to be called while the selection and the old lines still exist.
std::string TFrameVorgangszeilen::GetAnchorID(int visibleRows, bool insert, int extraRows) {
  const auto rows = SelectedRows();
  if (rows.empty()) return {};
  const auto& z = vz_->Zeilen();
  int r = rows.back();
  for (int s : rows)
    if (z[static_cast<std::size_t>(s)].ID == clickLineID_) {
      r = s;
      break;
    }
  // With 10 visible rows and row 24 clicked as the 5th in view, the anchor is row 24 + 10 - 5 =
  // 29, the last one visible. For an insertion it is row 28, since the new line takes up one
  // place. When deleting, extraRows adds the rows that move up. The result is kept within the
  // lines that exist.
  r += (insert ? visibleRows - clickRow_ - 1 : visibleRows - clickRow_) + extraRows;
  r = std::clamp(r, 0, static_cast<int>(z.size()) - 1);
  return z[static_cast<std::size_t>(r)].ID.str();
}

void TFrameVorgangszeilen::GetInsertPosition(int& pos, std::string& anchorID) {
  // Position 0 with an empty anchor means appending, which holds in append mode and without a
  // selection. Otherwise the new line takes the position of the line after the first selected one:
  // with row 2 selected, that of row 3.
  pos = 0;
  anchorID.clear();
  const auto rows = SelectedRows();
  if (!Action("A_InsertMode")->isChecked() || rows.empty()) return;
  const auto& z = vz_->Zeilen();
  const std::size_t next = static_cast<std::size_t>(rows.front()) + 1;
  // at the last line the new one is appended, as the line module does
  if (next >= z.size()) return;
  pos = z[next].POS_ORDER;
  anchorID = GetAnchorID(VisibleRows(), true, 0);
}

void TFrameVorgangszeilen::Reposition(const std::string& anchorID) {
  if (!anchorID.empty()) {
    const auto& z = vz_->Zeilen();
    for (int r = 0; r < static_cast<int>(z.size()); ++r)
      if (z[static_cast<std::size_t>(r)].ID == anchorID) {
        wwDBGrid1->scrollTo(Model->index(r, 0), QAbstractItemView::PositionAtBottom);
        break;
      }
  }
  // Comes after the anchor and scrolls only if the current line is out of view, so it takes
  // precedence over the anchor.
  if (vz_->RecNo() >= 0) wwDBGrid1->scrollTo(Model->index(vz_->RecNo(), 0), QAbstractItemView::EnsureVisible);
}

void TFrameVorgangszeilen::Collect(const std::vector<int>& rows, TUIDArray& ids, TIntegerDynArray& grafikIDs) const {
  for (int r : rows) {
    const auto& z = vz_->Zeilen()[static_cast<std::size_t>(r)];
    ids.push_back(z.ID);
    // Both lists grow together, so equal indexes belong to the same line. A line without a graphic
    // gets 0.
    grafikIDs.push_back(z.GRAFIK_ID.value_or(0));
  }
}

// ---- line operations -----------------------------------------------------------

void TFrameVorgangszeilen::AddZeile(const std::string& action) {
  InsertButton->setDefaultAction(Action(action));
  int pos = 0;
  std::string anchor;
  // Determined before the insertion, because it depends on the selection and on the old order of
  // the lines.
  GetInsertPosition(pos, anchor);
  TUID id;
  if (action == "A_Add_Title")
    id = vz_->InsertTitelMitDialog(anchor, pos);
  else if (action == "A_Add_Sum")
    id = vz_->InsertSummeMitDialog(anchor, pos);
  else if (action == "A_Add_Memo")
    id = vz_->InsertMemoMitDialog(anchor, pos);
  else if (action == "A_Add_Text")
    id = vz_->InsertTextbaustein(anchor, pos);
  else if (action == "A_Add_Man_Article")
    id = vz_->InsertManuellerArtikel(anchor, pos);
  else if (action == "A_Add_Stamm_Article")
    id = vz_->InsertArtikelAusStamm(anchor, pos);
  // Has to be set before DMVZDataChange(), which uses and clears it.
  pendingAnchor_ = anchor;
  DMVZDataChange();
  Reselect(1);
}

namespace {
// The lines of a move with their positions, in the order they are moved.
std::vector<std::pair<TUID, int>> Block(const TUIDArray& ids, const std::vector<int>& pos, bool rueckwaerts) {
  std::vector<std::pair<TUID, int>> out;
  for (std::size_t i = 0; i < ids.size(); ++i) out.emplace_back(ids[i], pos[i]);
  // All lines of a block go to the same target. Moving A and B upwards therefore takes B first and
  // then puts A in front of it, which keeps the order A, B.
  if (rueckwaerts) std::reverse(out.begin(), out.end());
  return out;
}

// IDs and positions of the rows.
void Positionen(const std::vector<TVZZeile>& z, const std::vector<int>& rows, TUIDArray& ids, std::vector<int>& pos) {
  for (int r : rows) {
    ids.push_back(z[static_cast<std::size_t>(r)].ID);
    pos.push_back(z[static_cast<std::size_t>(r)].POS_ORDER);
  }
}
}  // namespace

// Reloaded on the first moved line with the anchor, the moved block selected again.
void TFrameVorgangszeilen::Verschoben(const TUIDArray& ids, const std::string& anchor) {
  // The IDs are passed in their order on screen and must not be empty, since the first one becomes
  // the current line. From there as many rows are selected as were moved.
  vz_->RefreshLocatePosition(ids.front(), anchor);
  clickLineID_ = ids.front();
  pendingAnchor_ = anchor;
  DMVZDataChange();
  Reselect(static_cast<int>(ids.size()));
}

void TFrameVorgangszeilen::MoveUp() {
  const auto rows = SelectedRows();
  if (rows.empty()) return;
  // A copy of the lines, so the positions read here stay valid while the module moves and reloads
  // its own.
  const auto z = vz_->Zeilen();
  TUIDArray ids;
  std::vector<int> pos;
  Positionen(z, rows, ids, pos);
  const int first = rows.front();
  // The target is the position of the line above the block. If the block already starts at the
  // top, nothing is moved and only the display and selection are renewed.
  const int target = first > 0 ? z[static_cast<std::size_t>(first - 1)].POS_ORDER : pos.front();
  const std::string anchor = GetAnchorID(VisibleRows(), false, 0);
  wwDBGrid1->clearSelection();
  if (first > 0) vz_->VerschiebeVorgangszeilen(Block(ids, pos, true), target, true);
  Verschoben(ids, anchor);
}

void TFrameVorgangszeilen::Bild3DAendern() {
  const auto rows = SelectedRows();
  // With several lines selected the topmost one is used, and it becomes the current line.
  if (!rows.empty()) vz_->Locate(vz_->Zeilen()[static_cast<std::size_t>(rows.front())].ID);
  const TVZZeile* z = vz_->Current();
  auto* planung = dynamic_cast<TFrameqvoPlanungBasis*>(planung_);
  if (z && z->GRAFIK_ID && planung) {
    // The values are copied out of the line before the planner is called, so the call does not
    // depend on the pointer into the module's rows.
    const std::int32_t grafik = *z->GRAFIK_ID;
    const std::string id = z->ID.str(), anchor = GetAnchorID(VisibleRows(), false, 0);
    planung->UpdateArtikelBilder(grafik, id, anchor);
  }
  vz_->ModifiedEx = true;
  UpdateActions();
}

void TFrameVorgangszeilen::MoveDown() {
  const auto rows = SelectedRows();
  if (rows.empty()) return;
  const auto z = vz_->Zeilen();
  TUIDArray ids;
  std::vector<int> pos;
  Positionen(z, rows, ids, pos);
  const int last = rows.back();
  const bool amEnde = last + 1 >= static_cast<int>(z.size());
  // The target is the position of the line below the block. Here the first line goes first: from
  // A, B, C, moving A and then B behind C gives C, A, B. At the end of the list nothing is moved.
  const int target = amEnde ? pos.back() : z[static_cast<std::size_t>(last + 1)].POS_ORDER;
  const std::string anchor = GetAnchorID(VisibleRows(), false, 0);
  wwDBGrid1->clearSelection();
  if (!amEnde && z.back().POS_ORDER >= target) vz_->VerschiebeVorgangszeilen(Block(ids, pos, false), target, true);
  Verschoben(ids, anchor);
}

void TFrameVorgangszeilen::MoveTo(int dropRow) {
  const auto rows = SelectedRows();
  if (rows.empty() || dropRow < 0 || dropRow >= Model->rowCount()) return;
  const auto z = vz_->Zeilen();
  // The line under the mouse counts as the dragged one if it is selected, otherwise the first
  // selected line does. Dropping on it leaves everything as it is.
  int dragRow = rows.front();
  for (int r : rows)
    if (z[static_cast<std::size_t>(r)].ID == clickLineID_) dragRow = r;
  // dropped where it was dragged from: nothing
  if (dropRow == dragRow) return;
  TUIDArray ids;
  std::vector<int> pos;
  for (int r : rows) {
    ids.push_back(z[static_cast<std::size_t>(r)].ID);
    pos.push_back(z[static_cast<std::size_t>(r)].POS_ORDER);
  }
  const std::string anchor = GetAnchorID(VisibleRows(), false, 0);
  const int target = z[static_cast<std::size_t>(dropRow)].POS_ORDER;
  // A drop on the first line of the block would not change its position either.
  if (target == pos.front()) return;
  // upwards from the last line to the first, downwards from the first to the last
  vz_->VerschiebeVorgangszeilen(Block(ids, pos, target < pos.front()), target, true);
  wwDBGrid1->clearSelection();
  Verschoben(ids, anchor);
}

void TFrameVorgangszeilen::DeleteSelected() {
  if (!Events.OnDeleteClick) return;
  const auto rows = SelectedRows();
  if (rows.empty()) return;
  const auto& z = vz_->Zeilen();
  TDeleteRequest r;
  // Chooses the line to show after the deletion: the one above the selection, or the one below if
  // the selection starts at the top. Rows 4 and 5 give row 3, rows 0 and 1 give row 2. If all
  // lines go, the ID stays empty.
  if (rows.front() == 0) {
    const std::size_t after = static_cast<std::size_t>(rows.back()) + 1;
    if (after < z.size()) r.AnzeigeID = z[after].ID;
  } else {
    r.AnzeigeID = z[static_cast<std::size_t>(rows.front() - 1)].ID;
  }
  TUIDArray ids;
  TIntegerDynArray g;
  for (int row : rows) {
    const auto& zeile = z[static_cast<std::size_t>(row)];
    ids.push_back(zeile.ID);
    g.push_back(zeile.GRAFIK_ID.value_or(0));
    // The lines of an article's parts are deleted with it. They may be selected themselves, so the
    // lists can hold duplicates, which are removed below.
    if (!zeile.ART_ID.empty()) vz_->GetUnterartikelZeilen(zeile.ART_ID, ids, g);
  }
  r.AnchorID = GetAnchorID(VisibleRows(), false, static_cast<int>(rows.size()));
  wwDBGrid1->clearSelection();
  // each line once, with the graphic of its first occurrence
  std::set<std::string> seen;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (seen.insert(ids[i].str()).second) {
      r.VZIDs.push_back(ids[i]);
      r.GrafikIDs.push_back(i < g.size() ? g[i] : 0);
    }
  // The host carries out the deletion. Everything needed has been copied into the request by now,
  // as z refers to the module's own rows, which change with it.
  Events.OnDeleteClick(r);
  pendingAnchor_ = r.AnchorID.str();
  DMVZDataChange();
  Reselect(1);
}

void TFrameVorgangszeilen::DeleteAll() {
  if (!vz_->Dialogs().Confirm(_("Wollen Sie alle Positionen löschen?"))) return;
  if (Events.OnDeleteClick) {
    TDeleteRequest r;
    // All lines are listed, parts included, so they need not be looked up per article as in
    // DeleteSelected().
    for (const auto& z : vz_->Zeilen()) {
      r.VZIDs.push_back(z.ID);
      r.GrafikIDs.push_back(z.GRAFIK_ID.value_or(0));
    }
    Events.OnDeleteClick(r);
  }
  DMVZDataChange();
  wwDBGrid1->clearSelection();
  UpdateActions();
}

void TFrameVorgangszeilen::Toggle(const std::string& action) {
  const TVZZeile* cur = vz_->Current();
  if (!cur) return;
  const std::string& feld =
      action == "A_Alternativ" ? cur->ALTERNATIV : action == "A_Optional" ? cur->OPTIONAL : cur->SONDERANFERTIGUNG;
  // The new value is the opposite of the current line's and applies to all selected lines, so a
  // mixed selection ends up uniform. It is worked out before the change, because feld refers to
  // the current line itself.
  const bool wert = feld != "J";
  const auto rows = SelectedRows();
  TUIDArray ids;
  for (int r : rows) {
    const auto& z = vz_->Zeilen()[static_cast<std::size_t>(r)];
    // The special make belongs to the article and is set through the article ID, the other two
    // marks through the line ID. Lines without an article are left out here.
    if (action == "A_Sonder") {
      if (!z.ART_ID.empty()) ids.push_back(z.ART_ID);
    } else {
      ids.push_back(z.ID);
    }
  }
  // Without a selection the current line is used. For the special make an empty list instead means
  // that nothing is set.
  if (ids.empty() && action != "A_Sonder") ids.push_back(cur->ID);
  const std::string anchor = GetAnchorID(VisibleRows(), false, 0);
  const std::string stay = rows.empty() ? cur->ID.str() : vz_->Zeilen()[static_cast<std::size_t>(rows.front())].ID.str();
  if (action == "A_Alternativ")
    vz_->SetAlternativ(ids, wert, true, anchor);
  else if (action == "A_Optional")
    vz_->SetOptional(ids, wert, true, anchor);
  else if (!ids.empty())
    vz_->SetSonderanfertigung(ids, wert, true, stay, anchor);
  pendingAnchor_ = anchor;
  const int n = static_cast<int>(rows.size());
  DMVZDataChange();
  if (!rows.empty()) SelectRows(rows.front(), n);
  UpdateActions();
}

void TFrameVorgangszeilen::Kalkulation() {
  TUIDArray ids;
  for (int r : SelectedRows()) {
    const auto& z = vz_->Zeilen()[static_cast<std::size_t>(r)];
    // Only lines of type 0 that have an article can be calculated; other selected lines are passed
    // over without a message.
    if (z.TYP == 0 && !z.ART_ID.empty()) ids.push_back(z.ART_ID);
  }
  if (!ids.empty()) vz_->KalkulationMarkierterArtikel(ids);
  DMVZDataChange();
  Reselect(1);
}

void TFrameVorgangszeilen::RefreshSumme() {
  // The ID is copied because the current line's pointer need not survive the reordering. Without a
  // current line it is empty.
  const std::string id = vz_->Current() ? vz_->Current()->ID.str() : std::string();
  const std::string anchor = GetAnchorID(VisibleRows(), false, 0);
  vz_->OrderVZ(id, anchor, true);
  pendingAnchor_ = anchor;
  DMVZDataChange();
}

void TFrameVorgangszeilen::EditCurrent() {
  const TVZZeile* cur = vz_->Current();
  if (!cur) return;
  // Copied because the properties dialog can change the lines and with them what cur points to.
  // The module is then set back to this line by its ID.
  const std::string id = cur->ID.str();
  const std::string anchor = GetAnchorID(VisibleRows(), false, 0);
  vz_->A_VZ_EditExecute();
  vz_->Locate(id);
  pendingAnchor_ = anchor;
  DMVZDataChange();
}

void TFrameVorgangszeilen::ZusatzrabattText(const QString& text) {
  QString t = text;
  // A percent sign is allowed in the input, so with a German locale "12,5 %" gives 12.5. Text that
  // is not yet a number, such as a lone minus sign, is ignored and the last value stays in force.
  t.remove(QLatin1Char('%'));
  t = t.trimmed();
  bool ok = false;
  const double v = QLocale().toDouble(t, &ok);
  if (!ok) return;
  try {
    vz_->SetZusatzrabatt(v);
  } catch (const std::exception&) {
    return;  // out of range: the totals stay; the message comes when the row is left
  }
  static_cast<TMwstModel*>(MwstModel)->Reload();
}

void TFrameVorgangszeilen::ShowErloes() {
  Model->ShowErloes = Action("A_ShowErloes")->isChecked();
  Model->Reload();
  // Also needed for the totals, where UpdateSummen() shows or hides the revenue rows by the same
  // switch.
  DMVZDataChange();
}

void TFrameVorgangszeilen::ShowPreise() {
  // prices only: the revenue item keeps its own switch
  Model->ShowPreise = Action("A_ShowPreise")->isChecked();
  Model->Reload();
  DMVZDataChange();
}

}  // namespace kelmoria
