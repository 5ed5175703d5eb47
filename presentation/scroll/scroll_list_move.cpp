// The move-entry sequence of `ScrollListRenderer` (`MoveItemToIndex`): a moving object
// supplied by the scripts starts at the source entry's cell, the view turns to the target
// when the target is out of view, the object flies to the target's cell and the cells in
// between slide by one row. Built for vertical lists (anchored y and vertical ranges only).
//
// Sequence: Null → Init → (End when source and target coincide) Prepare → Start → 1 s →
// Move → flight, page turn, slide or tail tween → End → Null. The pause and the page turn
// are routines on the list component (they stop with its object); the flight and the
// slides are tweens. A new `MoveItemToIndex` stops what the last one left running, so an
// old completion can never end the new sequence.

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "app/extensions/extensions.h"
#include "app/logging/x_debug.h"
#include "app/scenes/game_util.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/tween/tween_shortcuts.h"
#include "presentation/scroll/scroll_list_renderer.h"

namespace fv::CorvinaGame::UI {

using platform::RectTransform;
using platform::Ref;
using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

namespace {
// `source`'s local position read in `target`'s space, mapped back into `source`'s.
Vector3 NormalizeTargetLocalPositon(const platform::Transform& source, const platform::Transform& target) {
  // The result depends on where the source stands at the time of the call, since its own position
  // is both the point read and the frame mapped back into. Callers therefore work it out after any
  // change to the object's position, not before.
  return source.InverseTransformPoint(target.TransformPoint(source.localPosition()));
}
}  // namespace

// A stored maximum of 0 stands for none given; the bound is then one past the item count, so that
// an insert behind the last entry is still allowed. With 5 items, 6 passes and 7 does not.
int ScrollListRenderer::MaxIndex() const { return _maxListDataIndex != 0 ? _maxListDataIndex : itemCount + 1; }
int ScrollListRenderer::SourceKey() const { return _moveSource <= MaxIndex() ? _moveSource : -1; }
// In a tail insert the stored target is one past the end, so the key is taken one lower: with 5
// items, target 6 gives key 5.
int ScrollListRenderer::TargetKey() const {
  if (_moveTarget > MaxIndex()) return -1;
  return isInsertToTail ? _moveTarget - 1 : _moveTarget;
}
bool ScrollListRenderer::SourceValid() const { return _moveSource >= 0 && _moveSource <= MaxIndex(); }
bool ScrollListRenderer::TargetValid() const { return _moveTarget <= MaxIndex() && TargetKey() >= 0; }

// TargetKey reads isInsertToTail, so the flag must be false on entry; left over from an earlier
// move it would shift the key by one and the tail would not be recognised. MoveItemToIndex clears
// it first.
void ScrollListRenderer::StoreTarget(int target) {
  _moveTarget = target;
  if (TargetKey() == itemCount + 1) isInsertToTail = true;
}

// Matches by record address within the current block. A cell still bound to a record of a replaced
// block is not found here, though CellShowingKey would find it by key.
ScrollListItem* ScrollListRenderer::CellAtKey(int key) const {
  const int p = PositionOf(key);
  if (p < 0 || !rendererRectDic || p >= static_cast<int>(rendererRectDic->size())) return nullptr;
  const ScrollListItemRect* record = &(*rendererRectDic)[static_cast<std::size_t>(p)];
  for (const Ref<ScrollListItem>& ref : itemList) {
    ScrollListItem* cell = ref.Get();
    if (cell && cell->ItemRect().get() == record) return cell;
  }
  return nullptr;
}

// Container position that puts the key near the middle of the view, held at both ends of the list.
// With 20 items, 5 visible and rows of 100: key 2 gives 0, key 10 gives (10 - 3) * 100 = 700,
// which shows keys 8 to 12, and key 19 gives (20 - 5) * 100 = 1500. A key of -1 or beyond
// itemCount gives 0.
Vector2 ScrollListRenderer::LookAtPosition(int key) const {
  const RectTransform* container = rectTransformContainer.Get();
  const float x = container ? container->anchoredPosition().x : 0.0f;
  const int n = limitVisibleItemCount;
  float y = 0.0f;
  if (key != -1 && key <= itemCount && n < itemCount && key > n / 2) {
    y = itemRealHeight * static_cast<float>(key < itemCount - n / 2 ? key - (n + 1) / 2 : itemCount - n);
  }
  return {x, y};
}

void ScrollListRenderer::StopMove() {
  // Raised before anything is killed, so a kill handler run by the loop below sees a stale number
  // and does not end the move.
  ++m_MoveSequence;
  // Read before the lists are cleared. After a move that has finished this is false, and the saved
  // position is not forced on the object a second time.
  const bool running = moveStatus != MoveStatus::Null || !m_MoveTweens.empty() || !m_MoveRoutines.empty();
  for (const platform::Coroutine& c : m_MoveRoutines) StopCoroutine(c);
  for (platform::Tween& t : m_MoveTweens) t.Kill(false);
  m_MoveRoutines.clear();
  m_MoveTweens.clear();
  moveCellItems.clear();
  if (running) {
    if (SceneObject* go = moveGo.Get()) go->transform().set_localPosition(oldGoPostion);
    // The source's cell was hidden for the flight; freed, it would be bound again unseen.
    if (ScrollListItem* source = startItem.Get()) ObjectExtensions::SetActive(source, true);
    // The slides left cells off their slots, and a cell is put in its slot only when it is bound.
    // Unbinding them all makes the next pass place them again.
    OnRestList();
  }
  moveStatus = MoveStatus::Null;
}

// Init, Prepare and Start run inside this call, so a move that ends early has already called
// `complete` when it returns. Otherwise the rest follows from the pause routine.
void ScrollListRenderer::MoveItemToIndex(int index, int targetIndex, SceneObject* go, ListDelegate complete,
                                         int maxListCount, ListDelegate start) {
  Initialise();
  StopMove();
  isInsertToTail = false;
  _moveSource = index;
  StoreTarget(targetIndex);  // against the bound in force before this call
  _maxListDataIndex = maxListCount;
  moveGo = go;
  moveCompelteCB = std::move(complete);
  moveStartCB = std::move(start);
  EnterState(MoveStatus::Init);
}

void ScrollListRenderer::EnterState(MoveStatus status) {
  // The status is set before the body runs, because a body may enter the next state itself.
  // Entering the current state again does nothing, which keeps End from running twice for one
  // move.
  if (moveStatus == status) return;
  moveStatus = status;
  RunState(status);
}

void ScrollListRenderer::EndMove(bool moved) {
  m_EndMoved = moved;
  EnterState(MoveStatus::End);
}

// When this returns true the sequence has ended and the complete callback has run, so the caller
// must return at once without touching the move's state.
bool ScrollListRenderer::MoveGoMissing() {
  if (moveGo) return false;
  XDebug::LogError("ScrollListRenderer.MoveItemToIndex: the moving object is missing; the move ends");
  EndMove(false);
  return true;
}

std::function<void()> ScrollListRenderer::EndIfMoveGoDies() {
  return [self = Ref<ScrollListRenderer>(this), sequence = m_MoveSequence] {
    ScrollListRenderer* list = self.Get();
    // A kill with the object still alive passes through here without effect. The status test is
    // needed because a finished move keeps its sequence number: without it, a late kill would call
    // the complete callback again.
    if (list && list->m_MoveSequence == sequence && list->moveStatus != MoveStatus::Null) list->MoveGoMissing();
  };
}

void ScrollListRenderer::RunState(MoveStatus status) {
  const int s = SourceKey();
  const int t = TargetKey();
  switch (status) {
    case MoveStatus::Null:
      return;
    case MoveStatus::Init: {
      // This also covers moving the last entry to the tail: with 5 items, source 5 and target 6
      // both come out as key 5.
      if (s == t) {
        EndMove(false);
        return;
      }
      if (MoveGoMissing()) return;
      SceneObject* go = moveGo.Get();
      go->SetActive(true);
      oldGoPostion = go->transform().localPosition();
      const auto* rt = dynamic_cast<const RectTransform*>(&go->transform());
      itemRealHeight = (rt ? rt->rect().height : 0.0f) + spacingSize.y;
      const float view = scrollRectTransform ? scrollRectTransform->rect().height : 0.0f;
      // Whole rows in the view, for example 550 / 110 = 5. The clamp and the finite test come
      // before the cast, as converting an infinite or too large value to int is undefined.
      const double rows = itemRealHeight > 0.0f ? std::floor(static_cast<double>(view) / itemRealHeight) : 0.0;
      limitVisibleItemCount = std::isfinite(rows) ? static_cast<int>(std::clamp(rows, 0.0, static_cast<double>(INT_MAX))) : 0;
      // 1 makes the cells in between go down, -1 up. Moving 8 to 3 or inserting without a source
      // opens a gap (1); moving 3 to 8 or removing without a target closes one (-1).
      direct = s < 0 ? 1 : t < 0 ? -1 : t < s ? 1 : -1;
      EnterState(MoveStatus::Prepare);
      return;
    }
    case MoveStatus::Prepare: {
      if (MoveGoMissing()) return;
      UpdateRender();
      if (RectTransform* container = rectTransformContainer.Get()) {
        container->set_anchoredPosition(LookAtPosition(SourceValid() ? s : t));
      }
      // Binds cells for the new container position; Start looks the source's cell up among them.
      UpdateRender();
      EnterState(MoveStatus::Start);
      return;
    }
    case MoveStatus::Start: {
      if (MoveGoMissing()) return;
      SceneObject* go = moveGo.Get();
      if (SourceValid()) {
        startItem = CellAtKey(s);
        if (!startItem) {
          // No cell shows the source: the sequence would wait here for ever.
          XDebug::LogInfo("初始化窗口定位有问题:" + std::to_string(s));
          go->SetActive(false);
          go->transform().set_localPosition(oldGoPostion);
          EndMove(false);
          return;
        }
        // During the pause the source's cell still shows the entry, so the object is hidden to
        // keep it from appearing twice.
        go->SetActive(false);
      }
      if (!isActiveAndEnabled()) {
        XDebug::LogError("ScrollListRenderer.MoveItemToIndex: the list is inactive; the move ends");
        EndMove(false);
        return;
      }
      m_MoveRoutines.push_back(StartCoroutine(PauseThenMove(Ref<ScrollListRenderer>(this), m_MoveSequence)));
      return;
    }
    case MoveStatus::Move: {
      if (MoveGoMissing()) return;
      SceneObject* go = moveGo.Get();
      if (!TargetValid()) {
        FlyTo(oldGoPostion);
        return;
      }
      if (itemCount != 0 && !isInsertToTail) {
        // False asks for the whole entry to lie inside the view; a target that is partly visible
        // still gets a page turn.
        if (!OnListRang(t, false)) {
          const RectTransform* container = rectTransformContainer.Get();
          const Vector2 from = container ? container->anchoredPosition() : Vector2();
          m_MoveRoutines.push_back(
              StartCoroutine(PageTurn(Ref<ScrollListRenderer>(this), m_MoveSequence, from, LookAtPosition(t))));
          return;
        }
        ScrollListItem* target = CellAtKey(t);
        if (!target) return;
        go->SetActive(true);
        if (ScrollListItem* source = startItem.Get()) {
          ObjectExtensions::SetActive(source, false);
          // The object is put on the source's cell first and the flight's end is worked out after
          // that, from the new position.
          go->transform().set_localPosition(NormalizeTargetLocalPositon(go->transform(), source->transform()));
        }
        FlyTo(NormalizeTargetLocalPositon(go->transform(), target->transform()));
        return;
      }
      // A full view has no free row to fly to. The visible cells all move up by one row instead,
      // which opens the gap at the bottom.
      if (isInsertToTail && itemCount >= limitVisibleItemCount) {
        CollectAndSlide();
        return;
      }
      // An empty list, or a tail insert into a list shorter than the view.
      go->transform().SetParent(&sceneObject().transform(), true);
      auto* rt = dynamic_cast<RectTransform*>(&go->transform());
      if (!rt) {
        XDebug::LogError("ScrollListRenderer.MoveItemToIndex: the moving object has no rectangle; the move ends");
        EndMove(false);
        return;
      }
      const int sequence = m_MoveSequence;
      // The first free row below the last entry: 3 items with rows of 110 give -330.
      platform::Tween tail = GameUtil::DoAnchorPosY(
          rt, -itemRealHeight * static_cast<float>(itemCount), 1.0f,
          [self = Ref<ScrollListRenderer>(this), sequence] {
            ScrollListRenderer* list = self.Get();
            if (list && list->m_MoveSequence == sequence) list->EndMove(list->SourceKey() != list->TargetKey());
          },
          platform::Ease::Linear);
      tail.OnKill(EndIfMoveGoDies());
      Track(tail);
      return;
    }
    case MoveStatus::End:
      FinishMove(m_EndMoved);
      return;
  }
}

platform::Routine ScrollListRenderer::PauseThenMove(Ref<ScrollListRenderer> self, int sequence) {
  co_await platform::WaitForSeconds(1.0f);
  ScrollListRenderer* list = self.Get();
  // The list may have been destroyed or given a new move during the wait, so both are tested
  // before it is touched.
  if (list && list->m_MoveSequence == sequence) list->EnterState(MoveStatus::Move);
}

platform::Routine ScrollListRenderer::PageTurn(Ref<ScrollListRenderer> self, int sequence, Vector2 from, Vector2 to) {
  float elapsed = 0.0f;
  for (;;) {
    co_await platform::WaitForEndOfFrame{};
    ScrollListRenderer* list = self.Get();
    if (!list || list->m_MoveSequence != sequence) co_return;
    RectTransform* container = list->rectTransformContainer.Get();
    if (!container) co_return;
    elapsed += platform::Time::deltaTime();
    const bool last = elapsed >= DURTRING_PAGETRUNING;
    const float k = std::clamp(elapsed / DURTRING_PAGETRUNING, 0.0f, 1.0f);
    // Squaring k makes the turn start slowly: at half the time a quarter of the way is done. The
    // last step sets the exact end, free of rounding.
    container->set_anchoredPosition(last ? to : from + (to - from) * std::clamp(k * k, 0.0f, 1.0f));
    list->UpdateRender();
    if (last) break;
  }
  if (ScrollListRenderer* list = self.Get(); list && list->m_MoveSequence == sequence) list->AfterPageTurn();
}

void ScrollListRenderer::AfterPageTurn() {
  if (MoveGoMissing()) return;
  SceneObject* go = moveGo.Get();
  const int s = SourceKey();
  if (PositionOf(s) >= 0) {
    // The turn may have given the source's cell to another entry, so it is looked up again. Start
    // switched the object off when there was a source, and copying that state hides the cell for
    // the flight.
    startItem = CellAtKey(s);
    if (ScrollListItem* source = startItem.Get()) ObjectExtensions::SetActive(source, go->activeSelf());
  }
  if (ScrollListItem* target = CellAtKey(TargetKey())) {
    go->SetActive(true);
    FlyTo(NormalizeTargetLocalPositon(go->transform(), target->transform()));
  }
}

// Needs a living moveGo, which the callers test first. When the flight completes, CollectAndSlide
// carries on; the script's start callback runs last, once the flight has its handlers.
void ScrollListRenderer::FlyTo(const Vector3& position) {
  SceneObject* go = moveGo.Get();
  const int sequence = m_MoveSequence;
  platform::Tweener flight = platform::TweenLocalMove(&go->transform(), position, DURTRING_MOVEGO);
  flight.OnComplete([self = Ref<ScrollListRenderer>(this), sequence] {
    ScrollListRenderer* list = self.Get();
    if (list && list->m_MoveSequence == sequence) list->CollectAndSlide();
  });
  flight.OnKill(EndIfMoveGoDies());
  Track(flight);
  moveStartCB();
}

// Picks the cells from the last render pass, so entries out of view do not slide; the next data
// update places them.
void ScrollListRenderer::CollectAndSlide() {
  if (MoveGoMissing()) return;
  const int s = SourceKey();
  const int t = TargetKey();
  const bool sourceValid = SourceValid();
  const bool targetValid = TargetValid();
  moveCellItems.clear();
  for (const ScrollListItemRect* r : inOverlapsList) {
    const int key = r->index;
    bool qualifies = false;
    if (isInsertToTail) {
      qualifies = true;
    } else if (direct <= 0) {
      // Moving 3 to 8 takes keys 4 to 8. Without a target it takes all visible keys after the
      // source.
      qualifies = s < key && (!targetValid || key <= t);
    } else {
      // Moving 8 to 3 takes keys 3 to 7. Without a source it takes all visible keys from the
      // target on.
      qualifies = t <= key && (!sourceValid || key < s);
    }
    if (!qualifies) continue;
    for (const Ref<ScrollListItem>& ref : itemList) {
      ScrollListItem* cell = ref.Get();
      if (cell && cell->ItemRect().get() == r) {
        moveCellItems.emplace_back(cell);
        break;
      }
    }
  }
  std::vector<RectTransform*> slides;
  for (const Ref<ScrollListItem>& ref : moveCellItems) {
    if (ScrollListItem* cell = ref.Get(); cell && cell->rectTransform) slides.push_back(cell->rectTransform.Get());
  }
  if (slides.empty()) {
    EndMove(s != t);
    return;
  }
  // Positive y is up, hence the sign change: direct 1 gives a step of minus one row, which is
  // down.
  const float step = itemRealHeight * (isInsertToTail ? 1.0f : static_cast<float>(-direct));
  const int sequence = m_MoveSequence;
  for (std::size_t i = 0; i < slides.size(); ++i) {
    platform::Tweener slide =
        platform::TweenAnchorPosY(slides[i], slides[i]->anchoredPosition().y + step, DURTRING_MOVECELL);
    // The slides share one duration, so the last one's completion stands for them all and End is
    // entered once.
    if (i + 1 == slides.size()) {
      slide.OnComplete([self = Ref<ScrollListRenderer>(this), sequence] {
        ScrollListRenderer* list = self.Get();
        if (list && list->m_MoveSequence == sequence) list->EndMove(list->SourceKey() != list->TargetKey());
      });
    }
    Track(slide);
  }
}

void ScrollListRenderer::FinishMove(bool moved) {
  if (moved) {
    if (SceneObject* go = moveGo.Get()) {
      go->SetActive(false);
      go->transform().set_localPosition(oldGoPostion);
    }
    if (ScrollListItem* source = startItem.Get()) ObjectExtensions::SetActive(source, true);
    enbleUpdate = true;
    if (const RectTransform* container = rectTransformContainer.Get()) {
      originalPosition = container->anchoredPosition();
      // The view has moved on by one row in a full tail insert, and the stored start position
      // follows it.
      if (isInsertToTail && itemCount >= limitVisibleItemCount) originalPosition.y += itemRealHeight;
    }
  }
  m_MoveRoutines.clear();
  m_MoveTweens.clear();
  // Everything is reset before the callback, so a script that starts the next move from it finds
  // nothing running and StopMove restores nothing.
  moveStatus = MoveStatus::Null;
  moveCompelteCB();
}

}  // namespace fv::CorvinaGame::UI
