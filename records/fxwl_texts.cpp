// The report's text file: its name, its layout and the two routines that
// read and write it.
//
// The text file holds four sections, each its marker line and its text:
//   $DESCRIPTION:  $INVESTIGATION:  $RESOLUTION:  $VERIFICATION:
// with CR LF line ends. A text line that reads as a marker, or as a marker
// behind more "$"s ("$$DESCRIPTION:"), is stored with one "$" more and read
// back with one less, so no text ends its section early; every other line is
// stored as it is. It is rewritten whole through the edit lock, so a
// reader or a crash sees the old texts or the new ones, never a mixture.
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "records/fxwl.h"
#include "records/fxwl2.h"
#include "records/global.h"
#include "records/pending.h"
#include "records/util.h"

ReportTextSet ReportTexts;

namespace {

constexpr const char* kDescriptionMarker = "$DESCRIPTION:";
constexpr const char* kInvestigationMarker = "$INVESTIGATION:";
constexpr const char* kResolutionMarker = "$RESOLUTION:";
constexpr const char* kVerificationMarker = "$VERIFICATION:";

void AppendLine(std::string& text, const std::string& line) {
  if (text.empty()) {
    text = line;
  } else {
    text += "\r\n";
    text += line;
  }
}

}  // namespace

std::string ReportTextPath(int number) {
  return fs::Join(ProjectDirOf(CurrentProject), NumberText(number) + ".PR");
}

std::string TextsSaveFailure(int number) {
  return "The texts of problem report " + NumberText(number) + " could not be saved to file ";
}

namespace {

// The count of "$"s before a marker's name when the line is one, 0 otherwise:
// 1 for a marker, more for a text line stored escaped.
std::size_t MarkerDollars(std::string_view line) {
  const std::size_t dollars = line.find_first_not_of('$');
  if (dollars == 0 || dollars == std::string_view::npos) return 0;
  const std::string_view name = line.substr(dollars - 1);
  for (const char* marker :
       {kDescriptionMarker, kInvestigationMarker, kResolutionMarker, kVerificationMarker}) {
    if (name == marker) return dollars;
  }
  return 0;
}

// Appends a text with a "$" before each line that reads as a marker. Lines
// are cut where the readers cut them: at LF, a CR before it dropped; the last
// one is ended by the CR LF the file puts after the text.
void AppendEscaped(std::string& content, std::string_view body) {
  for (std::size_t start = 0;;) {
    const std::size_t end = body.find('\n', start);
    std::string_view line = body.substr(start, end == std::string_view::npos ? end : end - start);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (MarkerDollars(line) > 0) content += '$';
    if (end == std::string_view::npos) {
      content += body.substr(start);
      return;
    }
    content += body.substr(start, end + 1 - start);
    start = end + 1;
  }
}

}  // namespace

std::string FormatReportTexts(const ReportTextSet& texts) {
  std::string content;
  for (const auto& [marker, body] : {std::pair{kDescriptionMarker, &texts.Description},
                                     std::pair{kInvestigationMarker, &texts.Investigation},
                                     std::pair{kResolutionMarker, &texts.Resolution},
                                     std::pair{kVerificationMarker, &texts.Verification}}) {
    content += marker;
    content += "\r\n";
    AppendEscaped(content, *body);
    content += "\r\n";
  }
  return content;
}

// Lines before the first Description marker are ignored; each marker ends the
// section before it, and no marker ends the Verification. A text line stored
// escaped loses its added "$"; a bare marker where none is due stays text, as
// files written before markers were escaped hold them.
ReportTextSet ParseReportTexts(const std::vector<std::string>& lines) {
  ReportTextSet texts;
  std::string* section = nullptr;
  for (const std::string& line : lines) {
    if (section == nullptr) {
      if (line == kDescriptionMarker) section = &texts.Description;
    } else if (section == &texts.Description && line == kInvestigationMarker) {
      section = &texts.Investigation;
    } else if (section == &texts.Investigation && line == kResolutionMarker) {
      section = &texts.Resolution;
    } else if (section == &texts.Resolution && line == kVerificationMarker) {
      section = &texts.Verification;
    } else if (MarkerDollars(line) > 1) {
      AppendLine(*section, line.substr(1));
    } else {
      AppendLine(*section, line);
    }
  }
  return texts;
}

void ReadReportTexts() {
  ReportTexts = {};
  std::vector<std::string> lines;
  // A save whose texts are not in the file yet has them in its pending record.
  if (PendingTextLines(ProblemRecord.Number, lines)) {
    ReportTexts = ParseReportTexts(lines);
    return;
  }
  const std::string path = ReportTextPath(ProblemRecord.Number);
  std::string error;
  // The edit lock made an empty file where there was none; the report still
  // has no texts, and the file goes again unless the edit is saved.
  if (ReportLock && ReportLock->Path() == path && ReportLock->MadeFile()) {
    ShowFileError("Can't open file ", path, fs::MissingFileReason(), ui::Buttons::Ok, "");
    return;
  }
  if (!fs::ReadLines(path, lines, &error)) {
    ShowFileError("Can't open file ", path, error, ui::Buttons::Ok, "");
    return;
  }
  ReportTexts = ParseReportTexts(lines);
}

bool WriteReportTexts() {
  const std::string path = ReportTextPath(ProblemRecord.Number);
  const std::string content = FormatReportTexts(ReportTexts);
  std::string cause;
  if (ReportLock && ReportLock->Path() == path) {
    if (ReportLock->Replace(content, &cause)) return true;
  } else if (auto lock = fs::EditLock::Take(path, &cause); lock && lock->Replace(content, &cause)) {
    return true;
  }
  ShowFileError(TextsSaveFailure(ProblemRecord.Number), path, cause);
  return false;
}
