/*
 * Shows the properties of the current page as a two-column tree and edits the values in place.
 * Refresh fetches the rows from the page and either rebuilds the items, which hold raw pointers
 * into rows_, or updates them where they are. The delegate makes an editor to fit the row's kind;
 * its queued commit runs through setModelData to Commit, which parses the entry, applies it to the
 * page and posts the next Refresh. The flags editing_, building_ and refreshPosted_ keep these
 * steps from cutting into one another.
 */
#include "DlgDockProperties.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include "GLMaterialManager.h"
#include "MyJvColorButton.h"
#include "PlanDrawing.h"
#include "PlannerGeometry.h"
#include "QtText.h"
#include "UnitConfig.h"

namespace kelmoria {

namespace {

// Under this role an item carries the address of its row as a number. The title's items carry
// none, so RowAt gives nullptr for them.
constexpr int kRowRole = Qt::UserRole + 1;

// Red sits in the lowest byte: 0x336699 has red 0x99, green 0x66 and blue 0x33.
QColor WindowColour(TColor c) { return QColor(static_cast<int>(c & 255), static_cast<int>(c >> 8 & 255), static_cast<int>(c >> 16 & 255)); }
TColor FromQColor(const QColor& c) { return RGBColor(c.red(), c.green(), c.blue()); }

// Made at the first call and kept, since painting asks for the images again for every pattern row.
const std::vector<QImage>& PatternImages() {
  static const std::vector<QImage> images = CreateStipplePatternImages();
  return images;
}

// A material's picture, or the no-texture one; empty when neither exists.
QImage MaterialPicture(const gl::TGLMaterialLibrary* Library, QString& Name) {
  if (!Library) return {};
  // An empty name, "temp_color_mat" and a name the library lacks all fall back to the no-texture
  // material. Name is then emptied, which paint takes as the sign to write the no-texture caption.
  const gl::TGLLibMaterial* m = Name.isEmpty() || Name == "temp_color_mat" ? nullptr : Library->LibMaterialByName(Name.toStdString());
  if (!m) {
    Name.clear();
    m = Library->LibMaterialByName(NoTextureMaterialName);
  }
  return m ? m->Material.Texture.Image : QImage();
}

// Transparent copies show under the name of their original.
QString WithoutCopySuffix(const QString& Name) {
  // Cuts at the first "_copy": "Eiche_copy2" becomes "Eiche".
  const int i = Name.indexOf("_copy");
  return i < 0 ? Name : Name.left(i);
}

// Rows the tree can keep: the same captions, kinds and groups all the way down.
bool SameRows(const std::vector<TPropertyRow>& A, const std::vector<TPropertyRow>& B) {
  // UpdateRows relies on this check, because it walks both lists by the same index at every depth.
  // Values, colours and the disabled and hidden states are left out of the comparison, since an
  // update in place carries them over.
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i)
    if (A[i].Caption != B[i].Caption || A[i].Kind != B[i].Kind || A[i].Group != B[i].Group || !SameRows(A[i].Rows, B[i].Rows))
      return false;
  return true;
}

// Sets only what differs: an unchanged cell is not repainted.
void SetRole(QStandardItem* Item, const QVariant& Value, int Role) {
  if (Item->data(Role) != Value) Item->setData(Value, Role);
}

// The kinds whose typed text is checked on Enter before the editor closes. They are the same four
// that createEditor gives a QLineEdit, so a new typed kind belongs in both places.
bool LineEditKind(TPropertyKind K) {
  return K == TPropertyKind::Text || K == TPropertyKind::Length || K == TPropertyKind::Decimal || K == TPropertyKind::Spin;
}

}  // namespace

// ---- text editor

TMemoEdit::TMemoEdit(QWidget* Parent) : QWidget(Parent) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  Edit = new QLineEdit(this);
  Edit->setEnabled(false);
  Edit->setFrame(false);
  Button = new QToolButton(this);
  Button->setText("...");
  Button->setFixedWidth(22);
  l->addWidget(Edit, 1);
  l->addWidget(Button);
  // The view gives the focus to the editor as a whole; the proxy passes it to the button, since
  // the line itself is disabled.
  setFocusProxy(Button);
  connect(Button, &QToolButton::clicked, this, [this] { ButtonClick(); });
}

