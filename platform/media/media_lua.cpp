/*
 * Publishes the audio and video classes to Lua, so that scripts can read clips and drive players.
 * BindMedia describes each class to the given LuaEnv as a chain of entries that pair a script-side
 * name with a C++ accessor, method or event hook; playback itself stays in the bound classes. The
 * quoted names are what scripts use, so changing one breaks the scripts that rely on it.
 */
#include "platform/media/media_lua.h"

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_engine_services.h"
#include "platform/lua/lua_env.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_player.h"
#include "platform/render/render_texture.h"

namespace fv::platform {

void BindMedia(LuaEnv& env) {
  LuaClass<AudioClip>(env, "AudioClip")
      .Property("length", &AudioClip::length)
      .Property("channels", &AudioClip::channels)
      .Property("frequency", &AudioClip::frequency)
      .Property("samples", &AudioClip::samples);

  // No members of its own are bound; Base<Component>() ties it to Component, which is not itself
  // bound in this function.
  LuaClass<AudioListener>(env, "AudioListener").Base<Component>();

  // Properties with two accessors can be read and assigned, whereas isPlaying has only a getter;
  // scripts change playback through Play, Pause, UnPause and Stop. LuaDefaults(1.0f) gives
  // PlayOneShot a default argument of 1.
  LuaClass<AudioSource>(env, "AudioSource")
      .Base<Component>()
      .Property("clip", &AudioSource::clip, &AudioSource::set_clip)
      .Property("volume", &AudioSource::volume, &AudioSource::set_volume)
      .Property("loop", &AudioSource::loop, &AudioSource::set_loop)
      .Property("mute", &AudioSource::mute, &AudioSource::set_mute)
      .Property("playOnAwake", &AudioSource::playOnAwake, &AudioSource::set_playOnAwake)
      .Property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::set_spatialBlend)
      .Property("time", &AudioSource::time, &AudioSource::set_time)
      .Property("isPlaying", &AudioSource::isPlaying)
      .Method("Play", &AudioSource::Play)
      .Method("Pause", &AudioSource::Pause)
      .Method("UnPause", &AudioSource::UnPause)
      .Method("Stop", &AudioSource::Stop)
      .Method("PlayOneShot", &AudioSource::PlayOneShot, LuaDefaults(1.0f));

  // The numbers are literals, so nothing here keeps them in step with the values VideoPlayer's
  // source accessors work with; a change has to be made on both sides.
  BindEnumTable(env, "VideoSource", {{"VideoClip", 0}, {"Url", 1}});

  LuaClass<VideoClip>(env, "VideoClip")
      .Property("length", &VideoClip::length)
      .Property("frameCount", &VideoClip::frameCount)
      .Property("frameRate", &VideoClip::frameRate)
      .Property("width", &VideoClip::width)
      .Property("height", &VideoClip::height)
      .Property("originalPath", &VideoClip::originalPath);

  // Two setters are lambdas: url takes its string by value and moves it into set_url, and
  // targetTexture accepts a RenderTexture pointer, while its getter is targetRenderTexture. Each
  // event is given both an add and a remove function, so that a handler can be detached again.
  LuaClass<VideoPlayer>(env, "VideoPlayer")
      .Base<Component>()
      .Property("source", &VideoPlayer::source, &VideoPlayer::set_source)
      .Property("clip", &VideoPlayer::clip, &VideoPlayer::set_clip)
      .Property("url", &VideoPlayer::url, [](VideoPlayer& p, std::string url) { p.set_url(std::move(url)); })
      .Property("playOnAwake", &VideoPlayer::playOnAwake, &VideoPlayer::set_playOnAwake)
      .Property("isLooping", &VideoPlayer::isLooping, &VideoPlayer::set_isLooping)
      .Property("isPrepared", &VideoPlayer::isPrepared)
      .Property("isPlaying", &VideoPlayer::isPlaying)
      .Property("isPaused", &VideoPlayer::isPaused)
      .Property("canSetTime", &VideoPlayer::canSetTime)
      .Property("time", &VideoPlayer::time, &VideoPlayer::set_time)
      .Property("frame", &VideoPlayer::frame, &VideoPlayer::set_frame)
      .Property("frameCount", &VideoPlayer::frameCount)
      .Property("frameRate", &VideoPlayer::frameRate)
      .Property("length", &VideoPlayer::length)
      .Property("width", &VideoPlayer::width)
      .Property("height", &VideoPlayer::height)
      .Property("targetTexture", &VideoPlayer::targetRenderTexture,
                [](VideoPlayer& p, RenderTexture* t) { p.set_targetTexture(t); })
      .Method("Prepare", &VideoPlayer::Prepare)
      .Method("Play", &VideoPlayer::Play)
      .Method("Pause", &VideoPlayer::Pause)
      .Method("Stop", &VideoPlayer::Stop)
      .Event("errorReceived", &VideoPlayer::AddErrorReceived, &VideoPlayer::RemoveErrorReceived)
      .Event("loopPointReached", &VideoPlayer::AddLoopPointReached, &VideoPlayer::RemoveLoopPointReached)
      .Event("prepareCompleted", &VideoPlayer::AddPrepareCompleted, &VideoPlayer::RemovePrepareCompleted)
      .Event("started", &VideoPlayer::AddStarted, &VideoPlayer::RemoveStarted);
}

}  // namespace fv::platform
