#include "host/linux_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/cp437.h"
#include "host/dos_error.h"

namespace host {
namespace {

// DOS hands out handles from 5, after its five standard devices.
constexpr pc::FileHandle FirstHandle = 5;
constexpr unsigned TemporaryAttempts = 100;

char Folded(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameButCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

int LastError() { return DosErrorOf(errno); }

}  // namespace

LinuxFiles::~LinuxFiles() {
  for (OpenFile& file : Files)
    if (file.Fd >= 0) Forget(file);
}

std::string LinuxFiles::DiskName(std::string_view name) const {
  const std::string exact = Cp437ToUtf8(name);
  struct stat status;
  if (lstat(PathOf(exact).c_str(), &status) == 0) return exact;
  DIR* entries = opendir(Root.c_str());
  if (!entries) return exact;
  std::string found;
  while (const dirent* entry = readdir(entries)) {
    const std::string_view candidate = entry->d_name;
    if (SameButCase(candidate, exact) && (found.empty() || candidate < found)) found = candidate;
  }
  closedir(entries);
  return found.empty() ? exact : found;
}

pc::FileHandle LinuxFiles::Keep(const OpenFile& file) {
  for (std::size_t i = 0; i < Files.size(); ++i) {
    if (Files[i].Fd < 0) {
      Files[i] = file;
      return FirstHandle + static_cast<pc::FileHandle>(i);
    }
  }
  Files.push_back(file);
  return FirstHandle + static_cast<pc::FileHandle>(Files.size() - 1);
}

LinuxFiles::OpenFile* LinuxFiles::Find(pc::FileHandle handle) {
  const long index = static_cast<long>(handle) - FirstHandle;
  if (index < 0 || index >= static_cast<long>(Files.size()) || Files[index].Fd < 0) return nullptr;
  return &Files[index];
}

void LinuxFiles::Forget(OpenFile& file) {
  close(file.Fd);
  if (!file.Temporary.empty()) unlink(PathOf(file.Temporary).c_str());
  file = OpenFile{};
}

int LinuxFiles::OpenForReading(std::string_view name, pc::FileHandle& handle) {
  OpenFile file;
  file.Target = DiskName(name);
  // Non-blocking so that a FIFO of that name cannot hang the program.
  file.Fd = open(PathOf(file.Target).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file.Fd < 0) return LastError();
  handle = Keep(file);
  return pc::DosOk;
}

int LinuxFiles::CreateTemporary(const std::string& target, OpenFile& file) {
  for (unsigned attempt = 0; attempt < TemporaryAttempts; ++attempt) {
    file.Temporary = "." + target + ".quendar-" + std::to_string(getpid()) + "-" + std::to_string(++TemporaryCount);
    file.Fd = open(PathOf(file.Temporary).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (file.Fd >= 0) return pc::DosOk;
    if (errno != EEXIST) return LastError();
  }
  return pc::DosAccessDenied;
}

int LinuxFiles::OpenForWriting(std::string_view name, pc::FileHandle& handle) {
  OpenFile file;
  file.Target = DiskName(name);
  const std::string target = PathOf(file.Target);
  struct stat old;
  const bool replacing = lstat(target.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return pc::DosAccessDenied;
  // A file that could not be emptied in place cannot be replaced either.
  if (replacing && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return LastError();
  if (const int error = CreateTemporary(file.Target, file)) return error;
  if (replacing && fchmod(file.Fd, old.st_mode & 07777) != 0) {
    const int error = LastError();
    Forget(file);
    return error;
  }
  handle = Keep(file);
  return pc::DosOk;
}

int LinuxFiles::Read(pc::FileHandle handle, char* buffer, std::size_t size, std::size_t& count) {
  count = 0;
  OpenFile* file = Find(handle);
  if (!file) return pc::DosInvalidHandle;
  while (count < size) {
    const ssize_t got = read(file->Fd, buffer + count, size - count);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastError();
    if (got == 0) break;
    count += static_cast<std::size_t>(got);
  }
  return pc::DosOk;
}

int LinuxFiles::Write(pc::FileHandle handle, std::string_view bytes) {
  OpenFile* file = Find(handle);
  if (!file || file->Temporary.empty()) return pc::DosInvalidHandle;
  while (!bytes.empty()) {
    const ssize_t put = write(file->Fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return LastError();
    if (put == 0) return pc::DosDiskFull;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return pc::DosOk;
}

int LinuxFiles::Close(pc::FileHandle handle) {
  OpenFile* file = Find(handle);
  if (!file) return pc::DosInvalidHandle;
  if (file->Temporary.empty()) {
    const int result = close(file->Fd) == 0 ? pc::DosOk : LastError();
    *file = OpenFile{};
    return result;
  }
  int result = pc::DosOk;
  if (fsync(file->Fd) != 0) result = LastError();
  if (close(file->Fd) != 0 && result == pc::DosOk) result = LastError();
  file->Fd = -1;
  const std::string temporary = PathOf(file->Temporary);
  if (result == pc::DosOk && rename(temporary.c_str(), PathOf(file->Target).c_str()) != 0) result = LastError();
  if (result != pc::DosOk) unlink(temporary.c_str());
  *file = OpenFile{};
  return result;
}

void LinuxFiles::Discard(pc::FileHandle handle) {
  if (OpenFile* file = Find(handle)) Forget(*file);
}

}  // namespace host
