// SPDX-License-Identifier: MIT
// Random keys through the main menu and every dialog it reaches: whatever is
// typed, the store keeps its rules, every dialog comes back to the menu, and
// the program never ends (the quit confirmation is always refused).
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_menu.h"
#include "document/text_store.h"
#include "pc/console.h"
#include "support/store_invariants.h"
#include "support/test_machine.h"

namespace {

namespace k = test::keys;
using test::Ext;
using test::Key;

// Files the load dialog may be steered to, each with a name of one letter.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

void PutFiles(test::TestDisk& disk) {
  disk.Put("A.ZRT", Crlf({"3", "10", "40", "1", "5", "Premi\x82re", "", "\x85 \x8A \x97 \x82", "x", "fin"}));
  disk.Put("B.ZRT", "2\n5\n6\n3\nabc\ndef\nghi\n");
  disk.Put("C.ZRT", "");  // no format: a text with nothing defined
  disk.Put("D.ZRT", Crlf({"21", "5", "1", "x"}));
  disk.Put("E.ZRT", Crlf({"1", "8", "4", "ab\x1A" "cd", "never"}));
  std::vector<std::string> big{"1", "40", "65535"};
  for (int n = 0; n < 700; ++n) big.push_back(std::string(120, static_cast<char>('a' + n % 26)));
  disk.Put("F.ZRT", Crlf(big));
}

const pc::Keystroke Moves[] = {k::Up, k::Down, k::Left, k::Right, k::PgUp, k::PgDn, k::Home, k::End,
                               k::CtrlEnd, k::Backspace, k::Del, k::Ins, k::Tab, k::ShiftTab, k::AltD};
const std::uint8_t Accented[] = {0x82, 0x85, 0x8A, 0x87, 0x88, 0x97, 0x93, 0x83, 0x8B, 0x96, 0x89, 0x81, 0x90, 0x80};

// The screen's characters, a row to a line.
std::string ScreenText(const pc::VideoMemory& video) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(video.Get(column, row).Char);
    text += '\n';
  }
  return text;
}

std::string Name(pc::Keystroke key) {
  std::ostringstream out;
  if (key.Char == 0) {
    out << "ext" << int(key.Scan);
  } else if (key.Char >= 0x21 && key.Char < 0x7F) {
    out << key.Char;
  } else {
    out << "#" << int(key.Char);
  }
  return out.str();
}

struct StormCase {
  const char* Name;
  std::uint8_t Item;  // the menu item gone to before each pass; 0: the storm roams the menu too
  std::uint32_t Seed;
  bool StartWithText;  // the first pass loads A.ZRT
  bool Wired;          // a server on each COM port that gives the go-ahead
};

// What each item shows once it runs.
const std::string_view Titles[] = {"", "DEFINITION DU FORMAT DE TEXTE", "SAISIE DU TEXTE",
                                   "CHARGEMENT D'UN TEXTE EN MEMOIRE", "TRANSMISSION DU TEXTE VERS LE SERVEUR",
                                   "SAUVEGARDE DU TEXTE EN MEMOIRE", "Quitter QUENDAR ? O/N"};

std::ostream& operator<<(std::ostream& out, const StormCase& c) { return out << c.Name; }

constexpr int Passes = 40;
constexpr int KeysPerPass = 120;
// Esc and Ctrl-End leave every dialog; a notice box takes any key.
constexpr int KeysToLeave = 40;
constexpr std::uint64_t TimeStepMs = 50;
// While a line is open the storm mostly lets time pass, so that some texts
// go out whole before a key cuts the sending short.
constexpr int KeyWhileOpenPercent = 1;
constexpr std::uint64_t LineStepMs = 20;

class Storm {
 public:
  explicit Storm(const StormCase& c) : Case(c), Random(c.Seed) {
    PutFiles(t.Platform.Disk());
    if (c.Wired)
      for (std::size_t i = 0; i < std::size(Peers); ++i) t.Platform.Peers[i] = &Peers[i];
    // The program's state at its start, as RunProgram leaves it.
    pc::ClearScreen();
    document::ResetText();
    document::LinesPerPage = 0;
    document::FileName = "SANSNOM";
    document::LinesUsed = 1;
    app::MenuChoice = app::MenuItem::Load;
    document::MarkTextKept();
    t.Platform.OnWait = [this] { return Type(); };
  }

