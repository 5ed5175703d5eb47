// Raycast order, masks and filters, pointer scenarios on the virtual clock, widgets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/time.h"
#include "platform/ui/widgets.h"
#include "tests/platform/ui/ui_toolkit_fixture.h"

namespace fv::platform::testing {
namespace {

// Records every pointer event it gets, as "kind:object".
class Recorder : public Component,
                 public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler,
                 public IPointerEnterHandler, public IPointerExitHandler {
 public:
  // The log is borrowed, not owned: entries go through this pointer whenever an event arrives, so
  // the vector has to outlive the component's last event.
  explicit Recorder(std::vector<std::string>* log) : m_Log(log) {}
  void OnPointerDown(PointerEventData&) override { Add("down"); }
  void OnPointerUp(PointerEventData&) override { Add("up"); }
  void OnPointerClick(PointerEventData&) override { Add("click"); }
  void OnPointerEnter(PointerEventData&) override { Add("enter"); }
  void OnPointerExit(PointerEventData&) override { Add("exit"); }

 private:
  // The object's name is read when the event arrives, so a tap on an object called Ok gives
  // "down:Ok", then "up:Ok".
  void Add(const char* what) { m_Log->push_back(std::string(what) + ":" + sceneObject().name()); }
  std::vector<std::string>* m_Log;
};

// Refuses every point: an ancestor filter.
class RefuseAll : public Component, public ICanvasRaycastFilter {
 public:
  bool IsRaycastLocationValid(const Vector2&, const Camera*) override { return false; }
};

// Adds one event system to the UI fixture. Hits asks it directly for raycasts, while the pointer
// tests queue input and let frames deliver it.
class UiEventsTest : public UiFixture {
 protected:
  UiEventsTest() {
    SceneObject* es = SceneObject::Create("EventSystem");
    system = es->AddComponent<EventSystem>();
  }
  // Returns the names of the objects hit at a screen point, in the order RaycastAll gives them,
  // which the tests expect to be front to back. Canvases are updated first, so a test can change a
  // component and probe again without running a frame.
  std::vector<std::string> Hits(const Vector2& at) {
    Canvas::ForceUpdateCanvases();
    PointerEventData data(system);
    data.position = at;
    std::vector<RaycastResult> results;
    system->RaycastAll(data, results);
    std::vector<std::string> names;
    for (const RaycastResult& r : results) names.push_back(r.sceneObject->name());
    return names;
  }
  EventSystem* system = nullptr;
};

using Names = std::vector<std::string>;
// Half of 1920 x 1080. Screen y grows upwards, and an image placed at {0, 0} on a default canvas
// is centred here, so an offset in the layout can be added to these as pixels.
constexpr float kCx = 960, kCy = 540;  // screen centre

TEST_F(UiEventsTest, RaycastOrderAcrossSortingSiblingsChildrenAndNestedCanvases) {
  // The position in this list ranks the layers: anything on Top is in front of Default, whatever
  // the sorting orders are.
  SortingLayer::SetLayers({"Default", "Top"});
  SceneObject* canvas = MakeCanvas("Main");
  Image* a = MakeImage(canvas, "A", {0, 0}, {200, 200});
  MakeImage(&a->sceneObject(), "AChild", {0, 0}, {50, 50});
  MakeImage(canvas, "B", {50, 0}, {200, 200});  // later sibling of A
  // A nested canvas drawn with its parent's sorting, and one overriding it.
  SceneObject* inner = MakeCanvas("Inner", canvas);
  // The images on the nested and the second root canvas are 10 x 10, so they cover the centre
  // probe and stay out of the way of the probes 80 and 140 pixels to the side.
  MakeImage(inner, "InInner", {0, 0}, {10, 10});
  inner->SetSiblingIndex(0);  // first child: drawn below everything of Main
  SceneObject* popup = MakeCanvas("Popup", canvas);
  popup->GetComponent<Canvas>()->set_overrideSorting(true);
  popup->GetComponent<Canvas>()->set_sortingOrder(101);
  MakeImage(popup, "InPopup", {0, 0}, {10, 10});
  // As first child the popup would be drawn at the bottom by sibling order, so its place in front
  // of B can come only from its own sorting order, 101 against 100.
  popup->SetSiblingIndex(0);
  // Another root canvas on a higher layer beats any order on the default one.
  SceneObject* top = MakeCanvas("TopCanvas");
  top->GetComponent<Canvas>()->set_sortingLayerName("Top");
  // A low order on purpose: -10 would lose to 100 and 101 if the layer were not compared first.
  top->GetComponent<Canvas>()->set_sortingOrder(-10);
  MakeImage(top, "OnTop", {0, 0}, {10, 10});
  canvas->GetComponent<Canvas>()->set_sortingOrder(100);
  Frames(1);

  // Layer first (OnTop), then order 101 (InPopup), then the contents of Main from the last drawn
  // to the first: B over A's subtree, AChild over its parent A, and InInner at the bottom.
  EXPECT_EQ(Hits({kCx, kCy}), (Names{"OnTop", "InPopup", "B", "AChild", "A", "InInner"}));
  // A spans x from 860 to 1060 and B from 910 to 1110, so 880 lies in A alone and 1100 in B alone.
  EXPECT_EQ(Hits({kCx - 80, kCy}), (Names{"A"}));
  EXPECT_EQ(Hits({kCx + 140, kCy}), (Names{"B"}));
  EXPECT_TRUE(Hits({10, 10}).empty());
  // Raycast targets only.
  a->set_raycastTarget(false);
  EXPECT_EQ(Hits({kCx - 80, kCy}), Names{});
}

TEST_F(UiEventsTest, MasksAndAncestorFiltersRefusePoints) {
  SceneObject* canvas = MakeCanvas();
  Image* window = MakeImage(canvas, "Window", {0, 0}, {100, 100});
  window->sceneObject().AddComponent<Mask>();
  // Content reaches 200 pixels to each side and Window just 50. The probe at +150 is therefore
  // inside Content's rectangle but outside the mask, and the probe at +20 is inside both.
  Image* content = MakeImage(&window->sceneObject(), "Content", {0, 0}, {400, 100});
  Frames(1);
  // Inside the mask both are hit; outside it the content is refused though its rectangle holds the point.
  EXPECT_EQ(Hits({kCx + 20, kCy}), (Names{"Content", "Window"}));
  EXPECT_EQ(Hits({kCx + 150, kCy}), Names{});
  window->sceneObject().GetComponent<Mask>()->set_enabled(false);
  // Window is missing here because its own rectangle ends at +50, not because something refused
  // it.
  EXPECT_EQ(Hits({kCx + 150, kCy}), (Names{"Content"}));
  // A filter on an ancestor applies to everything below it.
  window->sceneObject().AddComponent<RefuseAll>();
  // The filter sits on Window itself, and Window is refused along with its child: a filter counts
  // for its own object as well as for those below.
  EXPECT_EQ(Hits({kCx + 20, kCy}), Names{});
  // Switched off so that the next refusal can come from the canvas group alone. The mask is still
  // disabled too.
  window->sceneObject().GetComponent<RefuseAll>()->set_enabled(false);
  // A canvas group that does not block raycasts hides its subtree from the pointer.
  auto* group = window->sceneObject().AddComponent<CanvasGroup>();
  group->set_blocksRaycasts(false);
  EXPECT_EQ(Hits({kCx + 20, kCy}), Names{});
  group->set_blocksRaycasts(true);
  // Both hits return once the group blocks again, which shows that no other filter was behind the
  // empty result above.
  EXPECT_EQ(Hits({kCx + 20, kCy}), (Names{"Content", "Window"}));
  (void)content;
}

// Follows the stencil values down a chain of two masks. A mask adds one bit to those of the masks
// around it, and a plain graphic tests for all the bits set above it.
TEST_F(UiEventsTest, StencilValuesFollowTheEnclosingMasks) {
  SceneObject* canvas = MakeCanvas();
  Image* outer = MakeImage(canvas, "Outer", {0, 0}, {100, 100});
  outer->sceneObject().AddComponent<Mask>();
  Image* inner = MakeImage(&outer->sceneObject(), "Inner", {0, 0}, {80, 80});
  auto* innerMask = inner->sceneObject().AddComponent<Mask>();
  // The hidden mask still has to write its shape to the stencil, so it keeps drawing with colour
  // writes off; that is the colour mask of 0 in its row.
  innerMask->set_showMaskGraphic(false);
  Image* leaf = MakeImage(&inner->sceneObject(), "Leaf", {0, 0}, {10, 10});
  SceneObject* sorted = MakeCanvas("Sorted", &inner->sceneObject());
  // This canvas sits below both masks in the hierarchy, yet its override cuts the search for masks
  // short, so Free is expected at depth 0 where Leaf has depth 2.
  sorted->GetComponent<Canvas>()->set_overrideSorting(true);
  Image* free = MakeImage(sorted, "Free", {0, 0}, {10, 10});
  Frames(1);
  struct Row {
    Graphic* g;
    int stencil, comp, op, readMask, writeMask, colorMask;
  };
  // With d masks above, a mask has reference (1 << (d + 1)) - 1. For d = 1 that is 3, read through
  // mask 1 (the parent's bit) and written through mask 3. Leaf has d = 2: reference and read mask
  // are (1 << 2) - 1 = 3, and its write mask is 0 so that it leaves the stencil alone.
  const Row rows[] = {
      {outer, 1, 8, 2, 255, 255, 15},  // the outer mask writes bit 1, always
      {inner, 3, 3, 2, 1, 3, 0},       // nested: tests bit 1, writes bits 1 and 2, colour off
      {leaf, 3, 3, 0, 3, 0, 15},       // inside two masks: equal to 3, keeps
  };
  for (const Row& r : rows) {
    // Names the graphic in a failure message, since the checks below are the same lines for all
    // rows.
    SCOPED_TRACE(r.g->sceneObject().name());
    const auto m = r.g->materialForRendering();
    EXPECT_EQ(m->GetInt("_Stencil"), r.stencil);
    EXPECT_EQ(m->GetInt("_StencilComp"), r.comp);
    EXPECT_EQ(m->GetInt("_StencilOp"), r.op);
    EXPECT_EQ(m->GetInt("_StencilReadMask"), r.readMask);
    EXPECT_EQ(m->GetInt("_StencilWriteMask"), r.writeMask);
    EXPECT_EQ(m->GetInt("_ColorMask"), r.colorMask);
  }
  EXPECT_EQ(leaf->stencilDepth(), 2);
  // Masks stop counting at a canvas that overrides sorting.
  EXPECT_EQ(free->materialForRendering(), free->material());
  EXPECT_EQ(MaskableGraphic::MaskDepth(free->sceneObject()), 0);
  // The same values share one material.
  Image* leaf2 = MakeImage(&inner->sceneObject(), "Leaf2", {0, 0}, {10, 10});
  Frames(1);
  // Compares identity, not content: siblings under the same masks must get the very same material
  // object, so a material per graphic would fail here.
  EXPECT_EQ(leaf2->materialForRendering(), leaf->materialForRendering());
}

TEST_F(UiEventsTest, VertexStreamsAndEffects) {
  SceneObject* canvas = MakeCanvas();
  Image* plain = MakeImage(canvas, "Plain", {0, 0}, {100, 40});
  Image* shadowed = MakeImage(canvas, "Shadowed", {0, 0}, {100, 40});
  shadowed->sceneObject().AddComponent<Shadow>()->set_effectDistance({3, -2});
  Image* outlined = MakeImage(canvas, "Outlined", {0, 0}, {100, 40});
  outlined->sceneObject().AddComponent<Outline>();
  Image* filled = MakeImage(canvas, "Filled", {0, 0}, {100, 40});
  filled->set_type(Image::Type::Filled);
  filled->set_fillMethod(Image::FillMethod::Horizontal);
  filled->set_fillAmount(0.25f);
  Frames(1);
  // A simple image is one quad of two triangles, six vertices. The shadow adds one copy (12), and
  // the outline adds four, one for each diagonal, to the original (5 * 6 = 30).
  EXPECT_EQ(plain->vertexStream().size(), 6u);
  EXPECT_EQ(shadowed->vertexStream().size(), 12u);
  EXPECT_EQ(outlined->vertexStream().size(), 30u);
  // The shadow copy comes first, moved by the distance, in the effect colour.
  EXPECT_EQ(shadowed->vertexStream()[0].position, plain->vertexStream()[0].position + Vector3(3, -2, 0));
  // No effect colour is set in this test, so this is what the default gives: 128 of 255, about
  // half opaque.
  EXPECT_EQ(shadowed->vertexStream()[0].color.a, 128);
  // The original quad follows the six vertices of the copy and keeps its place; coming later, it
  // is drawn over the shadow.
  EXPECT_EQ(shadowed->vertexStream()[6].position, plain->vertexStream()[0].position);
  float maxX = -1e9f;
  for (const UIVertex& v : filled->vertexStream()) maxX = std::max(maxX, v.position.x);
  // Vertices are relative to the centre, so a width of 100 runs from -50 to 50, and a fill of 0.25
  // from the left stops at -25.
  EXPECT_FLOAT_EQ(maxX, -50 + 25);
  // Changing a value rebuilds in the next canvas pass only.
  const int before = plain->rebuildCount();
  Frames(1);
  // A frame without a change must not rebuild, otherwise the count after the colour change below
  // would prove nothing.
  EXPECT_EQ(plain->rebuildCount(), before);
  plain->set_color(Color(1, 0, 0, 1));
  Frames(1);
  EXPECT_EQ(plain->rebuildCount(), before + 1);
  EXPECT_EQ(plain->vertexStream()[0].color.g, 0);
}

// ---- pointer scenarios ----------------------------------------------------------------------

TEST_F(UiEventsTest, TapOnAButtonClicksAndSelectsIt) {
  SceneObject* canvas = MakeCanvas();
  Image* image = MakeImage(canvas, "Ok", {0, 0}, {200, 80});
  auto* button = image->sceneObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick()->AddListener([&] { ++clicks; });
  std::vector<std::string> log;
  // On the same object as the button, so both receive the same pointer events and the log shows
  // the sequence the button saw.
  image->sceneObject().AddComponent<Recorder>(&log);
  Frames(1);
  // Queued input is taken up by the next frame, so a frame has to run between queueing a phase and
  // checking its effect.
  Input::QueueTouch(0, TouchPhase::Began, {kCx, kCy});
  Frames(1);
  // Selection happens on the press, before the finger is lifted; the click comes with the release.
  EXPECT_EQ(system->currentSelectedGameObject(), &image->sceneObject());
  EXPECT_EQ(button->currentSelectionState(), Selectable::SelectionState::Pressed);
  EXPECT_TRUE(system->IsPointerOverSceneObject());
  Input::QueueTouch(0, TouchPhase::Ended, {kCx, kCy});
  Frames(1);
  EXPECT_EQ(clicks, 1);
  // The exit closes the list because a lifted finger, unlike a mouse, no longer hovers over
  // anything.
  EXPECT_EQ(log, (Names{"enter:Ok", "down:Ok", "up:Ok", "click:Ok", "exit:Ok"}));
  EXPECT_FALSE(system->IsPointerOverSceneObject());
  // A tap elsewhere deselects.
  Input::QueueTouch(0, TouchPhase::Began, {10, 10});
  Frames(1);
  EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
  // A replaced event is the one that runs.
  Input::QueueTouch(0, TouchPhase::Ended, {10, 10});
  Frames(1);
  auto replacement = std::make_shared<Button::ButtonClickedEvent>();
  int replaced = 0;
  replacement->AddListener([&] { ++replaced; });
  button->set_onClick(replacement);
  // A swipe of no distance in zero steps serves as a tap: press and release at one point.
  Swipe({kCx, kCy}, {kCx, kCy}, 0);
  // The first listener belongs to the event object that was swapped out, so its count stays at 1.
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(replaced, 1);
  // Not interactable: no click, no selection.
  button->set_interactable(false);
  Swipe({kCx, kCy}, {kCx, kCy}, 0);
  EXPECT_EQ(replaced, 1);
  // The previous tap had left the button selected. Pressing it while it is not interactable must
  // not keep or renew that selection.
  EXPECT_EQ(system->currentSelectedGameObject(), nullptr);
}

// A masked view 300 high over content 900 high, with one button in it. Movement is unrestricted
// and inertia is off, so the content moves by exactly the drag distance and the tests can check it
// in pixels.
class ScrollScenario : public UiEventsTest {
 protected:
  ScrollScenario() {
    SceneObject* canvas = MakeCanvas();
    Image* view = MakeImage(canvas, "View", {0, 0}, {400, 300});
    view->sceneObject().AddComponent<Mask>();
    scroll = view->sceneObject().AddComponent<ScrollRect>();
    scroll->set_horizontal(false);
    scroll->set_movementType(ScrollRect::MovementType::Unrestricted);
    scroll->set_inertia(false);
    SceneObject* content = MakeRect(&view->sceneObject(), "Content", {0, 0}, {400, 900});
    RectTransform& c = RectTransform::Of(*content);
    // Anchors and pivot tie the content's top edge to the view's top edge. An anchored y of 0 then
    // means scrolled to the top, and a positive y moves the content up.
    c.set_anchorMin({0, 1});
    c.set_anchorMax({1, 1});
    c.set_pivot({0.5f, 1});
    // The anchors stretch across the view, so a width delta of 0 means the full 400. Vertically
    // they coincide, so 900 is the height itself.
    c.set_sizeDelta({0, 900});
    c.set_anchoredPosition({0, 0});
    scroll->set_content(&c);
    Image* item = MakeImage(content, "Item", {0, -150}, {300, 100});
    RectTransform::Of(item->sceneObject()).set_anchorMin({0.5f, 1});
    RectTransform::Of(item->sceneObject()).set_anchorMax({0.5f, 1});
    // Measured from the top-centre anchors set just above, which puts the item's centre 150 below
    // the content's top: the middle of the 300 high view.
    RectTransform::Of(item->sceneObject()).set_anchoredPosition({0, -150});
    button = item->sceneObject().AddComponent<Button>();
    button->onClick()->AddListener([this] { ++clicks; });
    item->sceneObject().AddComponent<Recorder>(&log);
    Frames(1);
    // The item's centre on screen: view top at 540 + 150, item centre 150 below it.
    itemCentre = Vector2(kCx, kCy + 150 - 150);
  }
  ScrollRect* scroll = nullptr;
  Button* button = nullptr;
  int clicks = 0;
  std::vector<std::string> log;
  Vector2 itemCentre;
};

TEST_F(ScrollScenario, DragOnAButtonScrollsWithoutAClick) {
  const Vector2 before = scroll->content()->anchoredPosition();
  // Four steps of 15 pixels. The first is already past the drag threshold, so it starts the drag,
  // and the remaining three move the content by 45.
  Swipe(itemCentre, itemCentre + Vector2(0, 60), 4);
  EXPECT_EQ(clicks, 0);
  // The button got its up when the drag took over, and no click.
  EXPECT_EQ(log, (Names{"enter:Item", "down:Item", "up:Item", "exit:Item"}));
  // The content follows the pointer from where the drag began (the first 15 px step).
  EXPECT_NEAR(scroll->content()->anchoredPosition().y - before.y, 60 - 15, 1e-3);
  EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollScenario, AMoveUnderTheDragThresholdStillClicks) {
  const Vector2 before = scroll->content()->anchoredPosition();
  // Three steps of 3 pixels end at 9, just short of the threshold, so the press stays a click and
  // the content does not move at all.
  Swipe(itemCentre, itemCentre + Vector2(0, 9), 3);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(scroll->content()->anchoredPosition(), before);
  // At the threshold the drag starts; the content follows from there.
  Swipe(itemCentre, itemCentre + Vector2(0, 20), 2);
  // Still the one click from before. This swipe takes two steps of 10: the first reaches the
  // threshold and starts the drag, the second moves the content by 10.
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(scroll->content()->anchoredPosition().y - before.y, 10, 1e-3);
}

TEST_F(ScrollScenario, NormalizedPositionAndInertia) {
  // view 300 high, content 900: normalized y = (view.min - content.min) / (900 - 300).
  scroll->set_verticalNormalizedPosition(1);
  EXPECT_NEAR(scroll->content()->anchoredPosition().y, 0, 1e-3);  // top aligned
  scroll->set_verticalNormalizedPosition(0);
  // 600 is the part that does not fit, 900 - 300: the content has moved up until its bottom edge
  // meets the view's.
  EXPECT_NEAR(scroll->content()->anchoredPosition().y, 600, 1e-3);
  scroll->set_verticalNormalizedPosition(0.5f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-4);
  // Inertia runs on unscaled time: it carries on with the game paused.
  scroll->set_inertia(true);
  scroll->set_velocity({0, 500});
  Time::set_timeScale(0);
  const float y0 = scroll->content()->anchoredPosition().y;
  Frames(1);
  const float y1 = scroll->content()->anchoredPosition().y;
  EXPECT_GT(y1, y0);
  // The speed has to fall while the content glides, otherwise it would never come to rest.
  EXPECT_LT(scroll->velocity().y, 500);
  scroll->StopMovement();
  Frames(1);
  // Exact equality is meant: once stopped, a further frame must not add even a small step.
  EXPECT_EQ(scroll->content()->anchoredPosition().y, y1);
  // The time scale is global and would stay at 0 for the tests that run after this one.
  Time::set_timeScale(1);
}

TEST_F(UiEventsTest, InputFieldEditsWithinItsRules) {
  SceneObject* canvas = MakeCanvas();
  Image* box = MakeImage(canvas, "Field", {0, 0}, {300, 60});
  Text* label = MakeRect(&box->sceneObject(), "Text", {0, 0}, {280, 50})->AddComponent<Text>();
  Text* hint = MakeRect(&box->sceneObject(), "Hint", {0, 0}, {280, 50})->AddComponent<Text>();
  auto* field = box->sceneObject().AddComponent<InputField>();
  field->set_textComponent(label);
  field->set_placeholder(hint);
  field->set_characterLimit(4);
  field->set_contentType(InputField::ContentType::IntegerNumber);
  std::vector<std::string> changes, ends;
  field->onValueChanged()->AddListener([&](std::string s) { changes.push_back(s); });
  field->onEndEdit()->AddListener([&](std::string s) { ends.push_back(s); });
  Frames(1);
  EXPECT_TRUE(hint->enabled());
  // Typing before focus does nothing; a tap selects and focuses.
  field->ProcessText("1");
  // The field takes text only while it is focused; that is why the tap has to come before the next
  // ProcessText.
  EXPECT_EQ(field->text(), "");
  Swipe({kCx, kCy}, {kCx, kCy}, 0);
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(system->currentSelectedGameObject(), &box->sceneObject());
  // Traced: "-" is allowed in front, "1" is taken, "a" refused, "2" taken, "." refused, "3" taken.
  // That makes four characters, the sign included, so "4" and "5" no longer fit.
  field->ProcessText("-1a2.345");
  EXPECT_EQ(field->text(), "-123");  // letters, points refused; four characters at most
  EXPECT_EQ(label->text(), "-123");
  EXPECT_FALSE(hint->enabled());
  field->ProcessText("\b");
  EXPECT_EQ(field->text(), "-12");
  // One report for each call that changed the text, not one per character, and none for the input
  // refused before focus.
  EXPECT_EQ(changes, (Names{"-123", "-12"}));
  // Tapping elsewhere deselects, which ends the edit.
  Swipe({10, 10}, {10, 10}, 0);
  EXPECT_FALSE(field->isFocused());
  // The end of the edit is reported once, with the text as it stood after the backspace.
  EXPECT_EQ(ends, (Names{"-12"}));
  // Set from code: filtered, cut, reported.
  field->set_text("98765");
  // The limit holds without focus too, and it keeps the first four characters.
  EXPECT_EQ(field->text(), "9876");
  EXPECT_EQ(changes.back(), "9876");
}

TEST_F(UiEventsTest, SliderFollowsThePointerAndReportsChanges) {
  SceneObject* canvas = MakeCanvas();
  Image* track = MakeImage(canvas, "Track", {0, 0}, {200, 20});
  auto* slider = track->sceneObject().AddComponent<Slider>();
  SceneObject* fillArea = MakeRect(&track->sceneObject(), "FillArea", {0, 0}, {200, 20});
  SceneObject* fill = MakeRect(fillArea, "Fill", {0, 0}, {0, 0});
  slider->set_fillRect(&RectTransform::Of(*fill));
  slider->set_maxValue(10);
  slider->set_wholeNumbers(true);
  std::vector<float> values;
  slider->onValueChanged()->AddListener([&](float v) { values.push_back(v); });
  Frames(1);
  // The track spans 100 pixels to each side of the centre. Pressing at -50 gives 0.25 * 10 = 2.5,
  // and releasing at +50 gives 7.5.
  Swipe({kCx - 50, kCy}, {kCx + 50, kCy}, 2);  // press at 25%, drag to 75%
  // Has to stop the test, since front() and back() on an empty vector are undefined.
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.front(), 3);  // 2.5 rounds to a whole number
  EXPECT_EQ(slider->value(), 8);
  // The slider shows its value by moving the fill's right anchor: 8 of 10 is 0.8 of the fill area.
  EXPECT_FLOAT_EQ(RectTransform::Of(*fill).anchorMax().x, 0.8f);
  slider->SetValueWithoutNotify(1);
  // The silent change to 1 must not reach the listener, so the last reported value is still the 8
  // from the drag.
  EXPECT_EQ(values.back(), 8);
}

TEST_F(UiEventsTest, EventListKeepsPersistentCallsThroughRemoveAll) {
  struct Sink : Component {
    bool OnMessage(std::string_view method, std::string_view text) override {
      got.push_back(std::string(method) + "(" + std::string(text) + ")");
      return true;
    }
    std::vector<std::string> got;
  };
  Sink* sink = SceneObject::Create("Sink")->AddComponent<Sink>();
  EventList<std::string> e;
  // The calls find their target by the object's name. The flag chooses the text: true passes on
  // what Invoke was given, false passes the fixed text, here "x".
  e.persistentCalls().push_back(PersistentCall{"Sink", "OnName", "", true});
  e.persistentCalls().push_back(PersistentCall{"Sink", "OnFixed", "x", false});
  int runs = 0;
  Action<std::string> listener([&](std::string) { ++runs; });
  e.AddListener(listener);
  // Adding the same action twice is allowed and makes it run twice per Invoke.
  e.AddListener(listener);
  e.Invoke("hi");
  EXPECT_EQ(runs, 2);
  // Removes one of the two registrations, so the next Invoke adds one run: 2 + 1 = 3.
  EXPECT_TRUE(e.RemoveListener(listener));
  e.Invoke("yo");
  EXPECT_EQ(runs, 3);
  e.RemoveAllListeners();
  e.Invoke("z");
  EXPECT_EQ(runs, 3);
  // Two entries for each of the three calls to Invoke. The last pair comes after
  // RemoveAllListeners, which clears the listeners added in code and leaves the persistent calls
  // in place.
  EXPECT_EQ(sink->got, (Names{"OnName(hi)", "OnFixed(x)", "OnName(yo)", "OnFixed(x)", "OnName(z)", "OnFixed(x)"}));
}

TEST_F(UiEventsTest, EventTriggerCallsItsEntries) {
  SceneObject* canvas = MakeCanvas();
  Image* target = MakeImage(canvas, "Target", {0, 0}, {100, 100});
  auto* trigger = target->sceneObject().AddComponent<EventTrigger>();
  std::vector<std::string> seen;
  trigger->Get(EventTriggerType::PointerDown).AddListener([&](BaseEventData*) { seen.push_back("down"); });
  trigger->Get(EventTriggerType::PointerClick).AddListener([&](BaseEventData* e) {
    seen.push_back("click");
    e->Use();
  });
  Frames(1);
  Swipe({kCx, kCy}, {kCx, kCy}, 0);
  // The tap also produces an up, an enter and an exit; types without a listener add nothing here.
  EXPECT_EQ(seen, (Names{"down", "click"}));
}

// ---- recorders ------------------------------------------------------------------------------

class Panel : public Component, public IOnGui {
 public:
  // Runs the whole window anew on each GUI pass. The calls return the new state, so the window
  // rectangle and the text must be stored back, or a drag or typed text would be lost by the next
  // pass.
  void OnGUI() override {
    window = Gui::Window(
        0, window,
        [this](int) {
          Gui::Label(Rect(10, 20, 200, 20), "Frames: " + std::to_string(frames++));
          if (Gui::Button(Rect(10, 50, 80, 30), "Reset")) ++resets;
          name = Gui::TextField(Rect(10, 90, 150, 24), name);
          // This switch is global and applies to the controls that follow, so it is set back right
          // after the Locked button.
          Gui::enabled = false;
          if (Gui::Button(Rect(100, 50, 80, 30), "Locked")) ++locked;
          Gui::enabled = true;
          // The handle is the strip along the top of the window, 20 pixels high, in coordinates
          // local to the window.
          Gui::DragWindow(Rect(0, 0, 300, 20));
        },
        "Stats");
  }
  Rect window{100, 100, 300, 200};
  std::string name = "guest";
  int frames = 0, resets = 0, locked = 0;
};

TEST_F(UiEventsTest, GuiPassRecordsAndAnswersClicksAndTyping) {
  Panel* panel = SceneObject::Create("Panel")->AddComponent<Panel>();
  Frames(1);
  const auto& recs = Gui::records();
  // Window, label, two buttons and text field make five records; the checks below index into them,
  // so too few must end the test.
  ASSERT_GE(recs.size(), 5u);
  EXPECT_EQ(recs[0].kind, GuiRecord::Kind::Window);
  EXPECT_EQ(recs[0].text, "Stats");
  EXPECT_EQ(recs[1].text, "Frames: 0");
  EXPECT_EQ(recs[2].rect, Rect(110, 150, 80, 30));  // window offset applied
  ASSERT_TRUE(Gui::ClickByText("Reset"));
  Frames(2);
  // Two frames ran, yet the click counts once: it is used up by the pass that answers it.
  EXPECT_EQ(panel->resets, 1);
  ASSERT_TRUE(Gui::ClickByText("Locked"));
  Frames(2);
  // The click was accepted, as the button was found by its text, but a disabled control does not
  // report it.
  EXPECT_EQ(panel->locked, 0);
  ASSERT_TRUE(Gui::TypeInto("guest", "!\b\b7"));
  Frames(1);
  // Traced: "guest!" after the first character, "gues" after two backspaces, then "gues7".
  EXPECT_EQ(panel->name, "gues7");
  // Dragging the title bar moves the window.
  Input::SetMousePosition({150, 1080 - 110, 0});
  // GUI y runs down from the top and mouse y up from the bottom, so 1080 - 110 is y = 110 in the
  // GUI: 10 pixels into the title bar of a window at y = 100.
  Input::QueueMouseButtonDown(0);
  Frames(1);
  Input::SetMousePosition({190, 1080 - 140, 0});
  Frames(1);
  Input::QueueMouseButtonUp(0);
  Frames(1);
  // The pointer went 40 right and 30 down, from (150, 110) to (190, 140), and the window moved by
  // the same amount with its size unchanged.
  EXPECT_EQ(panel->window, Rect(140, 130, 300, 200));
}

TEST_F(UiEventsTest, DebugLinesLastTheirDurationAndGizmosDrawInTheSceneView) {
  // The list of lines is global, so anything left in it would upset the counts below.
  DebugDraw::Clear();
  DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0});
  DebugDraw::DrawRay({0, 0, 0}, {0, 2, 0}, Color(1, 0, 0, 1), 0.05f);
  EXPECT_EQ(DebugDraw::lines().size(), 2u);
  Frames(1);  // the one-frame line goes at the end of the frame
  ASSERT_EQ(DebugDraw::lines().size(), 1u);
  // The ray is the one that stays, its duration being longer than one frame. Its end is the start
  // plus the direction, not a point given directly.
  EXPECT_EQ(DebugDraw::lines()[0].end, Vector3(0, 2, 0));
  Frames(5);
  // Six frames in all have passed since the ray was drawn, more than its 0.05 seconds.
  EXPECT_TRUE(DebugDraw::lines().empty());

  struct Drawer : Component, IDrawGizmos {
    void OnDrawGizmos() override { Gizmos::DrawWireCube({0, 0, 0}, {2, 2, 2}); }
  };
  SceneObject::Create("D")->AddComponent<Drawer>();
  SceneViewPass::set_enabled(true);
  Frames(1);
  // A wire cube is drawn as its 12 edges, one line each.
  EXPECT_EQ(Gizmos::lines().size(), 12u);
  // The switch is global, so it is turned off again for the tests that follow.
  SceneViewPass::set_enabled(false);
}

}  // namespace
}  // namespace fv::platform::testing

