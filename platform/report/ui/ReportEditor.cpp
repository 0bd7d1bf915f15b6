/*
 * Lets the user change a copy of a report template and see its first page redrawn after a change.
 * The selection is a pair of numbers, band_ and element_, which the tree sets and from which the
 * band and element are looked up anew when needed. LoadForm copies the selected element into the
 * form, ApplyForm copies the form back and redraws the preview. Both ways share loading_, which is
 * set while code fills the widgets, so that their signals do not write half-filled values back.
 * Closing the dialog stores nothing by itself: the edited copy is read through Template().
 */
#include "ReportEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "Translation.h"
#include "QtText.h"

namespace kelmoria::report {

namespace {


QString BandCaption(TBandKind k) {
  switch (k) {
    case TBandKind::Title: return T("Titel");
    case TBandKind::PageHeader: return T("Seitenkopf");
    case TBandKind::GroupHeader: return T("Gruppenkopf");
    case TBandKind::GroupFooter: return T("Gruppenfuß");
    case TBandKind::Detail: return T("Detail");
    case TBandKind::Summary: return T("Zusammenfassung");
    case TBandKind::PageFooter: return T("Seitenfuß");
  }
  // Reached for a value outside the enumerators above; the tree then shows an empty caption.
  return {};
}

// The box clamps to 0..max and rounds to one decimal, so a value of 12.34 set into it reads back
// as 12.3.
QDoubleSpinBox* Spin(double max, QWidget* parent) {
  auto* s = new QDoubleSpinBox(parent);
  s->setRange(0, max);
  s->setDecimals(1);
  s->setSingleStep(0.5);
  s->setSuffix(" mm");
  return s;
}

// The bands in tree order, sub-report bands after their owner.
void Collect(TBand& b, std::vector<TBand*>& out) {
  out.push_back(&b);
  for (auto& s : b.SubReports) Collect(s.Detail, out);
}

}  // namespace

// The template is copied, so the caller's own stays as it was even when the dialog is accepted.
// The pipelines are kept as plain pointers and read again at each preview, so they must outlive
// the dialog.
TReportEditor::TReportEditor(const TReportTemplate& templ, std::vector<TReportPipeline*> pipelines, bool canSave,
                             QWidget* parent)
    : QDialog(parent), t_(templ), pipelines_(std::move(pipelines)) {
  setWindowTitle(Q(FormatMsg(_("Vorlage „%1“ bearbeiten"), {t_.Name})));
  tree_ = new QTreeWidget(this);
  tree_->setHeaderLabels({T("Bereich / Element"), T("Art")});
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* form = new QFormLayout;
  Name = new QLineEdit(this);
  Content = new QLineEdit(this);
  Pipeline = new QLineEdit(this);
  Field = new QComboBox(this);
  // Editable, so that a field name the pipelines do not offer can still be shown and typed.
  Field->setEditable(true);
  Format = new QLineEdit(this);
  ImageFile = new QLineEdit(this);
  Align = new QComboBox(this);
  // The order fixes the indexes 0, 1 and 2 that LoadForm and ApplyForm translate to and from
  // TAlign; change all three together.
  Align->addItems({T("links"), T("zentriert"), T("rechts")});
  X = Spin(1000, this);
  Y = Spin(1000, this);
  W = Spin(1000, this);
  H = Spin(1000, this);
  BandHeight = Spin(1000, this);
  FontSize = new QDoubleSpinBox(this);
  FontSize->setRange(4, 72);
  FontSize->setSuffix(" pt");
  Bold = new QCheckBox(T("fett"), this);
  auto* pick = new QPushButton("...", this);
  auto* imageRow = new QHBoxLayout;
  imageRow->addWidget(ImageFile, 1);
  imageRow->addWidget(pick);
  form->addRow(T("Bereichshöhe:"), BandHeight);
  form->addRow(T("Name:"), Name);
  form->addRow(T("Links:"), X);
  form->addRow(T("Oben:"), Y);
  form->addRow(T("Breite:"), W);
  form->addRow(T("Höhe:"), H);
  form->addRow(T("Text / Ausdruck:"), Content);
  form->addRow(T("Datenquelle:"), Pipeline);
  form->addRow(T("Feld:"), Field);
  form->addRow(T("Anzeigeformat:"), Format);
  form->addRow(T("Schriftgröße:"), FontSize);
  form->addRow(QString(), Bold);
  form->addRow(T("Ausrichtung:"), Align);
  form->addRow(T("Bild:"), imageRow);

  auto* addText = new QPushButton(T("Text hinzufügen"), this);
  auto* addField = new QPushButton(T("Feld hinzufügen"), this);
  auto* remove = new QPushButton(T("Element löschen"), this);
  auto* tools = new QHBoxLayout;
  tools->addWidget(addText);
  tools->addWidget(addField);
  tools->addWidget(remove);

  previewLabel_ = new QLabel(this);
  previewLabel_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(previewLabel_);
  scroll->setWidgetResizable(true);
  error_ = new QLabel(this);
  error_->setStyleSheet("color: #b00000");
  error_->setWordWrap(true);

  auto* buttons = new QDialogButtonBox(this);
  SaveButton = buttons->addButton(T("Speichern"), QDialogButtonBox::AcceptRole);
  // Without the right to save, editing and preview still work; just this button is off.
  SaveButton->setEnabled(canSave);
  buttons->addButton(T("Abbrechen"), QDialogButtonBox::RejectRole);

  auto* left = new QVBoxLayout;
  left->addWidget(tree_, 1);
  left->addLayout(tools);
  left->addLayout(form);
  auto* right = new QVBoxLayout;
  right->addWidget(scroll, 1);
  right->addWidget(error_);
  auto* main = new QHBoxLayout;
  main->addLayout(left, 2);
  main->addLayout(right, 3);
  auto* all = new QVBoxLayout(this);
  all->addLayout(main, 1);
  all->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(addText, &QPushButton::clicked, this, [this] { AddElement(TElementKind::Text); });
  connect(addField, &QPushButton::clicked, this, [this] { AddElement(TElementKind::Field); });
  connect(remove, &QPushButton::clicked, this, &TReportEditor::DeleteElement);
  connect(pick, &QPushButton::clicked, this, [this] {
    QString f = QFileDialog::getOpenFileName(this, T("Bild wählen"), {}, T("Bilder") + " (*.png *.jpg *.jpeg *.bmp)");
    if (!f.isEmpty()) {
      ImageFile->setText(f);
      // Setting the text from code does not emit editingFinished, so the chosen picture has to be
      // applied here.
      ApplyForm();
    }
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!item || loading_) return;
    // Each row carries its band index, and next to it the element index or -1 for the band's own
    // row, as stored by Rebuild.
    band_ = item->data(0, Qt::UserRole).toInt();
    element_ = item->data(0, Qt::UserRole + 1).toInt();
    LoadForm();
  });
  // Line edits apply on Enter or when they lose the focus, not at each key, so a half-typed
  // expression is not run through the engine.
  for (auto* e : {Name, Content, Pipeline, Format}) connect(e, &QLineEdit::editingFinished, this, &TReportEditor::ApplyForm);
  for (auto* s : {X, Y, W, H, FontSize, BandHeight})
    connect(s, &QDoubleSpinBox::valueChanged, this, [this] { ApplyForm(); });
  connect(Bold, &QCheckBox::toggled, this, [this] { ApplyForm(); });
  connect(Align, &QComboBox::currentIndexChanged, this, [this] { ApplyForm(); });
  connect(Field, &QComboBox::currentTextChanged, this, [this] { ApplyForm(); });
  // Comes after the layout is complete, since the minimum size hint is computed from it.
  FitToScreen();
  Rebuild();
  RefreshPreview();
}

