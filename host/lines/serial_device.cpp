// SPDX-License-Identifier: MIT
#include "host/lines/serial_device.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/lines/device_locks.h"
#include "host/system/error_words.h"

namespace host {
namespace {

struct Speed {
  std::uint32_t Rate;
  speed_t Code;
};

constexpr Speed Speeds[] = {{50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},
                            {200, B200},     {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
                            {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
                            {57600, B57600}, {115200, B115200}};

speed_t NearestSpeed(std::uint32_t rate) {
  const Speed* nearest = &Speeds[0];
  for (const Speed& speed : Speeds)
    if (std::labs(long(speed.Rate) - long(rate)) < std::labs(long(nearest->Rate) - long(rate))) nearest = &speed;
  return nearest->Code;
}

tcflag_t CharacterSize(std::uint8_t dataBits) {
  static constexpr tcflag_t Sizes[] = {CS5, CS6, CS7, CS8};
  return Sizes[dataBits - 5];
}

tcflag_t ParityFlags(pc::ParityMode parity) {
  switch (parity) {
    case pc::ParityMode::Odd: return PARENB | PARODD;
    case pc::ParityMode::Even: return PARENB;
    case pc::ParityMode::Mark: return PARENB | CMSPAR | PARODD;
    case pc::ParityMode::Space: return PARENB | CMSPAR;
    case pc::ParityMode::None: break;
  }
  return 0;
}

void SetModemLine(int fd, int line, bool on) { ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line); }

const std::string NotATerminal = "ce n'est pas un terminal";

std::string UsedBy(pid_t pid) {
  return pid > 0 ? "déjà utilisé par le processus " + std::to_string(pid) : "déjà utilisé par un autre programme";
}

// The system's words for a device that cannot be opened; when it is for
// want of permission, the group that may open it.
std::string OpenError(int error, const struct stat& device) {
  if (error == EBUSY) return UsedBy(0);  // another program's TIOCEXCL
  if (error != EACCES && error != EPERM) return ErrorWords(error);
  const group* owners = ::getgrgid(device.st_gid);
  const std::string group = owners && device.st_gid != 0 ? owners->gr_name : "dialout";
  return ErrorWords(error) + " (votre utilisateur est-il dans le groupe " + group + " ?)";
}

std::vector<SerialDevice*>& OpenDevices() {
  static std::vector<SerialDevice*> devices;
  return devices;
}

}  // namespace

std::unique_ptr<SerialDevice> SerialDevice::Open(const std::string& path, EventLoop& loop, std::string& why,
                                                 const std::string& lockDirectory) {
  struct stat device {};
  if (::stat(path.c_str(), &device) != 0) {
    why = ErrorWords(errno);
    return nullptr;
  }
  // What is not a character device is no line, and opening it could block
  // (a FIFO); a character device that is no terminal is told apart only
  // once open, by tcgetattr.
  if (!S_ISCHR(device.st_mode)) {
    why = NotATerminal;
    return nullptr;
  }
  if (const pid_t holder = UucpLockHolder(path, lockDirectory)) {
    why = UsedBy(holder);
    return nullptr;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = OpenError(errno, device);
    return nullptr;
  }
  termios own{};
  if (::tcgetattr(fd, &own) != 0) {
    why = NotATerminal;
  } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = errno == EWOULDBLOCK ? UsedBy(FlockHolder(device)) : ErrorWords(errno);
  } else {
    ::ioctl(fd, TIOCEXCL);
    return std::unique_ptr<SerialDevice>(new SerialDevice(fd, loop, own));
  }
  ::close(fd);
  return nullptr;
}

SerialDevice::SerialDevice(int fd, EventLoop& loop, const termios& own) : FdLine(fd, loop), Own(own) {
  OpenDevices().push_back(this);
}

SerialDevice::~SerialDevice() {
  SendRest();
  GiveBack();
  ::ioctl(Fd(), TIOCNXCL);
  std::erase(OpenDevices(), this);
  // Closing the descriptor then releases the flock().
}

void SerialDevice::GiveAllBack() {
  for (SerialDevice* device : OpenDevices()) device->GiveBack();
}

void SerialDevice::GiveBack() {
  if (Changed) ::tcsetattr(Fd(), TCSANOW, &Own);
  Changed = false;
}

void SerialDevice::Apply(const pc::LineFormat& format) {
  // Built from nothing, so that no setting of an earlier program is left
  // (hardware or software flow control, a case mapping, an echo); only the
  // device's own choice of dropping DTR when closed is kept.
  termios tio{};
  tio.c_cflag = CREAD | CLOCAL | (Own.c_cflag & HUPCL) | CharacterSize(format.DataBits) | ParityFlags(format.Parity) |
                (format.StopBits == 2 ? CSTOPB : 0);
  tio.c_cc[VMIN] = 1;
  ::cfsetispeed(&tio, NearestSpeed(format.Rate));
  ::cfsetospeed(&tio, NearestSpeed(format.Rate));
  ::tcsetattr(Fd(), TCSANOW, &tio);
  Changed = true;
}

void SerialDevice::SetControl(bool dtr, bool rts) {
  SetModemLine(Fd(), TIOCM_DTR, dtr);
  SetModemLine(Fd(), TIOCM_RTS, rts);
}

}  // namespace host