#include "platform/render/camera.h"

namespace fv::platform::testing {
namespace {

// The camera stays at the origin and looks along positive z, so z is the distance to a canvas.
// With equal sorting that distance decides: 5 comes before 20.
TEST_F(UiEventsTest, CameraCanvasesRaycastThroughTheCameraByDistance) {
  SceneObject* eye = SceneObject::Create("Eye");
  Camera* camera = eye->AddComponent<Camera>();
  // Two world canvases on the same sorting, one behind the other: the nearer is in front.
  auto world = [&](const char* name, float z) {
    SceneObject* c = MakeCanvas(name);
    c->GetComponent<Canvas>()->set_renderMode(RenderMode::WorldSpace);
    c->GetComponent<Canvas>()->set_worldCamera(camera);
    RectTransform& rt = RectTransform::Of(*c);
    rt.set_sizeDelta({4, 4});
    rt.set_position({0, 0, z});
    MakeImage(c, std::string(name) + "Image", {0, 0}, {4, 4});
    return c;
  };
  world("Far", 20);
  world("Near", 5);
  Frames(1);
  EXPECT_EQ(Hits({960, 540}), (Names{"NearImage", "FarImage"}));
  // The ray through a corner of the screen passes outside both squares, which reach just 2 units
  // from the axis.
  EXPECT_EQ(Hits({5, 5}), Names{});
  // Behind the camera: no hit.
  SceneObject* behind = world("Behind", -5);
  Frames(1);
  EXPECT_EQ(Hits({960, 540}), (Names{"NearImage", "FarImage"}));
  (void)behind;
}

}  // namespace
}  // namespace fv::platform::testing

