#pragma once
// The DOS disk on a Linux directory. Names arrive as code page 437 bytes
// and are kept on disk as UTF-8; a name is found whatever the case of its
// letters on disk, as DOS finds a file copied from elsewhere. A file being
// written goes to a hidden file beside its target, which takes the target's
// place, and its permissions, only once it is safely on the disk.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/file_system.h"

namespace host {

class LinuxFiles : public pc::FileSystem {
 public:
  // Files in directory, "." for the current one.
  explicit LinuxFiles(std::string directory) : Root(std::move(directory)) {}
  ~LinuxFiles() override;
  LinuxFiles(const LinuxFiles&) = delete;
  LinuxFiles& operator=(const LinuxFiles&) = delete;

  int OpenForReading(std::string_view name, pc::FileHandle& handle) override;
  int OpenForWriting(std::string_view name, pc::FileHandle& handle) override;
  int Read(pc::FileHandle handle, char* buffer, std::size_t size, std::size_t& count) override;
  int Write(pc::FileHandle handle, std::string_view bytes) override;
  int Close(pc::FileHandle handle) override;
  void Discard(pc::FileHandle handle) override;

 private:
  struct OpenFile {
    int Fd = -1;
    std::string Target;     // its name on disk
    std::string Temporary;  // what is being written; empty when reading
  };

  // The entry on disk that stands for name: the UTF-8 of name itself, or
  // the first one equal to it but for the case of its letters.
  std::string DiskName(std::string_view name) const;
  int CreateTemporary(const std::string& target, OpenFile& file);
  pc::FileHandle Keep(const OpenFile& file);
  OpenFile* Find(pc::FileHandle handle);
  void Forget(OpenFile& file);

  std::string PathOf(const std::string& diskName) const { return Root + "/" + diskName; }

  std::string Root;
  std::vector<OpenFile> Files;
  unsigned TemporaryCount = 0;
};

}  // namespace host
