// SPDX-License-Identifier: MIT
#pragma once
// The PC's I/O port space: each device answers for a range of ports; a
// port that no device answers for reads 0xFF, as an open ISA bus does.
#include <cstdint>
#include <vector>

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  // offset: the port's distance from the first port of the device's range.
  virtual std::uint8_t Read(std::uint16_t offset) = 0;
  virtual void Write(std::uint16_t offset, std::uint8_t value) = 0;
};

class IoPorts {
 public:
  // Ports first to first + count - 1 go to device, before any device
  // mapped there earlier.
  void Map(std::uint16_t first, std::uint16_t count, PortDevice& device);
  std::uint8_t Read(std::uint16_t port);
  void Write(std::uint16_t port, std::uint8_t value);

 private:
  struct Range {
    std::uint16_t First;
    std::uint16_t Count;
    PortDevice* Device;
  };
  const Range* Find(std::uint16_t port) const;
  std::vector<Range> Ranges;
};

// The program's IN and OUT instructions on the current machine; each is a
// safe point.
std::uint8_t In(std::uint16_t port);
void Out(std::uint16_t port, std::uint8_t value);

}  // namespace pc
