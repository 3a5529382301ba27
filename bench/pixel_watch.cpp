// Watches the X screen from outside a program: starts the program, grabs the screen every few
// milliseconds and prints how long after the exec the pixels reached the look they then kept.
// A frame counts as a change when more than a few pixels differ from the last changed frame,
// so a blinking caret does not keep the start open; the screen counts as settled once no change
// has come for the quiet time. Ends the program (SIGTERM) before printing.
// Usage: pixel_watch <quiet ms> <limit ms> <program> [arguments...]
// Prints: "settled <ms>" on stdout, or "unsettled" and exits 1 when the limit passes first.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A caret or a focus ring's blink stays below this; anything a person would call a change of
// the screen (text drawn, a font swapped, a box laid out) is far above it.
constexpr std::size_t kChangedPixels = 200;

class Grabber {
 public:
  Grabber() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr || !XShmQueryExtension(display_)) {
      std::fprintf(stderr, "pixel_watch: no X display with shared memory\n");
      std::exit(2);
    }
    const int screen = DefaultScreen(display_);
    root_ = RootWindow(display_, screen);
    width_ = DisplayWidth(display_, screen);
    height_ = DisplayHeight(display_, screen);
    image_ = XShmCreateImage(display_, DefaultVisual(display_, screen),
                             DefaultDepth(display_, screen), ZPixmap, nullptr, &shm_, width_,
                             height_);
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height_,
                        IPC_CREAT | 0600);
    shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    shm_.readOnly = False;
    XShmAttach(display_, &shm_);
    XSync(display_, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
  }
  ~Grabber() {
    XShmDetach(display_, &shm_);
    shmdt(shm_.shmaddr);
    XCloseDisplay(display_);
  }
  // The current screen, 32 bits a pixel.
  const std::uint32_t* grab() {
    XShmGetImage(display_, root_, image_, 0, 0, AllPlanes);
    return reinterpret_cast<const std::uint32_t*>(image_->data);
  }
  std::size_t pixels() const {
    return static_cast<std::size_t>(image_->bytes_per_line / 4) * static_cast<std::size_t>(height_);
  }

 private:
  Display* display_;
  Window root_;
  int width_, height_;
  XImage* image_;
  XShmSegmentInfo shm_{};
};

std::size_t differing(const std::uint32_t* a, const std::uint32_t* b, std::size_t n,
                      std::size_t enough) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i] && ++count > enough) break;
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <quiet ms> <limit ms> <program> [arguments...]\n", argv[0]);
    return 2;
  }
  const auto quiet = std::chrono::milliseconds(std::atoi(argv[1]));
  const auto limit = std::chrono::milliseconds(std::atoi(argv[2]));
  Grabber screen;
  const std::size_t n = screen.pixels();
  std::vector<std::uint32_t> last(screen.grab(), screen.grab() + n);  // the screen before

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[3], argv + 3);
    std::perror("pixel_watch: exec");
    _exit(127);
  }
  Clock::time_point changed{};  // none yet: the program has drawn nothing so far
  bool settled = false;
  for (;;) {
    const auto now = Clock::now();
    const std::uint32_t* frame = screen.grab();
    if (differing(frame, last.data(), n, kChangedPixels) > kChangedPixels) {
      std::memcpy(last.data(), frame, n * sizeof(std::uint32_t));
      changed = now;
    }
    if (changed != Clock::time_point{} && now - changed >= quiet) {
      settled = true;
      break;
    }
    if (now - start > limit) break;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      std::fprintf(stderr, "pixel_watch: the program ended before the screen settled\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  if (!settled) {
    std::printf("unsettled\n");
    return 1;
  }
  std::printf("settled %.1f\n",
              std::chrono::duration<double, std::milli>(changed - start).count());
  return 0;
}
