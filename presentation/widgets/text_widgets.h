#pragma once
// Components that change how interface texts look or behave: two mesh modifiers over a
// text's character quads (`TextSpacing`: letter spacing per line; `CircleText`: text bent
// along a circle), two text components (`ShrinkText`: shrinks the font until the whole text
// fits; `BText`: a plain text), and `UITextNumberAnimation`, which counts a number up
// (`FadingMsg` is in fading_msg.h). Configured by content; scripts do not reach them. Main
// thread only.
//
// The generator gives one quad per UTF-16 unit, line breaks included, so the modifiers
// count characters in UTF-16 units.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_graphics.h"

namespace fv {

// Extra horizontal distance between neighbouring characters, line by line, spread by the
// text's horizontal alignment (left: from the line's start; centre: symmetric about the
// line's centre; right: the last character stays).
class TextSpacing : public platform::BaseMeshEffect {
 public:
  struct Line {
    Line(int startVertexIndex, int length)
        : StartVertexIndex(startVertexIndex), EndVertexIndex(startVertexIndex + length * 6 - 1),
          VertexCount(length * 6) {}
    int StartVertexIndex;
    int EndVertexIndex;
    int VertexCount;
  };
  enum class HorizontalAligmentType : int { Left = 0, Center = 1, Right = 2 };

  float Spacing = 1;

  void ModifyMesh(platform::VertexHelper& vh) override;
  // Fields: "Spacing".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<TextSpacing>(); }
};

// Stands each character on a circle of `radius` whose top lies on the text line, spaced by
// its generated x scaled by `spaceCoff`.
class CircleText : public platform::BaseMeshEffect {
 public:
  int radius = 100;
  float spaceCoff = 1;

  void ModifyMesh(platform::VertexHelper& vh) override;
  // Fields: "radius", "spaceCoff".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<CircleText>(); }
};

// A text that, with best fit on, tries the sizes from its best-fit maximum down to its
// minimum and keeps the first at which every character is shown (the minimum's layout when
// none is; a maximum below the minimum generates once at the minimum).
class ShrinkText : public platform::Text {
 public:
  int VisibleLines() const { return m_VisibleLines; }
  // The size the last mesh was generated at.
  int generatedFontSize() const { return m_GeneratedSize; }

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<ShrinkText>(); }

 protected:
  void OnPopulateMesh(platform::VertexHelper& vh) override;

 private:
  int m_VisibleLines = 0;
  int m_GeneratedSize = 0;
  bool m_DisableFontTextureRebuiltCallback = false;
  platform::UIVertex _tmpVerts[4];
};

// A plain text of its own type, for content that names it.
class BText : public platform::Text {
 public:
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<BText>(); }
};

// Counts the text on its object from `startNum` to `endNum` in steps of `deltaNum`, one step
// every `duration` seconds, while enabled; disabling shows `startNum`. A step of 0 or less
// shows `endNum` at once.
class UITextNumberAnimation : public platform::Component {
 public:
  UITextNumberAnimation() = default;
  UITextNumberAnimation(const UITextNumberAnimation& other)
      : Component(other), duration(other.duration), startNum(other.startNum), endNum(other.endNum),
        deltaNum(other.deltaNum), m_text(other.m_text) {}

  float duration = 0.1f;
  int startNum = 0;
  int endNum = 0;
  float deltaNum = 1;
  platform::Ref<platform::Text> m_text;
  float curNum = 0;
  platform::Coroutine curEnumerator;

  // Restarts the count from `startNum`.
  void PlayAddAnimation();

  // Fields: "duration", "startNum", "endNum", "deltaNum".
  bool ApplyFields(const nlohmann::json& fields, std::string& error);
  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<UITextNumberAnimation>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowNumber(long long n);
  static platform::Routine Count(UITextNumberAnimation* self);
};

}  // namespace fv
