#pragma once
// The blocking fetch of the key-value service's listing for the configuration override:
// GET <address>:<port>/v1/kv/<appId>/?recurse, with a time limit over connection and
// transfer (2000 ms) and a body cap (1 MiB). https is verified (TLS 1.2+, peer and host);
// plain http only to loopback hosts. A transport failure goes to the crash-report facade
// (no console line) and gives an empty text; so does a service address that was never set.
// Blocks the calling thread; the caller's (the main thread at boot).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io/web_request_security.h"

namespace fv {

struct SyncRpcSettings {
  // Scheme and host of the service ("https://kv.example"); empty: no fetch at all.
  std::string address{};
  int port = 8500;
  int timeoutMs = 2000;
  std::int64_t maxBodyBytes = 1 << 20;
  platform::WebRequestSecurity security{};
};

class SyncRpc {
 public:
  static void SetSettings(SyncRpcSettings settings);
  static SyncRpcSettings Settings();

  // The listing's body as text, or "" after a failure. The player id is not sent; it picks
  // the entry afterwards.
  static std::string Invoke(std::string_view appId, std::string_view uid);
};

}  // namespace fv
