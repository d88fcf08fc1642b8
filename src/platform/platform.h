// What differs between the systems the engine runs on, behind one interface:
// posix.cpp builds it for Linux and the other Unix systems, windows.cpp for
// Windows, emscripten.cpp with posix.cpp for WebAssembly. Nothing else in
// the engine includes a system's own headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace platform {

// The descriptors of the standard streams, as the C library numbers them everywhere.
constexpr int STANDARD_INPUT = 0;
constexpr int STANDARD_ERROR = 2;

// Whether the descriptor is a terminal's, where a line may be drawn over.
bool is_terminal(int descriptor);

// Standard input and output carry the protocol's bytes as they are: lines end
// in a plain '\n' on every system.
void use_binary_standard_streams();

// Memory aligned to `alignment` (a power of two), for a large table: where the
// system can, backed by huge pages once it is that large. Null when there is
// none; released by free_aligned().
void* allocate_aligned(uint64_t bytes, uint64_t alignment);
void free_aligned(void* block);

// How a read of the input may wait.
enum class Wait {
  NO,                  // takes what is there already
  FOR_INPUT,           // until there is input, or it ends
  FOR_INPUT_OR_NOTICE  // as FOR_INPUT, or until a notice is given
};
// What a read of the input found.
enum class Got { DATA, ENDED, NOTICE, NOTHING };

// The bytes of one input (a descriptor of the C library's, not owned), read
// as they come, and a notice that any thread may give to end a wait for them.
// A notice given before the wait is not lost.
class InputChannel {
 public:
  explicit InputChannel(int descriptor);
  ~InputChannel();
  InputChannel(const InputChannel&) = delete;
  InputChannel& operator=(const InputChannel&) = delete;

  // Appends the bytes there are to `text` (DATA), or says that the input has
  // ended or failed (ENDED), that a notice is pending (NOTICE, under
  // FOR_INPUT_OR_NOTICE) or that nothing is there yet (NOTHING, under NO).
  // Input that is there goes before a notice.
  Got read(std::string& text, Wait wait);

  void notify();
  // Whether a notice was pending; it is forgotten.
  bool take_notice();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A long computation's regular pause, which a search makes every few hundred
// nodes: where the engine's threads take turns on one (WebAssembly without
// threads), now and then the others' turn and the input's; elsewhere nothing.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
void take_turns();
#else
inline void take_turns() {}
#endif

// A file opened to be read at any offset, and only when it is a regular file:
// a named pipe is opened without waiting for a writer, and then refused.
class RegularFile {
 public:
  explicit RegularFile(const std::filesystem::path& file);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // The entry could be opened at all.
  bool opened() const;
  bool regular() const { return regular_; }
  uint64_t size() const { return size_; }
  // The `count` bytes at `at` into `to`; false when the file ends first or
  // cannot be read.
  bool read(uint64_t at, uint8_t* to, uint64_t count) const;

 private:
  intptr_t handle_;
  bool regular_ = false;
  uint64_t size_ = 0;
};

// A new folder of the user's alone in the system's temporary folder, its name
// starting with `prefix`; empty, with `error` set, when none could be made.
std::filesystem::path make_private_folder(const std::string& prefix, std::error_code& error);

// While it lives, the interrupt a user gives (control-C) calls `handler`, a
// function that may only set a flag, and a closed output pipe is told as a
// failed write rather than ending the program. A read that waits is cut short
// by the interrupt too.
class InterruptCaught {
 public:
  explicit InterruptCaught(void (*handler)(int));
  ~InterruptCaught();
  InterruptCaught(const InterruptCaught&) = delete;
  InterruptCaught& operator=(const InterruptCaught&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Keeps what a library writes to standard output and error away from them
// while it lives: written instead to the system's null device.
class StandardStreamsSilenced {
 public:
  StandardStreamsSilenced();
  ~StandardStreamsSilenced();
  StandardStreamsSilenced(const StandardStreamsSilenced&) = delete;
  StandardStreamsSilenced& operator=(const StandardStreamsSilenced&) = delete;

 private:
  int saved_[2];
};

}  // namespace platform
