#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "state/context.h"
#include "app/dispatcher.h"

namespace brisvale::testing {

// A fresh folder under the system's temp dir, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brisvale-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class RecordingOpener : public Opener {
 public:
  void open_path(const std::filesystem::path& path) override {
    std::lock_guard lock(mutex);
    opened.push_back(path.string());
  }
  void open_url(const std::string& url) override {
    std::lock_guard lock(mutex);
    opened.push_back(url);
  }
  std::mutex mutex;
  std::vector<std::string> opened;
};

// A running program without a window: its own data directory, runtime and state.
class TestApp {
 public:
  explicit TestApp(ServiceUrls service_urls = ServiceUrls::defaults())
      : data_dir(temp.path() / "com.brisvale.desktop"),
        urls(std::move(service_urls)),
        state(std::make_unique<AppState>(data_dir)),
        context{*state, runtime, opener, urls} {
    std::filesystem::create_directories(data_dir);
  }

  // Dispatches like the window does and waits for the one answer. An unknown name answers
  // the window's own text.
  Reply call(const std::string& name, Json args = Json::object(),
             std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto promise = std::make_shared<std::promise<Reply>>();
    auto future = promise->get_future();
    auto answered = std::make_shared<std::once_flag>();
    bool known = dispatch(context, name, std::move(args), [promise, answered](Reply r) {
      std::call_once(*answered, [&] { promise->set_value(std::move(r)); });
    });
    if (!known) return Reply::failure("Command " + name + " not found");
    if (future.wait_for(limit) != std::future_status::ready) {
      return Reply::failure("test: no answer in time");
    }
    Reply reply = future.get();
    // Rows written straight as text come back as the value the page would parse.
    if (is_wire_text(reply.value)) reply.value = Json::parse(to_wire(reply.value));
    return reply;
  }

  // The value of a successful call; a failure fails the calling test with its text.
  Json ok(const std::string& name, Json args = Json::object()) {
    Reply r = call(name, std::move(args));
    if (!r.ok) throw std::runtime_error(name + " failed: " + r.value.get<std::string>());
    return r.value;
  }
  // The error text of a failed call; a success fails the calling test.
  std::string error(const std::string& name, Json args = Json::object()) {
    Reply r = call(name, std::move(args));
    if (r.ok) throw std::runtime_error(name + " unexpectedly succeeded: " + r.value.dump());
    return r.value.get<std::string>();
  }

  TempDir temp;
  std::filesystem::path data_dir;
  ServiceUrls urls;
  Runtime runtime;
  RecordingOpener opener;
  std::unique_ptr<AppState> state;
  Context context;
};

}  // namespace brisvale::testing
