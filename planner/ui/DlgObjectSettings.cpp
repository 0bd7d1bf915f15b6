/*
 * Edits the defaults for new plan objects, the folders and the upload permissions. Tables tie a
 * text key to a global setting and its standard value; the constructor makes one editor per key
 * and files it in a map under that key, then arranges the editors on tab pages. Fill copies the
 * settings into the editors, Standard puts the standard values there, and Store, run by OK alone,
 * writes the editors back. Cancel therefore leaves the settings as they were. A key in a page must
 * match its table entry exactly.
 */
#include "DlgObjectSettings.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "GLBase.h"
#include "IconTheme.h"
#include "PlanDrawing.h"
#include "PlannerGeometry.h"
#include "PropertyPage.h"
#include "QtText.h"
#include "UnitConfig.h"

namespace kelmoria {

namespace {

// Without a configuration the dialog works in mm.
bool InchMode() { return qvoConfig && qvoConfig->UseInch(); }

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which char can hold for non-ASCII
  // bytes.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Colours are stored with red in the lowest byte, the reverse of the usual web notation: 0xD0F7FD
// becomes red FD, green F7, blue D0, and 0xFF0000 is pure blue.
QColor ToQColor(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Inverse of ToQColor; any transparency is dropped.
std::uint32_t FromQColor(const QColor& c) {
  return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

// Key finds the button, Value points at the live setting, and Standard is in the same byte order
// as the setting.
struct TColorKey {
  const char* Key;
  std::uint32_t* Value;
  std::uint32_t Standard;
};
const std::vector<TColorKey>& ColorKeys() {
  auto& p = PlannerDefaults;
  // Built once, on the first call. The entries hold addresses, not values, so each read through
  // them sees the current setting.
  static const std::vector<TColorKey> keys = {
      {"graphics_color_2d", &p.Color2D, 0xD0F7FD},
      {"graphics_color_3d", &p.Color3D, 0xFF0000},
      {"graphics_color_kontur", &p.ContourColor, 0},
      {"wall_color_2d", &p.WallColor2D, 0x808080},
      {"wall_color_3d", &p.WallColor3D, 0xBEB4B4},
      {"room_color_2d", &p.RoomColor2D, 0xC0C0C0},
      {"room_color_3d", &p.RoomColor3D, 0xC0C0C0},
      {"primitives_color_2d", &p.Primitive2DColor, 0x00FF00},
      {"primitives_color_kontur_2d", &p.PrimitiveContour2DColor, 0},
      {"primitives_color_3d_2d", &p.Primitive3D2DColor, 0xFF00FF},
      {"primitives_color_3d", &p.Primitive3DColor, 0xFF00FF},
      {"primitives_color_kontur_3d", &p.PrimitiveContour3DColor, 0},
      {"text_color", &p.TextColor, 0},
  };
  return keys;
}

struct TIntKey {
  const char* Key;
  int* Value;
  int Standard;
};
const std::vector<TIntKey>& PatternKeys() {
  auto& p = PlannerDefaults;
  // The last number is a position in the pattern list. Standard selects it without a range check,
  // so a new entry needs an index that exists.
  static const std::vector<TIntKey> keys = {{"graphics_pattern_2d", &p.Pattern2D, 0},
                                            {"wall_pattern_2d", &p.WallPattern2D, 2},
                                            {"room_pattern_2d", &p.RoomPattern2D, 3},
                                            {"primitives_pattern_2d", &p.Primitive2DPattern, 0},
                                            {"primitives_pattern_3d", &p.Primitive3DPattern, 0}};
  return keys;
}
const std::vector<TIntKey>& ContourKeys() {
  auto& p = PlannerDefaults;
  // Standards must lie within 1 to 10, the range of the spin boxes and of the clamp in Store.
  static const std::vector<TIntKey> keys = {{"graphics_staerke_kontur", &p.ContourWidth, 1},
                                            {"primitives_staerke_kontur_2d", &p.PrimitiveContour2DWidth, 1},
                                            {"primitives_staerke_kontur_3d", &p.PrimitiveContour3DWidth, 1}};
  return keys;
}

// Lengths: stored in mm, or hundredths of an inch; shown in mm or inch.
struct TLengthKey {
  const char* Key;
  int* Value;
  // Limits are in the unit shown, not the stored one: 4 in MinInch means 4 inches, which is 400
  // when stored.
  double MinMm, MinInch, MaxMm, MaxInch;
  // Also in the unit shown. A wall height of 108 inches goes into the box as 108 and is stored as
  // 10800.
  int StandardMm, StandardInch;
};
// Stands for "no practical limit". Even multiplied by 100 for inches it gives 1e9, which still
// fits a 32-bit int.
constexpr double kOpen = 1e7;
const std::vector<TLengthKey>& LengthKeys() {
  auto& o = ObjectDefaults;
  static const std::vector<TLengthKey> keys = {
      {"primitives_height_3d", &o.PrimitiveHeight, 1, 0.01, kOpen, kOpen, 1000, 40},
      {"wall_height", &o.WallHeight, 1, 0.04, kOpen, kOpen, 2600, 108},
      {"wall_fangradius", &o.WallSnapRadius, 0, 0, 300, 12, 200, 8},
      {"fenster_width", &o.WindowWidth, 100, 4, kOpen, kOpen, 1100, 36},
      {"fenster_height", &o.WindowHeight, 100, 4, kOpen, kOpen, 1200, 60},
      {"fenster_bruestung", &o.WindowParapet, 0, 0, kOpen, kOpen, 750, 45},
      {"tuer_width", &o.DoorWidth, 100, 4, kOpen, kOpen, 1000, 36},
      {"tuer_height", &o.DoorHeight, 100, 4, kOpen, kOpen, 2100, 84},
      {"tuer_bruestung", &o.DoorParapet, 0, 0, kOpen, kOpen, 0, 0},
      {"dimension_dist", &o.DimensionDistance, -kOpen, -kOpen, kOpen, kOpen, 500, 20},
  };
  return keys;
}

}  // namespace

// All editors are made first, then the pages that place them, and Fill comes last because it
// touches every editor. GraphicsCard serves only for the label and the standard of the reflections
// box; UseMultitexture is the state shown at the start.
TObjectSettings::TObjectSettings(const std::string& GraphicsCard, bool UseMultitexture, QWidget* Parent)
    : QDialog(Parent), card_(GraphicsCard), multitexture_(UseMultitexture) {
  setWindowTitle(T("Objekt-Voreinstellungen"));
  // Ranges, decimals and unit labels are fixed here, whereas Fill, Standard and Store ask InchMode
  // again. The unit must not change while the dialog exists.
  const bool inch = InchMode();
  const QString unit = inch ? T("inch") : T("mm");
  const auto patternNames = CreateStipplePatternNames();

  for (const auto& k : ColorKeys()) {
    auto* b = new QPushButton(this);
    b->setMinimumWidth(60);
    ColorButtons[k.Key] = b;
    // The button is captured by value, as the loop variable is gone when the click arrives. The
    // colour is read from the button's property, so a second click starts from the last choice,
    // even one not stored yet.
    connect(b, &QPushButton::clicked, this, [this, b] {
      const QColor current = b->property("windowsColor").isValid()
                                 ? ToQColor(b->property("windowsColor").toUInt())
                                 : QColor(Qt::black);
      if (!ChooseColor) {
        // the user's own colours are offered in every colour dialog
        const auto custom = CustomColours(qvoConfig ? qvoConfig->GetCustomColors() : std::string());
        // Bounded on both sides: Qt has a fixed number of custom slots, and the user may have
        // defined fewer colours.
        for (int i = 0; i < QColorDialog::customCount() && i < static_cast<int>(custom.size()); ++i)
          QColorDialog::setCustomColor(i, ToQColor(custom[static_cast<std::size_t>(i)]));
      }
      const QColor c = ChooseColor ? ChooseColor(current) : QColorDialog::getColor(current, this);
      // A cancelled dialog returns an invalid colour, and the button keeps its old one.
      if (c.isValid()) SetColor(b, FromQColor(c));
    });
  }
  // Each name with its picture, hatched as the plan prints the pattern and
  // framed in grey as the inspector shows it, so "empty" shows too.
  std::vector<QImage> patternPictures = CreateStipplePatternImages();
  for (QImage& picture : patternPictures) {
    QPainter frame(&picture);
    frame.setPen(Qt::gray);
    // drawRect paints one pixel beyond the given width and height, so without the reduction the
    // right and bottom lines would fall outside the picture.
    frame.drawRect(picture.rect().adjusted(0, 0, -1, -1));
  }
  for (const auto& k : PatternKeys()) {
    auto* c = new QComboBox(this);
    c->setIconSize(QSize(14, 14));
    // The item position is the stored pattern number, since Fill selects by it and Store writes it
    // back. Sorting or filtering this list would change the meaning of saved settings. A name
    // without a picture still gets its item.
    for (std::size_t i = 0; i < patternNames.size(); ++i)
      c->addItem(i < patternPictures.size() ? QIcon(QPixmap::fromImage(patternPictures[i])) : QIcon(),
                 QString::fromStdString(patternNames[i]));
    PatternBoxes[k.Key] = c;
  }
  for (const auto& k : ContourKeys()) {
    auto* s = new QSpinBox(this);
    s->setRange(1, 10);
    ContourWidths[k.Key] = s;
  }
  for (const auto& k : LengthKeys()) {
    auto* s = new QDoubleSpinBox(this);
    // Two decimals in inch mode match the stored hundredths; mm are whole numbers.
    s->setDecimals(inch ? 2 : 0);
    s->setRange(inch ? k.MinInch : k.MinMm, inch ? k.MaxInch : k.MaxMm);
    Lengths[k.Key] = s;
  }
  TextHeight = new QComboBox(this);
  // The listed heights are suggestions; other numbers can be typed, so Store has to check the
  // text.
  TextHeight->setEditable(true);
  const QStringList inchHeights = {"2", "4", "6", "8", "10", "12", "14", "16", "18", "20", "24",
                                   "28", "32", "36", "40", "48", "56", "64", "72", "80", "100"};
  const QStringList mmHeights = {"50",  "100", "150", "200", "250",  "300",  "350",  "400",  "450",  "500",  "600",
                                 "700", "800", "900", "1000", "1200", "1400", "1600", "1800", "2000", "2500", "3000"};
  TextHeight->addItems(inch ? inchHeights : mmHeights);
  TextFont = new QFontComboBox(this);
  Preview = new QLabel(QStringLiteral("AaBbCcXxYyZz"), this);
  Preview->setMinimumHeight(60);
  connect(TextFont, &QFontComboBox::currentFontChanged, this, [this] { UpdatePreview(); });
  connect(TextHeight, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });

  // Builds label, number box and unit in one row. Key has to be in LengthKeys: indexing the map
  // with an unknown key would create an empty entry and no box would appear.
  auto unitRow = [&](const char* Label, const std::string& Key) {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(T(Label), w));
    h->addWidget(Lengths[Key]);
    h->addWidget(new QLabel(unit, w));
    return w;
  };
  // These helpers move existing editors into a group box. A widget can sit in only one place, so
  // each key may be used on one page only. A null Pattern leaves out the pattern box.
  auto fill2D = [&](const char* Color, const char* Pattern, QWidget* P) {
    auto* g = new QGroupBox(T("2D-Füllung"), P);
    auto* h = new QHBoxLayout(g);
    h->addWidget(ColorButtons[Color]);
    if (Pattern) h->addWidget(PatternBoxes[Pattern]);
    return g;
  };
  auto fill3D = [&](const char* Color, QWidget* P) {
    auto* g = new QGroupBox(T("3D-Füllung"), P);
    (new QHBoxLayout(g))->addWidget(ColorButtons[Color]);
    return g;
  };
  // Width is a key of ContourKeys, Color one of ColorKeys; swapping them would find no editor.
  auto contour = [&](const char* Width, const char* Color, QWidget* P) {
    auto* g = new QGroupBox(T("Kontur"), P);
    auto* f = new QFormLayout(g);
    f->addRow(T("Stärke:"), ContourWidths[Width]);
    f->addRow(T("Farbe:"), ColorButtons[Color]);
    return g;
  };

