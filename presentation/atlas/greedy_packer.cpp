/*
 * Places rectangles by walking a tree whose levels alternate between columns and rows, splitting
 * nodes as it goes. `GreedyPacker` adds the margin and asks the root column; each node offers the
 * request to its children, then to its own free strip, until a node of exactly the requested size
 * is marked used. Removal finds that node again by containment. After a change, bounds are
 * recomputed from the changed node up to the root, and later walks rely on them to skip subtrees.
 */
#include "presentation/atlas/greedy_packer.h"

#include <algorithm>
#include <climits>

namespace fv::RuntimeTextureAtlas {

bool Rectangle::Contains(const RectInt& rect) const {
  return rect.x >= position.x && rect.y >= position.y && rect.x + rect.width <= position.x + position.width &&
         rect.y + rect.height <= position.y + position.height;
}

// Only an exact match on a used node frees anything, so removing the same rectangle twice returns
// false the second time. The bounds of all ancestors are refreshed on the way back, or `MayAct`
// would keep skipping the freed place.
bool Rectangle::RemoveFrom(const RectInt& rect, const std::vector<std::unique_ptr<Rectangle>>* children) {
  if (!Contains(rect)) return false;
  if (used && position == rect) {
    used = false;
    UpdateBound();
    return true;
  }
  if (!children) return false;
  for (const auto& child : *children) {
    if (child->Remove(rect)) {
      UpdateBound();
      return true;
    }
  }
  return false;
}

namespace {
bool g_Exhaustive = false;
// Whether a request may do anything below `node`.
bool MayAct(const Rectangle& node, int w, int h) {
  return g_Exhaustive || (w <= node.boundW && h <= node.boundH);
}
}  // namespace

void GreedyPacker::SetExhaustive(bool on) { g_Exhaustive = on; }

int Column::heightAvailable() const {
  if (used) return 0;
  if (!m_HasRows) return position.height;
  // Freed rows still count in the sum: a height of 100 with rows of 30 and 20 leaves 50, whether
  // those rows are used or not.
  return position.height - m_RowHeights;
}

Column::Column(const RectInt& position) : Rectangle(position) { UpdateBound(); }

void Column::UpdateBound() {
  if (used) {
    boundW = boundH = -1;
  } else if (!m_HasRows) {
    // Any request as narrow as the column splits it, whatever its height.
    boundW = position.width;
    boundH = INT_MAX;
  } else {
    // Width and height are maximised separately, so the bound may be too generous but not too
    // tight: children bounded by 80×10 and 10×80 give 80×80, and a 50×50 request is walked in
    // vain.
    const int available = heightAvailable();
    int bw = available > 0 ? position.width : -1;
    int bh = available > 0 ? available : -1;
    for (const auto& row : m_Rows) {
      bw = std::max(bw, row->boundW);
      bh = std::max(bh, row->boundH);
    }
    // An unsplit row has a width bound of `INT_MAX`, yet `Insert` refuses anything wider than the
    // column.
    boundW = std::min(bw, position.width);
    boundH = bh;
  }
}

Rectangle* Column::Insert(int w, int h) {
  if (used || position.width < w) return nullptr;
  const bool wasSplit = m_HasRows;
  m_ChildChanged = false;
  Rectangle* found = InsertHere(w, h);
  // A walk that found nothing and changed nothing below leaves the bound as it was.
  if (found || !wasSplit || m_ChildChanged) UpdateBound();
  return found;
}

Rectangle* Column::InsertHere(int w, int h) {
  if (!m_HasRows) {
    if (w == position.width && h == position.height) {
      used = true;
      return this;
    }
    m_HasRows = true;  // from now on the column is split, even if this request fails
  }
  for (const auto& row : m_Rows) {
    if (!MayAct(*row, w, h)) continue;
    // Kept for comparison because a failed insert can still split the row and move its bound.
    const int bw = row->boundW, bh = row->boundH;
    Rectangle* found = row->Insert(w, h);
    if (row->boundW != bw || row->boundH != bh) m_ChildChanged = true;
    if (found) return found;
  }
  const int available = heightAvailable();
  if (available < h) return nullptr;
  // The new row starts on top of the others: at height 100 with 30 taken, `available` is 70 and
  // the row's y offset is 30.
  auto row = std::make_unique<Row>(RectInt{position.x, position.y + position.height - available, position.width, h});
  Rectangle* added = row.get();
  m_Rows.push_back(std::move(row));
  // The sort below reorders only the owning pointers, so `added` stays valid and no row changes
  // its place in the atlas.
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

Row::Row(const RectInt& position) : Rectangle(position) { UpdateBound(); }

void Row::UpdateBound() {
  if (used) {
    boundW = boundH = -1;
  } else if (!m_HasColumns) {
    boundW = INT_MAX;
    boundH = position.height;
  } else {
    const int available = widthAvailable();
    int bw = available > 0 ? available : -1;
    int bh = available > 0 ? position.height : -1;
    for (const auto& column : m_Columns) {
      bw = std::max(bw, column->boundW);
      bh = std::max(bh, column->boundH);
    }
    boundW = bw;
    boundH = std::min(bh, position.height);
  }
}

Rectangle* Row::Insert(int w, int h) {
  if (used || position.height < h) return nullptr;
  const bool wasSplit = m_HasColumns;
  m_ChildChanged = false;
  Rectangle* found = InsertHere(w, h);
  if (found || !wasSplit || m_ChildChanged) UpdateBound();
  return found;
}

Rectangle* Row::InsertHere(int w, int h) {
  if (!m_HasColumns) {
    if (w == position.width && h == position.height) {
      used = true;
      return this;
    }
    m_HasColumns = true;
  }
  for (const auto& column : m_Columns) {
    if (!MayAct(*column, w, h)) continue;
    const int bw = column->boundW, bh = column->boundH;
    Rectangle* found = column->Insert(w, h);
    if (column->boundW != bw || column->boundH != bh) m_ChildChanged = true;
    if (found) return found;
  }
  const int available = widthAvailable();
  if (available < w) return nullptr;
  // The column gets the row's full height and is split in turn if the request is lower: 20×10 in a
  // row 30 high makes a 20×30 column with a 20×10 row at its bottom.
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
  // With margin 1, a 62×30 texture is inserted as 64×32, say at (0, 0); its own rectangle (1, 1,
  // 62, 30) widens back to (0, 0, 64, 32). A rectangle that names no used node is ignored.
  m_Root.Remove(RectInt{pos.x - m_Margin, pos.y - m_Margin, pos.width + 2 * m_Margin, pos.height + 2 * m_Margin});
}

}  // namespace fv::RuntimeTextureAtlas
