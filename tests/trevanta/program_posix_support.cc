// The POSIX side of the test support: zip archives through libzip, and the
// converter run as the built program in a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "program_support.h"

namespace testing_support {

namespace fs = std::filesystem;

void writeZip(const fs::path& path, const ZipEntries& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());
  for (const auto& [name, content] : entries) {
    if (!name.empty() && name.back() == '/') {
      zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("cannot add " + name);
    }
  }
  if (zip_close(archive) < 0) throw std::runtime_error("cannot write " + path.string());
}

void markSymbolicLink(const fs::path& path, const std::string& name) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), 0, &error);
  if (archive == nullptr) throw std::runtime_error("cannot open " + path.string());
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  constexpr zip_uint32_t kLink = 0120777;  // a symbolic link's file mode
  if (index < 0 ||
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       kLink << 16) < 0 ||
      zip_close(archive) < 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot mark " + name);
  }
}

ZipEntries readZip(const fs::path& path) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) throw std::runtime_error("cannot open " + path.string());
  ZipEntries entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    std::string name = zip_get_name(archive, index, 0);
    std::string content;
    if (zip_file_t* file = zip_fopen_index(archive, index, 0)) {
      char chunk[4096];
      zip_int64_t got;
      while ((got = zip_fread(file, chunk, sizeof chunk)) > 0) {
        content.append(chunk, static_cast<size_t>(got));
      }
      zip_fclose(file);
    }
    entries.emplace_back(std::move(name), std::move(content));
  }
  zip_discard(archive);
  return entries;
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const fs::path& cwd, const std::string& input) {
  ScratchDir io;
  const fs::path inPath = io.path() / "stdin";
  const fs::path outPath = io.path() / "stdout";
  writeFile(inPath, input);

  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  ProgramResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = readFile(outPath);
  return result;
}

ProgramResult runConverter(const std::vector<std::string>& args, const fs::path& cwd,
                           const std::string& input) {
  return runProgram(TREVANTA_EXE, args, cwd, input);
}

void expectWellFormedXml(const fs::path& file) {
  std::string xmllint;
  std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string folder; xmllint.empty() && std::getline(folders, folder, ':');) {
    if (fs::is_regular_file(fs::path(folder) / "xmllint")) xmllint = folder + "/xmllint";
  }
  ASSERT_FALSE(xmllint.empty()) << "xmllint is missing (scripts/setup.sh installs it)";
  EXPECT_EQ(runProgram(xmllint, {"--noout", file.filename().string()}, file.parent_path()).status,
            0)
      << file;
}

}  // namespace testing_support
