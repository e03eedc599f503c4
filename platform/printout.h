// The print output binding: one destination at a time, the printer ports
// LPT1, LPT2 and LPT3 or a file, written line by line with CR LF line ends.
//
// A port is resolved from the environment variable of its name (FXWL_LPT1 for
// LPT1): a device or file path, or "|command" to pipe the output to a print
// command run by /bin/sh (FXWL_LPT1="|lp -d office"). Unset, LPT1 to LPT3 are
// the devices /dev/lp0 to /dev/lp2. A file behind a port collects every job
// after the ones before, as paper collects in a printer's tray. Any other
// destination is a file name, taken as typed: the dialog that chose it has
// asked before an existing file is written over, so such a file is created
// anew and never replaced without that question.
//
// The destination opens on the first line written and closes at the end of
// the document. A failure throws printout::Error with the cause the user
// reads, and leaves the destination closed, so the next line or the next job
// starts clean. A print command that ends with a status other than 0, or by a
// signal, is a failure of the end of the document (or of the write that
// found it gone), its own words quoted in the cause. The program never sees
// the descriptor or the pipe behind the destination.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace printout {

struct Error : std::runtime_error {
  Error(std::string destinationName, std::string why);
  std::string destination;  // the name set, as "LPT1" or the file name
  std::string cause;        // what went wrong, as the user should read it
};

// Makes a destination current for the following lines: "LPT1", "LPT2",
// "LPT3" (in any letter case) or a file name. An open destination is closed
// first, without the end of its document.
void SetDestination(std::string_view name);
// The path of a file named as the user typed it: a name that would name a
// port ("lpt1") is taken in the current folder ("./lpt1"), so a typed file
// name always names a file.
std::string FilePath(std::string_view typed);
// The name of the current destination, "" when none was set.
const std::string& Destination();
// What a destination is resolved to: the path of a device or file, or
// "|command" for a print command.
std::string Target(std::string_view name);

// Writes a text followed by CR LF, or without a line end. Throws Error.
void PrintLine(std::string_view text = {});
void Print(std::string_view text);
// A line holding a single form feed, which ends each printed report.
void NewPage();
// Ends the document: everything written reaches the destination, which is
// closed; a print command is waited for. Nothing happens when nothing was
// written. Throws Error.
void EndDocument();
// Abandons the document after a failure of the program: what was written
// goes out as far as it can, the destination is closed without a word, and
// a print command is waited for, as at the end of a document.
void Abandon();
// The destination is open: a line has been written since the last end.
bool IsOpen();

// Whether a file destination can be written, checked before anything is
// printed to it: its folder can take a new file, or the existing non-folder
// can be written. false with the cause.
bool CanWriteFile(const std::string& path, std::string* cause);

// Closes the destination and forgets it, as at program start.
void Reset();

}  // namespace printout
