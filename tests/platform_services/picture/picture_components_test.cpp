/*
 * Drives the avatar and mail picture components end to end against a local TLS server, from C++
 * and from Lua. A test scripts a reply, sets a component's fields, calls Refresh and then steps
 * frames until isDownloading turns false. It then checks what the image or sprite shows and what
 * the helper still holds. The helper's state is static: pictures are keyed by the uid followed
 * directly by the URL, bindings by the uid alone.
 */
#include "platform_services/picture/picture_components.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/assets/component_factory.h"
#include "platform/core/application.h"
#include "platform/core/console.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/io/web_request.h"
#include "platform/lua/lua_env.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_graphics.h"
#include "platform_services/picture/picture_register.h"
#include "tests/platform_services/picture/picture_test_support.h"
#include "tests/platform_services/support/services_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace fv::services {
namespace {

using platform::LogType;
using platform::RawImage;
using platform::SceneObject;
using platform::Texture2D;
using fv::test::LoopbackServer;
using H = FaceBookAvatarHelper;

class PictureComponentsTest : public test::ServicesFixture {
 protected:
  // The base constructor has already built the runtime when this runs. The types are registered
  // here because later tests add components by name, from scripts and through ComponentFactory.
  void SetUp() override {
    platform::Application::set_persistentDataPath(dir.path().string());
    platform::RegisterUiComponentTypes();
    platform::RegisterRenderComponentTypes();
    RegisterPictureServices();
    // The server member speaks TLS under a test CA, so the helper is given that CA file to verify
    // it with. The 30 s timeout is far longer than StepUntil waits, so a stalled download fails
    // there first.
    H::SetOptions({.timeoutMs = 30000, .caFile = LoopbackServer::TestCaFile().string()});
  }

  // Gives up after 400 rounds, about 2 s if each wait lasts its full 5 ms. The predicate runs
  // before each round and once more in the assertion, so it must bear repeated calls. A failed
  // ASSERT leaves only this helper; the calling test carries on.
  void StepUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      platform::WebRequest::WaitForActivity(std::chrono::milliseconds(5));
      Step();
    }
    ASSERT_TRUE(done());
  }

  // A failing assert inside the Lua code comes back as a status that is not ok, and its text
  // becomes the test's message. The leading "=" makes Lua use the chunk name as it stands.
  void Run(platform::LuaEnv& env, std::string_view code) {
    platform::LuaStatus s = env.DoString(code, "=test");
    ASSERT_TRUE(s.ok) << s.ToString();
  }

  // The base TearDown resets the runtime before these members are destroyed, so the folder and the
  // server outlive the last frame.
  fv::test::TempDir dir;
  LoopbackServer server{LoopbackServer::Tls::TestCa};
  platform::ConsoleCapture capture;
};

struct AvatarObject {
  SceneObject* object;
  RawImage* image;
  FaceBookAvatar* avatar;
};

// Sets the fields without starting a download; each test calls Refresh when it is ready. The image
// is added first, so it is already there when the avatar joins the object.
AvatarObject MakeAvatar(const std::string& uid, const std::string& url) {
  SceneObject* object = SceneObject::Create("avatar");
  RawImage* image = object->AddComponent<RawImage>();
  FaceBookAvatar* avatar = object->AddComponent<FaceBookAvatar>();
  avatar->set_FBUid(uid);
  avatar->set_FBAccessToken("token");
  avatar->set_FBAvaterUrl(url);
  return {object, image, avatar};
}

TEST_F(PictureComponentsTest, RemotePictureExtensionRule) {
  // The rule the rows pin down: a dot after the last slash with at least one character behind it.
  // The dot in "dir.d/a" belongs to a folder and "a." has nothing after its dot, so both fail. A
  // query is not cut off, so "pic.php?id=1" passes.
  struct Row {
    const char* url;
    bool extension;
  };
  for (const Row& row : std::initializer_list<Row>{{"http://h/a.png", true},
                                                   {"http://h/dir.d/a", false},
                                                   {"http://h/a.", false},
                                                   {"http://h/a.b.c", true},
                                                   {"http://h/", false},
                                                   {"a.jpg", true},
                                                   {"", false},
                                                   {"http://h/pic.php?id=1", true}}) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(RemotePicture::HasExtension(row.url), row.extension);
  }
}

