#pragma once
// The window with the simulated scanner on a pseudo-terminal typed into the
// COM port list, and settings that keep the exchange quick.
#include <memory>

#include <QComboBox>

#include "PtyScannerServer.h"
#include "WindowFixture.h"

namespace velmo::test {

class ScannerWindowFixture : public WindowFixture {
 protected:
  void TearDown() override {
    WindowFixture::TearDown();  // the window's monitor ends before its scanner goes
    if (server) server->Stop();
  }

  // Restarts of the unit are short, so the erase and the switch take little time.
  static ScannerOptions QuickScanner() {
    ScannerOptions options;
    options.switchRestart = std::chrono::milliseconds(30);
    options.eraseRestart = std::chrono::milliseconds(60);
    return options;
  }

  void StartScanner(ScannerOptions options = QuickScanner()) {
    server = std::make_unique<PtyScannerServer>(options);
    server->Start();
  }

  // The window with the scanner's port typed in and the given operation chosen.
  CVelmoDlg& OpenOnScanner(Operation operation = Operation::Upgrade) {
    WriteFile("CONFIG.INI", "Call speed factor:150\r\nFrame speed factor:0\r\n");
    PortChoices ports;
    ports.typedPathsCount = true;
    Open(ports);
    window->SetPortText(QString::fromStdString(server->DevicePath()));
    W<QComboBox>(ids::kOperationList)->setCurrentIndex(static_cast<int>(operation));
    return *window;
  }

  std::size_t HandshakesReceived() const {
    std::size_t count = 0;
    for (const ReceivedFrame& frame : server->Received()) count += frame.handshake ? 1 : 0;
    return count;
  }

  std::unique_ptr<PtyScannerServer> server;
};

}  // namespace velmo::test
