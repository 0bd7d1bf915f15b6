#pragma once
// Sort order of a list, walked by clicks on its column titles: each column
// has one or more ORDER BY clauses (variants), each first ascending, then
// descending. The owner appends GetOrderBy to its select.

#include <functional>
#include <string>
#include <vector>

namespace kelmoria {

// Draws one sort marker of a title cell: 0 not chosen, 1 ascending, 2 descending.
using TDrawSortImage = std::function<void(int imageIndex, int x, int y)>;

struct TOrderByEntry {
  std::string Column;  // at most 50 characters
  std::vector<std::string> Variants;
};
using TOrderBy_Array = std::vector<TOrderByEntry>;

class TOrderBy {
 public:
  // images: the marker list of the grid titles (not owned); none is an error.
  explicit TOrderBy(const void* images);

  void AddVariant(const std::string& column, const std::string& clause);
  bool HasColumn(const std::string& column) const;
  int VariantCount(const std::string& column) const;
  void Select(const std::string& column);
  void SetAscending(bool value) { ascending_ = value; }
  std::string GetOrderBy();
  // Markers for a title cell whose right edge is right and top edge top.
  void DrawTitleCell(const TDrawSortImage& draw, int right, int top, const std::string& column) const;

  const std::string& CurrentColumn() const { return current_; }
  bool Ascending() const { return ascending_; }
  int VariantIndex() const { return variant_; }

 private:
  const TOrderByEntry* Find(const std::string& column) const;
  const void* images_;
  TOrderBy_Array columns_;
  std::string current_;
  bool ascending_ = true;
  int variant_ = 0;
};

}  // namespace kelmoria