void TMemoEdit::ButtonClick() {
  bool ok = false;
  if (OnOpenWindow) {
    // The callback works on copies, so a cancelled window leaves Text and FontName as they were
    // even if it wrote into them.
    QString text = Text, font = FontName;
    ok = OnOpenWindow(text, font);
    if (ok) {
      Text = text;
      FontName = font;
    }
  } else {
    QDialog d(this);
    d.setWindowTitle(T("Text"));
    auto* v = new QVBoxLayout(&d);
    auto* font = new QFontComboBox(&d);
    font->setCurrentFont(QFont(FontName));
    auto* text = new QPlainTextEdit(Text, &d);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->button(QDialogButtonBox::Ok)->setText(T("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(T("Abbrechen"));
    v->addWidget(font);
    v->addWidget(text);
    v->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    ok = d.exec() == QDialog::Accepted;
    if (ok) {
      Text = text->toPlainText();
      FontName = font->currentFont().family();
    }
  }
  // The line shows just the first line of the text. The whole of it stays in Text, which EntryOf
  // hands on.
  if (ok) Edit->setText(FirstLine(Text));
  // Whatever the answer, the edit ends here.
  emit Finished();
}

// ---- colour editor

namespace {
QString ColourName(TColor c) { return WindowColour(c).name(); }

// The user's custom colours, the last three replaced by the planner's defaults.
QStringList StoredCustomColours() {
  QStringList names;
  for (TColor c : CustomColours(qvoConfig ? qvoConfig->GetCustomColors() : std::string())) names << ColourName(c);
  return names;
}

void StoreCustomColours(const QStringList& Names) {
  // An empty list is not stored, so the colours saved earlier stay.
  if (!qvoConfig || Names.isEmpty()) return;
  std::vector<TColor> colours;
  for (const QString& n : Names) colours.push_back(FromQColor(QColor(n)));
  qvoConfig->SetCustomColors(CustomColoursText(colours));
}
}  // namespace

// ---- delegate

TPropertyDelegate::TPropertyDelegate(TDockProperties& Form) : QStyledItemDelegate(&Form), form_(Form) {}

QWidget* TPropertyDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const {
  const TPropertyRow* row = form_.RowAt(Index);
  // A switch needs no editor, since OpenRow toggles it directly.
  if (!row || row->Kind == TPropertyKind::None || row->Kind == TPropertyKind::Boolean) return nullptr;
  // Qt declares this override const, but the editors' signals have to reach PostCommit, which is
  // not.
  auto* self = const_cast<TPropertyDelegate*>(this);
  QWidget* editor = nullptr;
  switch (row->Kind) {
    case TPropertyKind::Text:
    case TPropertyKind::Length:
    case TPropertyKind::Decimal:
    case TPropertyKind::Spin: {
      auto* e = new QLineEdit(Parent);
      e->setFrame(false);
      if (row->Kind != TPropertyKind::Text) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      editor = e;
      break;
    }
    case TPropertyKind::Memo: {
      auto* e = new TMemoEdit(Parent);
      connect(e, &TMemoEdit::Finished, self, [self, e] { self->PostCommit(e); });
      editor = e;
      break;
    }
    case TPropertyKind::Color: {
      auto* e = new TMyJvColorButton(Parent);
      e->SetOtherCaption(T("&Andere..."));
      e->CustomColors = StoredCustomColours();
      // Bound in setEditorData once the row's colour is shown, so loading
      // the row never counts as the user's choice.
      editor = e;
      break;
    }
    case TPropertyKind::Font: {
      auto* e = new QFontComboBox(Parent);
      e->setFontFilters(QFontComboBox::ScalableFonts);
      // activated comes from a user's choice and not from setting the current entry in code, so
      // filling the editor does not commit it. The combo boxes below rely on the same.
      connect(e, qOverload<int>(&QComboBox::activated), self, [self, e] { self->PostCommit(e); });
      editor = e;
      break;
    }
    case TPropertyKind::Material:
    case TPropertyKind::Pattern:
    case TPropertyKind::PickList: {
      auto* e = new QComboBox(Parent);
      e->setMaxVisibleItems(row->Kind == TPropertyKind::Material ? 10 : 8);
      connect(e, qOverload<int>(&QComboBox::activated), self, [self, e] { self->PostCommit(e); });
      editor = e;
      break;
    }
    default: break;
  }
  if (editor) {
    // Keys and focus changes go to the inner part that has the focus, such as the memo's button,
    // so the parts are watched along with the editor itself.
    editor->installEventFilter(self);
    for (QWidget* child : editor->findChildren<QWidget*>()) child->installEventFilter(self);
    // Together these mark the one open editor. destroyEditor takes both back, and the queued
    // commit and cancel compare against editor_ before they act.
    editor_ = editor;
    form_.SetEditing(true);
  }
  return editor;
}

void TPropertyDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const {
  const TPropertyRow* row = form_.RowAt(Index);
  if (!row) return;
  if (auto* e = qobject_cast<QLineEdit*>(Editor)) {
    // The view may load an editor again while it is open. A line that already has text is left
    // alone so that typing is not overwritten, and the combo boxes below are likewise filled just
    // once, while empty.
    if (e->text().isEmpty()) e->setText(row->Value);
  } else if (auto* m = qobject_cast<TMemoEdit*>(Editor)) {
    m->Text = row->Value;
    m->FontName = row->FontName;
    m->Edit->setText(row->Extra);
  } else if (auto* c = qobject_cast<TMyJvColorButton*>(Editor)) {
    TColor colour = 0;
    ParseColorText(row->Value, colour);
    c->OnChange = nullptr;
    c->SetColor(colour);
    auto* self = const_cast<TPropertyDelegate*>(this);
    // The custom colours are stored at once, while the colour itself waits for the queued commit.
    c->OnChange = [self](TMyJvColorButton& b) {
      StoreCustomColours(b.CustomColors);
      self->PostCommit(&b);
    };
  } else if (auto* f = qobject_cast<QFontComboBox*>(Editor)) {
    // Asked before the plain combo box, because a font box is one too and would match there.
    f->setCurrentFont(QFont(row->Value));
  } else if (auto* b = qobject_cast<QComboBox*>(Editor); b && b->count() == 0) {
    if (row->Kind == TPropertyKind::PickList) {
      // A pick list's value is the position of the choice, not its text: "2" selects the third
      // entry.
      for (const std::string& c : row->Choices) b->addItem(T(c.c_str()));
      b->setCurrentIndex(row->Value.toInt());
    } else if (row->Kind == TPropertyKind::Pattern) {
      const std::vector<std::string> names = CreateStipplePatternNames();
      for (std::size_t i = 0; i < names.size(); ++i)
        b->addItem(i < PatternImages().size() ? QIcon(QPixmap::fromImage(PatternImages()[i])) : QIcon(), Q(names[i]));
      b->setCurrentIndex(row->Value.isEmpty() ? 0 : row->Value.toInt());
    } else {
      // "andere Textur" first, then the first material, then the others from the last down.
      b->setIconSize(QSize(32, 32));
      b->addItem(T("andere Textur"));
      std::vector<std::string> names;
      if (auto* page = dynamic_cast<TGLTreeViewManager*>(form_.Manager())) names = page->MaterialNames();
      // The names A, B, C, D come out as A, D, C, B. With a single name the loop adds nothing.
      std::vector<std::string> order;
      if (!names.empty()) order.push_back(names.front());
      for (std::size_t i = names.size(); i > 1; --i) order.push_back(names[i - 1]);
      for (const std::string& n : order) {
        // A copy, because MaterialPicture may empty the name it is given, while the entry must
        // keep the real one.
        QString name = Q(n);
        const QImage picture = MaterialPicture(form_.MaterialLibrary, name);
        b->addItem(QIcon(QPixmap::fromImage(picture.scaled(32, 32))), Q(n), Q(n));
      }
      // An empty value selects the first material, or nothing if the list holds just "andere
      // Textur". A name that is not in the list gives -1 as well, which leaves the box without a
      // selection.
      b->setCurrentIndex(row->Value.isEmpty() ? (b->count() > 1 ? 1 : -1) : b->findData(WithoutCopySuffix(row->Value)));
    }
  }
}

// Gives the editor's content in the same form as the row's Value, so that setModelData can compare
// the two. Materials go by name and the other lists by position. An editor of another type returns
// the old value and so counts as unchanged.
QString TPropertyDelegate::EntryOf(QWidget* Editor, const TPropertyRow& Row) const {
  if (auto* e = qobject_cast<QLineEdit*>(Editor)) return e->text();
  if (auto* m = qobject_cast<TMemoEdit*>(Editor)) return m->Text;
  if (auto* c = qobject_cast<TMyJvColorButton*>(Editor)) return ColorText(c->Color());
  if (auto* f = qobject_cast<QFontComboBox*>(Editor)) return f->currentFont().family();
  if (auto* b = qobject_cast<QComboBox*>(Editor))
    return Row.Kind == TPropertyKind::Material ? b->currentData().toString() : QString::number(b->currentIndex());
  return Row.Value;
}

void TPropertyDelegate::setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex& Index) const {
  const TPropertyRow* row = form_.RowAt(Index);
  if (!row) return;
  QString entry = EntryOf(Editor, *row);
  if (row->Kind == TPropertyKind::Material) {
    auto* b = qobject_cast<QComboBox*>(Editor);
    if (b && b->currentIndex() == 0) {
      // "andere Textur": the chooser gives the name; cancelled changes nothing.
      const std::optional<std::string> chosen = form_.ChooseMaterial ? form_.ChooseMaterial() : std::nullopt;
      if (!chosen) {
        form_.PostRefresh();
        return;
      }
      entry = Q(*chosen);
    }
  }
  // An unchanged entry never reaches the page, so opening and leaving a row is not an edit. The
  // refresh is still posted to bring the row back to the object's state.
  if (entry == row->Value) {
    form_.PostRefresh();
    return;
  }
  form_.Commit(Index, entry);
}

void TPropertyDelegate::updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option, const QModelIndex&) const {
  QRect r = Option.rect;
  // The same least height as in sizeHint, so an editor is not squeezed in a low row.
  if (r.height() < 20) r.setHeight(20);
  Editor->setGeometry(r);
}