  auto* tabs = new QTabWidget(this);
  {
    auto* p = new QWidget(tabs);
    auto* v = new QVBoxLayout(p);
    v->addWidget(fill2D("graphics_color_2d", "graphics_pattern_2d", p));
    v->addWidget(fill3D("graphics_color_3d", p));
    v->addWidget(contour("graphics_staerke_kontur", "graphics_color_kontur", p));
    auto* g = new QGroupBox(T("Spiegelung"), p);
    auto* gv = new QVBoxLayout(g);
    CheckBoxMultitexture = new QCheckBox(T("Spiegelungen anzeigen"), g);
    CardLabel = new QLabel(T("Grafikkarte: ") + QString::fromStdString(card_), g);
    const std::string lc = Lower(card_);
    // The red label only marks a card whose name contains none of the three words; the check box
    // stays usable.
    if (lc.find("ati") == std::string::npos && lc.find("nvidia") == std::string::npos &&
        lc.find("firepro") == std::string::npos)
      CardLabel->setStyleSheet("color: red");
    gv->addWidget(CheckBoxMultitexture);
    gv->addWidget(CardLabel);
    v->addWidget(g);
    v->addStretch();
    tabs->addTab(p, T("Grafik-Objekte"));
  }
  {
    auto* p = new QWidget(tabs);
    auto* v = new QVBoxLayout(p);
    auto* wall = new QGroupBox(T("Wand"), p);
    auto* wv = new QVBoxLayout(wall);
    wv->addWidget(fill2D("wall_color_2d", "wall_pattern_2d", wall));
    wv->addWidget(fill3D("wall_color_3d", wall));
    wv->addWidget(unitRow("Höhe:", "wall_height"));
    wv->addWidget(unitRow("Fangradius:", "wall_fangradius"));
    auto* room = new QGroupBox(T("Raum"), p);
    auto* rv = new QVBoxLayout(room);
    rv->addWidget(fill2D("room_color_2d", "room_pattern_2d", room));
    rv->addWidget(fill3D("room_color_3d", room));
    // Window and door share one layout; the keys are put together from the prefix, so "tuer" gives
    // "tuer_width", "tuer_height" and "tuer_bruestung". All three must exist in LengthKeys.
    auto element = [&](const char* Caption, const char* Prefix) {
      auto* g = new QGroupBox(T(Caption), p);
      auto* gv2 = new QVBoxLayout(g);
      const std::string pre = Prefix;
      gv2->addWidget(unitRow("Breite:", pre + "_width"));
      gv2->addWidget(unitRow("Höhe:", pre + "_height"));
      gv2->addWidget(unitRow("Brüstungshöhe:", pre + "_bruestung"));
      return g;
    };
    v->addWidget(wall);
    v->addWidget(room);
    auto* h = new QHBoxLayout();
    h->addWidget(element("Fenster", "fenster"));
    h->addWidget(element("Tür", "tuer"));
    v->addLayout(h);
    tabs->addTab(p, T("Grundriß"));
  }
  {
    auto* p = new QWidget(tabs);
    auto* v = new QVBoxLayout(p);
    v->addWidget(fill2D("primitives_color_2d", "primitives_pattern_2d", p));
    v->addWidget(contour("primitives_staerke_kontur_2d", "primitives_color_kontur_2d", p));
    v->addStretch();
    tabs->addTab(p, T("2D Primitive"));
  }
  {
    auto* p = new QWidget(tabs);
    auto* v = new QVBoxLayout(p);
    v->addWidget(fill2D("primitives_color_3d_2d", "primitives_pattern_3d", p));
    v->addWidget(fill3D("primitives_color_3d", p));
    v->addWidget(unitRow("Höhe:", "primitives_height_3d"));
    v->addWidget(contour("primitives_staerke_kontur_3d", "primitives_color_kontur_3d", p));
    v->addStretch();
    tabs->addTab(p, T("3D Primitive"));
  }
  {
    auto* p = new QWidget(tabs);
    auto* f = new QFormLayout(p);
    f->addRow(T("Füllung"), ColorButtons["text_color"]);
    f->addRow(T("Schriftart:"), TextFont);
    auto* h = new QHBoxLayout();
    h->addWidget(TextHeight);
    h->addWidget(new QLabel(unit, p));
    f->addRow(T("Höhe:"), h);
    f->addRow(Preview);
    tabs->addTab(p, T("Text"));
  }
  {
    auto* p = new QWidget(tabs);
    auto* v = new QVBoxLayout(p);
    v->addWidget(unitRow("Abstand:", "dimension_dist"));
    v->addStretch();
    tabs->addTab(p, T("Bemaßung"));
  }
  {
    auto* p = new QWidget(tabs);
    auto* f = new QFormLayout(p);
    for (const auto& [key, label] : std::vector<std::pair<const char*, const char*>>{
             {"PlanungenPfad", "Planungen "}, {"BlockPfad", "Blöcke "}, {"ImportPfad", "Import/Export  "},
             {"TexturPfad", "Texturen"}}) {
      auto* e = new QLineEdit(p);
      auto* b = new QPushButton(QStringLiteral("..."), p);
      // Fill, Standard and Store address the folders by these same keys.
      Folders[key] = e;
      FolderButtons[key] = b;
      connect(b, &QPushButton::clicked, this, [this, e] {
        // An empty answer means cancelled and leaves the path alone. ChooseFolder, when set, takes
        // the place of the system dialog.
        const QString d = ChooseFolder ? ChooseFolder(e->text()) : QFileDialog::getExistingDirectory(this, {}, e->text());
        if (!d.isEmpty()) e->setText(d);
      });
      auto* h = new QHBoxLayout();
      h->addWidget(e);
      h->addWidget(b);
      f->addRow(T(label), h);
    }
    f->addRow(new QLabel(T("Hinweis: Änderung des Texturpfades wird erst nach Programmneustart wirksam."), p));
    tabs->addTab(p, T("Pfade"));
  }
  {
    auto* p = new QWidget(tabs);
    auto* v = new QVBoxLayout(p);
    auto* g = new QGroupBox(T("Datenschutz-Richtlinien"), p);
    auto* gv = new QVBoxLayout(g);
    CheckBoxAllowUpload = new QCheckBox(T("Upload in die Kelmoria Cloud erlauben"), g);
    CheckBoxShowUploadAllowedDialogAgain = new QCheckBox(T("Erlaubnisdialog erneut anzeigen"), g);
    gv->addWidget(CheckBoxAllowUpload);
    gv->addWidget(CheckBoxShowUploadAllowedDialogAgain);
    v->addWidget(g);
    v->addStretch();
    tabs->addTab(p, T("Grafik-Import"));
  }
  tabs->addTab(new QWidget(tabs), T("Kamera, Licht"));

