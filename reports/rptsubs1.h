// RPTSUBS1: the printout of one problem report, its header block with every
// field and its four long texts word-wrapped, and the Print command of view
// mode, which prints the current report as a job of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A failure that ends a print run: what failed, the file or destination, and
// the cause, told once by the run.
struct PrintFailure {
  std::string what, path, cause;
};

// Prints ProblemRecord and ReportTexts to the print output, without ending
// the job. Throws the print output's error, for the caller to tell once: a
// destination that fails for one printout fails for the next as well.
void PrintReport();
// Prints a long text word-wrapped, every line indented by two blanks; lines
// counts the lines ended. Throws the print output's error.
void PrintWrappedText(std::string_view text, int& lines);

// The Print command of view mode once its destination is chosen: the
// printout of ProblemRecord and ReportTexts, then the end of the document; a
// failure ends the job and is told once, "Can't print to " and the
// destination ("NULL FILE" when none is set) with the cause. Returns whether
// the job went out whole.
bool PrintProblemReport();

// NextWord's rule on a view of the text from pos on, advancing pos past what
// it takes: blanks counts the blanks before the word; a CR LF after them is
// the word; otherwise the word runs to the next blank or CR LF, which stays
// for the next call. PrintWrappedText takes its text apart so.
void NextWordIn(std::string_view text, std::size_t& pos, int& blanks, std::string_view& word);

// The destination's name as the messages of printing show it.
std::string ShownDestination();