namespace fv::platform::testing {
namespace {

// A copied widget points at the copy's own parts, not the original's.
TEST_F(UiEventsTest, CopiesOfWidgetsReferToTheirOwnParts) {
  SceneObject* canvas = MakeCanvas();
  Image* frame = MakeImage(canvas, "List", {0, 0}, {200, 200});
  auto* scroll = frame->sceneObject().AddComponent<ScrollRect>();
  SceneObject* content = MakeRect(&frame->sceneObject(), "Content", {0, 0}, {200, 600});
  scroll->set_content(&RectTransform::Of(*content));
  Image* label = MakeImage(&frame->sceneObject(), "Icon", {0, 0}, {20, 20});
  auto* button = frame->sceneObject().AddComponent<Button>();
  // Points at the child instead of the image on the frame itself, so the copy has to find the
  // matching child in its own hierarchy.
  button->set_targetGraphic(label);
  // A child of the canvas, next to the frame, so it is not part of what gets copied and has no
  // counterpart to switch to.
  SceneObject* outside = MakeRect(canvas, "Outside", {0, 0}, {1, 1});
  auto* slider = frame->sceneObject().AddComponent<Slider>();
  slider->set_handleRect(&RectTransform::Of(*outside));
  SceneObject* copy = SceneObject::Instantiate(frame->sceneObject(), canvas);
  // Compares addresses: a copy still holding the original's pointer would look right on screen but
  // scroll the original's content.
  EXPECT_EQ(copy->GetComponent<ScrollRect>()->content(), &copy->FindChild("Content")->transform());
  EXPECT_EQ(copy->GetComponent<Button>()->targetGraphic(), copy->FindChild("Icon")->GetComponent<Image>());
  // A reference outside the copied hierarchy stays.
  EXPECT_EQ(copy->GetComponent<Slider>()->handleRect(), &outside->transform());
}

}  // namespace
}  // namespace fv::platform::testing
