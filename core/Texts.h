#pragma once
// The system's own texts, shared by every front end: the string table, the
// notices, the phases and the operations. Texts of one layer only stay with it:
// the endings only this tool reports in control's SessionTexts.h, the windows'
// labels in ui's WindowTexts.h, the terminal's own lines in cli's CliTexts.h.
// Full-width punctuation is part of the texts and stays as it stands.
#include <string>
#include <string_view>

#include "Notification.h"

namespace velmo::texts {

constexpr std::string_view kAppTitle = "ZEF“RQ”SCANNER<128>UPGRATE SPECIAL PROGRAME<V2.7>";

// String table, by id.
constexpr std::string_view kComUnavailable = "This COM is unavailable, change another COM!";  // 3
constexpr std::string_view kComWriteError = "COM write error!";                               // 4
constexpr std::string_view kComReadError = "COM read error!";                                 // 5
constexpr std::string_view kComInterrupted = "COM interrupted!";                              // 6
constexpr std::string_view kSelectAtLeastOne = "Select at least one module to upgrade!";      // 7
constexpr std::string_view kMemoryNotSufficient =
    "Memory not sufficient for loading upgrade document list texts!";                    // 8
constexpr std::string_view kInputDocument = "Please input operation document!";          // 9
constexpr std::string_view kScannerWriteError = "Scanner write error!";                  // 10
constexpr std::string_view kScannerReadError = "Scanner read error!";                    // 11
constexpr std::string_view kScannerDataIncorrect = "Scanner data (program) incorrect!";  // 12
constexpr std::string_view kNotSeries128 = "This is not <128> serial RQ scanner!";       // 14

// Notices.
constexpr std::string_view kNoticeStartup =
    "Connect the computer and auto scanner with the serial communication cables. Input the document "
    "that you want to operate. (*.BIN) ";
constexpr std::string_view kNoticeIdle =
    "Connect the computer and auto scanner with the serial communication cables. Input the document "
    "that you want to operate. (*.BIN)";
constexpr std::string_view kNoticeRestartPower = "Communicating with auto scanner, restart the power.！";
constexpr std::string_view kNoticeErasing =
    "Erasing the storage chip, forbid closing auto scanner, wait for the RQ automatic indicating again...";
constexpr std::string_view kNoticeLinkedErase = "Erasing the storage chip...";
constexpr std::string_view kNoticeLinked = "Communication with the ZEF RQ auto scanner succeeds.";
constexpr std::string_view kOperationComplete = "operation complete!";

// Identification notices.
constexpr std::string_view kBlankIdentity =
    "Illegal operation made program damage. Turn back the machine to ZEF Company。";
constexpr std::string_view kSystemDocument = "RQSYS.BIN";

// Instructions file missing.
constexpr std::string_view kErrorCaption = "Error";
constexpr std::string_view kNoExit = "No Exit!";
constexpr std::string_view kInstructionsMissing = "（Operation Instruction document READ ME. TXT is not in the menu）";

// Open-file dialog of Browse.
constexpr std::string_view kBrowseTitle = "Open ZEF RQ updating program";
constexpr std::string_view kBrowseFilterBin = "ZEF RQ updating program(*.BIN)";
constexpr std::string_view kBrowseFilterAll = "All FILE(*.*)";

// Names by table index.
std::string_view OperationName(unsigned operation);  // "Upgrade+Verify", "Upgrade", "Verify"; "" beyond
std::string_view PhaseName(PhaseCode code);  // "Upgrade", "Verify", "Backup", "Restore", "Erasure"; "" for others

// Formatted texts.
std::string UnableToOpen(std::string_view path);                           // "Unable to open the document:%s"
std::string UnableToOpen(std::string_view path, std::string_view reason);  // the same, the reason on the next line
std::string ForeignDocument(
    std::string_view path);                   // "%s It isn't <V2.7> ZEF RQ auto scanner <128> updating program！"
std::string OtherVersion(int versionNumber);  // string 14 followed by "This is <%3i>version ZEF auto scanner.！"
std::string OldBoard(int versionNumber);      // "This is <%3i>version RQ main board. ..."
std::string OperationComplete(unsigned operation);  // e.g. "Upgradeoperation complete!"
std::string Percent(unsigned percent);              // "%03i%"

}  // namespace velmo::texts
