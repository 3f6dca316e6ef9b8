// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "document/text_store.h"

namespace app {
namespace {

constexpr std::string_view Usage =
    "usage : quendar\n"
    "        quendar --send FICHIER.ZRT --port N [--speed 1200|4800] [--lines N] [--wait SECONDES]\n"
    "        quendar --ports | --help | --version\n";

constexpr std::string_view Help =
    "QUENDAR : rédaction de textes pour Tavrin en différé.\n"
    "\n"
    "Sans argument, QUENDAR occupe le terminal (80 × 25 au moins) : définition du\n"
    "format, saisie, chargement, sauvegarde et transmission des textes au serveur.\n"
    "\n"
    "  -h, --help            affiche cette aide\n"
    "  -V, --version         affiche le nom et la version\n"
    "      --ports           dit à quoi COM1 à COM4 sont reliés et s'ils s'ouvrent,\n"
    "                        et liste les périphériques série de la machine\n"
    "      --send FICHIER    envoie un texte sans l'écran, comme le fait TRANSMISSION\n"
    "      --port N          le port COM de l'envoi, 1 à 4 (obligatoire avec --send)\n"
    "      --speed VITESSE   1200 (par défaut) ou 4800 bit/s\n"
    "      --lines N         nombre de lignes à envoyer, 1 à 600, arrondi aux pages\n"
    "                        entières (par défaut : tout le texte)\n"
    "      --wait SECONDES   attente maximale du « # » du serveur (60 par défaut)\n"
    "\n"
    "Réglages (variables d'environnement) :\n"
    "  QUENDAR_COM1 ... QUENDAR_COM4  ce à quoi chaque port COM est relié : un\n"
    "                        périphérique série (par défaut /dev/ttyS0 ... /dev/ttyS3)\n"
    "                        ou tcp:HÔTE:PORT\n"
    "  QUENDAR_MOUSE=1       la souris du terminal déplace la sélection du menu\n"
    "  NO_COLOR              écran monochrome\n"
    "  QUENDAR_CHARSET       utf-8, latin1 ou ascii : remplace le jeu de caractères\n"
    "                        de la locale\n"
    "\n"
    "Fichiers : les textes NOM.ZRT sont lus et écrits dans le répertoire courant ;\n"
    "un texte non sauvé quand QUENDAR est arrêté de l'extérieur y est écrit dans\n"
    "SECOURS.ZRT (SECOURS1.ZRT ... SECOURS9.ZRT si ce fichier existe), ou dans le\n"
    "répertoire personnel quand le répertoire courant les refuse tous. Le câblage\n"
    "des ports peut s'écrire une fois pour toutes dans ~/.config/quendar/quendar.conf\n"
    "($XDG_CONFIG_HOME/quendar/quendar.conf), des lignes COMn = CÂBLAGE ; les\n"
    "variables QUENDAR_COMn l'emportent.\n"
    "\n"
    "Codes de sortie :\n"
    "  0    fin normale ; pour --send, le dernier octet est parti ; pour --ports, au\n"
    "       moins un port s'ouvre\n"
    "  1    le terminal ne convient pas ; pour --ports, aucun port ne s'ouvre\n"
    "  2    ligne de commande incorrecte, ou câblage faux (fichier, QUENDAR_COMn)\n"
    "  3    --send : le fichier est refusé\n"
    "  4    --send : le port ne s'ouvre pas\n"
    "  5    --send : pas de « # » du serveur dans le délai de --wait\n"
    "  6    --send : la ligne est perdue pendant l'envoi\n"
    "  128+n  arrêté par le signal n (129 : le terminal a disparu, 143 : SIGTERM)\n"
    "  autre  le code d'erreur DOS d'une lecture ou d'une écriture de fichier qui a\n"
    "       échoué en cours de route\n"
    "\n"
    "Voir aussi quendar(1) et quendar-server(1).\n";

// The option after its name, with "--name=value" split.
struct Argument {
  std::string_view Name;
  std::optional<std::string_view> Value;
};

Argument Split(std::string_view text) {
  const auto equals = text.find('=');
  if (!text.starts_with("--") || equals == std::string_view::npos) return {text, std::nullopt};
  return {text.substr(0, equals), text.substr(equals + 1)};
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The values that a number option accepts, and how its message names them.
struct Accepted {
  int Min;
  int Max;
  std::string_view Wording;
  bool OnlyEnds = false;  // only Min and Max themselves
  bool Has(int value) const { return OnlyEnds ? value == Min || value == Max : value >= Min && value <= Max; }
};

std::string Quoted(std::string_view text) { return "« " + std::string(text) + " »"; }

class Parser {
 public:
  explicit Parser(std::span<const std::string_view> arguments) : Arguments(arguments) {}

  Command Run() {
    while (Next < Arguments.size() && Error.empty()) Take(Split(Arguments[Next++]));
    if (Error.empty()) Check();
    if (!Error.empty()) return {CommandKind::Wrong, {}, Error};
    return {Action.value_or(CommandKind::Screen), Result.Send, {}};
  }

 private:
  void Take(const Argument& argument) {
    const std::string_view name = argument.Name;
    if (name == "-h" || name == "--help") return Act(CommandKind::Help, argument);
    if (name == "-V" || name == "--version") return Act(CommandKind::Version, argument);
    if (name == "--ports") return Act(CommandKind::Ports, argument);
    if (name == "--send") {
      Act(CommandKind::Send, {name, std::nullopt});
      if (const auto file = Value(argument)) Result.Send.File = *file;
      return;
    }
    if (name == "--port") return SendNumber(argument, Result.Send.Port, {1, 4, "un numéro de port de 1 à 4"});
    if (name == "--speed") return SendNumber(argument, Result.Send.Speed, {1200, 4800, "1200 ou 4800", true});
    if (name == "--lines")
      return SendNumber(argument, Result.Send.Lines, {1, document::MaxLines, "un nombre de lignes de 1 à 600"});
    if (name == "--wait")
      return SendNumber(argument, Result.Send.WaitSeconds, {1, 86400, "un nombre de secondes de 1 à 86400"});
    if (name.starts_with("-")) Error = "option inconnue : " + std::string(name);
    else Error = "argument inattendu : " + Quoted(name);
  }

  void Act(CommandKind kind, const Argument& argument) {
    if (argument.Value) Error = "l'option " + std::string(argument.Name) + " ne prend pas de valeur";
    else if (Action && *Action != kind) Error = "une seule action à la fois : --help, --version, --ports ou --send";
    else Action = kind;
  }

  // The value of an option: after "=" or the next argument, whatever it looks like.
  std::optional<std::string_view> Value(const Argument& argument) {
    if (argument.Value) return argument.Value;
    if (Next < Arguments.size()) return Arguments[Next++];
    Error = "l'option " + std::string(argument.Name) + " demande une valeur";
    return std::nullopt;
  }

  void SendNumber(const Argument& argument, int& into, const Accepted& accepted) {
    if (!SendOption) SendOption = argument.Name;
    if (argument.Name == "--port") PortGiven = true;
    const auto text = Value(argument);
    if (!text) return;
    const auto value = Number(*text);
    if (value && accepted.Has(*value)) into = *value;
    else Error = std::string(argument.Name) + " attend " + std::string(accepted.Wording) + ", pas " + Quoted(*text);
  }

  void Check() {
    if (Action != CommandKind::Send && SendOption) Error = std::string(*SendOption) + " ne va qu'avec --send";
    else if (Action == CommandKind::Send && !PortGiven) Error = "--send demande aussi --port N";
  }

  std::span<const std::string_view> Arguments;
  std::size_t Next = 0;
  std::optional<CommandKind> Action;
  std::optional<std::string_view> SendOption;  // the first option that only a sending takes
  bool PortGiven = false;
  Command Result;
  std::string Error;
};

}  // namespace

Command ParseCommandLine(std::span<const std::string_view> arguments) { return Parser(arguments).Run(); }

std::string_view UsageText() { return Usage; }
std::string_view HelpText() { return Help; }

std::string PortLine(int comNumber, std::string_view wiring, bool opens, std::string_view reason,
                     std::size_t wiringWidth) {
  std::string line = "COM" + std::to_string(comNumber) + "  " + std::string(wiring);
  line.append(std::max(wiring.size(), wiringWidth) - wiring.size() + 1, ' ');
  if (opens) return line + "s'ouvre\n";
  const std::string prefix = std::string(wiring) + " : ";
  if (reason.starts_with(prefix)) reason.remove_prefix(prefix.size());
  return line + "ne s'ouvre pas : " + std::string(reason) + "\n";
}

std::string VersionLine(std::string_view version, std::string_view gitDescription) {
  std::string line = "quendar " + std::string(version);
  if (!gitDescription.empty()) line += " (" + std::string(gitDescription) + ")";
  return line + "\n";
}

}  // namespace app