TEST_F(PictureComponentsTest, AvatarShowsItsPictureOnImageAndSprite) {
  server.Script("/face.png", {.body = test::Png(50, 40, {1, 2, 3, 255})});
  const std::string url = server.Url("/face.png");
  AvatarObject a = MakeAvatar("u", url);
  SceneObject* spriteObject = SceneObject::Create("sprite avatar");
  auto* renderer = spriteObject->AddComponent<platform::SpriteRenderer>();
  auto* spriteAvatar = spriteObject->AddComponent<FaceBookAvatar>();
  spriteAvatar->set_FBUid("u");
  spriteAvatar->set_FBAccessToken("t");
  spriteAvatar->set_FBAvaterUrl(url);
  // Without a token nothing is requested.
  FaceBookAvatar* noToken = SceneObject::Create("x")->AddComponent<FaceBookAvatar>();
  noToken->set_FBUid("u");
  noToken->set_FBAvaterUrl(url);
  noToken->Refresh();
  EXPECT_FALSE(noToken->isDownloading());

  a.avatar->Refresh();
  spriteAvatar->Refresh();
  // Refresh marks the download as running before it returns, with no frame in between.
  EXPECT_TRUE(a.avatar->isDownloading());
  StepUntil([&] { return !a.avatar->isDownloading() && !spriteAvatar->isDownloading(); });
  // Both avatars have the same uid and URL, so the second joins the first one's download although
  // their tokens differ.
  EXPECT_EQ(server.RequestCount(), 1u);
  ASSERT_NE(a.image->texture(), nullptr);
  EXPECT_EQ(a.image->texture()->width(), 50);
  ASSERT_NE(renderer->sprite(), nullptr);
  EXPECT_EQ(renderer->sprite()->texture(), a.image->texture());
  // The 50 pixel width at 100 pixels per unit is 0.5 units, and the 0.26 scale brings it down to
  // 0.13.
  EXPECT_EQ(renderer->sprite()->pivot(), (platform::Vector2{0.5f, 0.5f}));
  EXPECT_EQ(renderer->sprite()->pixelsPerUnit(), 100.0f);
  EXPECT_EQ(renderer->sprite()->rect().width, 50.0f);
  EXPECT_EQ(spriteObject->transform().localScale(), (platform::Vector3{0.26f, 0.26f, 1.0f}));
}

TEST_F(PictureComponentsTest, SharedTexturesStayLiveForEveryAvatarShowingThem) {
  // Replies are used in order: the first request gets the red picture, the next one the green.
  server.ScriptSequence("/s.png", {{.body = test::Png(2, 2, {255, 0, 0, 255})}, {.body = test::Png(2, 2, {0, 255, 0, 255})}});
  const std::string url = server.Url("/s.png");
  AvatarObject first = MakeAvatar("u", url);
  AvatarObject second = MakeAvatar("u", url);
  first.avatar->Refresh();
  second.avatar->Refresh();
  StepUntil([&] { return !first.avatar->isDownloading() && !second.avatar->isDownloading(); });
  // This reference does not keep the texture alive and reads as null once it is destroyed, so the
  // checks below can tell a live picture from a dead one.
  platform::Ref<Texture2D> original(first.avatar->shownTexture());
  ASSERT_NE(original.Get(), nullptr);
  EXPECT_EQ(second.avatar->shownTexture(), original.Get());

  // RemoveCached while both show it: the cache lets go, the picture stays.
  H::RemoveCached("u" + url);
  EXPECT_EQ(H::MemoryCached("u" + url), nullptr);
  EXPECT_NE(original.Get(), nullptr);
  EXPECT_EQ(first.image->texture(), original.Get());

  // A changed picture: the first avatar shows the new one, the second still a live old one.
  first.avatar->Refresh();
  StepUntil([&] { return !first.avatar->isDownloading(); });
  ASSERT_NE(first.image->texture(), nullptr);
  EXPECT_NE(first.image->texture(), original.Get());
  EXPECT_NE(original.Get(), nullptr);
  EXPECT_EQ(second.image->texture(), original.Get());
  platform::Ref<Texture2D> changed(first.avatar->shownTexture());

  // The last unbinding lets go of the cache's hold; what is shown stays until it is not.
  platform::Object::DestroyImmediate(second.object);
  EXPECT_EQ(original.Get(), nullptr);  // nothing held it any more once the second went
  EXPECT_EQ(H::BindingCount("u"), 1);
  // With the last binding for "u" gone, the helper logs the zero count and drops its cached entry,
  // which also ends the changed texture.
  platform::Object::DestroyImmediate(first.object);
  EXPECT_EQ(H::BindingCount("u"), 0);
  EXPECT_TRUE(capture.Contains("id:u\tref:0"));
  EXPECT_EQ(H::MemoryCached("u" + url), nullptr);
  EXPECT_EQ(changed.Get(), nullptr);
}

TEST_F(PictureComponentsTest, ContentPlacesTheComponentsWithTheirFields) {
  std::string error;
  auto avatar = platform::ComponentFactory::Create(
      "FaceBookAvatar", {{"fbUid", "7"}, {"fbAccessToken", "t"}, {"fbAvaterUrl", "https://h/a.png"}}, error);
  ASSERT_NE(avatar, nullptr) << error;
  auto* typed = static_cast<FaceBookAvatar*>(avatar.get());
  EXPECT_EQ(typed->FBUid(), "7");
  EXPECT_EQ(typed->FBAvaterUrl(), "https://h/a.png");
  // A value of the wrong type makes Create return null and put the field's name in the error text.
  EXPECT_EQ(platform::ComponentFactory::Create("FaceBookAvatar", {{"fbUid", 7}}, error), nullptr);
  EXPECT_EQ(error, "fbUid must be a string");
  auto picture = platform::ComponentFactory::Create("RemotePicture", {{"key", "k"}, {"url", "https://h/m.jpg"}}, error);
  ASSERT_NE(picture, nullptr) << error;
  EXPECT_EQ(static_cast<RemotePicture*>(picture.get())->url(), "https://h/m.jpg");
}

