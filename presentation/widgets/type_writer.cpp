/*
 * Types out a list of translated paragraphs, adding each one to the text already shown.
 * `SetParagraphs` parses and translates the JSON and starts the first paragraph; `Typing` then
 * reveals it bit by bit and hands over to `TryAutoNext`, which may start a timed wait that leads
 * to the next one. `isInAnimation` and `isInWaiting` record which of the two coroutines is under
 * way. Whoever stops the coroutines must set these flags too, because a stopped coroutine no
 * longer does so itself. A click completes the paragraph being typed or cuts the wait short.
 */
#include "presentation/widgets/type_writer.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/localization/localization.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_env.h"
#include "platform/lua/utf8_walk.h"
#include "platform/ui/ui_graphics.h"

namespace fv::CorvinaGame {

namespace {
void ReadNumber(const nlohmann::json& entry, const char* key, float& out) {
  auto it = entry.find(key);
  // A missing key or a value that is not a number leaves the member's default in place.
  if (it != entry.end() && it->is_number()) out = it->get<float>();
}
}  // namespace

void Paragraph::Translate(const std::map<std::string, std::string>& replace) {
  TextArgs args(replace.begin(), replace.end());
  TranslatedText = Localization::Instance()->GetText(TextKey, &args);
}

std::shared_ptr<ParagraphList> ParagraphList::Deserialize(const std::string& content, std::string* error) {
  // The last argument turns parse exceptions off, so bad input shows up as a discarded value,
  // tested below.
  const nlohmann::json doc = nlohmann::json::parse(content, nullptr, false);
  const auto fail = [error](std::string why) -> std::shared_ptr<ParagraphList> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (doc.is_discarded()) return fail("the paragraph JSON does not parse");
  if (!doc.is_object()) return fail("the paragraph JSON is not an object");
  auto list = std::make_shared<ParagraphList>();
  auto it = doc.find("paragraphs");
  // A missing or mistyped "paragraphs" is not an error here: the caller gets an empty list and no
  // message. Null is returned only when the document itself is unusable.
  if (it == doc.end() || !it->is_array()) return list;
  for (const nlohmann::json& entry : *it) {
    Paragraph p;
    // An entry that is not an object still adds a default paragraph, so positions in the list
    // match positions in the JSON.
    if (entry.is_object()) {
      if (auto key = entry.find("TextKey"); key != entry.end() && key->is_string()) p.TextKey = key->get<std::string>();
      ReadNumber(entry, "LetterDelay", p.LetterDelay);
      ReadNumber(entry, "AutoNextDelay", p.AutoNextDelay);
    }
    list->paragraphs.push_back(std::move(p));
  }
  return list;
}

const Paragraph* ParagraphList::Get(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &paragraphs[static_cast<std::size_t>(index)];
}

void ParagraphList::TranslateAll(const std::map<std::string, std::string>& replace) {
  for (Paragraph& p : paragraphs) p.Translate(replace);
}

void TypeWriter::Awake() {
  // The text is looked up before the callback, so scripts can already set paragraphs from inside
  // it.
  text = platform::Ref<platform::Text>(GetComponent<platform::Text>());
  if (AwakeCallback) AwakeCallback();
}

void TypeWriter::VisitReferences(platform::ReferenceVisitor& fields) {
  Component::VisitReferences(fields);
  fields(text);
}

void TypeWriter::Show(const std::string& shown) {
  if (platform::Text* t = text.Get()) t->set_text(shown);
}

std::string TypeWriter::Joined(int upTo) const {
  std::string out;
  if (!paragraphs) return out;
  // `upTo` is inclusive: 1 joins paragraphs 0 and 1, and −1 gives an empty string, which is what
  // the first paragraph needs as its prefix.
  for (int i = 0; i <= upTo && i < paragraphs->Count(); ++i) out += paragraphs->paragraphs[static_cast<std::size_t>(i)].TranslatedText;
  return out;
}

void TypeWriter::ResetParams() {
  // Comes first, so that no coroutine is left to write to the text or advance the index after the
  // state is cleared.
  StopAllCoroutines();
  currentShowText.clear();
  currentRunnigText.clear();
  paragraphs = nullptr;
  paragraphIndex = 0;
  Show("");
  isInAnimation = false;
  // A reset during the wait would otherwise leave the typewriter waiting for a paragraph
  // that no longer exists: never finished, and the next click would advance into nothing.
  isInWaiting = false;
}

void TypeWriter::SetParagraphs(const std::string& content, const std::map<std::string, std::string>& newReplace) {
  (void)newReplace;
  ResetParams();
  std::string error;
  std::shared_ptr<ParagraphList> list = ParagraphList::Deserialize(content, &error);
  // An empty list arrives without a message from `Deserialize`, so one is supplied here. By this
  // point the old paragraphs have been reset, and refused input leaves the text blank.
  if (list && list->Count() == 0) error = "the paragraph JSON holds no paragraph";
  if (!list || list->Count() == 0) {
    platform::Console::Error("TypeWriter.SetParagraphs: " + error);
    return;
  }
  paragraphs = std::move(list);
  // A translation can use the arguments n and s where it needs a line break or a space.
  const std::map<std::string, std::string> replace = {{"n", "\n"}, {"s", " "}};
  paragraphs->TranslateAll(replace);
  StartParagraph(paragraphIndex);
}

void TypeWriter::StartParagraph(int index) {
  StopAllCoroutines();
  const Paragraph* p = paragraphs ? paragraphs->Get(index) : nullptr;
  if (!p) {
    platform::Console::Error("TypeWriter: no paragraph " + std::to_string(index));
    isInAnimation = false;
    return;
  }
  paragraphIndex = index;
  currentShowText = Joined(index - 1);
  currentRunnigText = p->TranslatedText;
  isInAnimation = true;
  sceneObject().SetActive(true);
  // Under an inactive parent no coroutine starts, yet `isInAnimation` stays true. A later click
  // then shows the paragraph in full.
  if (sceneObject().activeInHierarchy()) StartCoroutine(Typing(this, currentRunnigText));
}

// `running` is taken by value so the coroutine keeps its own copy: `shown` is a view into it
// across suspensions, while the member it came from can be cleared meanwhile.
platform::Routine TypeWriter::Typing(TypeWriter* self, std::string running) {
  const std::size_t length = platform::CountUtf16Units(running);
  std::string_view shown;
  std::size_t count = 0;
  int step = 1;
  for (;;) {
    // Tested before revealing more, so the end is noticed on the pass after the full text was
    // shown. An empty paragraph ends on the first pass.
    if (platform::CountUtf16Units(shown) >= length) {
      self->isInAnimation = false;
      self->TryAutoNext();
      co_return;
    }
    // The reveal speeds up by one unit per pass until it meets the cap. Ten units with a cap of at
    // least 4 appear as 2, 5, 9 and then 10.
    step = std::min(step + 1, maxCharPerFrame);
    count = std::min(count + static_cast<std::size_t>(step), length);
    // A cut inside a surrogate pair shows one unit less, never half a character.
    shown = platform::Utf16Prefix(running, count);
    self->Show(self->currentShowText + std::string(shown));
    co_await nullptr;
  }
}

void TypeWriter::TryAutoNext() {
  // The last paragraph has nothing to advance to. Otherwise the delay used is that of the
  // paragraph just finished, and a delay of 0 or less starts no wait.
  if (!paragraphs || paragraphIndex >= paragraphs->Count() - 1) return;
  const float delay = paragraphs->paragraphs[static_cast<std::size_t>(paragraphIndex)].AutoNextDelay;
  if (delay <= 0) return;
  sceneObject().SetActive(true);
  if (sceneObject().activeInHierarchy()) StartCoroutine(Waiting(this, delay));
}

platform::Routine TypeWriter::Waiting(TypeWriter* self, float delay) {
  self->isInWaiting = true;
  co_await platform::WaitForSeconds(delay);
  self->isInWaiting = false;
  // `StartParagraph` stops all coroutines, this one included, so the flag is cleared before the
  // call and nothing follows it.
  self->StartParagraph(self->paragraphIndex + 1);
}

bool TypeWriter::HasNext() const { return paragraphs && paragraphIndex < paragraphs->Count() - 1; }

bool TypeWriter::IsFinished() const {
  // Being between paragraphs does not count as finished. With no paragraphs set there is no next
  // one and both flags are down, so the answer is true.
  if (HasNext()) return false;
  return !isInAnimation && !isInWaiting;
}

void TypeWriter::HandleClick() {
  if (IsFinished()) {
    // Nothing was ever set (or the paragraphs were refused): the click has nothing to do.
    if (!paragraphs) platform::Console::Error("TypeWriter: Extra click may cause errors!!!!");
    return;
  }
  // Must come before the branches: called after `TryAutoNext` or `StartParagraph`, it would stop
  // the wait or the typing they had just started.
  StopAllCoroutines();
  if (isInAnimation) {
    currentRunnigText.clear();
    currentShowText = Joined(paragraphIndex);
    Show(currentShowText);
    isInAnimation = false;
    TryAutoNext();
  } else if (isInWaiting) {
    isInWaiting = false;
    StartParagraph(paragraphIndex + 1);
  } else {
    platform::Console::Error("TypeWriter: Extra click may cause errors!!!!");
  }
}

void TypeWriter::Bind(platform::LuaEnv& env) {
  platform::LuaClass<TypeWriter>(env, "CorvinaGame.TypeWriter")
      .Base<platform::Component>()
      .Method("SetParagraphs",
              [](TypeWriter& t, const std::string& content, std::optional<std::map<std::string, std::string>> replace) {
                // Scripts may leave the second argument out; an empty map is passed on instead.
                t.SetParagraphs(content, replace.value_or(std::map<std::string, std::string>{}));
              })
      .Method("IsFinished", &TypeWriter::IsFinished)
      .Method("HasNext", &TypeWriter::HasNext)
      .Method("HandleClick", &TypeWriter::HandleClick)
      .Method("ResetParams", &TypeWriter::ResetParams)
      .Method("Destroy", &TypeWriter::Destroy)
      .Field("AwakeCallback", &TypeWriter::AwakeCallback);
}

}  // namespace fv::CorvinaGame
