/*
 * Keeps remembered property settings as a list of items, merges new ones into it, filters it by
 * manufacturer and carries it to and from an XML file. AddList takes settings from article
 * properties, and GetReInit turns them back into name=value lines that can be applied to another
 * article. Saving and loading hand each item its own XML element, in which base class and derived
 * class each handle their own fields. Pictures travel in that file as BMP bytes written in hex.
 */
#include "ArtivonXProfiles.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <QBuffer>

#include "OCDArticle.h"
#include "OCDDefinitions.h"
#include "Translation.h"

namespace kelmoria::configurator::artivonx {

namespace {

std::string ToHex(const QByteArray& bytes) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string out;
  out.reserve(static_cast<std::size_t>(bytes.size()) * 2);
  for (char c : bytes) {
    // The byte must be unsigned: with a signed char, 0xAF would be negative and the shifted value
    // would index before the digit table. As unsigned it gives 10 and 15, so "AF".
    auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One character that is no hex digit discards the whole result, which LoadFromXML takes as no
// picture. An odd last digit is ignored: "4D4" gives the single byte 0x4D.
QByteArray FromHex(std::string_view text) {
  QByteArray out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.append(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

void Text(pugi::xml_node parent, const char* name, const std::string& value) {
  parent.append_child(name).text().set(value.c_str());
}

// A number counts only when the whole text was consumed: "-1" is true, "0" and "1x" are false.
// Empty or out-of-range text makes stol throw, which also means false.
bool FlagText(const std::string& t) {
  if (t == "True" || t == "true") return true;
  try {
    std::size_t used = 0;
    long v = std::stol(t, &used);
    return used == t.size() && v != 0;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Writes straight into aParent, so a derived class has to create the item's element first and pass
// that in. A null picture still gets its element, with empty text.
void TProfileItem::SaveToXML(pugi::xml_node aParent) const {
  Text(aParent, "fManufID", fManufID);
  Text(aParent, "fManufLong", fManufLong);
  Text(aParent, "fPropertyName", fPropertyName);
  Text(aParent, "fPropertyCaption", fPropertyCaption);
  Text(aParent, "fPropertyValueCaption", fPropertyValueCaption);
  QByteArray bmp;
  if (!fPropertyValueBitmap.isNull()) {
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    fPropertyValueBitmap.save(&buffer, "BMP");
  }
  Text(aParent, "fPropertyValueBitmap", ToHex(bmp));
}

// Unknown element names are skipped and fields without an element keep their value, so the derived
// class can run its own pass over the same children.
void TProfileItem::LoadFromXML(const pugi::xml_node& aElement) {
  for (pugi::xml_node c : aElement.children()) {
    std::string_view name = c.name();
    std::string value = c.text().get();
    if (name == "fManufID") fManufID = value;
    else if (name == "fManufLong") fManufLong = value;
    else if (name == "fPropertyName") fPropertyName = value;
    else if (name == "fPropertyCaption") fPropertyCaption = value;
    else if (name == "fPropertyValueCaption") fPropertyValueCaption = value;
    else if (name == "fPropertyValueBitmap") {
      QImage picture;
      QByteArray bytes = FromHex(value);
      if (!bytes.isEmpty() && picture.loadFromData(bytes, "BMP")) fPropertyValueBitmap = picture;
    }
  }
}

TOCD_ProfileItem::TOCD_ProfileItem(TCustomArticle* aSource, TOCDArticleProperty* aProperty) {
  SetFromProperty(aSource, aProperty);
}

// Everything is read through aProperty, which must belong to an article. A property without a
// class gets an empty class name and class caption. The class and property captions are taken from
// the "DE" texts.
void TOCD_ProfileItem::SetFromProperty(TCustomArticle*, TOCDArticleProperty* aProperty) {
  TOCDArticle* article = aProperty->APArticle();
  fManufID = article->BasicCatalogXCF().ManufacturerID;
  fManufLong = article->Get_ArticleManufacturLong();
  TOCD_PropertyClass* pc = aProperty->ParentAPC() ? aProperty->ParentAPC()->PropertyClass() : nullptr;
  fPropertyClassName = pc ? pc->PCName() : std::string();
  fPropertyName = aProperty->Name();
  fPropertyValue = aProperty->CurrentValue().ToText();
  fPropertyClassCaption = pc ? pc->PCTexts().GetTextline("DE") : std::string();
  fPropertyCaption = aProperty->OCDProperty()->PRTexts().GetTextline("DE");
  fPropertyValueCaption = aProperty->CurrentDisplayValue();
  // copy() gives the item its own pixels, so it does not depend on how long the property keeps its
  // picture.
  if (const QImage* picture = aProperty->GetCurrentPropertyValueBitmap(); picture && !picture->isNull())
    fPropertyValueBitmap = picture->copy();
}

// Manufacturer ID and property name together are the key of an item. The property class is not
// compared, so equal names in two classes of one manufacturer share one item.
bool TOCD_ProfileItem::MatchesProperty(TCustomArticle* aSource, TOCDArticleProperty* aProperty) const {
  return dynamic_cast<TOCDArticle*>(aSource) && fManufID == aProperty->APArticle()->BasicCatalogXCF().ManufacturerID &&
         fPropertyName == aProperty->Name();
}

bool TOCD_ProfileItem::SameManufacturer(const TProfileItem& aOther) const {
  return dynamic_cast<const TOCD_ProfileItem*>(&aOther) && aOther.ManufID() == fManufID;
}

void TOCD_ProfileItem::SaveToXML(pugi::xml_node aParent) const {
  // LoadFromFile looks for exactly this element name; change both together.
  pugi::xml_node e = aParent.append_child("OCDProfilItem");
  Text(e, "fPropertyClassName", fPropertyClassName);
  Text(e, "fPropertyClassCaption", fPropertyClassCaption);
  Text(e, "fPropertyValue", fPropertyValue);
  TProfileItem::SaveToXML(e);
}

void TOCD_ProfileItem::LoadFromXML(const pugi::xml_node& aElement) {
  TProfileItem::LoadFromXML(aElement);
  for (pugi::xml_node c : aElement.children()) {
    std::string_view name = c.name();
    if (name == "fPropertyClassName") fPropertyClassName = c.text().get();
    else if (name == "fPropertyClassCaption") fPropertyClassCaption = c.text().get();
    else if (name == "fPropertyValue") fPropertyValue = c.text().get();
  }
}

// ---- the list ---------------------------------------------------------------------

void TProfiles::AddList(TCustomArticle* aSource, const std::vector<TOCDArticleProperty*>* aList, bool aClear) {
  // Clearing comes before the null check, so a null list with aClear set simply empties the
  // profile.
  if (aClear) DeleteAll();
  if (!aList) return;
  for (TOCDArticleProperty* p : *aList) {
    TProfileItem* match = nullptr;
    // A matching item is updated in place and keeps its position, so the list holds the latest
    // value for a key instead of a second entry.
    for (auto& item : fProfilItems)
      if (item->MatchesProperty(aSource, p)) {
        match = item.get();
        break;
      }
    if (match)
      match->SetFromProperty(aSource, p);
    else if (dynamic_cast<TOCDArticle*>(aSource))
      fProfilItems.push_back(std::make_unique<TOCD_ProfileItem>(aSource, p));
  }
}

// An empty ID selects the items of all manufacturers, as in CountForManufID. Two items give text
// such as "COLOR=RED\nSIZE=2\n", in list order.
std::string TProfiles::GetReInit(const std::string& aManufID) const {
  std::string out;
  for (const auto& item : fProfilItems)
    if (aManufID.empty() || item->ManufID() == aManufID) out += item->GetReInitLine() + "\n";
  return out;
}

int TProfiles::CountForManufID(const std::string& aManufID) const {
  int n = 0;
  for (const auto& item : fProfilItems) n += aManufID.empty() || item->ManufID() == aManufID;
  return n;
}

// The first item of each manufacturer stands for it: items of A, B, A give two pointers, to the
// first and second item. The list keeps ownership, so the pointers end with their items.
std::vector<TProfileItem*> TProfiles::ManufacturerList() const {
  std::vector<TProfileItem*> out;
  for (const auto& item : fProfilItems) {
    bool known = false;
    for (TProfileItem* o : out) known = known || item->SameManufacturer(*o);
    if (!known) out.push_back(item.get());
  }
  return out;
}

std::vector<TProfileItem*> TProfiles::ManufacturerItemsList(const TProfileItem* aReference) const {
  std::vector<TProfileItem*> out;
  for (const auto& item : fProfilItems)
    if (aReference && item->SameManufacturer(*aReference)) out.push_back(item.get());
  return out;
}

// Compares addresses, not contents. The item is destroyed here, so aItem must not be used
// afterwards.
void TProfiles::DeleteItem(const TProfileItem* aItem) {
  std::erase_if(fProfilItems, [aItem](const auto& item) { return item.get() == aItem; });
}

void TProfiles::DeleteManufacturerItems(const TProfileItem* aReference) {
  if (!aReference) return;
  const std::string manuf = aReference->ManufID();
  // The reference item is spared in this pass because the caller's pointer leads into the same
  // list; it goes last, by address.
  std::erase_if(fProfilItems, [&](const auto& item) { return item.get() != aReference && item->ManufID() == manuf; });
  DeleteItem(aReference);
}

std::vector<std::unique_ptr<TProfileItem>> TProfiles::CopyItems() const {
  std::vector<std::unique_ptr<TProfileItem>> out;
  for (const auto& item : fProfilItems) out.push_back(item->Clone());
  return out;
}

bool TProfiles::SaveToFile(const std::string& aFileName) const {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("XML");
  root.append_attribute("type") = "Kelmoria ArtivonX user properties";
  root.append_attribute("version") = "1";
  // FlagText reads this back: "-1" is a non-zero number and therefore true.
  Text(root, "fUseProfile", UseProfile ? "-1" : "0");
  pugi::xml_node items = root.append_child("ProfileItems");
  for (const auto& item : fProfilItems) item->SaveToXML(items);
  if (!doc.save_file(aFileName.c_str(), "", pugi::format_raw))
    throw std::runtime_error(WithArgs(_("Die Datei %1 kann nicht geschrieben werden."), {aFileName}));
  return true;
}

bool TProfiles::LoadFromFile(const std::string& aFileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(aFileName, ec)) return false;
  pugi::xml_document doc;
  // the reader follows the encoding the prolog names
  pugi::xml_parse_result r = doc.load_file(aFileName.c_str(), pugi::parse_default, pugi::encoding_auto);
  // A parse error raises before the flag or the list is touched.
  if (!r)
    throw std::runtime_error(
        WithArgs(_("Die Datei %1 ist kein gültiges XML: %2"), {aFileName, std::string(r.description())}));
  for (pugi::xml_node c : doc.document_element().children()) {
    std::string_view name = c.name();
    if (name == "fUseProfile") {
      UseProfile = FlagText(c.text().get());
    } else if (name == "ProfileItems") {
      // Loaded items are not matched against those present: loading a file of three items twice
      // leaves six. Call DeleteAll first to replace the list.
      for (pugi::xml_node e : c.children("OCDProfilItem")) {
        auto item = std::make_unique<TOCD_ProfileItem>();
        item->LoadFromXML(e);
        fProfilItems.push_back(std::move(item));
      }
    }
  }
  return true;
}

}  // namespace kelmoria::configurator::artivonx
