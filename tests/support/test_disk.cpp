#include "support/test_disk.h"

#include <stdlib.h>
#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test {

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quendar-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary directory");
  Path = pattern;
}

bool TemporaryDirectory::MakeReadOnly() {
  if (mount(Path.c_str(), Path.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  Mounted = true;
  return mount(nullptr, Path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool TemporaryDirectory::MakeSmall(std::size_t size) {
  const std::string options = "size=" + std::to_string(size);
  if (mount("quendar-test", Path.c_str(), "tmpfs", 0, options.c_str()) != 0) return false;
  Mounted = true;
  return true;
}

TemporaryDirectory::~TemporaryDirectory() {
  if (Mounted) umount2(Path.c_str(), MNT_DETACH);
  std::error_code ignored;
  std::filesystem::remove_all(Path, ignored);
}

void TestDisk::Put(const std::string& name, const std::string& bytes) const {
  std::ofstream(Directory.Path + "/" + name, std::ios::binary) << bytes;
}

std::string TestDisk::Get(const std::string& name) const {
  std::ifstream in(Directory.Path + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestDisk::Has(const std::string& name) const { return std::filesystem::exists(Directory.Path + "/" + name); }

std::vector<std::string> TestDisk::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(Directory.Path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test