  // Runs the passes; the first rule broken, with the keys that led to it.
  std::optional<std::string> Run() {
    for (Pass = 1; Pass <= Passes; ++Pass) {
      StartPass();
      try {
        app::MainMenuPass();
      } catch (const test::ProgramEnded& end) {
        return Report("the program ended with status " + std::to_string(end.Status));
      } catch (const test::ScriptEnded&) {
        return Report("no way back to the menu after Esc and Ctrl-End");
      }
      if (Problem) return Report(*Problem);
      if (auto problem = test::StoreProblem()) return Report(*problem);
      const int choice = static_cast<int>(app::MenuChoice);
      if (choice < 1 || choice > 6) return Report("MenuChoice " + std::to_string(choice));
      if (app::MenuChoice == app::MenuItem::Quit) return Report("the menu loop would end though the quit was refused");
    }
    return std::nullopt;
  }

  int QuitsRefused = 0;
  int GoAheads = 0;
  std::size_t BytesSent() const {
    std::size_t bytes = 0;
    for (const test::SerialPeer& peer : Peers) bytes += peer.Heard.size();
    return bytes;
  }
  // Passes in which the storm's item ran; the items seen running at all.
  int PassesInItem = 0;
  std::bitset<7> ItemsSeen;

 private:
  void GoTo(std::uint8_t item) {
    for (int step = (item - static_cast<int>(app::MenuChoice) + 6) % 6; step > 0; --step) Pending.push_back(k::Right);
    Pending.push_back(k::Enter);
  }

  void StartPass() {
    Budget = KeysPerPass;
    Leaving = 0;
    ResetAnswered = QuitAnswered = InItem = false;
    Pending.clear();
    // What was typed ahead in the last pass would steer the menu off course.
    t.Machine.Keys = pc::Keyboard{};
    if (Pass == 1 && Case.StartWithText) {
      GoTo(3);
      for (pc::Keystroke key : {Key('O'), Key('A'), k::Enter}) Pending.push_back(key);
      Budget = 0;
    } else if (Case.Item != 0) {
      GoTo(Case.Item);
    }
  }

  bool OnScreen(std::string_view text) const { return Screen.find(text) != std::string::npos; }

  void NoteItems() {
    for (std::size_t item = 1; item < std::size(Titles); ++item) {
      if (!OnScreen(Titles[item])) continue;
      ItemsSeen.set(item);
      if (item == Case.Item && !InItem) {
        InItem = true;
        ++PassesInItem;
      }
    }
  }

  // The storm's part at each wait that would block: a key when the queue is
  // empty, else time passing until the program reads the key typed ahead.
  bool Type() {
    if (!Problem) Problem = test::StoreProblem();
    Screen = ScreenText(t.Machine.Video);
    NoteItems();
    if (ServeLines()) return true;
    if (t.Machine.Keys.Waiting()) {
      t.Platform.Clock += TimeStepMs;
      return true;
    }
    const pc::Keystroke key = NextKey();
    if (key == pc::Keystroke{}) throw test::ScriptEnded{};  // nothing more to type
    Typed.push_back(key);
    if (Typed.size() > 60) Typed.pop_front();
    t.Machine.Keys.Push(key);
    return true;
  }

  // Gives the go-ahead on each line as it opens; true when time passes
  // instead of a key.
  bool ServeLines() {
    bool open = false;
    for (std::size_t i = 0; i < std::size(Peers); ++i) {
      if (!Peers[i].Connected()) continue;
      open = true;
      if (Answered[i] != Peers[i].Connections) {
        Answered[i] = Peers[i].Connections;
        Peers[i].Say("#");
        ++GoAheads;
      }
    }
    if (!open || Chance(KeyWhileOpenPercent)) return false;
    t.Platform.Clock += LineStepMs;
    return true;
  }

  pc::Keystroke NextKey() {
    if (!QuitAnswered && OnScreen(Titles[6])) {
      // Only N refuses; the storm never lets the program end.
      QuitAnswered = true;
      ++QuitsRefused;
      return Key(Chance(50) ? 'n' : 'N');
    }
    if (!Pending.empty()) {
      const pc::Keystroke key = Pending.front();
      Pending.pop_front();
      return key;
    }
    if (!ResetAnswered && OnScreen("Remise \x85 z\x82ro ? O/N")) {
      ResetAnswered = true;
      if (Chance(60)) return Key(Chance(50) ? 'o' : 'O');
    }
    const bool inMenu = OnScreen("MENU PRINCIPAL");
    if (Budget > 0) {
      --Budget;
      return Draw();
    }
    if (++Leaving > KeysToLeave) return pc::Keystroke{};
    if (inMenu) return k::Enter;
    return Leaving % 2 ? k::Esc : k::CtrlEnd;
  }

  bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(Random) < percent; }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(Random)];
  }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }

  // A key, or the first key of a word whose rest waits in Pending.
  pc::Keystroke Draw() {
    const int roll = Between(0, 99);
    if (roll < 10) {
      // A word, then Enter: a file that is there (or G, not there), a
      // number, a speed.
      static const char* const Speeds[] = {"1200", "4800"};
      const int kind = Between(0, 2);
      const std::string word = kind == 0   ? std::string(1, static_cast<char>('A' + Between(0, 6)))
                               : kind == 1 ? std::to_string(Between(0, 45))
                                           : Pick(Speeds);
      for (std::size_t i = 1; i < word.size(); ++i) Pending.push_back(Key(static_cast<std::uint8_t>(word[i])));
      Pending.push_back(k::Enter);
      return Key(static_cast<std::uint8_t>(word[0]));
    }
    if (roll < 40) return Key(static_cast<std::uint8_t>((Chance(50) ? 'a' : 'A') + Between(0, 25)));
    if (roll < 52) return Key(static_cast<std::uint8_t>('0' + Between(0, 9)));
    if (roll < 58) return Key(Pick(Accented));
    if (roll < 61) return Key(' ');
    if (roll < 71) return k::Enter;
    if (roll < 75) return k::Esc;
    if (roll < 95) return Pick(Moves);
    return Ext(static_cast<std::uint8_t>(59 + Between(0, 9)));  // F1 to F10
  }

  std::string Report(const std::string& problem) const {
    std::string keys;
    for (pc::Keystroke key : Typed) keys += " " + Name(key);
    return problem + " (pass " + std::to_string(Pass) + ", last keys:" + keys + ")";
  }

  // The far ends outlive the machine.
  test::SerialPeer Peers[4];
  int Answered[4] = {};  // the connection last given the go-ahead
  test::TestMachine t;
  StormCase Case;
  std::mt19937 Random;
  int Pass = 0;
  int Budget = 0;
  int Leaving = 0;
  bool ResetAnswered = false;
  bool QuitAnswered = false;
  bool InItem = false;
  std::deque<pc::Keystroke> Pending;
  std::deque<pc::Keystroke> Typed;
  std::string Screen;  // as it was at the wait
  std::optional<std::string> Problem;
};

class KeyStorm : public testing::TestWithParam<StormCase> {};

TEST_P(KeyStorm, KeepsTheStoreAndTheProgramAlive) {
  Storm storm(GetParam());
  const StormCase& c = GetParam();
  EXPECT_EQ(storm.Run(), std::nullopt);
  // The storm went where it was meant to go rather than idling in the menu.
  if (c.Item != 0) {
    EXPECT_EQ(storm.PassesInItem, Passes - (c.StartWithText && c.Item != 3 ? 1 : 0));
  } else {
    EXPECT_GE(storm.ItemsSeen.count(), 3u) << storm.ItemsSeen;
  }
  if (c.Item == 6) {
    EXPECT_EQ(storm.QuitsRefused, Passes);
  }
  if (c.Wired && c.Item == 4) {
    EXPECT_GT(storm.GoAheads, 0);
    EXPECT_GT(storm.BytesSent(), 0u);
  }
}

const StormCase Cases[] = {
    {"Menu1", 0, 1, false, false},
    {"Menu2", 0, 2, false, true},
    {"Menu3", 0, 3, true, true},
    {"Definir1", 1, 11, false, false},
    {"Definir2", 1, 12, true, false},
    {"Saisie1", 2, 21, true, false},
    {"Saisie2", 2, 22, true, false},
    {"SaisieSansTexte", 2, 23, false, false},
    {"Charger1", 3, 31, false, false},
    {"Charger2", 3, 32, true, false},
    {"TransmissionSansLigne", 4, 41, true, false},
    {"Transmission1", 4, 42, true, true},
    {"Transmission2", 4, 43, true, true},
    {"Sauver1", 5, 51, true, false},
    {"Sauver2", 5, 52, true, false},
    {"Quitter", 6, 61, false, false},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, KeyStorm, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<StormCase>& info) { return info.param.Name; });

}  // namespace
