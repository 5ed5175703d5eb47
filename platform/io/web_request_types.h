#pragma once
// Value types shared by the engine's web requests and the worker-thread streaming download.

#include <string>
#include <utility>
#include <vector>

namespace fv::platform {

// Header name/value pairs in the order they are applied or were received.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// How a request ended. `InProgress` until it is done.
enum class WebRequestResult {
  InProgress,
  Success,
  // Nothing usable came back: no connection, refused by the security rules, time-out,
  // reset, truncated or undecodable transfer, aborted.
  ConnectionError,
  // The server answered with an HTTP error status (400 and above); the body is kept.
  ProtocolError,
  // The body arrived but its consumer refused it (a download handler, a size cap).
  DataProcessingError,
};

const char* WebRequestResultName(WebRequestResult result);

// Time limits of one request in milliseconds; 0 means no limit of that kind (the connect
// phase then keeps libcurl's own limit of 300 s).
struct WebRequestTimeouts {
  int connectMs = 0;    // until the TCP (and TLS) connection stands
  int responseMs = 0;   // from the start of each attempt until the response's status line
  int readStallMs = 0;  // longest silence once the response has begun
  int totalMs = 0;      // the whole request, redirects included
};

}  // namespace fv::platform
