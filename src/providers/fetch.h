#pragma once

#include <string>
#include <string_view>

#include "core/http_client.h"
#include "core/json.h"

// How the market commands talk to their services: one GET per request, failures passed on
// as the client's own short texts, JSON read whatever the status.
namespace brisvale::providers {

// The client of one market operation; a client that cannot be set up fails the command
// with "builder error".
HttpClient market_client();

// The application/x-www-form-urlencoded byte serializer: letters, digits and "*-._" stay,
// a space becomes "+", every other byte "%XX".
std::string form_urlencode(std::string_view text);

// "503 Service Unavailable"; a code without a phrase gets "<unknown status code>".
std::string status_text(long status);

// The text a failed request reports: the kind of failure and the URL it belongs to.
std::string request_failure_text(const HttpError& error, const std::string& url);

// Sends one GET and parses the body as JSON, whatever the status. Throws CommandError with
// the failure text, or "error decoding response body" for a body that is not JSON.
Json get_json(const HttpClient& client, const std::string& url);

// Sends one GET and answers the reply; a failed request throws CommandError with its text.
HttpResponse get_reply(const HttpClient& client, const std::string& url);

}  // namespace brisvale::providers
