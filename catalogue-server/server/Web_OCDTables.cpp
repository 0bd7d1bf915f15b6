// External tables of value combinations and the manufacturer lists of a
// login token.
#include <charconv>
#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "OcdXml.h"
#include "Translation.h"
#include "ValueCombination.h"
#include "Web_OCD.h"

namespace kelmoria::katalia {

namespace {

// The shortest form of a decimal number written with "."; false when the
// text is no such number.
bool ShortestNumber(const std::string& text, std::string& out) {
  if (text.empty()) return false;
  double v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, v, std::chars_format::fixed);
  if (ec != std::errc() || p != e) return false;
  char buf[64];
  auto [q, ec2] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec2 != std::errc()) return false;
  out.assign(buf, q);
  return true;
}

std::string JsonText(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

std::int64_t IntegerField(const std::string& text, const char* what) {
  std::int64_t v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  auto [p, ec] = std::from_chars(b, e, v);
  if (text.empty() || ec != std::errc() || p != e)
    throw std::runtime_error(_("Der Anmeldeserver gab keine ganze Zahl zurück: ") + what + " = \"" +
                             text.substr(0, 40) + "\"");
  return v;
}

// The elements of a manufacturer list answer: the method relies on JSON
// objects, so an element of another kind fails the whole call.
const nlohmann::json& ObjectElement(const nlohmann::json& e, const char* call) {
  if (!e.is_object())
    throw std::runtime_error(std::string(call) + ": " + _("Der Verwaltungsserver gab keine Liste von Objekten zurück."));
  return e;
}

// Every "kuerzel" of the elements of a JSON array answer.
std::vector<std::string> ShortNames(const nlohmann::json& answer, const char* call) {
  std::vector<std::string> out;
  if (!answer.is_array()) return out;
  for (const auto& e : answer)
    if (ObjectElement(e, call).contains("kuerzel")) out.push_back(JsonText(e["kuerzel"]));
  return out;
}

bool ContainsIgnoringCase(const std::vector<std::string>& list, const std::string& name) {
  std::string u = UpperCase(name);
  for (const auto& s : list)
    if (UpperCase(s) == u) return true;
  return false;
}

}  // namespace

// ---- value combinations ---------------------------------------------------

TValueCombinationTable::TValueCombinationTable(TWeb_OCD& module, TOcdConnection& aDB, std::string aManufacturerID,
                                               std::string aSerieID, std::string aTableName)
    : fManufacturerID(std::move(aManufacturerID)), fSerieID(std::move(aSerieID)), fTableName(std::move(aTableName)) {
  db::TStatement& q = module.OpenQuery(aDB,
                                       "select distinct V.LINENR, V.PROPERTYNAME, V.PROPERTYVALUE "
                                       "from VALUECOMBINATION V join SERIES S on S.SERIES_COUNTER = V.SERIES_COUNTER "
                                       "where S.SERIESID = ? and V.TABLENAME = ? order by V.LINENR",
                                       {fSerieID, fTableName});
  while (q.Fetch())
    fVCTable.push_back({q.Field(0).AsInt32(), q.Field(1).AsString(), q.Field(2).AsString()});
  module.DoneQuery(aDB, q);
  fRecordCount = static_cast<std::int32_t>(fVCTable.size());
  fCursor = 0;
}

std::int32_t TValueCombinationTable::linenr() const { return Inside() ? fVCTable[fCursor].linenr : 0; }
std::string TValueCombinationTable::propertyname() const {
  return Inside() ? fVCTable[fCursor].propertyname : std::string();
}
std::string TValueCombinationTable::propertyvalue() const {
  return Inside() ? fVCTable[fCursor].propertyvalue : std::string();
}

TValueCombinationTable& TValueCombinationCache::GetValueCombinationTable(TWeb_OCD& module, TOcdConnection& aDB,
                                                                         const std::string& aManufacturerID,
                                                                         const std::string& aSerieID,
                                                                         const std::string& aTableName) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    TValueCombinationTable* t = GetItem(i);
    if (t->ManufacturerID() == aManufacturerID && t->SerieID() == aSerieID && t->TableName() == aTableName)
      return *t;
  }
  // loaded first: a failed load adds nothing
  auto table = std::make_unique<TValueCombinationTable>(module, aDB, aManufacturerID, aSerieID, aTableName);
  items_.emplace_back();
  SetItem(items_.size() - 1, std::move(table));
  return *GetItem(items_.size() - 1);
}