  ButtonCancel = new QPushButton(T("Abbrechen"), this);
  ButtonStandard = new QPushButton(T("Standardeinstellungen"), this);
  ButtonOK = new QPushButton(T("OK"), this);
  ButtonOK->setDefault(true);
  ButtonOK->setIcon(ThemeIcon({"dialog-ok-apply", "dialog-ok"}));
  ButtonCancel->setIcon(ThemeIcon({"dialog-cancel"}));
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ButtonStandard, &QPushButton::clicked, this, &TObjectSettings::Standard);
  // Store runs before accept, so the new values are in place when the caller's exec returns.
  connect(ButtonOK, &QPushButton::clicked, this, [this] {
    Store();
    accept();
  });
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(ButtonCancel);
  buttons->addWidget(ButtonStandard);
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  auto* main = new QVBoxLayout(this);
  main->addWidget(tabs);
  main->addLayout(buttons);
  Fill();
}

// The property holds the value that Store reads; the style sheet merely shows it. Setting one
// without the other would display a colour different from the one saved. The text colour also
// recolours the sample.
void TObjectSettings::SetColor(QPushButton* Button, std::uint32_t Color) {
  Button->setProperty("windowsColor", Color);
  Button->setStyleSheet(QStringLiteral("background-color: %1").arg(ToQColor(Color).name()));
  if (Button == ColorButtons["text_color"]) UpdatePreview();
}