void TPropertyDelegate::destroyEditor(QWidget* Editor, const QModelIndex& Index) const {
  // By now another editor may have been noted; its entry must not be wiped by the end of an older
  // one.
  if (editor_ == Editor) editor_ = nullptr;
  form_.SetEditing(false);
  QStyledItemDelegate::destroyEditor(Editor, Index);
}

// Called from inside the editor's own signals and events, where closing it at once would pull it
// away under running code. The commit is therefore queued, and the QPointer turns null if the
// editor is destroyed before its turn.
void TPropertyDelegate::PostCommit(QWidget* Editor) {
  QPointer<QWidget> e(Editor);
  QMetaObject::invokeMethod(
      this,
      [this, e] {
        // Asked twice (a choice, then the focus leaving): the first one ends it.
        if (!e || e != editor_) return;
        // Committing runs the page's code and may open the material chooser, so the pointer is
        // tested again before the editor is closed.
        emit commitData(e);
        if (e) emit closeEditor(e, QAbstractItemDelegate::NoHint);
      },
      Qt::QueuedConnection);
}

// Closes without commitData, so the entry is dropped. It shares the queue with PostCommit:
// whichever was posted first ends the editor, and the later one finds it is no longer the current
// one. Focus lost after Escape therefore saves nothing.
void TPropertyDelegate::PostCancel(QWidget* Editor) {
  QPointer<QWidget> e(Editor);
  QMetaObject::invokeMethod(
      this,
      [this, e] {
        if (e && e == editor_) emit closeEditor(e, QAbstractItemDelegate::RevertModelCache);
      },
      Qt::QueuedConnection);
}