TEST_F(PictureComponentsTest, ScriptsDownloadAvatarsAndFadeMailPicturesIn) {
  server.Script("/avatar.png", {.body = test::Png(8, 8, {9, 9, 9, 255})});
  server.Script("/mail.jpg", {.body = test::Jpeg(6, 6, 200)});
  platform::LuaEnv env;
  env.SetGlobal("AVATAR_URL", server.Url("/avatar.png"));
  env.SetGlobal("MAIL_URL", server.Url("/mail.jpg"));
  // got, image and picture are left global because later chunks read them. Refresh turns the image
  // fully transparent at once, before any data arrives.
  Run(env, R"(
    got = {}
    FaceBookAvatarHelper.DownloadAvatar('42', AVATAR_URL, function(tex)
      got[#got + 1] = tex and tex.width or 'none'
    end)
    local go = SceneObject.Create('mail')
    image = go:AddComponent('RawImage')
    picture = go:AddComponent('RemotePicture')
    picture:Refresh('mail-1', MAIL_URL)
    assert(image.color.a == 0, tostring(image.color.a))
    assert(picture.isDownloading)
  )");
  StepUntil([&] {
    // GetGlobal reads only globals, so each poll first copies the property into one. EXPECT is
    // used because ASSERT cannot appear in a lambda that returns a value.
    EXPECT_TRUE(env.DoString("downloading = picture.isDownloading", "=test").ok);
    return env.GetGlobal<bool>("downloading") == false;
  });
  Run(env, R"(
    assert(#got == 1 and got[1] == 8, tostring(got[1]))
    assert(image.texture ~= nil and image.texture.width == 6)
    assert(FaceBookAvatarHelper.GetCachedAvatar('42' .. AVATAR_URL) ~= nil)
    assert(FaceBookAvatarHelper.CreateGUID('abc') == '98500190-d23c-b04f-d696-3f7d28e17f72')
  )");
  // The fade runs over 0.5 s of stepped frames.
  auto alpha = [&] {
    EXPECT_TRUE(env.DoString("alpha = image.color.a", "=test").ok);
    return env.GetGlobal<float>("alpha").value_or(-1.0f);
  };
  const float start = alpha();
  EXPECT_LT(start, 0.5f);
  // Calls the runtime directly because it takes seconds; the fixture's own Step takes a whole
  // number of frames and would cut 0.25 down to 0. This is half the fade, and the next step brings
  // the total to 0.55 s, past its end.
  runtime().Step(0.25);
  const float mid = alpha();
  EXPECT_GT(mid, start);
  EXPECT_LT(mid, 1.0f);
  runtime().Step(0.3);
  runtime().Step(0.1);
  EXPECT_FLOAT_EQ(alpha(), 1.0f);

  // A URL without an extension finishes at once, with the line, and fades in as well.
  Run(env, "picture:Refresh('mail-2', 'https://127.0.0.1/noext')");
  EXPECT_TRUE(capture.Contains("邮件图片配置错误"));
  // Still two: one request for the avatar and one for the first mail picture.
  EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(PictureComponentsTest, AvatarDestroyedWhileItsDownloadRuns) {
  // The 50 ms delay keeps the download running while the script destroys the object.
  server.Script("/late.png", {.body = test::Png(2, 2, {1, 1, 1, 255}), .delayBeforeHeaders = std::chrono::milliseconds(50)});
  platform::LuaEnv env;
  env.SetGlobal("URL", server.Url("/late.png"));
  // Two parties wait on one key here, the avatar and the script's callback; only the avatar goes
  // away with its object.
  Run(env, R"(
    heard = 0
    local go = SceneObject.Create('avatar')
    go:AddComponent('RawImage')
    avatar = go:AddComponent('FaceBookAvatar')
    avatar.FBUid = 'p1'
    avatar.FBAccessToken = 'tok'
    avatar.FBAvaterUrl = URL
    avatar:Refresh()
    FaceBookAvatarHelper.DownloadAvatar('p1', URL, function(tex) heard = heard + 1 end)
    assert(avatar.isDownloading)
    SceneObject.Destroy(go)
  )");
  const std::string key = "p1" + server.Url("/late.png");
  Step();
  EXPECT_EQ(H::WaitingCount(key), 1);  // only the script's own callback is left
  EXPECT_EQ(H::BindingCount("p1"), 0);
  // The avatar is gone, so the helper itself is asked whether the download has ended.
  StepUntil([&] { return !H::IsDownloading(key); });
  EXPECT_EQ(env.GetGlobal<int>("heard"), 1);
}

}  // namespace
}  // namespace fv::services