void TReportEditor::FitToScreen() {
  // the design size, but within the screen's free area with room for the
  // window frame, so that the buttons stay on the screen
  QSize size(1200, 800);
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect free = screen->availableGeometry();
    // On a free area of 800 x 600 the size becomes 784 x 552, on a large screen it stays 1200 x
    // 800. The minimum size hint wins over the screen, since a smaller window could not show the
    // whole layout.
    size = size.boundedTo(free.size() - QSize(16, 48)).expandedTo(minimumSizeHint());
    QRect r(QPoint(), size);
    r.moveCenter(free.center());
    // If the minimum height exceeds the free area, centring would push the title bar above the
    // screen; the top edge is held at the area's top instead.
    move(r.topLeft().x(), std::max(free.top(), r.top()));
  }
  resize(size);
}

// Collected afresh on each call, because the list depends on which bands the template has. A
// band's position here is the index used by the tree, Select and band_. The pointers lead into t_
// and should not be kept across changes to its bands.
std::vector<TBand*> TReportEditor::Bands() {
  std::vector<TBand*> out;
  for (TBand* b : t_.AllBands()) Collect(*b, out);
  return out;
}

TBand* TReportEditor::CurrentBand() {
  auto bands = Bands();
  return band_ >= 0 && band_ < static_cast<int>(bands.size()) ? bands[band_] : nullptr;
}

