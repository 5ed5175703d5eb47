#pragma once
// `ScrollListRenderer`: the list view scripts build long lists with. It sits on an object
// that also carries the toolkit's `ScrollRect`; its content is the child "List" (made when
// missing). The scripts give it a data count and callbacks; it makes only as many cells as
// the view shows plus one row (`rendererItemMaxNum`, which only grows), keeps one rectangle
// record per data entry in list space, and in the late phase of every frame binds free
// cells to the records that overlap the view and has the script fill them.
//
// Terms: a *key* is the integer scripts know an entry by (`InitList` numbers 1..n, `AddItem`
// continues after the last key); a *position* is a key's 0-based place in `indexList`; the
// list scrolls vertically when the scroll view's vertical flag is set, else horizontally.
// List space runs negative along the axis from the start of the list.
//
// Every data change rebuilds all records (one block, shared with cells and scripts) and
// frees every cell; the next render pass binds the visible ones again and fills each. The
// render pass tests every record against the view (no spatial index): it is one pass over
// the block into reused lists, so a frame allocates nothing.
//
// Failures: a fill or shown callback that fails ends that step of the pass with the line
// "{0} {1}" (the list object's hierarchy path, the error) through `XDebug::LogException`;
// a create callback that fails, gives nothing or an object without `ScrollListItem` writes
// an error line and ends that pool creation; `multipleCount` below 1 is used as 1 (one
// error line). Scrolling (`MoveTargetItemByIndex*`) runs on the engine context's host
// component and ends silently when the content is gone; the move-entry sequence
// (`MoveItemToIndex`, scroll_list_move.cpp) runs on this component and on tweens.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"
#include "presentation/scroll/scroll_delegates.h"
#include "presentation/scroll/scroll_list_item.h"

namespace fv::CorvinaGame::UI {

enum class MoveStatus : int { Null = 0, Init = 1, Prepare = 2, Start = 3, Move = 4, End = 5 };

class ScrollListRenderer : public platform::Component {
 public:
  // Durations of the move-entry sequence (seconds).
  static constexpr float DURTRING_MOVEGO = 1.0f;
  static constexpr float DURTRING_MOVECELL = 0.5f;
  static constexpr float DURTRING_PAGETRUNING = 1.0f;

  // Script-settable.
  platform::Vector2 spacingSize;
  int multipleCount = 1;  // cells per row; must be at least 1
  platform::Ref<platform::ScrollRect> scrollRect;
  platform::Ref<platform::RectTransform> scrollRectTransform;     // the view
  platform::Ref<platform::RectTransform> rectTransformContainer;  // the content, child "List"
  int itemCount = 0;  // count given to InitList; AddItem and RemoveItem leave it
  platform::Vector2 containerSizeEx;

  std::vector<int> indexList;  // keys in display order
  std::vector<platform::Ref<ScrollListItem>> itemList;  // the pool, in creation order
  // The records of the current data, indexed by position (positions are 0..n-1, so the
  // map is one block); null before the first data. `RectAt` hands out shared handles.
  std::shared_ptr<std::vector<ScrollListItemRect>> rendererRectDic;
  // The records overlapping the view / the show area in the last pass (into the block that
  // pass used, which stays alive until the next pass).
  std::vector<ScrollListItemRect*> inOverlapsList;
  std::vector<ScrollListItemRect*> inShowOverlapsList;
  platform::Rect maskRect;
  platform::Rect showMaskRect;
  platform::Vector2 itemDefaultDelta;
  int rendererItemMaxNum = 1;
  bool enbleUpdate = false;
  platform::Vector2 originalPosition;
  ListReturnDelegate createItemCallback;
  ListTwoDelegate updateInfoCallback;
  ListOneDelegate removeCallback;
  ListTwoDelegate showInfoCallback;
  platform::Coroutine moveCoroutine;

  // The move-entry sequence (scroll_list_move.cpp).
  platform::Ref<platform::SceneObject> moveGo;
  ListDelegate moveCompelteCB, moveStartCB;
  int direct = 1;
  platform::Vector3 oldGoPostion;
  platform::Ref<ScrollListItem> startItem;
  int limitVisibleItemCount = 0;
  float itemRealHeight = 0.0f;
  int _maxListDataIndex = 0;
  int _moveSource = -1, _moveTarget = -1;
  bool isInsertToTail = false;
  MoveStatus moveStatus = MoveStatus::Null;
  std::vector<platform::Ref<ScrollListItem>> moveCellItems;

