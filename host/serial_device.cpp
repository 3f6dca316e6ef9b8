#include "host/serial_device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "host/error_words.h"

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

}  // namespace

std::unique_ptr<SerialDevice> SerialDevice::Open(const std::string& path, EventLoop& loop, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = ErrorWords(errno);
    return nullptr;
  }
  termios tio{};
  if (::tcgetattr(fd, &tio) == 0) {
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD | HUPCL;  // DTR drops when the line is closed
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  return std::unique_ptr<SerialDevice>(new SerialDevice(fd, loop));
}

void SerialDevice::Configure(const pc::LineFormat& format) {
  termios tio{};
  if (::tcgetattr(Fd(), &tio) != 0) return;  // not a terminal: nothing to program
  ::cfsetispeed(&tio, NearestSpeed(format.Rate));
  ::cfsetospeed(&tio, NearestSpeed(format.Rate));
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  tio.c_cflag |= CharacterSize(format.DataBits) | ParityFlags(format.Parity) | (format.StopBits == 2 ? CSTOPB : 0);
  ::tcsetattr(Fd(), TCSANOW, &tio);
}

void SerialDevice::SetControl(bool dtr, bool rts) {
  SetModemLine(Fd(), TIOCM_DTR, dtr);
  SetModemLine(Fd(), TIOCM_RTS, rts);
}

}  // namespace host