TElement* TReportEditor::CurrentElement() {
  TBand* b = CurrentBand();
  // An element index of -1 means the band itself is selected, so null is a normal answer here.
  if (!b || element_ < 0 || element_ >= static_cast<int>(b->Elements.size())) return nullptr;
  return &b->Elements[element_];
}

void TReportEditor::Rebuild() {
  // Clearing the tree and setting the current row both emit currentItemChanged; without the flag
  // the handler would overwrite band_ and element_ while they are still needed to find the row to
  // select.
  loading_ = true;
  tree_->clear();
  auto bands = Bands();
  QTreeWidgetItem* selected = nullptr;
  for (int i = 0; i < static_cast<int>(bands.size()); ++i) {
    auto* bi = new QTreeWidgetItem(tree_, {BandCaption(bands[i]->Kind), QString::number(bands[i]->Height) + " mm"});
    bi->setData(0, Qt::UserRole, i);
    bi->setData(0, Qt::UserRole + 1, -1);
    if (i == band_ && element_ < 0) selected = bi;
    for (int j = 0; j < static_cast<int>(bands[i]->Elements.size()); ++j) {
      const auto& e = bands[i]->Elements[j];
      auto* ei = new QTreeWidgetItem(bi, {Q(e.Name), Q(ElementKindName(e.Kind))});
      ei->setData(0, Qt::UserRole, i);
      ei->setData(0, Qt::UserRole + 1, j);
      if (i == band_ && j == element_) selected = ei;
    }
  }
  tree_->expandAll();
  if (selected) tree_->setCurrentItem(selected);
  loading_ = false;
  // The selection handler was muted above, so the form has to be loaded by hand.
  LoadForm();
}

// The numbers are not checked: a pair that matches no row selects nothing, and the lookups then
// return null and the form is disabled.
void TReportEditor::Select(int band, int element) {
  band_ = band;
  element_ = element;
  Rebuild();
}

void TReportEditor::LoadForm() {
  // Without the flag, setting X would already run ApplyForm and write the previous element's Y,
  // width and text into the newly selected one.
  loading_ = true;
  TBand* b = CurrentBand();
  TElement* e = CurrentElement();
  BandHeight->setEnabled(b != nullptr);
  if (b) BandHeight->setValue(b->Height);
  for (QWidget* w : std::initializer_list<QWidget*>{Name, Content, Pipeline, Field, Format, ImageFile, Align, X, Y, W, H,
                                                     FontSize, Bold})
    w->setEnabled(e != nullptr);
  if (e) {
    Name->setText(Q(e->Name));
    X->setValue(e->X);
    Y->setValue(e->Y);
    W->setValue(e->W);
    H->setValue(e->H);
    Content->setText(Q(e->Text));
    Pipeline->setText(Q(e->Pipeline));
    Field->clear();
    // An element without a pipeline name draws on the main pipeline, so that one's fields are
    // offered.
    for (auto* p : pipelines_)
      if ((e->Pipeline.empty() && p->Name() == t_.MainPipeline) || p->Name() == e->Pipeline)
        for (const auto& f : p->FieldNames()) Field->addItem(Q(f));
    // Must follow the filling of the list, since clearing and adding items changes the text shown.
    Field->setCurrentText(Q(e->Field));
    Format->setText(Q(e->Format));
    ImageFile->setText(Q(e->File));
    FontSize->setValue(e->Font.Size);
    Bold->setChecked(e->Font.Bold);
    Align->setCurrentIndex(e->Align == TAlign::Center ? 1 : e->Align == TAlign::Right ? 2 : 0);
  }
  loading_ = false;
}

