#include "presentation/atlas/greedy_packer.h"

#include <algorithm>

namespace fv::RuntimeTextureAtlas {

bool Rectangle::Contains(const RectInt& rect) const {
  return rect.x >= position.x && rect.y >= position.y && rect.x + rect.width <= position.x + position.width &&
         rect.y + rect.height <= position.y + position.height;
}

bool Rectangle::RemoveFrom(const RectInt& rect, const std::vector<std::unique_ptr<Rectangle>>* children) {
  if (!Contains(rect)) return false;
  if (used && position == rect) {
    used = false;
    return true;
  }
  if (!children) return false;
  for (const auto& child : *children) {
    if (child->Remove(rect)) return true;
  }
  return false;
}

int Column::heightAvailable() const {
  if (used) return 0;
  if (!m_HasRows) return position.height;
  return position.height - m_RowHeights;
}

Rectangle* Column::Insert(int w, int h) {
  if (used || position.width < w) return nullptr;
  if (!m_HasRows) {
    if (w == position.width && h == position.height) {
      used = true;
      return this;
    }
    m_HasRows = true;  // from now on the column is split, even if this request fails
  }
  for (const auto& row : m_Rows) {
    if (Rectangle* found = row->Insert(w, h)) return found;
  }
  const int available = heightAvailable();
  if (available < h) return nullptr;
  auto row = std::make_unique<Row>(RectInt{position.x, position.y + position.height - available, position.width, h});
  Rectangle* added = row.get();
  m_Rows.push_back(std::move(row));
  m_RowHeights += h;
  // Stable: rows of equal height keep the order they were made in.
  std::stable_sort(m_Rows.begin(), m_Rows.end(),
                   [](const auto& a, const auto& b) { return a->position.height < b->position.height; });
  return added->Insert(w, h);
}

bool Column::Remove(const RectInt& rect) { return RemoveFrom(rect, m_HasRows ? &m_Rows : nullptr); }

int Row::widthAvailable() const {
  if (used) return 0;
  if (!m_HasColumns) return position.width;
  return position.width - m_ColumnWidths;
}

Rectangle* Row::Insert(int w, int h) {
  if (used || position.height < h) return nullptr;
  if (!m_HasColumns) {
    if (w == position.width && h == position.height) {
      used = true;
      return this;
    }
    m_HasColumns = true;
  }
  for (const auto& column : m_Columns) {
    if (Rectangle* found = column->Insert(w, h)) return found;
  }
  const int available = widthAvailable();
  if (available < w) return nullptr;
  auto column =
      std::make_unique<Column>(RectInt{position.x + position.width - available, position.y, w, position.height});
  Rectangle* added = column.get();
  m_Columns.push_back(std::move(column));
  m_ColumnWidths += w;
  return added->Insert(w, h);
}

bool Row::Remove(const RectInt& rect) { return RemoveFrom(rect, m_HasColumns ? &m_Columns : nullptr); }

GreedyPacker::GreedyPacker(int width, int height, int margin) : m_Root(RectInt{0, 0, width, height}), m_Margin(margin) {}

RectInt GreedyPacker::Insert(int w, int h) {
  Rectangle* node = m_Root.Insert(w + 2 * m_Margin, h + 2 * m_Margin);
  if (!node) return RectInt{-1, -1, -1, -1};
  return node->position;
}

void GreedyPacker::Remove(const RectInt& pos) {
  m_Root.Remove(RectInt{pos.x - m_Margin, pos.y - m_Margin, pos.width + 2 * m_Margin, pos.height + 2 * m_Margin});
}

}  // namespace fv::RuntimeTextureAtlas
