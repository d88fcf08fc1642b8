// The program's command line: help, version, and arguments it does not know.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "front/engine_command.h"

namespace {

struct ProgramRun {
  std::string out;
  std::string err;
  int status;  // exit status, or -1 when the program did not exit normally
};

std::string temp_file(const std::string& content) {
  char path[] = "/tmp/kelvarin_cli_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "";
  if (!content.empty() && write(fd, content.data(), content.size()) != ssize_t(content.size())) path[0] = '\0';
  close(fd);
  return path;
}

std::string read_and_remove(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  unlink(path.c_str());
  return text.str();
}

// Runs the program with these arguments and `input` on standard input; its
// two output streams go to files, so neither can fill up and block it.
ProgramRun run_program(const std::vector<std::string>& args, const std::string& input = "") {
  const std::string in = temp_file(input), out = temp_file(""), err = temp_file("");
  if (in.empty() || out.empty() || err.empty()) return {"", "", -1};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(open(in.c_str(), O_RDONLY), 0);
    dup2(open(out.c_str(), O_WRONLY), 1);
    dup2(open(err.c_str(), O_WRONLY), 2);
    const std::vector<std::string> command = engine_command();
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  unlink(in.c_str());
  return {read_and_remove(out), read_and_remove(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(CommandLine, VersionIsTheNameTheUciReplyGives) {
  const ProgramRun version = run_program({"--version"});
  EXPECT_EQ(version.status, 0);
  // The project version, which the build hands the program as it hands it to the tests.
  EXPECT_EQ(version.out, "Kelvarin " KELVARIN_VERSION "\n");
  EXPECT_EQ(version.err, "");

  const ProgramRun uci = run_program({}, "uci\n");
  EXPECT_EQ(uci.status, 0);
  EXPECT_EQ(uci.out.substr(0, uci.out.find('\n') + 1), "id name " + version.out);
}

TEST(CommandLine, HelpNamesTheProtocolAndEveryMode) {
  const ProgramRun help = run_program({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* word : {"UCI", "standard input", "bench", "perft", "--help", "--version"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;

  const ProgramRun short_help = run_program({"-h"});
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, help.out);
}

// A mistyped mode must not fall back to the command loop, which would wait for a GUI.
TEST(CommandLine, AnythingElseIsOneErrorLineAndStatusTwo) {
  const std::vector<std::vector<std::string>> command_lines = {
      {"x"}, {"Bench"}, {"--verbose"}, {"-v"}, {""}, {"bench", "perft"}, {"--help", "x"}, {"perft", "3"},
  };
  for (const std::vector<std::string>& args : command_lines) {
    const std::string shown = args.size() == 1 ? "'" + args[0] + "'" : "two arguments";
    const ProgramRun run = run_program(args, "uci\n");
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    ASSERT_FALSE(run.err.empty()) << shown;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << ": " << run.err;
    EXPECT_EQ(run.err.rfind("kelvarin: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    if (args.size() == 1) {
      EXPECT_NE(run.err.find(shown), std::string::npos) << run.err;
    }
  }
}

}  // namespace
