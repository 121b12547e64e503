// A whole "Upgrade" exchange, frame by frame, as a test vector: one module of
// 300 bytes in target 1, every frame accepted.
#include <optional>
#include <string>
#include <vector>

#include "MachineRig.h"

namespace velmo::test {
namespace {

const std::string kOffer = "ZADUDUD";  // offered by the front end's timer, not by the machine

struct Row {
  std::string sent;                      // the frame the tool sends
  Pause pause;                           // the pause before it
  std::optional<Bytes> reply;            // none: the unit restarts instead of answering
  int state = 0;                         // protocolState once the reply is handled
  std::vector<Notification> notes = {};  // posted while handling the reply
  bool confirm = false;                  // the operator confirmed the module list before the reply
};

// The plain sector as it should come back: the document's date and version recorded in it.
Block Recorded(Block plain, std::size_t dateAt, std::size_t versionAt) {
  std::copy_n(MachineRig::kDate, 11, plain.begin() + dateAt);
  std::copy_n(MachineRig::kVersion, 10, plain.begin() + versionAt);
  return plain;
}

std::vector<Row> UpgradeRows(const MachineRig& rig, DocumentKind kind) {
  const Bytes a = rig.ModuleData(MachineRig::kA);
  const std::span<const std::uint8_t> first(a.data(), 256), second(a.data() + 256, 44);
  const bool host = kind == DocumentKind::Host;
  const Block closing = host ? Encoded(Recorded(HostSector(), 17, 7)) : Encoded(Recorded(ApplicationSector(), 110, 90));
  const Notification module = N(Note::Module, 0), progress0 = N(Note::Progress, 0, 0), write = N(Note::Phase, 1);

  std::vector<Row> rows;
  if (!host) {
    // The switch goes out whatever the unit answers, then the unit restarts.
    rows = {
        {kOffer, Pause::None, Bytes{'N', 'O'}, 21},
        {"00 04 01 02", Pause::Call, Refused(), 22},
        {"00 07 02 02 00 00 00", Pause::Call, Refused(), 22, {N(Note::Restart, 9)}},
        {"00 05 09 02 80", Pause::Frame, std::nullopt, 22},
    };
  }
  const std::vector<Row> common = {
      {kOffer, Pause::None, HandshakeOk(), 11},
      {"00 04 01 01", Pause::Call, Accepted(), 11},
      {"00 07 02 00 03 FF 00", Pause::Frame, Accepted(), 11},
      {"00 03 05", Pause::Frame, DataReply(Encoded(HostSector())), 11},
      {"00 07 02 00 03 FE 00", Pause::Frame, Accepted(), 11},
      {"00 03 05", Pause::Frame, DataReply(Encoded(ApplicationSector())), 15},
      {"00 04 01 01", Pause::Frame, Accepted(), 15, {N(Note::Select, 2)}},
      {"00 04 01 01", Pause::Frame, Accepted(), 15},
      {"00 04 01 01", Pause::Frame, Accepted(), 17, {}, true},
      {"00 04 01 01", Pause::Frame, Accepted(), 1, {N(Note::Linked, 0), module, progress0}},
      {"00 04 01 01", Pause::Call, Accepted(), 2},
      {"00 07 02 00 01 00 00", Pause::Frame, Accepted(), 3, {write}},
      {WriteFrame(first), Pause::Frame, Accepted(), 3, {N(Note::Progress, 0, 256), write}},
      {WriteFrame(second), Pause::Frame, Accepted(), 19, {N(Note::Progress, 0, 300)}},
      {"00 04 01 01", Pause::Frame, Accepted(), 19},
      {host ? "00 07 02 00 03 FF 00" : "00 07 02 00 03 FE 00", Pause::Frame, Accepted(), 19},
      {WriteFrame(closing), Pause::Frame, Accepted(), 4},
      {"00 03 04", Pause::Frame, Accepted(), 4, {N(Note::Done, 1)}},
  };
  rows.insert(rows.end(), common.begin(), common.end());
  return rows;
}

void Play(MachineRig& rig, const std::vector<Row>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + row.sent.substr(0, 20));
    if (row.sent == kOffer) {
      rig.machine.BeginHandshake();
    } else {
      ASSERT_TRUE(rig.Last().sent.has_value());
      EXPECT_EQ(HexOf(*rig.Last().sent), row.sent);
      EXPECT_EQ(rig.Last().step.pause, row.pause);
    }
    if (!row.reply) continue;
    if (row.confirm) rig.machine.DeliverSelection(std::nullopt);
    rig.Feed(*row.reply);
    EXPECT_EQ(rig.machine.ProtocolState(), row.state);
    std::vector<Notification> notes = List(rig.Last().step.before);
    for (const Notification& n : rig.Last().step.after) notes.push_back(n);
    EXPECT_EQ(notes, row.notes);
  }
  EXPECT_FALSE(rig.Last().step.send) << "nothing follows the completion";
}

TEST(ExchangeTable, UpgradeWithHostDocument) {
  MachineRig rig;
  rig.Start(Operation::Upgrade, DocumentKind::Host, {MachineRig::kA});
  Play(rig, UpgradeRows(rig, DocumentKind::Host));
}

TEST(ExchangeTable, UpgradeWithApplicationDocumentSwitchesFirst) {
  MachineRig rig;
  rig.Start(Operation::Upgrade, DocumentKind::Application, {MachineRig::kA});
  Play(rig, UpgradeRows(rig, DocumentKind::Application));
}

// With a host document, or once the switch is done: the word is offered again.
TEST(ExchangeTable, HandshakeAnswerOtherThanOkSendsNothing) {
  for (const DocumentKind kind : {DocumentKind::Host, DocumentKind::Application}) {
    for (const Bytes& reply : {Bytes{'N', 'O'}, Bytes{'O'}, Bytes{'O', 'K', 'K'}, Bytes{}}) {
      SCOPED_TRACE(static_cast<int>(kind));
      MachineRig rig;
      rig.Start(Operation::Upgrade, kind, {MachineRig::kA});
      if (kind == DocumentKind::Application) {
        for (const Bytes& answer : {reply, Refused(), Refused()}) rig.Feed(answer);
        ASSERT_EQ(HexOf(rig.machine.Outgoing()), "00 05 09 02 80");
        rig.machine.BeginHandshake();
      }
      const Step step = rig.Feed(reply);
      EXPECT_FALSE(step.send) << HexOf(reply);
      EXPECT_TRUE(step.before.empty() && step.after.empty());
      EXPECT_EQ(rig.machine.ProtocolState(), 0);
    }
  }
}

}  // namespace
}  // namespace velmo::test
