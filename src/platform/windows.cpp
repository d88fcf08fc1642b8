// The platform on Windows: a thread reads the input, which Windows cannot
// wait for together with anything else, and hands it to the reading thread
// under a lock; the notice is a flag under the same lock.
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <mutex>
#include <random>
#include <thread>

#include "platform/platform.h"

namespace platform {

namespace {

// What the reader thread holds before it waits for the loop to take it: a
// flood of input waits in the pipe, not in memory.
constexpr size_t MAX_UNTAKEN_BYTES = size_t(1) << 20;

}  // namespace

void use_binary_standard_streams() {
  for (int descriptor = STANDARD_INPUT; descriptor <= STANDARD_ERROR; ++descriptor) _setmode(descriptor, _O_BINARY);
}

bool is_terminal(int descriptor) { return _isatty(descriptor) != 0; }

// Windows has no broken-pipe signal: a write to a closed pipe fails.
struct InterruptCaught::Saved {
  void (*interrupt)(int);
};

InterruptCaught::InterruptCaught(void (*handler)(int)) : saved_(new Saved{std::signal(SIGINT, handler)}) {}

InterruptCaught::~InterruptCaught() { std::signal(SIGINT, saved_->interrupt); }

void* allocate_aligned(uint64_t bytes, uint64_t alignment) {
  // Beyond what a pointer addresses there is no such block, rather than one of the size's low bits.
  if (bytes > std::numeric_limits<size_t>::max()) return nullptr;
  // Huge pages need a privilege that users do not have: ordinary pages.
  return _aligned_malloc(size_t(bytes), size_t(alignment));
}

void free_aligned(void* block) { _aligned_free(block); }

// Shared with the reader thread, which outlives the channel while it waits
// in a read that cannot be cancelled; the process's end stops it.
struct InputChannel::State {
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::string bytes;  // read and not yet taken
    bool ended = false;
    bool notice = false;
  };
  HANDLE input;
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  bool reading = false;  // the reader thread has been started

  static void read_all(HANDLE input, std::shared_ptr<Shared> shared) {
    char chunk[4096];
    for (;;) {
      DWORD n = 0;
      const bool got = ReadFile(input, chunk, sizeof chunk, &n, nullptr) && n > 0;
      std::unique_lock lock(shared->mutex);
      if (!got) {
        shared->ended = true;
        shared->changed.notify_all();
        return;
      }
      shared->bytes.append(chunk, n);
      shared->changed.notify_all();
      shared->changed.wait(lock, [&] { return shared->bytes.size() < MAX_UNTAKEN_BYTES; });
    }
  }
};

InputChannel::InputChannel(int descriptor)
    : state_(new State{reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))}) {}

InputChannel::~InputChannel() = default;

Got InputChannel::read(std::string& text, Wait wait) {
  State::Shared& shared = *state_->shared;
  // Started at the first read: a channel that is never read takes nothing
  // from its input.
  if (!state_->reading) {
    state_->reading = true;
    std::thread(State::read_all, state_->input, state_->shared).detach();
  }
  std::unique_lock lock(shared.mutex);
  if (wait != Wait::NO)
    shared.changed.wait(lock, [&] {
      return !shared.bytes.empty() || shared.ended || (wait == Wait::FOR_INPUT_OR_NOTICE && shared.notice);
    });
  if (!shared.bytes.empty()) {
    text += shared.bytes;
    shared.bytes.clear();
    shared.changed.notify_all();
    return Got::DATA;
  }
  if (shared.ended) return Got::ENDED;
  return wait == Wait::FOR_INPUT_OR_NOTICE && shared.notice ? Got::NOTICE : Got::NOTHING;
}

void InputChannel::notify() {
  State::Shared& shared = *state_->shared;
  std::lock_guard lock(shared.mutex);
  shared.notice = true;
  shared.changed.notify_all();
}

bool InputChannel::take_notice() {
  State::Shared& shared = *state_->shared;
  std::lock_guard lock(shared.mutex);
  const bool given = shared.notice;
  shared.notice = false;
  return given;
}

RegularFile::RegularFile(const std::filesystem::path& file)
    : handle_(reinterpret_cast<intptr_t>(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER size;
  if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size)) {
    regular_ = true;
    size_ = uint64_t(size.QuadPart);
  }
}

RegularFile::~RegularFile() {
  if (opened()) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

bool RegularFile::opened() const { return reinterpret_cast<HANDLE>(handle_) != INVALID_HANDLE_VALUE; }

bool RegularFile::read(uint64_t at, uint8_t* to, uint64_t count) const {
  while (count > 0) {
    OVERLAPPED where{};
    where.Offset = DWORD(at);
    where.OffsetHigh = DWORD(at >> 32);
    DWORD n = 0;
    const DWORD asked = DWORD(std::min<uint64_t>(count, uint64_t(1) << 30));
    if (!ReadFile(reinterpret_cast<HANDLE>(handle_), to, asked, &n, &where) || n == 0) return false;
    to += n, at += n, count -= n;
  }
  return true;
}

char folder_list_separator() { return ';'; }

std::filesystem::path path_of_text(const std::string& text) {
  // Longer than the system's own counts reach: no file's.
  if (text.size() > size_t(std::numeric_limits<int>::max())) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

std::string text_of_path(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.size() > size_t(std::numeric_limits<int>::max())) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), length, nullptr, nullptr);
  return text;
}

void link_file(const std::filesystem::path& file, const std::filesystem::path& link, std::error_code& error) {
  error.clear();
  if (CreateHardLinkW(link.c_str(), file.c_str(), nullptr)) return;
  // Across volumes; without the privilege only where the user turned on Windows' developer mode.
  constexpr DWORD UNPRIVILEGED = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (CreateSymbolicLinkW(link.c_str(), file.c_str(), UNPRIVILEGED)) return;
  error = std::error_code(int(GetLastError()), std::system_category());
}

std::filesystem::path make_private_folder(const std::string& prefix, std::error_code& error) {
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return {};
  // The user's own temporary folder is private already; a random name keeps
  // two engines apart.
  std::random_device seed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder = temporary / (prefix + std::to_string(seed()));
    if (std::filesystem::create_directory(folder, error)) return folder;
    if (error) return {};
  }
  error = std::make_error_code(std::errc::file_exists);
  return {};
}

StandardStreamsSilenced::StandardStreamsSilenced() {
  std::fflush(nullptr);
  const int null = _open("NUL", _O_WRONLY);
  for (int i = 0; i < 2; ++i) {
    saved_[i] = _dup(1 + i);
    if (null >= 0 && saved_[i] >= 0) _dup2(null, 1 + i);
  }
  if (null >= 0) _close(null);
}

StandardStreamsSilenced::~StandardStreamsSilenced() {
  std::fflush(nullptr);
  for (int i = 0; i < 2; ++i) {
    if (saved_[i] < 0) continue;
    _dup2(saved_[i], 1 + i);
    _close(saved_[i]);
  }
}

}  // namespace platform

#endif
