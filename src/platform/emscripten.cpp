// The platform in WebAssembly (emscripten), beside posix.cpp, which gives it
// the rest. A page has no standard input: the lines the page (or node) hands
// to the module's send() are copied into one buffer here, which the input
// channel reads. In the build without threads, the engine's threads take
// turns on the one thread there is, as fibers, and the command loop's wait
// for input lets the page's messages in.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/platform.h"

#ifndef __EMSCRIPTEN_PTHREADS__
#include <emscripten/fiber.h>
#include <pthread.h>

#include <cstdlib>
#include <memory>
#include <vector>
#endif

namespace platform {

namespace {

// What the page has sent and not yet read. The module has one input, which
// may arrive before the engine's channel exists, so it lives for the program.
struct PageInput {
  std::mutex mutex;
  std::condition_variable changed;
  std::string bytes;
  bool ended = false;
  bool notice = false;
};

PageInput& page_input() {
  static PageInput input;
  return input;
}

}  // namespace

}  // namespace platform

#ifndef __EMSCRIPTEN_PTHREADS__

namespace {

// The threads that take turns: each a fiber with its own C stack and the
// stack Asyncify keeps its frames in while it waits. A thread runs until it
// waits for a condition, for a thread to end or for input, or until its
// search gives the others their turn.
struct GreenThread {
  emscripten_fiber_t fiber;
  void* (*start)(void*) = nullptr;
  void* argument = nullptr;
  std::unique_ptr<char[]> c_stack, frames;
  const void* waiting_for = nullptr;  // a condition variable or a thread, until it is told
  bool ended = false;
};

constexpr size_t C_STACK_BYTES = size_t(4) << 20;
constexpr size_t FRAME_BYTES = size_t(1) << 20;
// How long a search runs between its looks at the input: stop answers
// within this, and each look lets the page's messages in.
constexpr double TURN_MILLISECONDS = 20;

// The program's threads, the first the one that runs main(): like a
// process's threads, they are the program's.
struct Turns {
  GreenThread main_thread;
  std::vector<GreenThread*> threads{&main_thread};
  GreenThread* current = &main_thread;
  bool main_fiber_made = false;
  double last_turn = 0;

  // Runs the next thread after this one that is not waiting, if there is one.
  bool run_another() {
    const size_t count = threads.size();
    size_t at = 0;
    while (threads[at] != current) ++at;
    for (size_t step = 1; step < count; ++step) {
      GreenThread* next = threads[(at + step) % count];
      if (next->ended || next->waiting_for) continue;
      GreenThread* previous = current;
      current = next;
      emscripten_fiber_swap(&previous->fiber, &next->fiber);
      return true;
    }
    return false;
  }

  bool another_can_run() const {
    for (const GreenThread* t : threads)
      if (t != current && !t->ended && !t->waiting_for) return true;
    return false;
  }

  // Waits, running the others, until `waiting_for` is told.
  void wait_for(const void* what) {
    current->waiting_for = what;
    while (current->waiting_for) {
      // Every thread waiting would be a deadlock: the engine has none.
      if (!run_another()) std::abort();
    }
  }

  void tell(const void* what) {
    for (GreenThread* t : threads)
      if (t->waiting_for == what) t->waiting_for = nullptr;
  }
};

Turns& turns() {
  static Turns all;
  return all;
}

void run_green_thread(void* argument) {
  auto* thread = static_cast<GreenThread*>(argument);
  thread->start(thread->argument);
  thread->ended = true;
  turns().tell(thread);
  // A fiber never returns from its entry: it is left for good.
  turns().run_another();
  std::abort();
}

// One turn of the browser's or node's event loop, in which the page's
// messages are handled; or, with `until_input`, the wait for the next one.
// A message channel's turn is not held back as a nested setTimeout is.
EM_ASYNC_JS(void, let_messages_in, (int until_input), {
  await new Promise(resolve => {
    if (until_input) {
      Module['kelvarinWake'] = resolve;
    } else if (typeof setImmediate === 'function') {
      setImmediate(resolve);
    } else {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    }
  });
});

}  // namespace

