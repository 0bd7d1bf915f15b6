/*
 * Turns theme names and resource paths into the picture lists of the sales windows and hands out
 * single icons from them. Each picture description is resolved to a QIcon, rendered at the size of
 * its target list and stored there; the whole set is built once, on first use. Two tables map
 * action and glyph names to positions in the 21 x 21 list, so the order of that list is the key
 * all lookups share. The icon functions read the rendered lists, while the icon-name functions
 * read the descriptions directly and render nothing.
 */
#include "UnitSalesImages.h"

#include <QPainter>
#include <QPixmap>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "IconTheme.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function and does not
// work inside one.
static void InitSalesImageResources() { Q_INIT_RESOURCE(SalesImages); }

namespace kelmoria {

namespace {

// One picture: theme names in order of preference, then the resource.
struct TPicture {
  std::vector<const char*> Theme;
  // Stays null for pictures that rely on the theme alone.
  const char* Resource = nullptr;
};

// Asks for the theme names one at a time so that their order decides: {"backup",
// "document-save-all"} gives the second only if the first yields a null icon. The resource is
// tried last, when no name has led to a picture.
QIcon Load(const TPicture& p) {
  InitSalesImageResources();
  for (const char* name : p.Theme) {
    QIcon icon = ThemeIcon({name});
    if (!icon.isNull()) return icon;
  }
  return ThemeIcon({}, p.Resource);
}

constexpr const char* kCart = ":/kelmoria/icons/shopping-cart.svg";
constexpr const char* kRemote = ":/kelmoria/icons/remote-support.svg";

// The 21 x 21 list by index. The indexes the windows name: 0 close,
// 1 new, 2 open, 3 save as, 4 delete, 5 output, 14 projects, 15 edit,
// 36 close (the confirmation list).
const std::vector<TPicture>& List21() {
  // The position is the index used by kActionImages, kGlyphs and callers of SalesImageIcon, so new
  // pictures go at the end and none may be removed or moved. Each entry needs at least one theme
  // name, because the icon-name functions take Theme.front() without a check.
  static const std::vector<TPicture> list = {
      {{"window-close"}},              // 0
      {{"document-new"}},              // 1
      {{"document-open"}},             // 2
      {{"document-save-as"}},          // 3
      {{"edit-delete"}},               // 4
      {{"document-print"}},            // 5
      {{"edit-find"}},                 // 6
      {{"view-refresh"}},              // 7
      {{"view-filter"}},               // 8
      {{"go-previous"}},               // 9
      {{"go-next"}},                   // 10
      {{"dialog-ok"}},                 // 11
      {{"dialog-cancel"}},             // 12
      {{"x-office-address-book"}},     // 13 addresses
      {{"folder-documents"}},          // 14 projects
      {{"document-edit"}},             // 15
      {{"package-x-generic"}},         // 16 articles
      {{"insert-text"}},               // 17 text modules
      {{"document-multiple"}},         // 18 documents
      {{"configure"}},                 // 19 options
      {{"view-pim-notes"}},            // 20 notes
      {{"view-pim-journal"}},          // 21 cancellation journal
      {{"view-financial-list"}},       // 22 invoice journal
      {{"view-statistics"}},           // 23 statistics
      {{"backup", "document-save-all"}},  // 24 backup
      {{"edit-clear"}},                // 25 clean-up
      {{"help-contents"}},             // 26 help
      {{"help-about"}},                // 27 info
      {{"go-home"}},                   // 28 start page
      {{"application-exit"}},          // 29 quit
      {{"user-identity"}},             // 30 own address
      {{"archive-insert"}},            // 31 archive
      {{"globe"}},                     // 32 all documents
      {{"shopping-cart"}, kCart},      // 33 purchasing
      {{"preferences-remote-desktop"}, kRemote},  // 34 remote support
      {{"list-add"}},                  // 35 add
      {{"window-close"}},              // 36 close
      {{"checkmark", "dialog-ok-apply"}},  // 37 the tick of a finished wizard step
  };
  return list;
}

struct TActionImage {
  const char* Action;
  // Must be a valid position in List21: SalesActionIconName uses it there without testing the
  // upper bound.
  int Index;  // in the 21 x 21 list
};

// Actions may share a picture, as the three A_Vorgang entries with 18 and 32 do in part; the
// action names themselves should be unique, since the search stops at the first match.
constexpr TActionImage kActionImages[] = {
    {"A_Home", 28},         {"A_CloseAll", 0},          {"A_Close", 29},           {"A_Adresse", 13},
    {"A_EditEigeneAdresse", 30}, {"A_Artikel", 16},     {"A_Textbausteine", 17},   {"A_Projekte", 14},
    {"A_ArchivProjekte", 31}, {"A_Vorgaenge", 18},      {"A_VorgangNeu", 18},      {"A_VorgangOeffnen", 18},      {"A_VorgaengeGlobal", 32}, {"A_ArchivVorgaenge", 31},
    {"A_Bestellwesen", 33}, {"A_Voreinstellungen", 19}, {"A_Notizen", 20},         {"A_StornoJournal", 21},
    {"A_ReJournal", 22},    {"A_Auswertung", 23},       {"A_IBBackup", 24},        {"A_BestellwesenBereinigen", 25},
    {"A_Hilfe", 26},        {"A_Info", 27},             {"A_LiveSupport", 34},     {"A_Raumplanung", 14},
};

struct TGlyph {
  const char* Name;
  int Index;  // in the 21 x 21 list
};

constexpr TGlyph kGlyphs[] = {
    {"OKBITMAP", 11}, {"OKBITMAP2", 11}, {"CANCELBITMAP", 12}, {"CANCELBITMAP2", 12},
    {"PREVBITMAP", 9}, {"NEXTBITMAP", 10}, {"FILTERBITMAP", 8}, {"HAKEN", 37},
};

// Always returns an image of the asked size. A null icon gives a fully transparent one, so a
// missing picture still takes its place in the list and later indexes do not shift.
QImage Render(const QIcon& icon, int size, QIcon::Mode mode) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, and icons paint only part of the square.
  image.fill(Qt::transparent);
  if (!icon.isNull()) {
    QPainter p(&image);
    icon.paint(&p, QRect(0, 0, size, size), Qt::AlignCenter, mode);
  }
  return image;
}

// Only the width of the list is read, so the lists filled here have to be square, as the 16 x 16
// and 21 x 21 ones are.
void Fill(TImageList& list, const std::vector<QIcon>& icons, QIcon::Mode mode = QIcon::Normal) {
  for (const QIcon& icon : icons) list.Add(Render(icon, list.Width(), mode));
}

}  // namespace

