// SPDX-License-Identifier: MIT
#include "app/send_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/file_dialogs.h"
#include "document/text_store.h"
#include "serial/irq_slot.h"
#include "serial/serial_fixture.h"
#include "serial/transmit_dialog.h"

namespace {

// 45 lines at 20 a page, accented letters among them: 60 lines go out.
std::string EssaiFile() {
  std::string file = "20\r\n";
  for (int i = 0; i < 20; ++i) file += "25\r\n";
  file += "45\r\n";
  for (int i = 1; i <= 45; ++i) file += (i % 3 == 0 ? "\x82t\x82 \x87\x61 " : "ligne ") + std::to_string(i) + "\r\n";
  return file;
}

class SendCommand : public test::SerialFixture {
 protected:
  SendCommand() { t.Platform.Disk().Put("ESSAI.ZRT", EssaiFile()); }

  static app::SendOptions Options(int port = 1) {
    app::SendOptions options;
    options.File = "ESSAI.ZRT";
    options.Port = port;
    return options;
  }
  // The peer on COM1 gives the go-ahead at the first wait with the line open.
  void GoAheadOnCom1() {
    t.Platform.OnWait = [this, said = false]() mutable {
      if (said || !Peers[0].Connected()) return false;
      Peers[0].Say("#");
      said = true;
      GoAheadAtMs = t.Platform.Clock;
      return true;
    };
  }
  // When each byte from the first on left, from the go-ahead.
  std::vector<std::uint64_t> Pacing(std::size_t first = 0) const {
    std::vector<std::uint64_t> pacing;
    for (std::size_t i = first; i < Peers[0].HeardAtMs.size(); ++i) pacing.push_back(Peers[0].HeardAtMs[i] - GoAheadAtMs);
    return pacing;
  }
  void ExpectPortClosed() {
    EXPECT_FALSE(Peers[0].Dtr);
    EXPECT_EQ(serial::IrqSlots[4].First, nullptr);
    EXPECT_EQ(t.Machine.Memory.Used, 0u);
  }

  std::uint64_t GoAheadAtMs = 0;
};

TEST_F(SendCommand, SendsWhatTheDialogSendsAtTheSamePace) {
  GoAheadOnCom1();
  EXPECT_EQ(app::RunSend(Options()), app::SendDone);
  const std::string sent = Peers[0].Heard;
  const std::vector<std::uint64_t> pacing = Pacing();
  ExpectPortClosed();
  std::string progress;
  for (int i = 1; i <= 60; ++i) progress += std::to_string(i) + "\n";
  EXPECT_EQ(t.Platform.StandardError, progress) << "a line number a line, whole pages";
  EXPECT_NE(sent.find("\x19\x42\x65t\x19\x42\x65 \x19\x4B\x63\x61 3\r\n"), std::string::npos);

  // The same file through CHARGER and TRANSMISSION.
  document::ResetText();
  document::LinesUsed = 0;
  t.Script("oESSAI\r");
  test::RunUntilScriptEnds([] { document::LoadText(); });
  ASSERT_EQ(document::LinesUsed, 45);
  GoAheadOnCom1();
  t.Script("1\r1200\r\r");
  test::RunUntilScriptEnds([] { serial::TransmitText(); });
  EXPECT_EQ(Peers[0].Heard.substr(sent.size()), sent);
  EXPECT_EQ(Pacing(sent.size()), pacing);
}

TEST_F(SendCommand, ABarOnATerminal) {
  t.Platform.ErrorIsTerminal = true;
  GoAheadOnCom1();
  EXPECT_EQ(app::RunSend(Options()), app::SendDone);
  const std::string& shown = t.Platform.StandardError;
  EXPECT_NE(shown.find("\rEnvoi ligne 30/60 [" + std::string(15, '#') + std::string(15, '.') + "]"), std::string::npos);
  EXPECT_TRUE(shown.ends_with("\rEnvoi ligne 60/60 [" + std::string(30, '#') + "]\n")) << shown;
}

TEST_F(SendCommand, LinesAreRoundedUpToWholePages) {
  GoAheadOnCom1();
  app::SendOptions options = Options();
  options.Lines = 21;
  EXPECT_EQ(app::RunSend(options), app::SendDone);
  EXPECT_EQ(std::count(Peers[0].Heard.begin(), Peers[0].Heard.end(), '\n'), 40);
}

struct FailureCase {
  const char* Name;
  int Status;
  std::string Said;  // on standard error, code page 437
};

class SendCommandFailures : public SendCommand, public testing::WithParamInterface<FailureCase> {};

TEST_P(SendCommandFailures, EachFailureHasItsStatusAndItsWords) {
  const FailureCase& c = GetParam();
  const std::string name = c.Name;
  app::SendOptions options = Options();
  t.Platform.Disk().Put("GRAND.ZRT", "21\r\n");
  if (name == "MissingFile") options.File = "AUTRE.ZRT";
  if (name == "TooManyLinesAPage") options.File = "GRAND";
  if (name == "LongName") options.File = "un-nom-long.zrt";
  if (name == "BadPort") options.Port = 5;
  if (name == "BadLines") options.Lines = 601;
  if (name == "PortAbsent") Peers[1].Refuse = true, options.Port = 2;
  if (name == "NoGoAhead") options.WaitSeconds = 2;
  if (name == "LineLost") {
    t.Platform.OnWait = [this] {
      if (!Peers[0].Connected()) return false;
      if (Peers[0].Heard.empty()) Peers[0].Say("#");
      if (Peers[0].Heard.size() > 100) Peers[0].Die();
      return false;
    };
  }
  const std::uint64_t start = t.Platform.Clock;
  EXPECT_EQ(app::RunSend(options), c.Status);
  EXPECT_EQ(t.Platform.StandardError.substr(t.Platform.StandardError.rfind("quendar : ")), "quendar : " + c.Said + "\n");
  ExpectPortClosed();
  if (name == "NoGoAhead") {
    EXPECT_EQ(t.Platform.Clock - start, 2000u) << "the wait given, no more";
    EXPECT_EQ(Peers[0].Connections, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SendCommandFailures,
    testing::Values(
        FailureCase{"MissingFile", app::SendFileRefused,
                    "Le programme ne parvient pas \x85 trouver le fichier AUTRE.ZRT (Erreur E/S #2)."},
        FailureCase{"TooManyLinesAPage", app::SendFileRefused,
                    "GRAND a plus de 20 lignes par page : il n'est pas charg\x82."},
        FailureCase{"LongName", app::SendFileRefused,
                    "un-nom-long.zrt : nom de fichier DOS attendu (8 + 3 caract\x8Ares)."},
        FailureCase{"BadPort", app::SendUsage, "--port attend un num\x82ro de port de 1 \x85 4."},
        FailureCase{"BadLines", app::SendUsage, "--lines attend un nombre de lignes de 1 \x85 600."},
        FailureCase{"PortAbsent", app::SendPortAbsent,
                    "QUENDAR n'arrive pas \x85 \x82tablir la communication sur COM2."},
        FailureCase{"NoGoAhead", app::SendNoGoAhead, "pas d'autorisation d'\x82mettre du serveur en 2 s."},
        FailureCase{"LineLost", app::SendLineLost,
                    "La liaison avec le serveur a \x82t\x82 coup\x82" "e pendant l'envoi de la ligne 10."}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.Name); });

}  // namespace
