#include "platform/io/web_form.h"
#include "platform/io/web_request.h"
#include "sdk_core/util/qn_comm_util.h"

namespace fv::QNSDK::Plugin {
namespace {

void Send(const std::shared_ptr<platform::WebRequest>& request, const QNCommUtil::Headers* headers,
          QNCommUtil::WebCallback callback) {
  if (headers != nullptr) {
    for (const auto& [name, value] : *headers) request->SetRequestHeader(name, value);
  }
  auto operation = request->SendWebRequest();
  operation->AddCompleted([callback = std::move(callback)](platform::AsyncOperation& done) {
    if (!callback) return;
    const auto& request = static_cast<platform::WebRequestAsyncOperation&>(done).webRequest();
    if (request->result() == platform::WebRequestResult::Success) {
      callback(true, request->downloadHandler() != nullptr ? request->downloadHandler()->text() : std::string());
    } else {
      callback(false, request->error());
    }
  });
}

}  // namespace

void QNCommUtil::WebGet(const std::string& url, const Headers* headers, WebCallback callback) {
  Send(platform::WebRequest::Get(url), headers, std::move(callback));
}

void QNCommUtil::WebPost(const std::string& url, const Headers& formFields, const Headers* headers,
                         WebCallback callback) {
  platform::WebForm form;
  for (const auto& [name, value] : formFields) form.AddField(name, value);
  Send(platform::WebRequest::Post(url, form), headers, std::move(callback));
}

void QNCommUtil::WebPost(const std::string& url, std::string_view json, const Headers* headers,
                         WebCallback callback) {
  Send(platform::WebRequest::Post(url, std::string(json), "application/json"), headers, std::move(callback));
}

}  // namespace fv::QNSDK::Plugin
