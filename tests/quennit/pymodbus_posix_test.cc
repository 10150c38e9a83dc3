// One run of the program itself against the Modbus/TCP server of another
// stack (pymodbus in the system's Python), so the requests meet a real
// implementation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quennit/run_support.h"

namespace quennit::testing {
namespace {

namespace fs = std::filesystem;

// The import probe and the server both use this interpreter, so the probe answers for the Python
// that the server gets.
constexpr const char* kPython = "/usr/bin/python3";

// The pymodbus server script, started through a pipe; stopped at the end.
class PymodbusServer {
 public:
  // Registers go to the script as address=value in decimal, so 0x0C00 at 24816 becomes 24816=3072.
  // The script answers on its standard output with its port and process id.
  explicit PymodbusServer(const std::map<int, uint16_t>& image) {
    // exec puts Python in the place of the shell, so the process that pclose waits for is the
    // server itself.
    std::string command =
        std::string("exec ") + kPython + " " + TEST_SOURCE_DIR + "/quennit/pymodbus_server.py";
    for (const auto& [address, value] : image) {
      command += " " + std::to_string(address) + "=" + std::to_string(value);
    }
    pipe_ = ::popen(command.c_str(), "r");
    if (pipe_ == nullptr) return;
    // This blocks until the script has written both numbers or ended. With fewer than two the port
    // is 0, which the test takes as a failed start.
    if (std::fscanf(pipe_, "%d %d", &port_, &pid_) != 2) port_ = 0;
  }
  ~PymodbusServer() {
    // The signal must come first, because pclose waits for the process to end. The check matters
    // too: kill with pid 0 would signal the test's own process group.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
    if (pipe_ != nullptr) ::pclose(pipe_);
  }
  int port() const { return port_; }

 private:
  std::FILE* pipe_ = nullptr;
  int port_ = 0;
  int pid_ = 0;
};

std::string readFile(const fs::path& path) {
  // Binary mode leaves the CR LF line ends as written, for crlfLines to split. A file that does
  // not open gives an empty string.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(PymodbusTest, ProgramAgainstAnotherModbusStack) {
  const std::string probe = std::string(kPython) + " -c 'import pymodbus' >/dev/null 2>&1";
  // scripts/setup.sh installs pymodbus and the modules its server imports, so a
  // missing one is a broken set-up, never a reason to pass without the server.
  ASSERT_EQ(std::system(probe.c_str()), 0)
      << kPython << " cannot import pymodbus: run scripts/setup.sh";

  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path folder =
      fs::temp_directory_path() / ("quennit_pymodbus_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  int status = -1;
  {
    // The inner block stops the server as soon as the program has ended, before its output is
    // judged.
    PymodbusServer server(proxyImage());
    ASSERT_GT(server.port(), 0) << "the pymodbus server did not start";
    // The shell changes folder first, so the program's files land there. With /dev/null as input,
    // a prompt would meet the end of input instead of hanging the test.
    const std::string command = "cd '" + folder.string() + "' && '" + QUENNIT_EXE +
                                "' 127.0.0.1:" + std::to_string(server.port()) +
                                " </dev/null >console.txt 2>&1";
    status = std::system(command.c_str());
  }
  // Both outputs are in memory before the folder is removed, so a failed check below does not
  // leave it behind.
  const std::vector<std::string> console = crlfLines(readFile(folder / "console.txt"));
  const std::vector<std::string> conf =
      crlfLines(readFile(folder / (std::string(kBase) + "_Partial_Restore.hvx6")));
  fs::remove_all(folder);

  // std::system returns a wait status here, so the exit code may be taken from it only after a
  // normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> expected = {"   objectString[0] = Schneider-Electric",
                                             "   objectString[1] = TCSEGDB23F24Fx",
                                             "   objectString[2] = V2.1", "Modbus Plus Node = 12"};
  ASSERT_GE(console.size(), 7u + expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(console[7 + i], expected[i]);
  EXPECT_NE(std::find(console.begin(), console.end(), "IP Address = 192.168. 10. 55"),
            console.end());
  // The image sets nothing for node 64, so its registers read as zero: offset 0 is shown as
  // address 1, with length 0.
  EXPECT_EQ(console.back(), " Specific Data Input Node[64] = %M       1, length =  0, BIN");
  EXPECT_EQ(entryOf(conf, "[6x:255:23303]", 14), "400");
  EXPECT_EQ(entryOf(conf, "[6x:255:23306]", 2), "5");
  EXPECT_EQ(entryOf(conf, "[6x:255:22002]", 16), "x0C05");
  ASSERT_FALSE(conf.empty());
  EXPECT_EQ(conf.back(), "[End]");
}

}  // namespace
}  // namespace quennit::testing
