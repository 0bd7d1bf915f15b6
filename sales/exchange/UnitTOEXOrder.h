#pragma once
// TOEXOrder: electronic purchase orders in OEX, document type ORDERS
// (schema "oex-orders_1.1.1.xsd"): one file per supplier and order, and the
// items of such a file read back into positions. No database, no Qt.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "DelphiTypes.h"
#include "UnitTOBX.h"

namespace kelmoria {

struct TAnsprechpartner {
  std::string Title, LastName, FirstName, Phone, Mobile, Fax, EMail;
};

struct TAdresse {
  std::uint8_t AddressType = 0;  // 0 SO, 1 SH, 2 IN, 3 PA, 4 CA, 5 SU, 6 EU; above: none written
  std::string AddressNumber;      // empty: the address is not written
  std::string Title, Name1, Name2, Name3, Street, Country, Location, PostalCode, Phone, Fax, EMail;
  TAnsprechpartner Contact;
};

struct TLieferant {
  TAdresse Address;
  std::string ClientNumber, Currency;
  bool NoIncoTerm = false;
  std::string IncoTermLocation;
  bool PartialDelivery = false;
  std::string DocLanguage;
  std::string VendorNumber;  // the manufacturer code; selects the supplier's items
};
using TLieferantArray = std::vector<TLieferant>;

struct TPosition {
  std::string ItemNumber, TopLevelNumber;
  std::uint8_t Kind = 0;  // 0 article, 1 heading line, 2 free text line
  std::string VendorArticleNo, ClientArticleNo;
  int Quantity = 0;
  std::string Configuration, ShortText, LongText;
  kelmoria::Currency PurchasePrice;
  std::string VendorID, VendorSeries;
  bool Special = false;
  kelmoria::Currency GrossPrice;  // reader only
  double DiscountRate = 0;        // reader only
};
using TPositionen = std::vector<TPosition>;

struct TBestellvorgang {
  std::string OrderNumber;
  TDateTime RequestedDate;  // 0: none
  std::string HeaderText;
  TAdresse ShipTo;
  TPositionen Positionen;
};
using TBestellvorgangArray = std::vector<TBestellvorgang>;

struct TSavedFile {
  std::string VendorNumber, Name, EMail, FileName;
};
using TSavedFiles = std::vector<TSavedFile>;

class TOEXOrder {
 public:
  bool HasSupplier(const std::string& vendorNumber) const;
  // Items of the first order of that number in the supplier's file; 0 when none has it.
  int CountItems(const std::string& orderNumber, const std::string& vendorNumber) const;
  // One file per supplier and order into folder; a file that cannot be
  // written raises EOBXError (the files before it stay).
  void SaveToFiles(const std::string& folder, TSavedFiles& files);
  // The document of one supplier's file for the n-th order (1-based).
  std::string DocumentText(const TLieferant& supplier, std::size_t order) const;
  // Reads the items into the Positionen of the one order Orders then holds;
  // raises EOBXError on a file of another document type, an order unit
  // other than pieces or a number that is none, and then changes nothing.
  void LoadFromFile(const std::string& fileName);
  void LoadFromText(const std::string& text);

  TBestellvorgangArray Orders;
  TLieferantArray Suppliers;
  TAdresse OrdererAddress, InvoiceAddress;
  // "now" of the documents and file names; tests set it.
  std::function<std::time_t()> Clock = [] { return std::time(nullptr); };
  // Product name and version of the program ("Kelmoria", "5", "2" without one).
  std::string AppName = "Kelmoria", AppMajor = "5", AppMinor = "2";
};

// Text type codes 0-9; another code raises "TextType not implemented.".
std::string OEXTextType(int code);
// "EUR" for "€" and "EURO", "USD" for "$", ... else upper-cased.
std::string OEXCurrency(const std::string& currency);
// The value as the writer puts it into the file: umlauts spelt out, the
// five markup characters as entities, other non-ASCII characters as
// character references of their code point.
std::string OEXValue(const std::string& value);
// UTC offset of local time at t as "+hhmm" / "-hhmm" ("+0000" for UTC).
std::string OEXTimeZone(std::time_t t);

}  // namespace kelmoria
