// The platform on Linux and the other Unix systems: poll() waits for the
// input and for a pipe that carries the notice. WebAssembly takes the rest of
// this file as it is.
#ifndef _WIN32

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/platform.h"

namespace platform {

namespace {

// Large blocks are aligned to, and asked to be backed by, huge pages: a
// table's probes hit random lines, and small pages would miss the TLB on most
// of them.
constexpr uint64_t HUGE_PAGE = uint64_t(2) << 20;

#ifndef __EMSCRIPTEN__
// Waits for one of the descriptors to be readable, or without waiting for a
// timeout of 0; false on an error other than an interruption.
bool wait_readable(pollfd* descriptors, int count, int timeout) {
  for (;;) {
    if (poll(descriptors, nfds_t(count), timeout) >= 0) return true;
    if (errno != EINTR) return false;
  }
}
#endif

}  // namespace

void use_binary_standard_streams() {}

bool is_terminal(int descriptor) { return isatty(descriptor) == 1; }

struct InterruptCaught::Saved {
  struct sigaction interrupt = {}, pipe = {};
};

InterruptCaught::InterruptCaught(void (*handler)(int)) : saved_(new Saved) {
  // Without SA_RESTART a read of the input that waits is cut short too.
  struct sigaction on_interrupt = {}, ignore = {};
  on_interrupt.sa_handler = handler;
  sigemptyset(&on_interrupt.sa_mask);
  sigaction(SIGINT, &on_interrupt, &saved_->interrupt);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved_->pipe);
}

InterruptCaught::~InterruptCaught() {
  sigaction(SIGINT, &saved_->interrupt, nullptr);
  sigaction(SIGPIPE, &saved_->pipe, nullptr);
}

void* allocate_aligned(uint64_t bytes, uint64_t alignment) {
  // Beyond what a pointer addresses (a 32-bit system) there is no such block,
  // rather than one of the size's low bits.
  if (bytes > std::numeric_limits<size_t>::max()) return nullptr;
  if (bytes < HUGE_PAGE) return std::aligned_alloc(alignment, bytes);
  void* block = std::aligned_alloc(HUGE_PAGE, bytes);
#ifdef MADV_HUGEPAGE
  if (block) madvise(block, bytes, MADV_HUGEPAGE);
#endif
  return block;
}

void free_aligned(void* block) { std::free(block); }

// WebAssembly has no descriptor to wait for: its input channel is the
// page's (emscripten.cpp).
#ifndef __EMSCRIPTEN__
struct InputChannel::State {
  int input;
  // The notice is a byte in a pipe, which poll() waits for beside the input.
  // Non-blocking: a full pipe already holds a notice, and take_notice()
  // reads until it is empty.
  int notice[2];
};

InputChannel::InputChannel(int descriptor) : state_(new State{descriptor, {-1, -1}}) {
  if (pipe2(state_->notice, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
}

InputChannel::~InputChannel() {
  close(state_->notice[0]);
  close(state_->notice[1]);
}

Got InputChannel::read(std::string& text, Wait wait) {
  pollfd descriptors[2] = {{state_->input, POLLIN, 0}, {state_->notice[0], POLLIN, 0}};
  if (wait != Wait::FOR_INPUT) {
    // A failed poll leaves the read to say what is wrong.
    const bool polled = wait_readable(descriptors, wait == Wait::NO ? 1 : 2, wait == Wait::NO ? 0 : -1);
    if (polled && !descriptors[0].revents) return descriptors[1].revents ? Got::NOTICE : Got::NOTHING;
  }
  char chunk[4096];
  ssize_t n;
  do n = ::read(state_->input, chunk, sizeof chunk);
  while (n < 0 && errno == EINTR);
  if (n <= 0) return Got::ENDED;
  text.append(chunk, size_t(n));
  return Got::DATA;
}

void InputChannel::notify() {
  const char byte = 1;
  while (write(state_->notice[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

bool InputChannel::take_notice() {
  pollfd notice{state_->notice[0], POLLIN, 0};
  if (!wait_readable(&notice, 1, 0) || !notice.revents) return false;
  char bytes[64];
  while (::read(state_->notice[0], bytes, sizeof bytes) > 0) {
  }
  return true;
}
#endif

RegularFile::RegularFile(const std::filesystem::path& file)
    : handle_(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
  struct stat status;
  if (handle_ >= 0 && fstat(int(handle_), &status) == 0) {
    regular_ = S_ISREG(status.st_mode);
    size_ = regular_ ? uint64_t(status.st_size) : 0;
  }
}

RegularFile::~RegularFile() {
  if (handle_ >= 0) close(int(handle_));
}

bool RegularFile::opened() const { return handle_ >= 0; }

bool RegularFile::read(uint64_t at, uint8_t* to, uint64_t count) const {
  while (count > 0) {
    // At most what one read can report, which a 32-bit size_t also holds.
    const ssize_t n = pread(int(handle_), to, size_t(std::min<uint64_t>(count, SSIZE_MAX)), off_t(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    to += n, at += uint64_t(n), count -= uint64_t(n);
  }
  return true;
}

std::filesystem::path make_private_folder(const std::string& prefix, std::error_code& error) {
  std::string name = (std::filesystem::temp_directory_path(error) / (prefix + "XXXXXX")).string();
  if (error) return {};
  if (!mkdtemp(name.data())) {
    error = std::error_code(errno, std::generic_category());
    return {};
  }
  return name;
}

StandardStreamsSilenced::StandardStreamsSilenced() {
  std::fflush(nullptr);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  for (int i = 0; i < 2; ++i) {
    saved_[i] = dup(STDOUT_FILENO + i);
    if (null >= 0 && saved_[i] >= 0) dup2(null, STDOUT_FILENO + i);
  }
  if (null >= 0) close(null);
}

StandardStreamsSilenced::~StandardStreamsSilenced() {
  std::fflush(nullptr);
  for (int i = 0; i < 2; ++i) {
    if (saved_[i] < 0) continue;
    dup2(saved_[i], STDOUT_FILENO + i);
    close(saved_[i]);
  }
}

}  // namespace platform

#endif
