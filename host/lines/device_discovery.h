// SPDX-License-Identifier: MIT
#pragma once
// The serial devices of the machine, found by name and described by what
// sysfs says of them, without opening any: opening raises DTR and RTS,
// which resets many boards and disturbs modems. USB adapters (ttyUSB,
// ttyACM), the stable names udev gives them in /dev/serial/by-id, and the
// ttyS ports that have a UART behind them.
#include <sys/types.h>

#include <string>
#include <vector>

namespace host {

struct FoundDevice {
  std::string Path;                      // "/dev/ttyUSB0"
  std::vector<std::string> StableNames;  // the /dev/serial/by-id links to it
  std::string UsbId;                     // "0403:6001", for a USB device
  std::string Maker, Product, SerialNumber;
  std::string Driver;                    // "ftdi_sio", "cdc_acm", "serial"
  std::string Uart;                      // for a ttyS: "16550A"
  std::string IoPort, Irq;               // for a ttyS: "0x3F8", "4"
  bool Permitted = true;                 // the user may read and write it
  std::string Group;                     // the device's group
  pid_t Holder = 0;                      // a live process that holds it (a lock), or 0
};

// Where the machine is seen from; a test gives a tree of its own.
struct DeviceRoots {
  std::string Dev = "/dev";
  std::string Sys = "/sys";
  std::string Locks = "/var/lock";  // the UUCP locks
};

// The devices, in the order of their names (ttyS2 before ttyS10).
std::vector<FoundDevice> FindSerialDevices(const DeviceRoots& roots = {});

// What sysfs says of a device, in words: "USB 0403:6001, FTDI, FT232R USB
// UART, n° de série A50285BI, pilote ftdi_sio"; "UART 16550A, port 0x3F8,
// IRQ 4, pilote serial".
std::string DeviceDetails(const FoundDevice& device);
// Whether the user may use it: "utilisable", "pas le droit de l'ouvrir
// (groupe dialout)", "utilisé par le processus 1234".
std::string DeviceUse(const FoundDevice& device);

}  // namespace host
