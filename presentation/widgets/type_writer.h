#pragma once
// The typewriter: reveals localized paragraphs on a text component, a growing number of
// UTF-16 units per frame (2, 5, 9, 14, 20, then 6 more a frame), completes the paragraph in
// typing on a click, and moves to the next paragraph after the paragraph's automatic-advance
// delay or on a click during it. Finished paragraphs stay shown above the one in typing.
//
// Paragraph JSON: {"paragraphs": [{"TextKey": "...", "LetterDelay": 0, "AutoNextDelay": 1}]}
// (other keys ignored; a value of another type keeps the field's default). The typewriter's
// routines run on its own component. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/lua/lua_delegate.h"

namespace fv::platform {
class LuaEnv;
class Text;
}  // namespace fv::platform

namespace fv::CorvinaGame {

enum class textState : int { empty = 0, addNew = 1, localization = 2, editor = 3, tempText = 4 };

struct Paragraph {
  std::string TextKey;
  float LetterDelay = 0;    // read, not used by the typing
  float AutoNextDelay = 0;  // seconds before the next paragraph starts by itself; ≤ 0 never
  std::string TranslatedText;
  std::string TempText;
  textState state = textState::empty;

  // `TranslatedText` = the localized text of `TextKey` with `replace` filled in.
  void Translate(const std::map<std::string, std::string>& replace);
};

struct ParagraphList {
  std::vector<Paragraph> paragraphs;

  // Null (with `error` set) for text that is not an object holding a "paragraphs" array.
  static std::shared_ptr<ParagraphList> Deserialize(const std::string& content, std::string* error = nullptr);
  // Null for an index outside the list.
  const Paragraph* Get(int index) const;
  int Count() const { return static_cast<int>(paragraphs.size()); }
  void TranslateAll(const std::map<std::string, std::string>& replace);
};

class TypeWriter : public platform::Component {
 public:
  static constexpr int maxCharPerFrame = 6;

  TypeWriter() = default;
  TypeWriter(const TypeWriter& other) : Component(other), text(other.text), AwakeCallback(other.AwakeCallback) {}

  platform::Ref<platform::Text> text;
  std::shared_ptr<ParagraphList> paragraphs;
  int paragraphIndex = 0;
  std::string currentRunnigText;
  std::string currentShowText;
  bool isInAnimation = false;
  bool isInWaiting = false;
  platform::ACTION AwakeCallback;

  // Starts a new text from paragraph JSON (`newReplace` is accepted and not read). JSON that
  // does not parse or holds no paragraph: an error line and nothing to type.
  void SetParagraphs(const std::string& content, const std::map<std::string, std::string>& newReplace = {});
  bool IsFinished() const;
  bool HasNext() const;
  // Completes the paragraph in typing, or skips the wait for the next one; otherwise writes
  // "TypeWriter: Extra click may cause errors!!!!" (as an error) when nothing is left to do.
  void HandleClick();
  // Stops typing and waiting and clears the text.
  void ResetParams();
  // Stops the typewriter's routines.
  void Destroy() { StopAllCoroutines(); }

  std::unique_ptr<platform::Component> Clone() const override { return CloneAs<TypeWriter>(); }
  void VisitReferences(platform::ReferenceVisitor& fields) override;

  static void Bind(platform::LuaEnv& env);

 protected:
  void Awake() override;

 private:
  void StartParagraph(int index);
  void TryAutoNext();
  void Show(const std::string& shown);
  std::string Joined(int upTo) const;
  static platform::Routine Typing(TypeWriter* self, std::string running);
  static platform::Routine Waiting(TypeWriter* self, float delay);
};

}  // namespace fv::CorvinaGame
