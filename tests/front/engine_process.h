// The real program as a child process, driven over pipes like a GUI drives it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "front/engine_command.h"

class EngineProcess {
 public:
  // With a limit, the program may use that many bytes of address space.
  explicit EngineProcess(rlim_t address_space = 0) {
    // A program that died makes writes fail instead of killing the test.
    signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> command = engine_command();
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int to_child[2], from_child[2], exec_failed[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0 || pipe2(exec_failed, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      if (address_space) {
        const rlimit limit{address_space, address_space};
        setrlimit(RLIMIT_AS, &limit);
      }
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      execvp(argv[0], argv.data());
      const char failed = 1;
      (void)!write(exec_failed[1], &failed, 1);
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    // The pipe closes unwritten at a successful exec: a program that cannot be
    // run fails the test by its name, instead of as a conversation cut short.
    close(exec_failed[1]);
    char failed;
    const bool ran = read(exec_failed[0], &failed, 1) == 0;
    close(exec_failed[0]);
    if (!ran) throw std::runtime_error("cannot run the engine " + command.front());
  }

  ~EngineProcess() {
    if (in_ >= 0) close(in_);
    close(out_);
    // Once reaped, the pid is -1, and kill(-1) would signal every process.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;

  // Writes the text in one write, as one burst of input.
  void send(const std::string& text) {
    const std::string data = text.back() == '\n' ? text : text + '\n';
    if (write(in_, data.data(), data.size()) != ssize_t(data.size())) throw std::runtime_error("write");
  }

  void close_input() {
    close(in_);
    in_ = -1;
  }

  // Lines up to and including the first that starts with `prefix`; stops
  // early (without such a line) after `timeout_ms` or at end of output.
  std::vector<std::string> read_until(const std::string& prefix, int timeout_ms = 20000) {
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      std::string line;
      if (!read_line(line, deadline)) return lines;
      lines.push_back(line);
      if (line.rfind(prefix, 0) == 0) return lines;
    }
  }

  // Waits for the program to end; its exit status, or -1 after the timeout.
  int wait_exit(int timeout_ms = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

 private:
  bool read_line(std::string& line, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      const size_t newline = buffer_.find('\n');
      if (newline != std::string::npos) {
        line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, int(left)) <= 0) return false;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, size_t(n));
    }
  }

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};