void TObjectSettings::UpdatePreview() {
  QFont f = TextFont->currentFont();
  bool ok = false;
  const int h = TextHeight->currentText().toInt(&ok);
  // One pixel stands for ten units: "200" gives 20 pixels. Small numbers round to 0, which Qt does
  // not accept as a pixel size, hence the minimum of 1. Text that is no positive whole number
  // leaves the font's own size.
  if (ok && h > 0) f.setPixelSize(std::max(1, static_cast<int>(std::lround(h / 10.0))));
  Preview->setFont(f);
  // Looked up with find so that a missing button is skipped rather than added as an empty entry.
  if (auto it = ColorButtons.find("text_color"); it != ColorButtons.end())
    Preview->setStyleSheet(
        QStringLiteral("color: %1").arg(ToQColor(it->second->property("windowsColor").toUInt()).name()));
}

// Loads the current settings into the editors. Spin boxes pull values outside their range to the
// nearest limit, and OK then stores that limit.
void TObjectSettings::Fill() {
  const bool inch = InchMode();
  for (const auto& k : ColorKeys()) SetColor(ColorButtons[k.Key], *k.Value);
  // A saved index outside the pattern list is moved to its first or last entry, so the box never
  // ends up without a selection.
  for (const auto& k : PatternKeys()) PatternBoxes[k.Key]->setCurrentIndex(std::clamp(*k.Value, 0, HatchPatternCount - 1));
  for (const auto& k : ContourKeys()) ContourWidths[k.Key]->setValue(*k.Value);
  // Stored hundredths become inches: 10800 shows as 108.00. Millimetres pass unchanged.
  for (const auto& k : LengthKeys()) Lengths[k.Key]->setValue(inch ? *k.Value / 100.0 : *k.Value);
  TextFont->setCurrentFont(QFont(QString::fromStdString(PlannerDefaults.TextFont)));
  // The text height is not in LengthKeys and is shown as stored, without the division by 100.
  TextHeight->setCurrentText(QString::number(ObjectDefaults.TextHeight));
  CheckBoxMultitexture->setChecked(multitexture_);
  // Without a configuration the paths stay empty and both upload boxes unticked; Store skips them
  // under the same condition.
  if (qvoConfig) {
    Folders["PlanungenPfad"]->setText(QString::fromStdString(qvoConfig->PlanungenPfad()));
    Folders["BlockPfad"]->setText(QString::fromStdString(qvoConfig->BlockPfad()));
    Folders["ImportPfad"]->setText(QString::fromStdString(qvoConfig->ImportPfad()));
    Folders["TexturPfad"]->setText(QString::fromStdString(qvoConfig->TexturPfad()));
    CheckBoxAllowUpload->setChecked(qvoConfig->CadopusInternetAllowed());
    CheckBoxShowUploadAllowedDialogAgain->setChecked(qvoConfig->CadopusAskAgain());
  }
  UpdatePreview();
}

