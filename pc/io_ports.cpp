// SPDX-License-Identifier: MIT
#include "pc/io_ports.h"

#include "pc/machine.h"

namespace pc {

void IoPorts::Map(std::uint16_t first, std::uint16_t count, PortDevice& device) {
  Ranges.push_back(Range{first, count, &device});
}

const IoPorts::Range* IoPorts::Find(std::uint16_t port) const {
  for (auto it = Ranges.rbegin(); it != Ranges.rend(); ++it)
    if (port >= it->First && port - it->First < it->Count) return &*it;
  return nullptr;
}

std::uint8_t IoPorts::Read(std::uint16_t port) {
  const Range* range = Find(port);
  return range ? range->Device->Read(port - range->First) : 0xFF;
}

void IoPorts::Write(std::uint16_t port, std::uint8_t value) {
  if (const Range* range = Find(port)) range->Device->Write(port - range->First, value);
}

std::uint8_t In(std::uint16_t port) {
  Machine& m = Current();
  m.SafePoint();
  m.DevicesTouched();
  return m.Ports.Read(port);
}

// The devices are brought to the present before the write, and what the
// write raised or unmasked is taken right after it, as after an OUT.
void Out(std::uint16_t port, std::uint8_t value) {
  Machine& m = Current();
  m.SafePoint();
  m.Ports.Write(port, value);
  m.DevicesTouched();
  m.SafePoint();
}

}  // namespace pc
