#pragma once
// Property settings remembered per manufacturer, to be applied to other
// articles: the copy profile (memory only) and the user's own standard
// (the default profile file). The file is XML, one item per setting.

#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <pugixml.hpp>

namespace kelmoria::configurator {
class TCustomArticle;
class TOCDArticleProperty;
}  // namespace kelmoria::configurator

namespace kelmoria::configurator::artivonx {

class TProfileItem {
 public:
  virtual ~TProfileItem() = default;
  virtual void SetFromProperty(TCustomArticle* aSource, TOCDArticleProperty* aProperty) = 0;
  virtual bool MatchesProperty(TCustomArticle* aSource, TOCDArticleProperty* aProperty) const = 0;
  virtual bool SameManufacturer(const TProfileItem& aOther) const = 0;
  virtual std::string GetReInitLine() const = 0;
  virtual void SaveToXML(pugi::xml_node aParent) const;
  virtual void LoadFromXML(const pugi::xml_node& aElement);
  virtual std::unique_ptr<TProfileItem> Clone() const = 0;

  const std::string& ManufID() const { return fManufID; }
  const std::string& ManufacturerLong() const { return fManufLong; }
  const std::string& PropertyName() const { return fPropertyName; }
  const std::string& PropertyCaption() const { return fPropertyCaption; }
  const std::string& PropertyValueCaption() const { return fPropertyValueCaption; }
  const QImage& PropertyValueBitmap() const { return fPropertyValueBitmap; }

 protected:
  std::string fManufID;
  std::string fManufLong;
  std::string fPropertyName;
  std::string fPropertyCaption;
  std::string fPropertyValueCaption;
  QImage fPropertyValueBitmap;
};

class TOCD_ProfileItem final : public TProfileItem {
 public:
  TOCD_ProfileItem() = default;
  TOCD_ProfileItem(TCustomArticle* aSource, TOCDArticleProperty* aProperty);
  void SetFromProperty(TCustomArticle* aSource, TOCDArticleProperty* aProperty) override;
  bool MatchesProperty(TCustomArticle* aSource, TOCDArticleProperty* aProperty) const override;
  bool SameManufacturer(const TProfileItem& aOther) const override;
  std::string GetReInitLine() const override { return fPropertyName + "=" + fPropertyValue; }
  void SaveToXML(pugi::xml_node aParent) const override;
  void LoadFromXML(const pugi::xml_node& aElement) override;
  std::unique_ptr<TProfileItem> Clone() const override { return std::make_unique<TOCD_ProfileItem>(*this); }
  const std::string& PropertyClassName() const { return fPropertyClassName; }
  const std::string& PropertyValue() const { return fPropertyValue; }

 private:
  std::string fPropertyClassName;
  std::string fPropertyValue;
  std::string fPropertyClassCaption;
};

class TProfiles {
 public:
  void AddList(TCustomArticle* aSource, const std::vector<TOCDArticleProperty*>* aList, bool aClear);
  std::string GetReInit(const std::string& aManufID) const;
  int CountForManufID(const std::string& aManufID) const;
  std::vector<TProfileItem*> ManufacturerList() const;
  int ManufacturerCount() const { return static_cast<int>(ManufacturerList().size()); }
  std::vector<TProfileItem*> ManufacturerItemsList(const TProfileItem* aReference) const;
  int ManufacturerItemsCount(const TProfileItem* aReference) const {
    return static_cast<int>(ManufacturerItemsList(aReference).size());
  }
  void DeleteAll() { fProfilItems.clear(); }
  void DeleteItem(const TProfileItem* aItem);
  void DeleteManufacturerItems(const TProfileItem* aReference);
  // The items as copies (the dialog's undo); UseProfile is not part of it.
  std::vector<std::unique_ptr<TProfileItem>> CopyItems() const;
  void SetItems(std::vector<std::unique_ptr<TProfileItem>> aItems) { fProfilItems = std::move(aItems); }
  // Raises when the file cannot be written.
  bool SaveToFile(const std::string& aFileName) const;
  // False (nothing changed) when the file does not exist; raises for a
  // document that is no XML. Items are appended.
  bool LoadFromFile(const std::string& aFileName);

  bool UseProfile = false;
  int Count() const { return static_cast<int>(fProfilItems.size()); }
  TProfileItem* Item(int i) const { return fProfilItems.at(static_cast<std::size_t>(i)).get(); }

 private:
  std::vector<std::unique_ptr<TProfileItem>> fProfilItems;
};

}  // namespace kelmoria::configurator::artivonx