  ScrollListRenderer() = default;
  // A copy keeps the settings; its collections and callbacks start empty.
  ScrollListRenderer(const ScrollListRenderer& other);

  // (Re)starts the list with keys 1..count; scrolls to `targetIndex` when it is a key.
  virtual void InitList(int count, ListReturnDelegate createCallback, ListTwoDelegate updateInfo,
                        ListOneDelegate remove, int targetIndex, float moveDuration, ListTwoDelegate showInfo);
  virtual void AddItem(int addCount);
  // Removes the entry with key `index`; an unknown key does nothing.
  virtual void RemoveItem(int index);
  // Frees every cell (they are bound again by the next pass).
  virtual void OnRestList();
  // Makes cells for positions startIndex..count-1 while the pool is under its limit.
  virtual void OnShowListItem(int count, int startIndex);
  // Scrolls so that key `index` (clamped to the last page start) comes into view.
  virtual void MoveTargetItemByIndex(int index, float duration, ListDelegate cb);
  // Clears the list: render pass off, cells destroyed, callbacks but the shown one cleared.
  virtual void Destroy(bool isReset);

  // The same without clamping, scrolling only when the content is longer than the view.
  void MoveTargetItemByIndex_dk(int index, float duration, ListDelegate cb);
  // Whether the record of key `index` (from the last pass) lies in the view's vertical
  // range: reaching into it with `inCludeSelf`, wholly inside without.
  bool OnListRang(int index, bool inCludeSelf) const;
  // Places a cell at the slot of position `order`.
  void UpdateChildTransformPosition(ScrollListItem* item, int order) const;
  // The render pass (late phase while `enbleUpdate`; also inside scrolling and moves).
  void UpdateRender();

  // Starts the move-entry sequence (scroll_list_move.cpp).
  void MoveItemToIndex(int index, int targetIndex, platform::SceneObject* go, ListDelegate complete,
                       int maxListCount, ListDelegate start);

  bool IsVertical() const;
  // The record at `position`, shared with the block; null when there is none.
  ScrollListItemRectPtr RectAt(int position) const;

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ScrollListRenderer>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;
  // Fields: "spacingSize", "containerSizeEx" ([x, y]), "multipleCount" (int).
  bool ApplyFields(const nlohmann::json& fields, std::string& error);

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Initialise();
  int Columns() const;  // multipleCount, or 1 (with one error line) when below 1
  void RebuildRects();
  void UpdateContentSize();
  ScrollListItem* CellShowingKey(int key) const;
  int PositionOf(int key) const;
  void StartScroll(const platform::Vector2& to, float duration, ListDelegate cb);
  static platform::Routine ScrollRoutine(platform::Ref<ScrollListRenderer> self,
                                         platform::Ref<platform::RectTransform> container, platform::Vector2 from,
                                         platform::Vector2 to, float duration, ListDelegate cb);
  void ReportCallbackFailure(const std::string& error) const;

  // Move-entry sequence.
  int MaxIndex() const;
  int SourceKey() const;
  int TargetKey() const;
  bool SourceValid() const;
  bool TargetValid() const;
  void StoreTarget(int target);
  void EnterState(MoveStatus status);
  void RunState(MoveStatus status);
  bool MoveGoMissing();
  platform::Vector2 LookAtPosition(int key) const;
  ScrollListItem* CellAtKey(int key) const;
  void FlyTo(const platform::Vector3& position);
  void AfterPageTurn();
  void CollectAndSlide();
  void EndMove(bool moved);
  void FinishMove(bool moved);
  // Ends the sequence when a tween of `moveGo` died with it.
  std::function<void()> EndIfMoveGoDies();
  void StopMove();
  void Track(const platform::Tween& tween) { m_MoveTweens.push_back(tween); }
  static platform::Routine PauseThenMove(platform::Ref<ScrollListRenderer> self, int sequence);
  static platform::Routine PageTurn(platform::Ref<ScrollListRenderer> self, int sequence, platform::Vector2 from,
                                    platform::Vector2 to);

  std::shared_ptr<std::vector<ScrollListItemRect>> m_PassBlock;  // the block the last pass used
  bool m_Initialised = false;
  mutable bool m_ReportedColumns = false;
  std::vector<platform::Tween> m_MoveTweens;
  std::vector<platform::Coroutine> m_MoveRoutines;
  int m_MoveSequence = 0;  // bumped per sequence: completions of an older one are ignored
  bool m_EndMoved = false;  // what the End step reports as moved
};

}  // namespace fv::CorvinaGame::UI
