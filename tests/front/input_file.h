// A file of the test's own text opened as the input a UciInput reads: read
// to its end, then ended, as a GUI's pipe is once the GUI has written it all
// and closed it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#ifndef O_BINARY
#define O_BINARY 0
#endif

class InputFile {
 public:
  explicit InputFile(const std::string& text) {
    static int made = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("kelvarin-input-" + std::to_string(getpid()) + "-" + std::to_string(made++));
    std::ofstream(path_, std::ios::binary) << text;
    descriptor_ = open(path_.string().c_str(), O_RDONLY | O_BINARY);
    if (descriptor_ < 0) throw std::runtime_error("open " + path_.string());
  }
  ~InputFile() {
    close(descriptor_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int descriptor() const { return descriptor_; }

 private:
  std::filesystem::path path_;
  int descriptor_;
};