// The icons of List21 are resolved once and rendered three times in the same order. One index
// therefore means the same picture in the enabled, disabled and 16 x 16 lists, which
// SalesImageIcon relies on.
TSalesImageLists::TSalesImageLists() {
  std::vector<QIcon> icons;
  for (const auto& p : List21()) icons.push_back(Load(p));
  Fill(ImageList_21x21_enabled, icons);
  Fill(ImageList_21x21_disabled, icons, QIcon::Disabled);
  Fill(ImageList_16x16, icons);
  // The order carries meaning: article type t is at t + 2, so type 3 shows the last picture, index
  // 5.
  Fill(ImageListDBGrid, {Load({{"checkbox", "dialog-cancel"}}), Load({{"checkmark"}}), Load({{"package-x-generic"}}),
                         Load({{"document-edit"}}), Load({{"view-list-tree", "view-list-details"}}),
                         Load({{"draw-cuboid", "package"}})});
  // Follows the numbers of the document states, so state 2, converted, shows the export arrow.
  Fill(ImageListVorgangsstatus, {Load({{"document-new"}}), Load({{"document-print"}}), Load({{"document-export", "go-next"}}),
                                 Load({{"edit-delete"}}), Load({{"archive-insert"}})});
  Fill(ImageListRE_LI_Anschrift, {Load({{"view-financial-list"}}), Load({{"delivery", "mail-send"}})});
  Fill(ImageListGridTitle, {Load({{"view-sort", "view-list-details"}}), Load({{"view-sort-ascending"}}),
                            Load({{"view-sort-descending"}})});
}

const TSalesImageLists& SalesImages() {
  // Being local, the set is built at the first call and not during static initialisation, when no
  // GUI application exists yet.
  static const TSalesImageLists lists;
  return lists;
}

QIcon SalesImageIcon(int Index) {
  const auto& l = SalesImages();
  // Also catches the -1 that ActionIndex returns for an unknown name, so SalesActionIcon needs no
  // check of its own.
  if (Index < 0 || Index >= l.ImageList_21x21_enabled.Count()) return {};
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(l.ImageList_21x21_enabled.Image(Index)), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(l.ImageList_21x21_disabled.Image(Index)), QIcon::Disabled);
  // Qt picks by mode and size, so small menus get the picture rendered for 16 pixels instead of a
  // scaled one.
  icon.addPixmap(QPixmap::fromImage(l.ImageList_16x16.Image(Index)), QIcon::Normal);
  return icon;
}

namespace {
// The comparison is exact, including case.
int ActionIndex(const QString& name) {
  for (const auto& a : kActionImages)
    if (name == QLatin1String(a.Action)) return a.Index;
  return -1;
}
const TGlyph* FindGlyph(const char* name) {
  // The null test comes first because strcmp must not be given a null pointer.
  for (const auto& g : kGlyphs)
    if (name && std::strcmp(name, g.Name) == 0) return &g;
  return nullptr;
}
}  // namespace

QIcon SalesActionIcon(const QString& ActionName) { return SalesImageIcon(ActionIndex(ActionName)); }

QIcon SalesGlyph(const char* Name) {
  const TGlyph* g = FindGlyph(Name);
  return g ? SalesImageIcon(g->Index) : QIcon();
}

QString SalesActionIconName(const QString& ActionName) {
  const int i = ActionIndex(ActionName);
  // Gives the preferred name, not necessarily the one that supplied the picture: A_IBBackup has
  // index 24 and returns "backup" even where the theme only has "document-save-all".
  return i < 0 ? QString() : QString::fromLatin1(List21()[size_t(i)].Theme.front());
}

QString SalesGlyphIconName(const char* Name) {
  const TGlyph* g = FindGlyph(Name);
  if (!g) return {};
  return QString::fromLatin1(List21()[size_t(g->Index)].Theme.front());
}

}  // namespace kelmoria
