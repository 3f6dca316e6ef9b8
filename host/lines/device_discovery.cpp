// SPDX-License-Identifier: MIT
#include "host/lines/device_discovery.h"

#include <grp.h>
#include <linux/serial.h>
#include <linux/serial_core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "host/lines/device_locks.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The names of the UART types that /sys/class/tty/ttyS*/type gives as a
// number; 0 is none.
constexpr std::pair<int, const char*> UartTypes[] = {
    {PORT_8250, "8250"},       {PORT_16450, "16450"},         {PORT_16550, "16550"},   {PORT_16550A, "16550A"},
    {PORT_CIRRUS, "Cirrus"},   {PORT_16650, "16650"},         {PORT_16650V2, "16650V2"}, {PORT_16750, "16750"},
    {PORT_STARTECH, "ST16650"}, {PORT_16C950, "16C950"},      {PORT_16654, "16654"},   {PORT_16850, "16850"},
    {PORT_RSA, "RSA"},         {PORT_NS16550A, "NS16550A"},
};

// The first line of a small file of sysfs, without its line end; empty
// when there is none.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
  return line;
}

std::string UartName(const std::string& type) {
  const int number = std::atoi(type.c_str());
  for (const auto& [code, name] : UartTypes)
    if (code == number) return name;
  return "de type " + type;
}

// Whether a ttyS has a UART behind it: the kernel makes the first ones
// whatever the machine has, with the type 0.
bool HasUart(const fs::path& sysTty) {
  const std::string type = FirstLine(sysTty / "type");
  return !type.empty() && type != "0";
}

// The name of the driver of a device directory and those above it, the
// serial core's own ("port", "ctrl") passed over for the one that drives
// the hardware.
std::string DriverOf(fs::path device, const fs::path& sysRoot) {
  std::error_code error;
  for (; !device.empty() && device != sysRoot && device != device.parent_path(); device = device.parent_path()) {
    const fs::path driver = fs::canonical(device / "driver", error);
    if (error) continue;
    if (driver.parent_path().parent_path().filename() != "serial-base") return driver.filename();
  }
  return "";
}

// What sysfs says of the device NAME: its USB identity, found in the
// first directory above it that has one, its driver, its UART.
void Describe(FoundDevice& found, const DeviceRoots& roots) {
  const fs::path name = fs::path(found.Path).filename();
  const fs::path sysTty = fs::path(roots.Sys) / "class/tty" / name;
  if (name.string().starts_with("ttyS")) {
    found.Uart = UartName(FirstLine(sysTty / "type"));
    found.IoPort = FirstLine(sysTty / "port");
    found.Irq = FirstLine(sysTty / "irq");
  }
  std::error_code error;
  const fs::path device = fs::canonical(sysTty / "device", error);
  if (error) return;
  found.Driver = DriverOf(device, roots.Sys);
  for (fs::path at = device; !at.empty() && at != fs::path(roots.Sys) && at != at.parent_path();
       at = at.parent_path()) {
    if (!fs::exists(at / "idVendor", error)) continue;
    found.UsbId = FirstLine(at / "idVendor") + ":" + FirstLine(at / "idProduct");
    found.Maker = FirstLine(at / "manufacturer");
    found.Product = FirstLine(at / "product");
    found.SerialNumber = FirstLine(at / "serial");
    break;
  }
}

// Whether the user may open it, and who holds it, as far as can be seen
// without opening it.
void LookAtUse(FoundDevice& found, const DeviceRoots& roots, const FlockHolders& flocks) {
  struct stat device {};
  if (::stat(found.Path.c_str(), &device) != 0) return;
  if (const group* owners = ::getgrgid(device.st_gid)) found.Group = owners->gr_name;
  found.Permitted = ::access(found.Path.c_str(), R_OK | W_OK) == 0;
  found.Holder = UucpLockHolder(found.Path, roots.Locks);
  if (found.Holder == 0) found.Holder = flocks.Of(device);
}

// ttyS2 before ttyS10: names compared as text, and their numbers as numbers.
bool NameOrder(const std::string& a, const std::string& b) {
  const std::size_t aDigits = a.find_last_not_of("0123456789") + 1, bDigits = b.find_last_not_of("0123456789") + 1;
  const std::string_view aStem(a.data(), aDigits), bStem(b.data(), bDigits);
  if (aStem != bStem) return aStem < bStem;
  return std::atol(a.c_str() + aDigits) < std::atol(b.c_str() + bDigits);
}

bool Listed(const std::string& name) {
  return name.starts_with("ttyUSB") || name.starts_with("ttyACM") || name.starts_with("ttyS");
}

}  // namespace

std::vector<FoundDevice> FindSerialDevices(const DeviceRoots& roots) {
  std::map<std::string, FoundDevice, decltype(&NameOrder)> found(NameOrder);
  std::error_code error;
  // The links of by-id lead to the devices' own paths: the same for both.
  const fs::path dev = fs::weakly_canonical(roots.Dev, error);
  for (const fs::directory_entry& entry : fs::directory_iterator(dev, error)) {
    const std::string name = entry.path().filename();
    if (!Listed(name) || (name.starts_with("ttyS") && !HasUart(fs::path(roots.Sys) / "class/tty" / name))) continue;
    found[entry.path()].Path = entry.path();
  }
  for (const fs::directory_entry& link : fs::directory_iterator(dev / "serial/by-id", error)) {
    const fs::path target = fs::canonical(link.path(), error);
    if (error) continue;  // a link to a device that is gone
    FoundDevice& device = found[target];
    device.Path = target;
    device.StableNames.push_back(link.path());
  }
  std::vector<FoundDevice> devices;
  const FlockHolders flocks;
  for (auto& [path, device] : found) {
    std::sort(device.StableNames.begin(), device.StableNames.end());
    Describe(device, roots);
    LookAtUse(device, roots, flocks);
    devices.push_back(std::move(device));
  }
  return devices;
}

std::string DeviceDetails(const FoundDevice& device) {
  std::vector<std::string> parts;
  if (!device.UsbId.empty()) parts.push_back("USB " + device.UsbId);
  if (!device.Uart.empty()) parts.push_back("UART " + device.Uart);
  for (const std::string* part : {&device.Maker, &device.Product})
    if (!part->empty()) parts.push_back(*part);
  if (!device.SerialNumber.empty()) parts.push_back("n° de série " + device.SerialNumber);
  if (!device.IoPort.empty()) parts.push_back("port " + device.IoPort);
  if (!device.Irq.empty()) parts.push_back("IRQ " + device.Irq);
  if (!device.Driver.empty()) parts.push_back("pilote " + device.Driver);
  std::string words;
  for (const std::string& part : parts) words += (words.empty() ? "" : ", ") + part;
  return words.empty() ? "sysfs n'en dit rien" : words;
}

std::string DeviceUse(const FoundDevice& device) {
  if (device.Holder != 0) return "utilisé par le processus " + std::to_string(device.Holder);
  if (!device.Permitted)
    return "pas le droit de l'ouvrir" + (device.Group.empty() ? "" : " (groupe " + device.Group + ")");
  return "utilisable";
}

}  // namespace host
