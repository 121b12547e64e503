#pragma once
// A unit's record taken from a session machine that the machine rig drives:
// a real document file (the collector reads it at Begin), its modules and
// bytes handed to the rig, and a willing unit that refuses on request.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DocumentBuilder.h"
#include "MachineRig.h"
#include "TempDir.h"
#include "UnitRecordCollector.h"
#include "UpgradeDocument.h"

namespace velmo::test {

class RecordRig {
 public:
  // Writes the document, hands its modules and bytes to the rig, and begins the record.
  void Load(const DocumentBuilder& builder, Operation operation) {
    const std::string path = (temp.Path() / "DOC.BIN").string();
    ASSERT_TRUE(builder.WriteTo(path));
    std::unique_ptr<UpgradeDocument> document;
    ASSERT_TRUE(UpgradeDocument::Open(path, document).Loaded());
    rig.modules = document->Modules();
    rig.date = document->DateField();
    rig.version = document->VersionField();
    std::ifstream file(path, std::ios::binary);
    rig.document.data.assign(std::istreambuf_iterator<char>(file), {});
    kind = document->Kind();
    operation_ = operation;
    collector.Begin({"velmo-cli", path, "/dev/ttyUSB3", "KD-232", "KD4711", operation, 19200});
  }

  void Start(std::vector<std::uint8_t> selection) { rig.Start(operation_, kind, std::move(selection)); }

  // The n-th time (from 1) the machine has prepared a frame starting with
  // `prefix` in `state`: a stop for MachineRig::Drive.
  static std::function<bool(const MachineRig&)> NthFrame(int state, std::string prefix, int n) {
    return [state, prefix, n](const MachineRig& r) {
      const auto matches = [&](const Record& record) {
        return record.stateAfter == state && record.sent && HexOf(*record.sent).starts_with(prefix);
      };
      return matches(r.records.back()) && std::ranges::count_if(r.records, matches) == n;
    };
  }

  test::TempDir temp;
  MachineRig rig;
  DocumentKind kind = DocumentKind::Application;
  UnitRecordCollector collector{rig.machine};

 private:
  Operation operation_ = Operation::Upgrade;
};

}  // namespace velmo::test