TOcdResult TWeb_OCD::ocdGetExternalTable(TText ManufacturerID, TText SerieID, TText TableName, TOut ValuesXML) {
  return RunFrame([&] {
    pugi::xml_document doc;
    ReadDocument(doc, ValuesXML);
    WithManufacturer(ManufacturerID, [&](TOcdConnection& c) {
      TValueCombinationTable& table =
          fValueCombinationCache->GetValueCombinationTable(*this, c, ManufacturerID, SerieID, TableName);
      table.First();
      std::vector<std::string> conditions;
      std::vector<std::pair<std::string, pugi::xml_node>> wanted;
      std::vector<std::pair<std::string, std::string>> types;
      for (pugi::xml_node col = doc.document_element().first_child(); col; col = col.next_sibling()) {
        if (col.type() != pugi::node_element) continue;
        std::string name = UpperCase(col.name());
        std::string value = col.child_value();
        if (!value.empty())
          conditions.push_back(name + "=" + value);
        else
          wanted.emplace_back(name, col);
        pugi::xml_attribute dt = col.attribute("datatype");
        types.emplace_back(name, dt ? dt.value() : "C");
      }
      auto numeric = [&](const std::string& property) {
        std::string u = UpperCase(property);
        for (const auto& [n, t] : types)
          if (n == u) return t == "N" || t == "L";
        return false;
      };
      bool haveLine = false;
      std::int32_t line = 0;
      std::vector<std::string> open;
      // a matching line: back to its first entry and walk it; that ends
      // on the entry where the walk stood
      auto close = [&] {
        if (!haveLine || !open.empty()) return;
        table.LoadCursor();
        while (!table.EOF_() && table.linenr() == line) {
          std::string prop = UpperCase(table.propertyname());
          for (auto& [n, node] : wanted)
            if (n == prop) {
              AddValue(node, "VALUE", table.propertyvalue());
              break;
            }
          table.Next();
        }
      };
      while (!table.EOF_()) {
        if (!haveLine || table.linenr() != line) {
          close();
          haveLine = true;
          line = table.linenr();
          table.SaveCursor();
          open = conditions;
        }
        std::string value = table.propertyvalue(), shortest;
        if (numeric(table.propertyname()) && ShortestNumber(value, shortest)) value = shortest;
        std::string entry = table.propertyname() + "=" + value;
        open.erase(std::remove(open.begin(), open.end(), entry), open.end());
        table.Next();
      }
      close();
    });
    ValuesXML = WriteDocument(doc, false);
  });
}

// ---- manufacturer lists by login token -----------------------------------

void TWeb_OCD::SetAccountServers(TAccountServersFactory factory) { accountServers_ = std::move(factory); }

namespace {

// The servers' answers are awaited outside the call gate: a slow login
// server holds no place the catalogue calls need.
class TAwaitedOutside final : public IAccountServers {
 public:
  explicit TAwaitedOutside(std::unique_ptr<IAccountServers> servers) : servers_(std::move(servers)) {}
  TTokenAccount GetAdressAndUserIDByToken(const std::string& token) override {
    TCallGate::TOutside outside;
    return servers_->GetAdressAndUserIDByToken(token);
  }
  std::string GetAdressIDByToken(const std::string& token) override {
    TCallGate::TOutside outside;
    return servers_->GetAdressIDByToken(token);
  }
  nlohmann::json GetManuList(const std::string& token, std::int64_t addressId) override {
    TCallGate::TOutside outside;
    return servers_->GetManuList(token, addressId);
  }
  nlohmann::json GetManufacturerOverview(const std::string& filter) override {
    TCallGate::TOutside outside;
    return servers_->GetManufacturerOverview(filter);
  }

 private:
  std::unique_ptr<IAccountServers> servers_;
};

}  // namespace

std::unique_ptr<IAccountServers> TWeb_OCD::NewAccountServers() {
  if (!accountServers_)
    throw std::runtime_error(_("Anmelde- und Verwaltungsserver sind für diesen Katalogserver nicht eingerichtet."));
  std::unique_ptr<IAccountServers> servers;
  {
    // the factory may already connect
    TCallGate::TOutside outside;
    servers = accountServers_();
  }
  if (!servers) throw std::runtime_error(_("Anmelde- und Verwaltungsserver sind für diesen Katalogserver nicht eingerichtet."));
  return std::make_unique<TAwaitedOutside>(std::move(servers));
}

TOcdResult TWeb_OCD::ocdGetManufacturerDB15_V2(TText Token, TOut ManufacturerListXML) {
  ManufacturerListXML.clear();
  return RunFrame([&] {
    std::unique_ptr<IAccountServers> servers = NewAccountServers();
    TTokenAccount account = servers->GetAdressAndUserIDByToken(Token);
    std::int64_t aid = IntegerField(account.Aid, "aid");
    std::int64_t group = IntegerField(account.UserGroup, "usergroup");
    std::vector<std::string> granted = ShortNames(servers->GetManuList(Token, aid), "GetManuList");
    std::vector<std::string> visible;
    if (group != 3) visible = ShortNames(servers->GetManufacturerOverview("onlywebvisiblewithoutprice=J"),
                                                   "GetManufacturerOverview");
    pugi::xml_document doc;
    pugi::xml_node root = AddAnswerRoot(doc, "Kelmoria OCD manufacturer list", false);
    for (const auto& id : InstalledManufacturers()) {
      if (ContainsIgnoringCase(granted, id))
        AppendManufacturerI(root, id, true);
      else if (ContainsIgnoringCase(visible, id))
        AppendManufacturerI(root, id, false);
    }
    ManufacturerListXML = WriteAnswer(doc);
  });
}

TOcdResult TWeb_OCD::ocdGetManufacturerDates(TText Token, TOut ManufacturerDatesList) {
  ManufacturerDatesList.clear();
  return RunFrame([&] {
    std::unique_ptr<IAccountServers> servers = NewAccountServers();
    std::int64_t aid = IntegerField(servers->GetAdressIDByToken(Token), "aid");
    nlohmann::json list = servers->GetManuList(Token, aid);
    std::string lines;
    if (list.is_array())
      for (const auto& e : list)
        if (ObjectElement(e, "GetManuList").contains("kuerzel") && e.contains("konv_date"))
          lines += JsonText(e["kuerzel"]) + ";" + JsonText(e["konv_date"]) + "\r\n";
    ManufacturerDatesList = std::move(lines);
  });
}

}  // namespace kelmoria::katalia
