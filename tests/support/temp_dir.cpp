/*
 * Makes a fresh directory the current one for each test and returns to the old one before deleting
 * it. The file helpers work in binary mode, so bytes and line ends pass unchanged.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "store/io_error.h"

namespace musik::testing {

void TempDirTest::SetUp() {
  std::string templ = (std::filesystem::temp_directory_path() / "musik-test-XXXXXX").string();
  // mkdtemp replaces the X characters in the buffer itself, so templ holds the real name
  // afterwards.
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  dir_ = templ;
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
}

void TempDirTest::TearDown() {
  std::filesystem::current_path(old_cwd_);
  std::error_code ec;
  // Tests may leave read-only folders behind; make them writable again before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The rights are added before increment descends into the folder, so the contents of a locked
    // folder are reached too.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(dir_, ec);
}

int IoCodeOf(const std::function<void()>& f) {
  try {
    // Only IoError is turned into a code; another exception passes on to the test.
    f();
  } catch (const IoError& e) {
    return e.code();
  }
  return 0;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty, without an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace musik::testing
