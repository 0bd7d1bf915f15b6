/*
 * Keeps the sort state of a list as a current column, a variant index and a direction. AddVariant
 * fills the clauses, Select moves the state on, and GetOrderBy and DrawTitleCell turn it into SQL
 * text and title markers.
 */
#include "UnitOrderBy.h"

#include <stdexcept>

namespace kelmoria {

TOrderBy::TOrderBy(const void* images) : images_(images) {
  if (!images) throw std::runtime_error("ImageList not initialized!");
}

const TOrderByEntry* TOrderBy::Find(const std::string& column) const {
  for (const auto& e : columns_)
    if (e.Column == column) return &e;
  return nullptr;
}

void TOrderBy::AddVariant(const std::string& column, const std::string& clause) {
  std::string name = column.substr(0, 50);
  for (auto& e : columns_)
    if (e.Column == name) {
      e.Variants.push_back(clause);
      return;
    }
  columns_.push_back({name, {clause}});
}

bool TOrderBy::HasColumn(const std::string& column) const { return Find(column) != nullptr; }

int TOrderBy::VariantCount(const std::string& column) const {
  auto* e = Find(column);
  return e ? static_cast<int>(e->Variants.size()) : 0;
}

// With two variants, starting from variant 0, repeated calls for one column give first ascending,
// first descending, second ascending, second descending, then the first again.
void TOrderBy::Select(const std::string& column) {
  if (column != current_) {
    ascending_ = true;
  } else {
    if (!ascending_) {
      ++variant_;
      if (variant_ >= VariantCount(column)) variant_ = 0;
    }
    ascending_ = !ascending_;
  }
  current_ = column;
}

std::string TOrderBy::GetOrderBy() {
  auto* e = Find(current_);
  if (!e) return {};
  // Select keeps variant_ when the column changes, so an index too high for the new column falls
  // back to 0 here.
  if (variant_ >= static_cast<int>(e->Variants.size())) variant_ = 0;
  std::string clause = e->Variants[variant_];
  if (ascending_ || clause.empty()) return clause;
  std::string out;
  // Every comma counts as a separator: "A,B" becomes "A desc,B desc". Clauses must therefore be
  // plain column lists without a direction.
  for (char c : clause) out += c == ',' ? std::string(" desc,") : std::string(1, c);
  return out + " desc";
}

void TOrderBy::DrawTitleCell(const TDrawSortImage& draw, int right, int top, const std::string& column) const {
  auto* e = Find(column);
  if (!e) return;
  for (int i = 0; i < static_cast<int>(e->Variants.size()); ++i) {
    int image = (column == current_ && i == variant_) ? (ascending_ ? 1 : 2) : 0;
    draw(image, right - 18, top + 14 * i);
  }
}

}  // namespace kelmoria