// libc++'s threads, condition variables and joins, over the turns. Without
// threads its mutexes do nothing, which is right here: a thread only gives up
// its turn while waiting for a condition or at a search's look at the input,
// holding no lock.
extern "C" {

int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t*, void* (*start)(void*), void* argument) {
  Turns& all = turns();
  if (!all.main_fiber_made) {
    all.main_thread.frames.reset(new char[FRAME_BYTES]);
    emscripten_fiber_init_from_current_context(&all.main_thread.fiber, all.main_thread.frames.get(), FRAME_BYTES);
    all.main_fiber_made = true;
  }
  auto* made = new GreenThread;
  made->start = start;
  made->argument = argument;
  made->c_stack.reset(new char[C_STACK_BYTES]);
  made->frames.reset(new char[FRAME_BYTES]);
  emscripten_fiber_init(&made->fiber, run_green_thread, made, made->c_stack.get(), C_STACK_BYTES, made->frames.get(),
                        FRAME_BYTES);
  all.threads.push_back(made);
  *thread = reinterpret_cast<pthread_t>(made);
  return 0;
}

int __wrap_pthread_join(pthread_t thread, void** result) {
  auto* joined = reinterpret_cast<GreenThread*>(thread);
  Turns& all = turns();
  if (!joined->ended) all.wait_for(joined);
  if (result) *result = nullptr;
  std::erase(all.threads, joined);
  delete joined;
  return 0;
}

int __wrap_pthread_detach(pthread_t) { return 0; }


int __wrap_pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t*) {
  turns().wait_for(condition);
  return 0;
}

int __wrap_pthread_cond_signal(pthread_cond_t* condition) {
  turns().tell(condition);
  return 0;
}

int __wrap_pthread_cond_broadcast(pthread_cond_t* condition) {
  turns().tell(condition);
  return 0;
}

}  // extern "C"

#endif

extern "C" {

// Called by the module's send() and endInput(), on the page's side.
EMSCRIPTEN_KEEPALIVE void kelvarin_input(const char* bytes, int size) {
  platform::PageInput& input = platform::page_input();
  {
    std::lock_guard lock(input.mutex);
    input.bytes.append(bytes, size_t(size));
  }
  input.changed.notify_all();
}

EMSCRIPTEN_KEEPALIVE void kelvarin_input_end() {
  platform::PageInput& input = platform::page_input();
  {
    std::lock_guard lock(input.mutex);
    input.ended = true;
  }
  input.changed.notify_all();
}

}  // extern "C"

namespace platform {

#ifndef __EMSCRIPTEN_PTHREADS__
void take_turns() {
  Turns& all = turns();
  const double now = emscripten_get_now();
  if (now - all.last_turn < TURN_MILLISECONDS) return;
  all.last_turn = now;
  all.run_another();
}
#endif

struct InputChannel::State {
  PageInput& input;
};

InputChannel::InputChannel(int) : state_(new State{page_input()}) {}

InputChannel::~InputChannel() = default;

Got InputChannel::read(std::string& text, Wait wait) {
  PageInput& input = state_->input;
  std::unique_lock lock(input.mutex);
  for (;;) {
    if (!input.bytes.empty()) {
      text += input.bytes;
      input.bytes.clear();
      return Got::DATA;
    }
    if (input.ended) return Got::ENDED;
    if (wait == Wait::NO) return Got::NOTHING;
    if (wait == Wait::FOR_INPUT_OR_NOTICE && input.notice) return Got::NOTICE;
#ifdef __EMSCRIPTEN_PTHREADS__
    input.changed.wait(lock);
#else
    // The page's messages come in only between turns of its event loop: one
    // turn, then the other threads' turn; or, with nothing else to run, the
    // wait for a message.
    if (!turns().another_can_run()) {
      let_messages_in(1);
    } else {
      let_messages_in(0);
      if (input.bytes.empty() && !input.ended && !input.notice) turns().run_another();
    }
#endif
  }
}

void InputChannel::notify() {
  PageInput& input = state_->input;
  {
    std::lock_guard lock(input.mutex);
    input.notice = true;
  }
  input.changed.notify_all();
}

bool InputChannel::take_notice() {
  PageInput& input = state_->input;
  std::lock_guard lock(input.mutex);
  const bool given = input.notice;
  input.notice = false;
  return given;
}

}  // namespace platform

#endif
