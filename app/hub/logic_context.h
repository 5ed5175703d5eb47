#pragma once
// What the game knows about the player during a run: name, id, language, this run's launch
// counter and the scripts' transfer-mode flag. Read from the preferences once by `Init` (the
// service hub calls it) and written back whenever the scripts or the hub change a value.
//
//   LogicContext::Instance()->Init();
//   LogicContext::Instance()->set_UID("p-42");
//
// Until `Init` the id reads "Unknow" and the counter 0. Main thread only.

#include <functional>
#include <string>

#include "engine/core/singleton_not_mono.h"
#include "platform/core/application.h"

namespace fv {

namespace platform {
class LuaEnv;
}

class LogicContext : public SingletonNotMono<LogicContext> {
 public:
  // Once per process (later calls return at once): reads the name (default "Name"), the id
  // (default "UID") and the language (default `GetDefaultLanguage()`), and raises the stored
  // launch counter by one.
  void Init();

  const std::string& UserName() const { return m_UserName; }
  // Stores and writes the name, and sets the localization transfer value "$playername".
  void set_UserName(const std::string& name);
  const std::string& UID() const { return m_uid; }
  void set_UID(const std::string& uid);
  int Session() const { return m_nSession; }
  const std::string& Language() const { return m_language; }
  // A different code is stored and written; every call writes the info line
  // "<color=red>SetLanguage: <code></color>".
  void set_Language(const std::string& code);
  bool ChunkedTransfer() const { return m_chunkedTransfer; }
  void set_ChunkedTransfer(bool value) { m_chunkedTransfer = value; }

  // The language code of the device's system language ("en" for languages without texts).
  static std::string GetDefaultLanguage();
  static std::string LanguageCodeOf(platform::SystemLanguage language);

  // Where a new player name goes besides the preferences: the localization table installs
  // its "$playername" transfer value writer here.
  static void SetPlayerNameSink(std::function<void(const std::string&)> sink);

  static void Bind(platform::LuaEnv& env);

 private:
  friend class SingletonNotMono<LogicContext>;
  LogicContext() = default;

  std::string m_UserName;
  std::string m_uid = "Unknow";
  int m_nSession = 0;
  std::string m_language;
  bool m_chunkedTransfer = true;
  bool inited = false;
};

// Process-wide device capability flags: the launcher sets them at its creation step, the
// camera effects read them. Main thread only.
struct FeatureContext {
  // Full-screen camera effects may run.
  static inline bool supportsImageEffects = true;
  // The device level (`Bridge.Core.DeviceLevel()`).
  static inline int DeviceLevel = 80;
  // A legacy device runs at most 2 camera effects at once.
  static inline bool LegacyDevice = false;
};

}  // namespace fv
