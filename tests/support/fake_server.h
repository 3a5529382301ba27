#pragma once

#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace brisvale::testing {

// An HTTP server on a free loopback port that plays an outside service in tests: scripted
// replies per method and path, a record of every request, and the most requests it saw in
// flight at once.
class FakeServer {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  struct Request {
    std::string method;
    std::string path;    // decoded, without the query
    std::string target;  // exactly as sent: raw path and query
    Pairs query;         // raw (still encoded) key/value pairs in the order sent
    Pairs headers;
    std::string body;

    std::string header(const std::string& name) const {
      for (const auto& [key, value] : headers) {
        if (std::equal(key.begin(), key.end(), name.begin(), name.end(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
          return value;
        }
      }
      return {};
    }
  };

  struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    Pairs headers;
    std::chrono::milliseconds delay{0};  // wait before answering
    bool cut_short = false;              // announce the whole body, send half of it, then hang up
    bool never_answer = false;           // hold the request until the server stops

    static Reply json(std::string body, int status = 200) {
      return Reply{.status = status, .body = std::move(body)};
    }
    static Reply text(std::string body, int status = 200) {
      return Reply{.status = status, .body = std::move(body), .content_type = "text/plain"};
    }
  };

  using Handler = std::function<Reply(const Request&)>;

  FakeServer() {
    // The client under test must reach the loopback address directly, whatever proxy the
    // environment names.
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
    auto handle = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); };
    const std::string any = ".*";
    server_.Get(any, handle);
    server_.Post(any, handle);
    server_.Put(any, handle);
    server_.Patch(any, handle);
    server_.Delete(any, handle);
    server_.Options(any, handle);
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake server: no free port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ~FakeServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    release_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // "http://127.0.0.1:<port>", without a trailing slash.
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

  // Answers requests of this method to exactly this (decoded) path.
  void on(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    routes_[method + " " + path] = std::move(handler);
  }
  void on(const std::string& method, const std::string& path, Reply reply) {
    on(method, path, [reply](const Request&) { return reply; });
  }
  // Answers every request that no route claims (the default is a 404).
  void otherwise(Handler handler) {
    std::lock_guard lock(mutex_);
    fallback_ = std::move(handler);
  }

  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : requests()) out.push_back(r.target);
    return out;
  }
  int max_in_flight() const { return max_in_flight_.load(); }

 private:
  static Pairs split_query(const std::string& target) {
    Pairs pairs;
    auto q = target.find('?');
    if (q == std::string::npos) return pairs;
    std::string rest = target.substr(q + 1);
    std::size_t start = 0;
    while (start <= rest.size()) {
      auto end = rest.find('&', start);
      if (end == std::string::npos) end = rest.size();
      std::string part = rest.substr(start, end - start);
      auto eq = part.find('=');
      if (eq == std::string::npos) {
        pairs.emplace_back(part, "");
      } else {
        pairs.emplace_back(part.substr(0, eq), part.substr(eq + 1));
      }
      start = end + 1;
    }
    return pairs;
  }

  void serve(const httplib::Request& req, httplib::Response& res) {
    Request seen{.method = req.method,
                 .path = req.path,
                 .target = req.target,
                 .query = split_query(req.target),
                 .headers = {},
                 .body = req.body};
    for (const auto& [key, value] : req.headers) {
      if (key == "REMOTE_ADDR" || key == "REMOTE_PORT" || key == "LOCAL_ADDR" ||
          key == "LOCAL_PORT") {
        continue;  // added by the server library, not sent by the client
      }
      seen.headers.emplace_back(key, value);
    }
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(seen);
      auto it = routes_.find(req.method + " " + req.path);
      if (it != routes_.end()) {
        handler = it->second;
      } else if (fallback_) {
        handler = fallback_;
      }
    }
    const int now = ++in_flight_;
    int seen_max = max_in_flight_.load();
    while (now > seen_max && !max_in_flight_.compare_exchange_weak(seen_max, now)) {
    }
    Reply reply = handler ? handler(seen) : Reply::text("no route", 404);
    if (reply.never_answer) {
      std::unique_lock lock(mutex_);
      release_.wait(lock, [this] { return stopping_; });
    } else if (reply.delay.count() > 0) {
      std::unique_lock lock(mutex_);
      release_.wait_for(lock, reply.delay, [this] { return stopping_; });
    }
    --in_flight_;

    res.status = reply.status;
    for (const auto& [key, value] : reply.headers) res.set_header(key, value);
    if (reply.cut_short) {
      const std::string body = reply.body;
      res.set_content_provider(
          body.size(), reply.content_type,
          [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset == 0) sink.write(body.data(), body.size() / 2);
            return false;  // stop here: the connection closes with the body unfinished
          });
    } else {
      res.set_content(reply.body, reply.content_type);
    }
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable release_;
  bool stopping_ = false;
  std::map<std::string, Handler> routes_;
  Handler fallback_;
  std::vector<Request> requests_;
  std::atomic<int> in_flight_{0};
  std::atomic<int> max_in_flight_{0};
};

}  // namespace brisvale::testing