void TReportEditor::ApplyForm() {
  if (loading_) return;
  // The height belongs to the band and is applied whether the band or one of its elements is
  // selected.
  if (TBand* b = CurrentBand()) b->Height = BandHeight->value();
  if (TElement* e = CurrentElement()) {
    e->Name = Name->text().toStdString();
    e->X = X->value();
    e->Y = Y->value();
    e->W = W->value();
    e->H = H->value();
    e->Text = Content->text().toStdString();
    e->Pipeline = Pipeline->text().toStdString();
    e->Field = Field->currentText().toStdString();
    e->Format = Format->text().toStdString();
    e->Font.Size = FontSize->value();
    e->Font.Bold = Bold->isChecked();
    e->Align = Align->currentIndex() == 1 ? TAlign::Center : Align->currentIndex() == 2 ? TAlign::Right : TAlign::Left;
    std::string file = ImageFile->text().toStdString();
    // A file is read in when its path differs from the stored one. On success the bytes are kept
    // and the path is dropped; if the file cannot be opened, the path is stored and the earlier
    // picture data stay.
    if (e->Kind == TElementKind::Image && file != e->File && !file.empty()) {
      // the picture goes into the template, so it prints on every machine
      QFile f(QString::fromStdString(file));
      if (f.open(QIODevice::ReadOnly)) {
        QByteArray bytes = f.readAll();
        e->ImageData.assign(bytes.begin(), bytes.end());
        file.clear();
      }
    }
    e->File = file;
    // Changes the one row in place; a full Rebuild would reload the form the user is working in.
    if (auto* item = tree_->currentItem()) item->setText(0, Name->text());
  }
  RefreshPreview();
}

void TReportEditor::AddElement(TElementKind kind) {
  TBand* b = CurrentBand();
  if (!b) {
    // With nothing selected the element goes into the detail band, which is created 6 mm high if
    // the template has none. Its index is then searched for, as it depends on the bands that come
    // before it.
    if (!t_.Detail) t_.Detail = TBand{TBandKind::Detail, 6, {}, {}};
    band_ = 0;
    auto bands = Bands();
    for (int i = 0; i < static_cast<int>(bands.size()); ++i)
      if (bands[i] == &*t_.Detail) band_ = i;
    b = CurrentBand();
  }
  TElement e;
  e.Kind = kind;
  // The number is the band's element count plus one: the second element, if a field, is called
  // Feld2.
  e.Name = (kind == TElementKind::Text ? _("Text") : _("Feld")) + std::to_string(b->Elements.size() + 1);
  if (kind == TElementKind::Text) e.Text = _("Text");
  b->Elements.push_back(e);
  element_ = static_cast<int>(b->Elements.size()) - 1;
  Rebuild();
  RefreshPreview();
}

void TReportEditor::DeleteElement() {
  TBand* b = CurrentBand();
  if (!b || !CurrentElement()) return;
  b->Elements.erase(b->Elements.begin() + element_);
  // Selects the band the element was in, so the next added element lands there too.
  element_ = -1;
  Rebuild();
  RefreshPreview();
}

QString TReportEditor::PreviewError() const { return error_->text(); }

void TReportEditor::RefreshPreview() {
  try {
    TReportEngine engine(t_, pipelines_);
    // Keeps the first page and ignores the rest. The engine still runs through the whole report,
    // so an error on a later page is reported as well.
    struct TFirst : TPageSink {
      std::optional<TPage> page;
      void Page(TPage& p) override {
        if (!page) page = std::move(p);
      }
    } first;
    engine.Run(first);
    preview_ = first.page ? RenderPage(*first.page, 72) : QImage();
    previewLabel_->setPixmap(QPixmap::fromImage(preview_));
    error_->clear();
  } catch (const std::exception& e) {
    // The last good picture stays beside the message, so a wrong field name or expression can be
    // corrected without losing the view.
    error_->setText(QString::fromStdString(e.what()));
  }
}

}  // namespace kelmoria::report