bool TPropertyDelegate::eventFilter(QObject* Object, QEvent* Event) {
  QWidget* editor = editor_;
  // An editor the view has already let go of still sees its focus leave.
  auto* w = qobject_cast<QWidget*>(Object);
  // Events of widgets outside the open editor pass through untouched.
  if (!editor || !w || (w != editor && !editor->isAncestorOf(w))) return false;
  if (Event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(Event);
    const QModelIndex index = form_.Tree()->currentIndex();
    const TPropertyRow* row = form_.RowAt(index.siblingAtColumn(1));
    switch (k->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: {
        // Parsed here just to find out whether the entry would be refused; Commit parses it again.
        // When the focus leaves instead, this check is skipped: Commit then shows the refusal and
        // the editor closes all the same.
        if (row && LineEditKind(row->Kind)) {
          QVariant value;
          QString error;
          // A refused entry keeps the editor and what was typed.
          if (!ParseEntry(*row, EntryOf(editor, *row), value, error)) {
            form_.ShowRefusal(error);
            return true;
          }
        }
        PostCommit(editor);
        return true;
      }
      case Qt::Key_Escape: PostCancel(editor); return true;
      case Qt::Key_Tab:
      case Qt::Key_Up:
      case Qt::Key_Down: {
        // What was typed is dropped; the focus moves on in the list.
        if (qobject_cast<QComboBox*>(editor) && k->key() != Qt::Key_Tab) break;
        // Combo boxes have left the switch already for Up and Down, which they need to move
        // through their own entries.
        PostCancel(editor);
        const int key = k->key();
        QPointer<QTreeView> tree(form_.Tree());
        // Queued after the cancel, so the tree gets the key once the editor has closed. Tab is
        // sent as Down, and the row that becomes current then opens through CurrentChanged.
        QMetaObject::invokeMethod(
            this,
            [tree, key] {
              if (!tree) return;
              QKeyEvent press(QEvent::KeyPress, key == Qt::Key_Tab ? Qt::Key_Down : key, Qt::NoModifier);
              QApplication::sendEvent(tree, &press);
            },
            Qt::QueuedConnection);
        return true;
      }
      default: break;
    }
    return false;
  }
  if (Event->type() == QEvent::FocusOut) {
    // Focus moving to the editor's own parts or its popups keeps it open.
    QWidget* to = QApplication::focusWidget();
    if (to && (to == editor || editor->isAncestorOf(to))) return false;
    // The colour button's drop-down is a window of its own.
    if (auto* c = qobject_cast<TMyJvColorButton*>(editor); c && c->Form()->isVisible()) return false;
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
    // An entry is taken when the focus moves on.
    PostCommit(editor);
    return false;
  }
  // Key presses and focus losses have returned above, because the base class would commit or close
  // on them at once. It sees the remaining events, and those for the editor itself but not for its
  // parts.
  return w == editor ? QStyledItemDelegate::eventFilter(Object, Event) : false;
}

