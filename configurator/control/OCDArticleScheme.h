#pragma once
// The final article code of a configured article: the article number and
// the codes of its chosen values, put together as the series' code scheme
// says; a given code can be read back into property settings.

#include <string>
#include <vector>

#include "PropEditorsOCD.h"

namespace kelmoria::configurator {

class TOCDArticle;
class TOCDArticleProperty;

class TOCDArticleScheme {
 public:
  explicit TOCDArticleScheme(TOCDArticle* aOCDArticle);
  ~TOCDArticleScheme();
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }

  void Invalidate() { fArticleScheme.clear(); }
  // The built code; built (after initialising the configuration) when none is kept.
  std::string ArticleScheme();
  // Reads the scheme settings from the server; nothing without a connection object.
  void LoadScheme();
  // The code of the current values; with a list, aCode is also read into it
  // as name=value lines. Without a list the configuration is initialised first.
  std::string BuildCode(const std::string* aCode, std::vector<std::string>* aList);
  // The settings of a scheme answer (as the server sends it).
  void ReadSchemeXML(const std::string& aXML);

  const std::string& Scheme() const { return fScheme; }
  const std::string& VarCodeSep() const { return fVarCodeSep; }
  const std::string& ValueSep() const { return fValueSep; }
  bool Visibility() const { return fVisibility; }
  const std::string& InvisibleChar() const { return fInvisibleChar; }
  const std::string& UnselectChar() const { return fUnselectChar; }
  bool Trim() const { return fTrim; }

 private:
  std::string Fill(const TOCDArticleProperty& aProperty, const std::string& aFill) const;
  void DecodePropertyValue(TOCDArticleProperty& aProperty, const std::string& aCode, std::size_t aPos,
                           std::vector<std::string>& aList, std::string& aText) const;

  TOCDArticle* fOCDArticle;
  std::string fArticleScheme;
  std::string fScheme;
  std::string fVarCodeSep = " ";
  std::string fValueSep;
  bool fVisibility = false;
  std::string fInvisibleChar = "-";
  std::string fUnselectChar = " ";
  bool fTrim = false;
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
};

}  // namespace kelmoria::configurator
