#pragma once
// The rectangle packer of the run-time atlases: a column of rows of columns, split greedily
// as requests arrive. A column stacks rows upwards (kept sorted by height, ascending, so a
// request tries the lowest row that fits first); a row places columns left to right. A node
// that matches a request exactly becomes used whole; any other request splits it for good.
//
// Freed nodes are never merged: a freed node takes a rectangle of exactly its size again,
// or splits further while it has no children. Under churn the fill at which requests start
// failing is therefore lower than a merging packer's (docs/performance.md has the figures).
//
// Each node keeps a bound (w, h) outside which a request certainly leaves its subtree as it
// is and gets nothing, so a request skips such subtrees; placements are exactly those of
// asking every node. Main thread only, like the atlases that own packers.

#include <memory>
#include <vector>

namespace fv::RuntimeTextureAtlas {

// An integer rectangle, origin at the bottom-left as texture coordinates have it.
struct RectInt {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const RectInt&) const = default;
};

class IBinaryPacker {
 public:
  virtual ~IBinaryPacker() = default;
  // The packed rectangle, or (-1, -1, -1, -1) when nothing fits.
  virtual RectInt Insert(int w, int h) = 0;
  virtual void Remove(const RectInt& pos) = 0;
};

class Rectangle {
 public:
  explicit Rectangle(const RectInt& position) : position(position) {}
  virtual ~Rectangle() = default;
  Rectangle(const Rectangle&) = delete;
  Rectangle& operator=(const Rectangle&) = delete;

  virtual Rectangle* Insert(int w, int h) = 0;
  virtual bool Remove(const RectInt& rect) = 0;
  // True when `rect` lies wholly inside this node.
  bool Contains(const RectInt& rect) const;

  RectInt position;
  bool used = false;
  // A request (w, h) with w > boundW or h > boundH changes nothing below this node and
  // finds nothing there.
  int boundW = 0;
  int boundH = 0;

 protected:
  virtual void UpdateBound() = 0;
  // The removal rule shared by rows and columns.
  bool RemoveFrom(const RectInt& rect, const std::vector<std::unique_ptr<Rectangle>>* children);
};

class Column final : public Rectangle {
 public:
  explicit Column(const RectInt& position);
  Rectangle* Insert(int w, int h) override;
  bool Remove(const RectInt& rect) override;
  int heightAvailable() const;
  bool hasRows() const { return m_HasRows; }
  const std::vector<std::unique_ptr<Rectangle>>& rows() const { return m_Rows; }

 protected:
  void UpdateBound() override;

 private:
  Rectangle* InsertHere(int w, int h);
  bool m_HasRows = false;
  bool m_ChildChanged = false;  // a child's bound moved during this insert
  int m_RowHeights = 0;  // sum of the rows' heights
  std::vector<std::unique_ptr<Rectangle>> m_Rows;
};

class Row final : public Rectangle {
 public:
  explicit Row(const RectInt& position);
  Rectangle* Insert(int w, int h) override;
  bool Remove(const RectInt& rect) override;
  int widthAvailable() const;
  bool hasColumns() const { return m_HasColumns; }

 protected:
  void UpdateBound() override;

 private:
  Rectangle* InsertHere(int w, int h);
  bool m_HasColumns = false;
  bool m_ChildChanged = false;
  int m_ColumnWidths = 0;
  std::vector<std::unique_ptr<Rectangle>> m_Columns;
};

class GreedyPacker final : public IBinaryPacker {
 public:
  GreedyPacker(int width, int height, int margin);
  // Asks for (w + 2 margin) × (h + 2 margin); the rectangle returned includes the margin.
  RectInt Insert(int w, int h) override;
  // `pos` is a rectangle inside a packed one, less the margin on each side (the texture's
  // rectangle); widened by the margin it names the node to free.
  void Remove(const RectInt& pos) override;
  Column& root() { return m_Root; }
  // Asks every node, skipping no subtree: the reference the bounds are checked against.
  static void SetExhaustive(bool on);
  int margin() const { return m_Margin; }

 private:
  Column m_Root;
  int m_Margin;
};

}  // namespace fv::RuntimeTextureAtlas