QSize TPropertyDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  QSize s = QStyledItemDelegate::sizeHint(Option, Index);
  s.setHeight(std::max(s.height(), 20));
  return s;
}

void TPropertyDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  // The hand-painted kinds concern the value column; captions and the title fall through to the
  // standard painting.
  const TPropertyRow* row = Index.column() == 1 ? form_.RowAt(Index) : nullptr;
  const TPropertyKind kind = row ? row->Kind : TPropertyKind::None;
  if (kind != TPropertyKind::Color && kind != TPropertyKind::Material && kind != TPropertyKind::Pattern &&
      kind != TPropertyKind::Boolean) {
    QStyledItemDelegate::paint(Painter, Option, Index);
    return;
  }
  Painter->save();
  const QRect r = Option.rect;
  Painter->fillRect(r, (Option.state & QStyle::State_Selected) ? Option.palette.highlight() : QBrush(Qt::white));
  // A row 20 pixels high gives an icon of 14 by 14, with 3 pixels free above, below and to the
  // left.
  const int side = r.height() - 6;
  const QRect icon(r.left() + 3, r.top() + 3, side, side);
  const auto nameAfterIcon = [&](const QString& Name) {
    Painter->setPen(Qt::black);
    Painter->drawText(QRect(icon.right() + 5, r.top(), r.right() - icon.right() - 5, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      Name);
  };
  if (kind == TPropertyKind::Color) {
    TColor c = 0;
    ParseColorText(row->Value, c);
    const QRect swatch = r.adjusted(3, 3, -3, -3);
    Painter->fillRect(swatch, WindowColour(c));
    Painter->setPen(Qt::gray);
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so it is
    // made smaller to keep the frame on the swatch.
    Painter->drawRect(swatch.adjusted(0, 0, -1, -1));
  } else if (kind == TPropertyKind::Material) {
    QString name = row->Value;
    const QImage picture = MaterialPicture(form_.MaterialLibrary, name);
    if (!picture.isNull()) Painter->drawImage(icon, picture);
    Painter->setPen(Qt::gray);
    Painter->drawRect(icon.adjusted(0, 0, -1, -1));
    nameAfterIcon(name.isEmpty() ? Q(NoTextureMaterialName) : WithoutCopySuffix(name));
  } else if (kind == TPropertyKind::Pattern) {
    // Text that is not a number reads as 0, and the clamp keeps any number within the known
    // patterns. The sizes are tested as well, since the lists of images and names could be
    // shorter.
    const int i = std::clamp(row->Value.toInt(), 0, HatchPatternCount - 1);
    if (static_cast<std::size_t>(i) < PatternImages().size()) Painter->drawImage(icon, PatternImages()[static_cast<std::size_t>(i)]);
    Painter->setPen(Qt::gray);
    Painter->drawRect(icon.adjusted(0, 0, -1, -1));
    const std::vector<std::string> names = CreateStipplePatternNames();
    nameAfterIcon(static_cast<std::size_t>(i) < names.size() ? Q(names[static_cast<std::size_t>(i)]) : QString());
  } else {
    QStyleOptionButton box;
    box.rect = QRect(r.center().x() - 8, r.center().y() - 7, 16, 16);
    // Any text other than "True" shows as off, the same reading that OpenRow uses for toggling.
    box.state = QStyle::State_Enabled | (row->Value == "True" ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, Painter);
  }
  Painter->restore();
}

