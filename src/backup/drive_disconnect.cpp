#include "backup/commands.h"
#include "backup/google_access.h"

namespace brisvale::backup {

Json drive_disconnect(Context& ctx, const Args&) {
  if (const auto token = load_refresh_token(ctx.state)) {
    HttpRequest request;
    request.method = "POST";
    request.url = ctx.urls.google_token + "/revoke";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = www_form_encode({{"token", *token}});
    request.follow_redirects = false;  // the body is a secret
    try {
      http_client().send(request);
    } catch (const HttpError&) {
      // Whether Google heard of it or not, the connection is forgotten here.
    }
  }
  forget_drive_connection(ctx.state);
  return nullptr;
}

}  // namespace brisvale::backup
