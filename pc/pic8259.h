// SPDX-License-Identifier: MIT
#pragma once
// The PC's two 8259A interrupt controllers, as the BIOS leaves them
// programmed: edge-triggered, fixed priorities (IR0 highest), fully
// nested, non-specific end-of-interrupt, the slave's output on the
// master's IR2, vectors 0x08-0x0F and 0x70-0x77. Initialisation command
// words are not modelled; OCW1 (mask), OCW2 (non-specific EOI) and OCW3
// (read IRR or ISR) are.
#include <array>
#include <cstdint>

#include "pc/io_ports.h"
#include "pc/pic8259_registers.h"

namespace pc {

class Pic8259 : public PortDevice {
 public:
  Pic8259(std::uint8_t vectorBase, std::uint8_t mask) : VectorBase(vectorBase), Imr(mask) {}

  std::uint8_t Read(std::uint16_t offset) override;
  void Write(std::uint16_t offset, std::uint8_t value) override;

  // The level of input line 0-7. A rising edge latches a request; a
  // request whose line falls before it is acknowledged is withdrawn.
  void SetLine(int line, bool high);
  // The line that the chip would interrupt for now, -1 if none: the
  // highest-priority unmasked request above everything in service.
  int Request() const;
  // The CPU's acknowledge of Request(): into service; gives the vector.
  std::uint8_t Acknowledge(int line);
  // A slave hands its output to this line of its master.
  void CascadeInto(Pic8259& master, int line);

  const std::uint8_t VectorBase;
  std::uint8_t Irr = 0;
  std::uint8_t Isr = 0;
  std::uint8_t Imr;

 private:
  void Changed();
  std::uint8_t Lines = 0;
  bool ReadIsr = false;  // OCW3: port 0 reads ISR instead of IRR
  Pic8259* Master = nullptr;
  int MasterLine = 0;
};

class Pic8259Pair {
 public:
  Pic8259Pair();
  // IRQ 0-15 as bus lines that several devices may drive (the line is
  // high while any of them raises it).
  void RaiseIrq(int irq);
  void LowerIrq(int irq);
  bool Pending() const { return Master.Request() >= 0; }
  // The interrupt acknowledge cycle: the vector of the request served.
  std::uint8_t Acknowledge();

  // At power-on IRQ 3 and 4 are masked, as a PC's BIOS leaves them.
  Pic8259 Master{MasterVectorBase, 0x18};
  Pic8259 Slave{SlaveVectorBase, 0x00};

 private:
  void Drive(int irq);
  std::array<int, 16> Drivers{};
};

}  // namespace pc
