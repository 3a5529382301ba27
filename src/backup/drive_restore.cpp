#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "backup/cloud_errors.h"
#include "backup/commands.h"
#include "backup/drive_files.h"
#include "backup/google_access.h"
#include "backup/restore_job.h"
#include "crypto/random.h"

namespace brisvale::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds kDownloadTimeout{900};

// Streams the file's body into `dest`; nothing is created unless Google answers with it.
void download_drive_file(Context& ctx, const std::string& file_id, const fs::path& dest) {
  if (!is_valid_file_id(file_id)) throw CommandError("invalid file id");
  const std::string token = drive_access_token(ctx);
  int fd = -1;
  int write_error = 0;
  HttpRequest request;
  request.method = "GET";
  request.url = ctx.urls.drive + "/drive/v3/files/" + file_id + "?alt=media";
  request.headers = bearer(token);
  request.timeout = kDownloadTimeout;
  request.body_sink = [&](std::string_view piece) {
    if (fd < 0) {
      fd = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd < 0) {
        write_error = errno;
        return false;
      }
    }
    while (!piece.empty()) {
      const ssize_t n = ::write(fd, piece.data(), piece.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        write_error = errno;
        return false;
      }
      piece.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  };
  auto close_file = [&] {
    if (fd >= 0 && ::close(fd) != 0 && write_error == 0) write_error = errno;
    fd = -1;
  };
  HttpResponse reply;
  try {
    reply = http_client().send(request);
  } catch (const HttpError& e) {
    close_file();
    if (write_error != 0) throw CommandError(std::system_category().message(write_error));
    throw CommandError(network_error_message(e, request.url));
  }
  close_file();
  if (write_error != 0) throw CommandError(std::system_category().message(write_error));
  if (reply.status < 200 || reply.status > 299) {
    throw CommandError(google_error_message(reply.status, reply.body, {token}));
  }
  if (!fs::exists(dest)) {  // an empty body: an empty file, which the restore refuses
    const int empty = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (empty < 0) throw CommandError(std::system_category().message(errno));
    ::close(empty);
  }
}

}  // namespace

Json drive_restore(Context& ctx, const Args& args) {
  const std::string file_id = args.get<std::string>("fileId");
  const fs::path staging = ctx.state.data_dir / "backups" / "staging";
  std::error_code ec;
  fs::create_directories(staging, ec);
  if (ec) throw CommandError(ec.message());
  const fs::path dest = staging / ("restore-" + crypto::uuid_v4() + ".zip");
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove(path, ignored);
    }
  } cleanup{dest};
  download_drive_file(ctx, file_id, dest);
  return ctx.runtime.run_blocking(
      [&ctx, dest] { return Json(display_path(run_restore(ctx.state, dest))); });
}

}  // namespace brisvale::backup
