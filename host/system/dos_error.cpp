// SPDX-License-Identifier: MIT
#include "host/system/dos_error.h"

#include <cerrno>

#include "pc/file_system.h"

namespace host {

int DosErrorOf(int error) {
  switch (error) {
    case ENOENT: return pc::DosFileNotFound;
    case ENOTDIR: return pc::DosPathNotFound;
    case EMFILE:
    case ENFILE: return pc::DosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR: return pc::DosAccessDenied;  // DOS will not open a directory as a file
    case EBADF: return pc::DosInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return pc::DosDiskFull;  // past the file-size limit: no more room for this file
    case EROFS: return pc::DosWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return pc::DosDriveNotReady;
    default: return pc::DosGeneralFailure;
  }
}

}  // namespace host