// Changes the editors only. The settings follow when OK is pressed, and Cancel still discards
// everything.
void TObjectSettings::Standard() {
  const bool inch = InchMode();
  for (const auto& k : ColorKeys()) SetColor(ColorButtons[k.Key], k.Standard);
  for (const auto& k : PatternKeys()) PatternBoxes[k.Key]->setCurrentIndex(k.Standard);
  for (const auto& k : ContourKeys()) ContourWidths[k.Key]->setValue(k.Standard);
  // No division here, unlike in Fill, because the table gives the standards in the unit shown.
  for (const auto& k : LengthKeys()) Lengths[k.Key]->setValue(inch ? k.StandardInch : k.StandardMm);
  TextFont->setCurrentFont(QFont(QStringLiteral("Arial")));
  TextHeight->setCurrentText(inch ? QStringLiteral("8") : QStringLiteral("200"));
  const std::string lc = Lower(card_);
  // The search words end in a space, so another word must follow the maker's name: "NVIDIA
  // GeForce" ticks the box, a bare "NVIDIA" does not.
  CheckBoxMultitexture->setChecked(lc.find("ati ") != std::string::npos || lc.find("nvidia ") != std::string::npos);
  if (qvoConfig) {
    Folders["PlanungenPfad"]->setText(QString::fromStdString(qvoConfig->GetDefaultPlanungsPfad()));
    Folders["BlockPfad"]->setText(QString::fromStdString(qvoConfig->GetDefaultBlockPfad()));
    Folders["ImportPfad"]->setText(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    Folders["TexturPfad"]->setText(QString::fromStdString(qvoConfig->GetDefaultTexturPfad()));
  }
  CheckBoxAllowUpload->setChecked(true);
  CheckBoxShowUploadAllowedDialogAgain->setChecked(true);
}

// Gives the value passed to the constructor until Store has run, so after Cancel the caller reads
// back what it handed in.
bool TObjectSettings::UseMultitexture() const { return multitexture_; }

// Writes every editor back into the globals and, if there is one, the configuration.
void TObjectSettings::Store() {
  const bool inch = InchMode();
  for (const auto& k : ColorKeys()) *k.Value = ColorButtons[k.Key]->property("windowsColor").toUInt();
  for (const auto& k : PatternKeys()) *k.Value = PatternBoxes[k.Key]->currentIndex();
  for (const auto& k : ContourKeys()) *k.Value = std::clamp(ContourWidths[k.Key]->value(), 1, 10);
  // Rounding rather than cutting off matters for inches: 1.15 * 100 is slightly below 115 in
  // floating point and would be stored as 114.
  for (const auto& k : LengthKeys()) {
    const double v = Lengths[k.Key]->value();
    *k.Value = static_cast<int>(std::lround(inch ? v * 100 : v));
  }
  bool ok = false;
  const int h = TextHeight->currentText().trimmed().toInt(&ok);
  // Anything but a positive whole number, for instance an empty field or "12.5", is stored as 200.
  ObjectDefaults.TextHeight = ok && h > 0 ? h : 200;
  PlannerDefaults.TextFont = TextFont->currentFont().family().toStdString();
  if (qvoConfig) {
    qvoConfig->SetPlanungenPfad(Folders["PlanungenPfad"]->text().toStdString());
    qvoConfig->SetBlockPfad(Folders["BlockPfad"]->text().toStdString());
    qvoConfig->SetImportPfad(Folders["ImportPfad"]->text().toStdString());
    qvoConfig->SetTexturPfad(Folders["TexturPfad"]->text().toStdString());
    qvoConfig->SetCadopusInternetAllowed(CheckBoxAllowUpload->isChecked());
    qvoConfig->SetCadopusAskAgain(CheckBoxShowUploadAllowedDialogAgain->isChecked());
  }
  // Kept in the dialog and not in the global defaults; the caller has to fetch it through
  // UseMultitexture.
  multitexture_ = CheckBoxMultitexture->isChecked();
}

}  // namespace kelmoria
