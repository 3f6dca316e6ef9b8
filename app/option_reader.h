// SPDX-License-Identifier: MIT
#pragma once
// Options read as GNU getopt_long reads them: a long option may be cut to
// any beginning that names it alone ("--vers"), its value follows "=" or
// comes as the next argument, short options may be grouped ("-hV"), and
// "--" ends the options. Our own reader rather than getopt_long, whose
// messages are English outside a French locale and which cannot name the
// candidates of an ambiguous abbreviation. It knows only the names; what
// an option means, and its values' limits, are for its program's table.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

struct OptionName {
  std::string_view Long{};  // without its "--"
  char Short = 0;         // 0 for none
  bool TakesValue = false;
};

struct GivenOption {
  std::size_t Index = 0;  // into the table of names
  std::string_view Value;  // for an option that takes one, as it stands ("" is a value)
};

class OptionReader {
 public:
  OptionReader(std::span<const OptionName> names, std::span<const std::string_view> arguments)
      : Names(names), Arguments(arguments) {}

  // The next option of the arguments; none once they are all read, or at
  // the first that is wrong, which Error() then says in one line.
  std::optional<GivenOption> Next();
  const std::string& Error() const { return Problem; }

 private:
  std::optional<GivenOption> Long(std::string_view text);
  std::optional<GivenOption> Short();
  std::optional<std::size_t> Match(std::string_view name);
  std::optional<GivenOption> Refuse(std::string message);

  std::span<const OptionName> Names;
  std::span<const std::string_view> Arguments;
  std::size_t Position = 0;
  std::string_view Group;  // the short options of "-hV" still to read
  bool OptionsEnded = false;
  std::string Problem;
};

// "--name" as an option is written.
std::string Dashed(std::string_view longName);
// A text quoted as French quotes it.
std::string Quoted(std::string_view text);

// The values that a number option takes, and how a message names them.
struct NumberRange {
  int Min = 0;
  int Max = 0;
  std::string_view Wording{};  // "un numéro de port": "... de 1 à 4"
  bool OnlyEnds = false;     // Min and Max themselves alone: "1200 ou 4800"
  bool Has(int value) const { return OnlyEnds ? value == Min || value == Max : value >= Min && value <= Max; }
  std::string Words() const;
};

// The decimal number of text when it is one of range's; none otherwise,
// with the message in problem ("--port attend ..., pas « 5 »").
std::optional<int> NumberIn(std::string_view option, std::string_view text, const NumberRange& range,
                            std::string& problem);

}  // namespace app
