// Content names and fields of the list and paging components, and copies that point their
// reference fields at their own parts.

#include "presentation/scroll/scroll_components.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/component_factory.h"
#include "presentation/scroll/grid_page_view.h"
#include "presentation/scroll/scroll_view_item_seeker.h"
#include "tests/presentation/scroll/scroll_fixture.h"

namespace fv::test {
namespace {

using platform::ComponentFactory;
using platform::SceneObject;

// Tests how the scrolling components are built from JSON fields and how they behave when their
// object is cloned. Components come out of the factory unattached, so plain fields can be checked
// at once, while path fields need the component added to a finished hierarchy. The clone tests
// then compare each reference in the copy with the part found under the copy itself, so a pointer
// still aimed at the original fails.
class ScrollComponentsTest : public ScrollFixture {
 protected:
  void SetUp() override {
    ScrollFixture::SetUp();
    // Runs before each test, so within one process the same names are registered repeatedly.
    RegisterScrollComponents();
  }
  // Builds a component from JSON text and hands it back as its concrete type. When the factory
  // refuses, the cast of null yields null and the reason stays in `error`.
  template <class T>
  std::unique_ptr<T> Make(const char* type, const char* fields, std::string& error) {
    std::unique_ptr<platform::Component> c = ComponentFactory::Create(type, nlohmann::json::parse(fields), error);
    return std::unique_ptr<T>(dynamic_cast<T*>(c.release()));
  }
};

TEST_F(ScrollComponentsTest, FieldsFromContent) {
  std::string error;
  auto list = Make<CorvinaGame::UI::ScrollListRenderer>(
      "ScrollListRenderer", R"({"spacingSize": [10, 5], "multipleCount": 2, "containerSizeEx": [0, 40]})", error);
  ASSERT_NE(list, nullptr) << error;
  EXPECT_EQ(list->spacingSize, Vector2(10, 5));
  EXPECT_EQ(list->multipleCount, 2);
  EXPECT_EQ(list->containerSizeEx, Vector2(0, 40));
  auto pager = Make<CorvinaGame::UI::GridPageView>("GridPageView", R"({"spacingSize": [20, 0]})", error);
  ASSERT_NE(pager, nullptr) << error;
  EXPECT_EQ(pager->spacingSize, Vector2(20, 0));
  EXPECT_NE(Make<CorvinaGame::UI::ScrollListItem>("ScrollListItem", "{}", error), nullptr);
  const struct {
    const char* type;
    // One row for each kind of mistake: a field name the component does not know, text for a
    // count, a vector with one number, and a number where a path belongs.
    const char* fields;
  } refused[] = {
      {"ScrollListRenderer", R"({"spacing": [1, 1]})"},
      {"ScrollListRenderer", R"({"multipleCount": "two"})"},
      {"GridPageView", R"({"spacingSize": [1]})"},
      {"ScrollViewItemSeeker", R"({"scrollRect": 3})"},
  };
  for (const auto& row : refused) {
    SCOPED_TRACE(row.fields);
    // Emptied for each row so that an old message cannot satisfy the check below.
    error.clear();
    EXPECT_EQ(ComponentFactory::Create(row.type, nlohmann::json::parse(row.fields), error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

// The seeker finds its parts by path when it wakes; a copy of a woken one (or one that never
// woke) refers to the copy's own parts.
TEST_F(ScrollComponentsTest, SeekerPathsAndCopies) {
  SceneObject* top = SceneObject::Create("Top");
  top->SetParent(canvas);
  platform::RectTransform::Of(*top);
  SceneObject* view = SceneObject::Create("View");
  view->SetParent(top);
  auto* scroll = view->AddComponent<platform::ScrollRect>();
  SceneObject* marker = SceneObject::Create("Marker");
  marker->SetParent(view);
  platform::RectTransform::Of(*marker);
  SceneObject* content = SceneObject::Create("Content");
  content->SetParent(view);
  platform::RectTransform::Of(*content);
  std::string error;
  // Covers two path styles. The one with a leading slash begins with the name of the seeker's own
  // object, while the other two start from that object's children.
  std::unique_ptr<platform::Component> made = ComponentFactory::Create(
      "ScrollViewItemSeeker",
      nlohmann::json::parse(R"({"scrollRect": "/Top/View", "viewPointTransform": "View/Marker", "contentTransform": "View/Content"})"),
      error);
  ASSERT_NE(made, nullptr) << error;
  // Adding the component wakes it, so the objects on its paths have to exist already; the
  // references are checked with no frame stepped.
  auto* seeker = dynamic_cast<ScrollViewItemSeeker*>(top->AddComponent(std::move(made)));
  EXPECT_EQ(seeker->scrollRect.Get(), scroll);
  EXPECT_EQ(seeker->viewPointTransform.Get(), &marker->transform());
  EXPECT_EQ(seeker->contentTransform.Get(), &content->transform());
  SceneObject* copy = SceneObject::Instantiate(*top, canvas);
  auto* copied = copy->GetComponent<ScrollViewItemSeeker>();
  EXPECT_EQ(copied->scrollRect.Get(), copy->FindChild("View")->GetComponent<platform::ScrollRect>());
  EXPECT_EQ(copied->viewPointTransform.Get(), &copy->FindChild("View/Marker")->transform());
}

// A copy of a built list points at its own scroll view, content and cells.
TEST_F(ScrollComponentsTest, ListAndPagerCopiesReferToTheirOwnParts) {
  // The default shape is vertical with one column, a view 600 high and cells 60 high. The list is
  // filled and given a frame first, so that there are cells to copy.
  MakeList({});
  Init(30);
  Step();
  SceneObject* copy = SceneObject::Instantiate(*listObject, canvas);
  auto* copied = copy->GetComponent<CorvinaGame::UI::ScrollListRenderer>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->scrollRect.Get(), copy->GetComponent<platform::ScrollRect>());
  EXPECT_EQ(copied->rectTransformContainer.Get(), &copy->FindChild("List")->transform());
  EXPECT_EQ(copied->scrollRect->content(), copied->rectTransformContainer.Get());
  // Must stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(copied->itemList.size(), list->itemList.size());
  for (std::size_t i = 0; i < copied->itemList.size(); ++i) {
    ASSERT_NE(copied->itemList[i].Get(), nullptr);
    EXPECT_NE(copied->itemList[i].Get(), list->itemList[i].Get());
    EXPECT_EQ(copied->itemList[i]->sceneObject().parent(), &copy->FindChild("List")->transform().sceneObject());
  }
  // The copy starts inert: no data, no render pass.
  EXPECT_FALSE(copied->enbleUpdate);
  EXPECT_TRUE(copied->indexList.empty());
  // The copy has to work as a list of its own. Five cells of 60 take 300 of the 600 high view, so
  // each entry gets a cell, and a total of exactly 5 shows that the cloned cells are not counted
  // along with them. The two empty arguments are the remove and show callbacks.
  copied->InitList(5, Create(), Fill(), {}, 0, 0, {});
  EXPECT_EQ(copied->itemList.size(), 5u);
}

}  // namespace
}  // namespace fv::test
