#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/fake_server.h"
#include "support/test_context.h"

namespace brisvale {

using testing::FakeServer;
using Reply_ = FakeServer::Reply;

// Every market service played by one fake server; the two AMFI hosts differ by a path
// prefix so a test can tell them apart.
inline ServiceUrls fake_urls(const FakeServer& server) {
  ServiceUrls urls = ServiceUrls::defaults();
  urls.chart = urls.search = urls.fx = urls.nav = urls.nse = server.url();
  urls.amfi_portal = server.url() + "/portal";
  urls.amfi_www = server.url() + "/www";
  return urls;
}

class MarketTest : public ::testing::Test {
 protected:
  FakeServer server;
  testing::TestApp app{fake_urls(server)};
};

}  // namespace brisvale
