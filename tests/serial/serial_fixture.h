// SPDX-License-Identifier: MIT
#pragma once
// A test machine with peers on the four COM ports and the serial driver
// started, as the program's start-up leaves it.
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/io_ports.h"
#include "serial/com_port.h"
#include "serial/serial_driver.h"
#include "support/test_machine.h"

namespace test {

inline constexpr std::uint16_t Com1 = 0x3F8, Com2 = 0x2F8, Com3 = 0x3E8;
inline constexpr std::uint16_t Divisor1200 = 96, Divisor4800 = 24;
inline constexpr std::uint8_t SevenEven1 = 0x1A;

class SerialFixture : public ::testing::Test {
 protected:
  SerialFixture() {
    for (int i = 0; i < 4; ++i) t.Platform.Peers[i] = &Peers[i];
  }

  serial::ComPort* OpenCom1(std::uint16_t rxSize = 100, std::uint16_t txSize = 100) {
    return serial::Open(Port, Com1, 4, Divisor1200, SevenEven1, rxSize, txSize);
  }
  static bool Masked(std::uint8_t irq) { return pc::In(irq < 8 ? 0x21 : 0xA1) & (1u << (irq & 7)); }
  static void SetMasked(std::uint8_t irq, bool masked) {
    const std::uint16_t port = irq < 8 ? 0x21 : 0xA1;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (irq & 7));
    pc::Out(port, static_cast<std::uint8_t>(masked ? pc::In(port) | bit : pc::In(port) & ~bit));
  }
  static std::uint8_t IrqVector(std::uint8_t irq) { return static_cast<std::uint8_t>(irq < 8 ? 8 + irq : 0x68 + irq); }

  SerialPeer Peers[4];
  TestMachine t;
  serial::ComPort Port;
};

}  // namespace test
