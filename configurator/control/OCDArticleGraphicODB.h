#pragma once
// The ODB graphics of an OCD article: the article-to-type map names the
// 2D and 3D documents of the article's series; their attributes are OFML
// expressions, evaluated here with the article's current property values
// into the documents the planner draws.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "PropEditorsOCD.h"
#include "OFMLInterpreter.h"

namespace kelmoria::configurator {

class TOCDArticle;

// The ODB parameters the type map gives to article codes: per code
// pattern ("?" a wildcard, the pattern a prefix of the code) its
// name=value list.
class TODBParams {
 public:
  void ReadFromXML(const pugi::xml_node& aNode);
  // Text (quoted values unquoted), a number, or empty when no pattern
  // matches or the name is not in its list.
  TOCDValue GetODBParam(const std::string& aArticleVar, const std::string& aParamName) const;
  void Clear() { fSets.clear(); }

 private:
  struct TSet {
    std::string Pattern;
    std::vector<std::pair<std::string, std::string>> Items;  // last given first
  };
  std::vector<TSet> fSets;
};

// Evaluates one ODB expression for an article.
class TODBParser {
 public:
  explicit TODBParser(TOCDArticle* aOCDArticle);
  // No value for an empty expression or a failed run (then recorded in the
  // article's parser errors); "0", "1" and "top" as they are; one line as
  // it is, several each followed by CR LF. With aIsMaterial the result is
  // "material,layer".
  std::optional<std::string> ParseOFML(const std::string& aFunction, bool aIsMaterial);
  TOFMLInterpreterPre& Interpreter() { return fOFMLInterpreter; }

 private:
  void GetVariableValue(const std::string& aName, TOCDValue& aValue);
  void GetFunctionSource(const std::string& aName, std::string& aSource);
  TOCDArticle* fOCDArticle;
  TOFMLInterpreterPre fOFMLInterpreter;
};

class TOCDArticleGraphicODB {
 public:
  explicit TOCDArticleGraphicODB(TOCDArticle* aArticle);
  ~TOCDArticleGraphicODB();
  TCustomTreeViewManager* TreeViewManager() const { return fTreeViewManager.get(); }

  // The evaluated first 2D and first 3D document of the article (empty
  // when it has none); the type map is read on the first call.
  void BuildODBXML(std::string& a2D, std::string& a3D);
  TOCDValue GetODBParam(const std::string& aArticleVar, const std::string& aParamName) const {
    return fODBParams.GetODBParam(aArticleVar, aParamName);
  }

  std::string Evaluate2D(const std::string& aDocument);
  std::string Evaluate3D(const std::string& aDocument);

  const std::string& DebugXML2DParseHash() const { return fDebugXML2DParseHash; }
  const std::string& DebugXML3DParseHash() const { return fDebugXML3DParseHash; }
  const std::string& ODBManu() const { return fODBManu; }
  const std::string& ODBSerie() const { return fODBSerie; }
  const std::vector<std::string>& ODB2D() const { return fODB2D; }
  const std::vector<std::string>& ODB3D() const { return fODB3D; }
  // What the debug view shows: the last documents and the series functions.
  const std::string& LastFunctionsXML() const { return fFunctionsXML; }

 private:
  bool LoadArticleTypeMap();
  void AddODBReference(const std::string& aReference);
  void Evaluate2DElement(pugi::xml_node aElement);
  void Evaluate3DElement(pugi::xml_node aElement);
  void EvaluateMaterial(pugi::xml_node aElement);
  void PruneNonExisting(pugi::xml_node aElement);
  std::string GraphicVersion(const std::string& aManu, const std::string& aSerie, const std::string& aName,
                             const char* aType);
  std::string Text(const std::string& aExpression) { return fODBParser.ParseOFML(aExpression, false).value_or(""); }
  // An existence result: true when it is a number equal to 0; a text that
  // is no number raises.
  static bool IsZero(const std::optional<std::string>& aResult);

  TOCDArticle* fParentArticle;
  std::string fDebugXML2DParseHash, fDebugXML3DParseHash;
  std::vector<std::string> fODB2D, fODB3D;
  TODBParams fODBParams;
  TODBParser fODBParser;
  std::string fODBManu, fODBSerie;
  std::string fFunctionsXML;
  TTreeViewManagerPtr fTreeViewManager;  // shows the object in the property editor
};

}  // namespace kelmoria::configurator
