#pragma once
// The disk as the PC's operating system sees it, given by the host. Names
// are code page 437 bytes of a plain name in the current directory, already
// checked and put in capitals by the DOS file services; the file system
// finds them whatever the case on its own disk. Every operation gives back
// a DOS error code, 0 for success.
#include <cstddef>
#include <string_view>

namespace pc {

using FileHandle = int;

inline constexpr int DosOk = 0;
inline constexpr int DosFileNotFound = 2;
inline constexpr int DosPathNotFound = 3;
inline constexpr int DosTooManyOpenFiles = 4;
inline constexpr int DosAccessDenied = 5;
inline constexpr int DosInvalidHandle = 6;
inline constexpr int DosDiskFull = 101;
inline constexpr int DosWriteProtected = 150;
inline constexpr int DosDriveNotReady = 152;
inline constexpr int DosGeneralFailure = 162;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int OpenForReading(std::string_view name, FileHandle& handle) = 0;
  // A file that replaces name when it is closed. Until then, and for good
  // when it is discarded or its close fails, the file of that name stays
  // as it was.
  virtual int OpenForWriting(std::string_view name, FileHandle& handle) = 0;
  // count < size only at the end of the file.
  virtual int Read(FileHandle handle, char* buffer, std::size_t size, std::size_t& count) = 0;
  // All of bytes or an error; a write cut short is DosDiskFull.
  virtual int Write(FileHandle handle, std::string_view bytes) = 0;
  // A file being written is flushed to the disk and takes the place of the
  // old one, keeping its permissions; on failure it is removed.
  virtual int Close(FileHandle handle) = 0;
  // Drops a file being written, leaving the old one in place.
  virtual void Discard(FileHandle handle) = 0;
};

}  // namespace pc