// ---- the form

TDockProperties::TDockProperties(QWidget* Parent) : QWidget(Parent) {
  setObjectName("DockProperties");
  setWindowTitle(T("Eigenschaften"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  VSTree = new QTreeView(this);
  VSTree->setObjectName("VSTree");
  model_ = new QStandardItemModel(0, 2, this);
  model_->setHorizontalHeaderLabels({T("Eigenschaft"), T("Wert")});
  VSTree->setModel(model_);
  delegate_ = new TPropertyDelegate(*this);
  VSTree->setItemDelegate(delegate_);
  VSTree->setIndentation(10);
  VSTree->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The view never starts an editor by itself; OpenRow does so when the current row changes.
  VSTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VSTree->setUniformRowHeights(false);
  VSTree->setAlternatingRowColors(false);
  VSTree->header()->setStretchLastSection(true);
  VSTree->header()->resizeSection(0, 120);
  VSTree->setStyleSheet("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }");
  l->addWidget(VSTree, 1);
  message_ = new QLabel(this);
  message_->setObjectName("InspectorMessage");
  message_->setWordWrap(true);
  message_->setStyleSheet("color: #b00000;");
  message_->hide();
  l->addWidget(message_);
  connect(VSTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) { CurrentChanged(Current); });
  // While building_ is set the signals come from ApplyTreeStates restoring the groups, not from
  // the user, and must not be stored as a choice. The same holds for collapsing.
  connect(VSTree, &QTreeView::expanded, this, [this](const QModelIndex& i) {
    if (const TPropertyRow* r = RowAt(i.siblingAtColumn(1)); r && !building_ && !r->Group.empty()) SetGroupExpanded(r->Group, true);
  });
  connect(VSTree, &QTreeView::collapsed, this, [this](const QModelIndex& i) {
    if (const TPropertyRow* r = RowAt(i.siblingAtColumn(1)); r && !building_ && !r->Group.empty()) SetGroupExpanded(r->Group, false);
  });
}

TDockProperties::~TDockProperties() = default;

void TDockProperties::hideEvent(QHideEvent* Event) {
  // Hiding counts as leaving the field: what was typed is taken.
  EndEdit();
  QWidget::hideEvent(Event);
}

void TDockProperties::SetManager(TTreeViewManager* Page) {
  // Must come before page_ changes, because Commit applies an entry to whatever page is set and
  // would otherwise write it to the new one. A null page is allowed and empties the tree.
  EndEdit();
  page_ = Page;
  message_->hide();
  Refresh();
}

// Emits directly instead of posting, since the callers go on to change the page or hide the form.
// A commit still waiting in the queue then finds no current editor and does nothing.
void TDockProperties::EndEdit() {
  if (QWidget* e = delegate_->OpenEditor(); e && editing_) {
    emit delegate_->commitData(e);
    emit delegate_->closeEditor(e, QAbstractItemDelegate::NoHint);
  }
}

void TDockProperties::AddRows(QStandardItem* Parent, std::vector<TPropertyRow>& Rows) {
  for (TPropertyRow& r : Rows) {
    auto* caption = new QStandardItem(T(r.Caption.c_str()));
    auto* value = new QStandardItem(r.Kind == TPropertyKind::Memo ? r.Extra : r.Value);
    for (QStandardItem* i : {caption, value}) {
      // The items keep the row's address, so the vector must not grow or be copied while they
      // exist. Both columns carry it, which lets RowAt work from either.
      i->setData(QVariant::fromValue(reinterpret_cast<quintptr>(&r)), kRowRole);
      i->setEditable(false);
      if (r.Disabled) i->setEnabled(false);
    }
    // A colour of 0 stands for none, so a caption keeps the default then.
    if (r.CaptionColor) caption->setForeground(WindowColour(r.CaptionColor));
    if (!r.Group.empty()) {
      QFont f = VSTree->font();
      f.setBold(true);
      for (QStandardItem* i : {caption, value}) {
        i->setFont(f);
        i->setBackground(QColor(229, 229, 234));
      }
      // The children hang under the caption item, because a tree view shows children of the first
      // column.
      AddRows(caption, r.Rows);
    } else if (r.Kind != TPropertyKind::None && r.Kind != TPropertyKind::Boolean && !r.Disabled) {
      value->setEditable(true);
    }
    Parent->appendRow({caption, value});
  }
}

// Needs lists that SameRows has accepted. It moves the fresh content into the shown rows without
// changing the address of a single one.
void TDockProperties::UpdateRows(QStandardItem* Parent, std::vector<TPropertyRow>& Shown, std::vector<TPropertyRow>& Fresh) {
  for (std::size_t i = 0; i < Shown.size(); ++i) {
    TPropertyRow& r = Shown[i];
    UpdateRows(Parent->child(static_cast<int>(i), 0), r.Rows, Fresh[i].Rows);
    // The items point at the shown rows: those stay where they are.
    std::vector<TPropertyRow> children = std::move(r.Rows);
    // Assigning the fresh row would also bring its own vector of children at other addresses. The
    // old children are moved aside and back, and moving a vector keeps its elements in place.
    r = std::move(Fresh[i]);
    r.Rows = std::move(children);
    QStandardItem* caption = Parent->child(static_cast<int>(i), 0);
    QStandardItem* value = Parent->child(static_cast<int>(i), 1);
    SetRole(value, r.Kind == TPropertyKind::Memo ? r.Extra : r.Value, Qt::DisplayRole);
    SetRole(caption, r.CaptionColor ? QVariant(QBrush(WindowColour(r.CaptionColor))) : QVariant(), Qt::ForegroundRole);
    for (QStandardItem* item : {caption, value})
      if (item->isEnabled() == r.Disabled) item->setEnabled(!r.Disabled);
    // The same rule as in AddRows; the two must agree, or a row would be editable after a rebuild
    // and not after an update.
    const bool editable = r.Group.empty() && r.Kind != TPropertyKind::None && r.Kind != TPropertyKind::Boolean && !r.Disabled;
    if (value->isEditable() != editable) value->setEditable(editable);
  }
}

// Hidden rows, spanned captions and open groups are states of the view, not of the items, so they
// are set once the items are in the model. Each is compared first to avoid needless layout work.
void TDockProperties::ApplyTreeStates(const QModelIndex& Parent) {
  for (int i = 0; i < model_->rowCount(Parent); ++i) {
    const QModelIndex c = model_->index(i, 0, Parent);
    const TPropertyRow* r = RowAt(c);
    if (!r) continue;
    if (VSTree->isRowHidden(i, Parent) != r->Hidden) VSTree->setRowHidden(i, Parent, r->Hidden);
    if (!r->Group.empty()) {
      // A group's caption takes the whole row: nothing of it is cut.
      if (!VSTree->isFirstColumnSpanned(i, Parent)) VSTree->setFirstColumnSpanned(i, Parent, true);
      if (VSTree->isExpanded(c) != GroupExpanded(r->Group)) VSTree->setExpanded(c, GroupExpanded(r->Group));
      ApplyTreeStates(c);
    }
  }
}

void TDockProperties::Refresh() {
  building_ = true;
  const auto finish = [this](bool Sized) {
    if (Sized) {
      // The captions are read whole; the values take what is left, at
      // least a third of the width.
      VSTree->resizeColumnToContents(0);
      // With a view 300 pixels wide the captions get at most 200. A width of 0, before the first
      // layout, sets no limit.
      const int most = VSTree->viewport()->width() * 2 / 3;
      if (most > 0 && VSTree->columnWidth(0) > most) VSTree->setColumnWidth(0, most);
    }
    VSTree->selectionModel()->clearSelection();
    // With no current row left, a click on the row used last changes the current index again, so
    // the same switch can be toggled twice in a row.
    VSTree->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    building_ = false;
  };
  // Updating in place needs a page, a title row already built and no open editor. If the structure
  // differs as well, everything below is built anew.
  if (page_ && !editing_ && model_->rowCount() == 1) {
    std::vector<TPropertyRow> fresh = page_->Rows();
    if (SameRows(rows_, fresh)) {
      QStandardItem* title = model_->item(0, 0);
      SetRole(title, page_->Title(), Qt::DisplayRole);
      UpdateRows(title, rows_, fresh);
      ApplyTreeStates(title->index());
      // The header leaves an unchanged width alone.
      finish(true);
      return;
    }
  }
  // The items go before rows_ is cleared, since they point into it.
  model_->removeRows(0, model_->rowCount());
  rows_.clear();
  if (page_) {
    // Stored in the member before AddRows takes the addresses; a local list would leave the items
    // pointing at nothing.
    rows_ = page_->Rows();
    auto* title = new QStandardItem(page_->Title());
    auto* blank = new QStandardItem;
    QFont f = VSTree->font();
    f.setBold(true);
    f.setUnderline(true);
    title->setFont(f);
    for (QStandardItem* i : {title, blank}) {
      i->setEditable(false);
      i->setBackground(QColor(213, 213, 218));
    }
    model_->appendRow({title, blank});
    AddRows(title, rows_);
    const QModelIndex t = model_->index(0, 0);
    VSTree->setFirstColumnSpanned(0, QModelIndex(), true);
    VSTree->setExpanded(t, true);
    ApplyTreeStates(t);
  }
  finish(page_ != nullptr);
}

// The pointer is good until Refresh next rebuilds rows_, so it should not be kept beyond that.
const TPropertyRow* TDockProperties::RowAt(const QModelIndex& Index) const {
  if (!Index.isValid()) return nullptr;
  return reinterpret_cast<const TPropertyRow*>(Index.data(kRowRole).value<quintptr>());
}

// Walks down from the title, one caption per level, and gives the value cell of the last one.
// Captions are compared as the page names them, not in their translated form; of equal ones the
// first is taken. An unknown caption gives an invalid index.
QModelIndex TDockProperties::ValueIndex(const std::vector<const char*>& Path) const {
  QModelIndex parent = model_->index(0, 0);
  if (!parent.isValid()) return {};
  for (const char* caption : Path) {
    QModelIndex found;
    for (int i = 0; i < model_->rowCount(parent) && !found.isValid(); ++i) {
      const QModelIndex c = model_->index(i, 0, parent);
      if (const TPropertyRow* r = RowAt(c); r && r->Caption == caption) found = c;
    }
    if (!found.isValid()) return {};
    parent = found;
  }
  return parent.siblingAtColumn(1);
}

void TDockProperties::ShowRefusal(const QString& Text) {
  message_->setText(Text);
  message_->show();
  if (OnRefused) OnRefused(Text);
}

bool TDockProperties::Commit(const QModelIndex& Index, const QString& Entry) {
  const TPropertyRow* row = RowAt(Index);
  if (!row || !page_) return false;
  QVariant value;
  QString error;
  if (!ParseEntry(*row, Entry, value, error)) {
    ShowRefusal(error);
    return false;
  }
  // Hidden before the edit is applied, so that a message from the handler below stays visible.
  message_->hide();
  bool applied = false;
  try {
    applied = page_->ApplyEdit(*row, value);
  } catch (const std::exception& e) {
    ShowRefusal(Q(e.what()));
  }
  // Posted after a failure too, so the tree shows what the object really holds. It is queued
  // because the row still points into rows_ and the editor may still be open.
  PostRefresh();
  return applied;
}

void TDockProperties::PostRefresh() {
  // Every value is read back from the object once the editor has gone;
  // the refreshes asked for until then (a drag's steps) are one.
  if (refreshPosted_) return;
  refreshPosted_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the refresh runs, so a request made during it posts another one instead
        // of being lost.
        refreshPosted_ = false;
        Refresh();
      },
      Qt::QueuedConnection);
}

void TDockProperties::OpenRow(const QModelIndex& Index) {
  const QModelIndex value = Index.siblingAtColumn(1);
  const TPropertyRow* row = RowAt(value);
  // The title has no parent and is never opened.
  if (!row || row->Kind == TPropertyKind::None || row->Disabled || !value.parent().isValid()) return;
  if (row->Kind == TPropertyKind::Boolean) {
    // One click on a switch toggles it.
    Commit(value, BoolText(row->Value != "True"));
    return;
  }
  VSTree->edit(value);
}

void TDockProperties::CurrentChanged(const QModelIndex& Current) {
  if (building_ || !Current.isValid()) return;
  // Opening waits until the click or key that moved the current row is done. A persistent index
  // turns invalid if the row is removed meanwhile, and a row passed over quickly is no longer
  // current and stays closed.
  QPersistentModelIndex i(Current);
  QMetaObject::invokeMethod(
      this,
      [this, i] {
        if (i.isValid() && VSTree->currentIndex() == i && !editing_) OpenRow(i);
      },
      Qt::QueuedConnection);
}

}  // namespace kelmoria
