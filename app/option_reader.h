// SPDX-License-Identifier: MIT
#pragma once
// Options read as GNU getopt_long reads them: a long option may be cut to
// any beginning that names it alone ("--vers"), its value follows "=" or
// comes as the next argument, short options may be grouped ("-hV"), and
// "--" ends the options. Our own reader rather than getopt_long, whose
// messages are English outside a French locale and which cannot name the
// candidates of an ambiguous abbreviation. It knows only the names; what
// an option means, and its values' limits, are for its program's table.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The line of a program's --version; gitDescription is empty when it was
// not built from a checkout.
std::string VersionLine(std::string_view program, std::string_view version, std::string_view gitDescription);

// "  -h, --help            affiche cette aide", and the help's further
// lines (after "\n") at the column of its first.
std::string HelpLine(const OptionName& name, std::string_view valueName, std::string_view help);
// "--a", "--a ou --b", "--a, --b ou --c".
std::string Listed(const std::vector<std::string>& names);

// One option of a program's table: its names, the action it asks for or
// the actions it tunes, the values it takes, its line of --help. Kind's
// value 0 is the action of a command line that names none.
template <typename Target, typename Kind>
struct OptionRow {
  OptionName Name;
  std::string_view ValueName{};  // in --help and in "demande aussi"
  Kind Action{};                 // the action it asks for; 0 for an option that tunes one
  unsigned With = 0;             // the actions it tunes, as bits 1 << action
  unsigned Needed = 0;           // the actions that cannot go without it
  NumberRange Range{};           // for a number
  void (*Number)(Target&, int) = nullptr;
  std::string_view Wording{};    // for a text, which may not be empty: "un nom de fichier"
  void (*Text)(Target&, std::string_view) = nullptr;
  void (*Flag)(Target&) = nullptr;  // for an option without a value that is no action
  std::string_view Help{};
};

template <typename Kind>
constexpr unsigned ActionBit(Kind kind) {
  return 1u << static_cast<unsigned>(kind);
}

// Reads arguments by rows into target and gives the action asked for;
// the first fault, in one line, in problem. An option given twice counts
// as given last; two actions are refused, and so is an option beside an
// action that it does not tune, or an action without an option it needs.
template <typename Target, typename Kind>
Kind ReadCommandLine(std::span<const OptionRow<Target, Kind>> rows, std::span<const std::string_view> arguments,
                     Target& target, std::string& problem) {
  std::vector<OptionName> names;
  for (const auto& row : rows) names.push_back(row.Name);
  const auto nameOf = [&](std::size_t index) { return Dashed(rows[index].Name.Long); };
  OptionReader reader(names, arguments);
  std::optional<std::size_t> action;
  std::vector<std::size_t> tuning;  // the options given that tune an action, each once
  while (const std::optional<GivenOption> given = reader.Next()) {
    const auto& row = rows[given->Index];
    if (row.Action == Kind{}) {
      if (std::find(tuning.begin(), tuning.end(), given->Index) == tuning.end()) tuning.push_back(given->Index);
    } else if (action && rows[*action].Action != row.Action) {
      problem = nameOf(*action) + " et " + nameOf(given->Index) + " ne vont pas ensemble : une seule action à la fois";
      return {};
    } else {
      action = given->Index;
    }
    if (row.Number) {
      const std::optional<int> number = NumberIn(nameOf(given->Index), given->Value, row.Range, problem);
      if (!number) return {};
      row.Number(target, *number);
    } else if (row.Text) {
      if (given->Value.empty()) {
        problem = nameOf(given->Index) + " attend " + std::string(row.Wording);
        return {};
      }
      row.Text(target, given->Value);
    } else if (row.Flag) {
      row.Flag(target);
    }
  }
  problem = reader.Error();
  if (!problem.empty()) return {};
  const Kind kind = action ? rows[*action].Action : Kind{};
  // The actions of bits by their names; none when one of them has no name.
  const auto namedActions = [&](unsigned bits) {
    std::vector<std::string> named;
    if (bits & ActionBit(Kind{})) return named;
    for (std::size_t index = 0; index < rows.size(); ++index)
      if (rows[index].Action != Kind{} && (bits & ActionBit(rows[index].Action))) named.push_back(nameOf(index));
    return named;
  };
  for (const std::size_t index : tuning) {
    if (rows[index].With & ActionBit(kind)) continue;
    const std::vector<std::string> named = namedActions(rows[index].With);
    problem = nameOf(index) + (named.empty() ? " ne va pas avec " + nameOf(*action) : " ne va qu'avec " + Listed(named));
    return {};
  }
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (!(rows[index].Needed & ActionBit(kind)) || std::find(tuning.begin(), tuning.end(), index) != tuning.end())
      continue;
    problem = (action ? nameOf(*action) + " demande aussi " : std::string("il manque ")) + nameOf(index) + " " +
              std::string(rows[index].ValueName);
    return {};
  }
  return kind;
}

}  // namespace app
