#include "core/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "core/service_urls.h"

namespace brisvale {
namespace {

using namespace std::chrono_literals;

class LoopbackServer {
 public:
  LoopbackServer() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  httplib::Server& server() { return server_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST(HttpClient, SendsTheFixedIdentityOnEveryRequest) {
  LoopbackServer s;
  std::string agent, accept, encoding;
  s.server().Get("/who", [&](const httplib::Request& req, httplib::Response& res) {
    agent = req.get_header_value("User-Agent");
    accept = req.get_header_value("Accept");
    encoding = req.get_header_value("Accept-Encoding");
    res.set_content("ok", "text/plain");
  });
  auto reply = http_client().get(s.url("/who"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "ok");
  EXPECT_EQ(agent,
            "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like "
            "Gecko) Version/17.0 Safari/605.1.15");
  EXPECT_EQ(agent.size(), 114u);
  EXPECT_EQ(accept, "*/*");
  EXPECT_EQ(encoding, "");

  http_client().get(s.url("/who"), {{"Accept", "application/json"}});
  EXPECT_EQ(accept, "application/json");
}

TEST(HttpClient, FollowsTenRedirectsAndRefusesTheEleventh) {
  LoopbackServer s;
  s.server().Get(R"(/hop/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
    int left = std::stoi(req.matches[1]);
    if (left == 0) {
      res.set_content("arrived", "text/plain");
    } else {
      res.set_redirect("/hop/" + std::to_string(left - 1));
    }
  });
  EXPECT_EQ(http_client().get(s.url("/hop/10")).body, "arrived");
  try {
    http_client().get(s.url("/hop/11"));
    FAIL() << "an eleventh redirect was followed";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpError::Kind::kRedirect);
  }
}

TEST(HttpClient, TimesOutAtTheDefaultLimitUnlessTheRequestSetsALongerOne) {
  LoopbackServer s;
  s.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(600ms);
    res.set_content("late", "text/plain");
  });
  const HttpClient client(200ms);  // stands in for the 25 s default
  try {
    client.get(s.url("/slow"));
    FAIL() << "no time-out";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpError::Kind::kTimeout);
  }
  auto reply = client.send({.url = s.url("/slow"), .timeout = 5000ms});
  EXPECT_EQ(reply.body, "late");
}

TEST(HttpClient, ReportsStatusHeadersAndRefusedConnections) {
  LoopbackServer s;
  s.server().Put("/item", [](const httplib::Request& req, httplib::Response& res) {
    res.status = 308;
    res.set_header("Range", "bytes=0-" + std::to_string(req.body.size() - 1));
  });
  auto reply = http_client().send({.method = "PUT", .url = s.url("/item"), .body = "abcd"});
  EXPECT_EQ(reply.status, 308);
  EXPECT_EQ(reply.header("range"), "bytes=0-3");

  try {
    http_client().get("http://127.0.0.1:1/closed");
    FAIL();
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpError::Kind::kConnect);
  }
}

TEST(ServiceUrls, OverridesMustBeHttpsOrLoopbackHttp) {
  struct Case {
    std::string value;
    bool accepted;
  };
  for (const auto& c : std::vector<Case>{{"https://example.test/", true},
                                         {"http://127.0.0.1:8080", true},
                                         {"http://localhost:1", true},
                                         {"http://[::1]:9", true},
                                         {"http://example.test", false},
                                         {"http://127.0.0.1.evil.test", false},
                                         {"http://user@127.0.0.1.x.test", false},
                                         {"ftp://127.0.0.1", false}}) {
    auto env = [&](const char* name) -> std::optional<std::string> {
      if (std::string(name) == "BRISVALE_NAV_URL") return c.value;
      return std::nullopt;
    };
    if (c.accepted) {
      auto urls = ServiceUrls::from_environment(env);
      EXPECT_EQ(urls.nav.back() == '/', false) << c.value;
      EXPECT_EQ(urls.chart, ServiceUrls::defaults().chart);
    } else {
      EXPECT_THROW(ServiceUrls::from_environment(env), std::runtime_error) << c.value;
    }
  }
}

}  // namespace
}  // namespace brisvale
